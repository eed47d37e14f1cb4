// Folding: with rho(t) = sin(pi/4 (1 + (3t - t^3)/2)) (the engine's bell is this function sampled) and
// t_k = (k + 1/2)/r, y[a+k] = rho(t_k) x[a+k] + rho(-t_k) x[a-1-k], y[a-1-k] = rho(t_k) x[a-1-k] -
// rho(-t_k) x[a+k]: even about the segment's left edge, odd about the right one, as the DCT-IV is.
#include "qwcore/LocalCosine.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qw {

TreeGeometry::TreeGeometry(int length, int bellReachLog2) : n(length) {
    const int finest = std::min(n, std::max(2 << std::clamp(bellReachLog2, 0, 20), 32));
    reach = std::min(1 << std::clamp(bellReachLog2, 0, 20), finest / 2);
    levels = 1;
    while ((n >> levels) >= finest) ++levels;
    firstGroupLevel = 0;
    while (firstGroupLevel < levels && segmentLength(firstGroupLevel) > groupLength()) ++firstGroupLevel;
    rise.resize(reach);
    fall.resize(reach);
    for (int k = 0; k < reach; ++k) {
        const double t = (k + 0.5) / reach;
        const double shape = (3 * t - t * t * t) / 2;
        rise[k] = static_cast<float>(std::sin(M_PI / 4 * (1 + shape)));
        fall[k] = static_cast<float>(std::sin(M_PI / 4 * (1 - shape)));
    }
    plans_ = std::make_unique<std::atomic<const Dct4*>[]>(static_cast<size_t>(1) << levels);
}

const Dct4& TreeGeometry::planned(int level, int count) const {
    const Dct4& plan = Dct4::get(segmentLength(level), count);
    plans_[planIndex(level, count)].store(&plan, std::memory_order_release);
    return plan;
}

namespace {

#if defined(__SSE2__)
inline __m128 reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// Four pairs at a time, away from the wrap: the right side a + k.. forward, the left side a - 1 - k..
// backward, with the scalar forms' products and sums, so the results are the same bits.
template <bool kUnfold> void foldVector(const TreeGeometry& g, float* y, int a) {
    for (int k = 0; k < g.reach; k += 4) {
        const __m128 rise = _mm_loadu_ps(g.rise.data() + k);
        const __m128 fall = _mm_loadu_ps(g.fall.data() + k);
        const __m128 right = _mm_loadu_ps(y + a + k);
        const __m128 left = reversed(_mm_loadu_ps(y + a - 4 - k));
        __m128 newRight, newLeft;
        if (kUnfold) {
            newRight = _mm_sub_ps(_mm_mul_ps(rise, right), _mm_mul_ps(fall, left));
            newLeft = _mm_add_ps(_mm_mul_ps(fall, right), _mm_mul_ps(rise, left));
        } else {
            newRight = _mm_add_ps(_mm_mul_ps(rise, right), _mm_mul_ps(fall, left));
            newLeft = _mm_sub_ps(_mm_mul_ps(rise, left), _mm_mul_ps(fall, right));
        }
        _mm_storeu_ps(y + a + k, newRight);
        _mm_storeu_ps(y + a - 4 - k, reversed(newLeft));
    }
}
#endif

}  // namespace

void fold(const TreeGeometry& g, float* y, int a) {
#if defined(__SSE2__)
    if (g.reach % 4 == 0 && a >= g.reach) return foldVector<false>(g, y, a);
#endif
    const int r = g.reach;
    for (int k = 0; k < r; ++k) {
        const int right = a + k;
        const int left = a - 1 - k < 0 ? a - 1 - k + g.n : a - 1 - k;
        const float xr = y[right];
        const float xl = y[left];
        y[right] = g.rise[k] * xr + g.fall[k] * xl;
        y[left] = g.rise[k] * xl - g.fall[k] * xr;
    }
}

void unfold(const TreeGeometry& g, float* y, int a) {
#if defined(__SSE2__)
    if (g.reach % 4 == 0 && a >= g.reach) return foldVector<true>(g, y, a);
#endif
    const int r = g.reach;
    for (int k = 0; k < r; ++k) {
        const int right = a + k;
        const int left = a - 1 - k < 0 ? a - 1 - k + g.n : a - 1 - k;
        const float yr = y[right];
        const float yl = y[left];
        y[right] = g.rise[k] * yr - g.fall[k] * yl;
        y[left] = g.fall[k] * yr + g.rise[k] * yl;
    }
}

void analyseLevels(const TreeGeometry& g, const float* x, int first, int last, float* tree, float* folded,
                   Dct4Scratch& scratch, float* sqrtSums) {
    if (first >= last) return;
    std::copy(x, x + g.n, folded);
    for (int j = first; j < last; ++j) {
        const int len = g.segmentLength(j);
        // Level j folds at every multiple of its segment length: the first level of the range folds
        // them all, each later one adds the odd multiples (level 0: the wrap at 0).
        const int step = j == first ? len : 2 * len;
        for (int a = j == first ? 0 : len; a < g.n; a += step) fold(g, folded, a);
        scratch.run(g.dct(j, g.segments(j)), folded, tree + static_cast<ptrdiff_t>(j) * g.n,
                    sqrtSums ? sqrtSums + g.segments(j) - 1 : nullptr);
    }
}

void analyseGroup(const TreeGeometry& g, const float* x, int shift, int level, int group, float* out, float* folded,
                  Dct4Scratch& scratch) {
    const int size = g.groupLength();
    const int r = g.reach;
    // folded[t] = x[(group * size - r + t + shift) mod n]
    int from = ((group * size - r + shift) % g.n + g.n) % g.n;
    for (int t = 0; t < size + 2 * r;) {
        const int run = std::min(size + 2 * r - t, g.n - from);
        std::copy(x + from, x + from + run, folded + t);
        t += run;
        from = 0;
    }
    const int len = g.segmentLength(level);
    for (int a = r; a <= r + size; a += len) fold(g, folded, a);
    scratch.run(g.groupDct(level), folded + r, out);
}

void residualLevel(const TreeGeometry& g, const float* tree, int level, const float* extracted, float* residualTree) {
    const float* from = tree + static_cast<ptrdiff_t>(level) * g.n;
    float* to = residualTree + static_cast<ptrdiff_t>(level) * g.n;
    for (int i = 0; i < g.n; ++i) to[i] = from[i] - extracted[i];
}

void analyse(const TreeGeometry& g, const float* x, float* tree, float* folded, Dct4Scratch& scratch) {
    analyseLevels(g, x, 0, g.levels, tree, folded, scratch);
}

namespace {

// One past the last leaf of the run that starts at leaves[i]: neighbours of its level.
size_t runEnd(const std::vector<Leaf>& leaves, size_t i) {
    size_t end = i + 1;
    while (end < leaves.size() && leaves[end].level == leaves[i].level && leaves[end].index == leaves[end - 1].index + 1)
        ++end;
    return end;
}

// The transforms of each leaf, runs of neighbouring leaves of one level batched.
void transformLeaves(const TreeGeometry& g, const std::vector<Leaf>& leaves, const float* from, float* to,
                     Dct4Scratch& scratch) {
    size_t i = 0;
    while (i < leaves.size()) {
        const size_t end = runEnd(leaves, i);
        const int start = leaves[i].index * g.segmentLength(leaves[i].level);
        scratch.run(g.dct(leaves[i].level, static_cast<int>(end - i)), from + start, to + start);
        i = end;
    }
}

}  // namespace

void runsMeeting(const TreeGeometry& g, const std::vector<Leaf>& leaves, int from, int count,
                 std::vector<Leaf>& meeting) {
    meeting.clear();
    size_t i = 0;
    while (i < leaves.size()) {
        const size_t end = runEnd(leaves, i);
        bool meets = false;
        for (size_t k = i; k < end && !meets; ++k) {
            const int len = g.segmentLength(leaves[k].level);
            const int reached = len + 2 * g.reach;
            // Two arcs of the circle meet when either starts inside the other.
            const int start = leaves[k].index * len - g.reach;
            const int gap = ((from - start) % g.n + g.n) % g.n;
            meets = reached + count > g.n || gap < reached || gap + count > g.n;
        }
        if (meets) meeting.insert(meeting.end(), leaves.begin() + i, leaves.begin() + end);
        i = end;
    }
}

void analyseBasis(const TreeGeometry& g, const std::vector<Leaf>& leaves, const float* x, int shift, float* coefs,
                  float* folded, Dct4Scratch& scratch) {
    std::copy(x + shift, x + g.n, folded);
    std::copy(x, x + shift, folded + (g.n - shift));
    for (size_t i = 0; i < leaves.size(); ++i) {
        const int len = g.segmentLength(leaves[i].level);
        const int start = leaves[i].index * len;
        fold(g, folded, start);
        // A leaf whose successor is missing is folded at its end too.
        const Leaf& next = leaves[(i + 1) % leaves.size()];
        const int end = (start + len) % g.n;
        if (next.index * g.segmentLength(next.level) != end) fold(g, folded, end);
    }
    transformLeaves(g, leaves, folded, coefs, scratch);
}

void synthesise(const TreeGeometry& g, const std::vector<Leaf>& leaves, const float* coefs, float* x,
                Dct4Scratch& scratch) {
    transformLeaves(g, leaves, coefs, x, scratch);
    for (const Leaf& leaf : leaves) unfold(g, x, leaf.index * g.segmentLength(leaf.level));
}

}  // namespace qw
