// The adapted local cosine tree of one periodic window: fold at segment boundaries with the cubic rising
// cutoff, then an orthonormal DCT-IV per segment. The reach is the same at every level, so folding is
// level-independent and any dyadic segmentation of the tree is an orthonormal basis.
#pragma once

#include "qwcore/Dct4.h"

#include <atomic>
#include <memory>
#include <vector>

namespace qw {

// The engine's windows are an eighth of a window apart: at the levels whose segments fit in an eighth,
// a window's level is eight groups of segments, and each group but the first is the one before it in
// the next window.
inline constexpr int kGroups = 8;

// Levels j = 0..levels-1 have segments of n >> j samples, the finest max(2 reach, 32) (at most n); the
// reach is 2^bellReachLog2 clamped to half the finest segment.
struct TreeGeometry {
    int n = 0;
    int reach = 0;
    int levels = 0;
    int firstGroupLevel = 0;  // the first level whose segments fit in a group (levels when none does)
    std::vector<float> rise;  // rho(t_k), t_k = (k + 1/2) / reach, k < reach
    std::vector<float> fall;  // rho(-t_k)

    TreeGeometry(int n, int bellReachLog2);
    int segmentLength(int level) const { return n >> level; }
    int segments(int level) const { return 1 << level; }
    int groupLength() const { return n / kGroups; }
    // The transform of `count` neighbouring segments of a level, planned when first asked for: a short
    // run plans only what its bases use (planning every count of every level was most of a 0.1 s run).
    const Dct4& dct(int level, int count) const {
        const Dct4* plan = plans_[planIndex(level, count)].load(std::memory_order_acquire);
        return plan ? *plan : planned(level, count);
    }
    const Dct4& groupDct(int level) const { return dct(level, groupLength() / segmentLength(level)); }

private:
    // Level j has counts 1 .. 2^j, after the 2^j - 1 of the levels above it.
    static int planIndex(int level, int count) { return (1 << level) - 1 + count - 1; }
    const Dct4& planned(int level, int count) const;

    // Dct4::get gives every caller of one size the same plan, so threads that race here store one value.
    std::unique_ptr<std::atomic<const Dct4*>[]> plans_;
};

// A segmentation of the window: the leaves of a dyadic tree, in time order.
struct Leaf {
    int level;
    int index;
};

// Folds (or unfolds) the periodic signal y at boundary a in place.
void fold(const TreeGeometry& g, float* y, int a);
void unfold(const TreeGeometry& g, float* y, int a);

// The coefficients of every level of x: tree[j * n + m L_j + k] is coefficient k of segment m at level j.
// `folded` is n floats of scratch.
void analyse(const TreeGeometry& g, const float* x, float* tree, float* folded, Dct4Scratch& scratch);
// The same for levels first .. last - 1 only (their rows of `tree`), so that parts of one tree can be
// made on different threads. With `sqrtSums`, also each segment's sum of sqrt|c| (as Dct4::run gives
// it), into sqrtSums[2^j - 1 + m].
void analyseLevels(const TreeGeometry& g, const float* x, int first, int last, float* tree, float* folded,
                   Dct4Scratch& scratch, float* sqrtSums = nullptr);

// Group `group` of level `level` (firstGroupLevel or finer) of the tree of x rolled by `shift` (0 <=
// shift < n): groupLength() coefficients into `out`, tree row `level` from group * groupLength() on.
// The group is folded and transformed alone, so equal samples give equal bits whichever window they are
// in. `folded` is groupLength() + 2 reach floats of scratch.
void analyseGroup(const TreeGeometry& g, const float* x, int shift, int level, int group, float* out, float* folded,
                  Dct4Scratch& scratch);

// Row `level` of the tree of x - e, where x has the tree `tree` and e is `extracted` (position-aligned
// coefficients, zero where nothing was taken) synthesised in the segmentation of that level alone: the
// row of `tree` with them taken out, as that segmentation is an orthonormal basis. Into the same row of
// `residualTree`, which may be `tree`.
void residualLevel(const TreeGeometry& g, const float* tree, int level, const float* extracted, float* residualTree);

// The runs of `leaves` (a segmentation in time order; a run: neighbouring leaves of one level) that hold
// a leaf whose samples, with the folds' reach at both of its ends, meet the samples from .. from +
// count - 1 of the periodic window: all a synthesis needs for those samples, and all an analysis needs
// for their leaves. Whole runs, as a run is transformed in one call and FFTW's plans for other counts of
// segments round otherwise.
void runsMeeting(const TreeGeometry& g, const std::vector<Leaf>& leaves, int from, int count,
                 std::vector<Leaf>& meeting);

// The coefficients of x rolled by `shift` (x[(i + shift) mod n], 0 <= shift < n) in the segmentation
// `leaves` alone, position-aligned as gatherLeaves leaves them: the inverse of synthesise, at the cost
// of one level. `leaves` may be some of a segmentation's (in time order); the others' places are left
// as they were. `folded` is n floats of scratch.
void analyseBasis(const TreeGeometry& g, const std::vector<Leaf>& leaves, const float* x, int shift, float* coefs,
                  float* folded, Dct4Scratch& scratch);

// The signal whose coefficients in the segmentation `leaves` are coefs[start of the leaf + k] (the leaves
// tile [0, n), so one n-long array holds them). `coefs` and `x` may be the same array. With some of a
// segmentation's leaves, the samples within the reach of an end whose neighbour is missing hold no
// value of meaning; the others are the whole segmentation's, bit for bit.
void synthesise(const TreeGeometry& g, const std::vector<Leaf>& leaves, const float* coefs, float* x,
                Dct4Scratch& scratch);

}  // namespace qw
