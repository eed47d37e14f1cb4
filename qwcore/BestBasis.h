// Best basis search over the local cosine tree (Coifman-Wickerhauser): bottom-up, a parent is kept when
// its cost is at most the sum of its children's best costs.
#pragma once

#include "qwcore/LocalCosine.h"
#include "qwcore/qwcore.h"

#include <vector>

namespace qw {

struct CostParams {
    QwCostFunction cost;  // ordinal 2 or a caller's own
    float entropy;        // the exponent p of the l^p cost
    float energyThreshold;
};

// Reused between searches so that a search allocates nothing once the first has run.
struct BasisScratch {
    std::vector<float> best;
    std::vector<unsigned char> keep;
};

// The search in two halves: the cost of every segment of levels first .. last - 1 of `tree` (the output
// of analyse) measured against `energy`, into costs[2^j - 1 + m] (2^levels - 1 entries in all); then
// the segmentation of least total cost, from the costs of all levels, into `leaves` in time order, its
// cost returned.
// `sqrtSums`, when the cost takes them (takesSqrtSums), are the segments' sums of sqrt|c| as
// analyseLevels gives them, in the same places; null to sum them here.
void segmentCosts(const TreeGeometry& g, const float* tree, int first, int last, float energy, const CostParams& cost,
                  float* costs, const float* sqrtSums = nullptr);
// The library's own cost at the engine's exponent is a segment's sum of sqrt|c| over a scale.
bool takesSqrtSums(const CostParams& cost);
float chooseBasis(const TreeGeometry& g, const float* costs, std::vector<Leaf>& leaves, BasisScratch& scratch);

// Coefficient k of `leaf` in `tree` (the output of analyse).
inline const float* leafCoefs(const TreeGeometry& g, const float* tree, const Leaf& leaf) {
    const int len = g.segmentLength(leaf.level);
    return tree + static_cast<ptrdiff_t>(leaf.level) * g.n + leaf.index * len;
}

// The theoretical dimension exp(H), H = -sum q ln q, q = c^2 / sum c^2, of the coefficients of `leaves` in
// `tree`; 0 for none.
double theoreticalDimension(const TreeGeometry& g, const float* tree, const std::vector<Leaf>& leaves);
// theoreticalDimension(g, tree, leaves) >= threshold, the same answer: taken from sums with the rough
// logarithm where they settle it, and from the exact ones only where they do not.
bool dimensionReaches(const TreeGeometry& g, const float* tree, const std::vector<Leaf>& leaves, double threshold);
// The same for the n coefficients at `coefs` (a basis's, position-aligned: its leaves tile the window).
bool alignedDimensionReaches(const float* coefs, int n, double threshold);
// Which of two thresholds (low <= high) the dimension of `leaves` in `tree` reaches, each decided as
// dimensionReaches decides it: 2 the higher, 1 the lower only, 0 neither; the sums are taken once.
int thresholdsReached(const TreeGeometry& g, const float* tree, const std::vector<Leaf>& leaves, double low,
                      double high);

}  // namespace qw
