#include "qwcore/BestBasis.h"

#include "qwcore/Kernels.h"

#include <algorithm>
#include <cmath>

namespace qw {

namespace {

int nodeIndex(int level, int index) { return (1 << level) - 1 + index; }

void collect(const TreeGeometry& g, const BasisScratch& s, int level, int index, std::vector<Leaf>& leaves) {
    if (level == g.levels - 1 || s.keep[nodeIndex(level, index)]) {
        leaves.push_back({level, index});
        return;
    }
    collect(g, s, level + 1, 2 * index, leaves);
    collect(g, s, level + 1, 2 * index + 1, leaves);
}

}  // namespace

bool takesSqrtSums(const CostParams& cost) { return cost.cost == qwCost && cost.entropy == 0.5f; }

void segmentCosts(const TreeGeometry& g, const float* tree, int first, int last, float energy, const CostParams& cost,
                  float* costs, const float* sqrtSums) {
    // The library's own cost at the engine's exponent, without a call and two square roots per segment
    // (the finest levels have a hundred segments or more); summed here, the same operations as
    // ordinal 2, so the same bits.
    const bool ownSqrtCost = takesSqrtSums(cost) && energy > 0.0f;
    const float sqrtCostScale = ownSqrtCost ? std::sqrt(std::sqrt(energy)) : 0.0f;
    for (int j = first; j < last; ++j) {
        const int len = g.segmentLength(j);
        const float* level = tree + static_cast<ptrdiff_t>(j) * g.n;
        for (int m = 0; m < g.segments(j); ++m) {
            const int node = nodeIndex(j, m);
            if (!ownSqrtCost) {
                costs[node] = cost.cost(level + m * len, len, energy, cost.entropy, cost.energyThreshold);
                continue;
            }
            costs[node] = (sqrtSums ? sqrtSums[node] : sumSqrtAbs(level + m * len, len)) / sqrtCostScale;
        }
    }
}

float chooseBasis(const TreeGeometry& g, const float* costs, std::vector<Leaf>& leaves, BasisScratch& s) {
    const size_t nodes = (size_t{1} << g.levels) - 1;
    s.best.resize(nodes);
    s.keep.resize(nodes);
    for (int j = g.levels - 1; j >= 0; --j) {
        for (int m = 0; m < g.segments(j); ++m) {
            const int node = nodeIndex(j, m);
            const float own = costs[node];
            if (j == g.levels - 1) {
                s.best[node] = own;
                s.keep[node] = 1;
                continue;
            }
            const float children = s.best[nodeIndex(j + 1, 2 * m)] + s.best[nodeIndex(j + 1, 2 * m + 1)];
            s.keep[node] = own <= children;
            s.best[node] = std::min(own, children);
        }
    }
    leaves.clear();
    collect(g, s, 0, 0, leaves);
    return s.best[0];
}

namespace {

// H = ln S - (1/S) sum c^2 ln c^2, of the sums that `feed` adds; false when S is 0.
template <class Feed> bool entropy(const Feed& feed, EntropySums& sums, double& h) {
    feed(sums);
    double sum = 0.0;
    double weighted = 0.0;
    sums.totals(sum, weighted);
    if (!(sum > 0.0)) return false;
    h = std::log(sum) - weighted / sum;
    return true;
}

// exp(H) >= threshold for the n coefficients that `feed` adds, from the rough sums where they settle it:
// they are taken once for every threshold asked, the exact sums at most once.
template <class Feed> class Reach {
public:
    Reach(const Feed& feed, int n) : feed_(feed), n_(n) {
        EntropySums rough(EntropySums::kRough);
        roughLive_ = entropy(feed, rough, h_);
        lnError_ = rough.lnError();
    }

    bool operator()(double threshold) {
        if (!roughLive_) return 0.0 >= threshold;
        if (lnError_ == 0.0) return std::exp(h_) >= threshold;  // the exact sums already
        // The rough logarithm moves H by at most its error. Rounding moves each form's H by at most 89
        // (the largest |ln c^2| of a float) times the relative error of a lane's sum (n/8 terms), and the
        // exact logarithm's own error by a few of its units in the last place.
        const double rounding = 2.0 * 89.0 * (n_ / 8 + 8) * 0x1p-24 + 89.0 * 0x1p-21;
        const double margin = lnError_ + rounding;
        if (threshold > 0.0) {
            const double target = std::log(threshold);
            if (h_ - margin >= target) return true;
            if (h_ + margin < target) return false;
        }
        if (exactDimension_ < 0.0) {
            EntropySums exact;
            double h = 0.0;
            exactDimension_ = entropy(feed_, exact, h) ? std::exp(h) : 0.0;
        }
        return exactDimension_ >= threshold;
    }

private:
    const Feed& feed_;
    int n_;
    bool roughLive_ = false;
    double h_ = 0.0;
    double lnError_ = 0.0;
    double exactDimension_ = -1.0;  // not taken yet
};

template <class Feed> bool reaches(const Feed& feed, int n, double threshold) { return Reach<Feed>(feed, n)(threshold); }

auto leavesOf(const TreeGeometry& g, const float* tree, const std::vector<Leaf>& leaves) {
    return [&g, tree, &leaves](EntropySums& sums) {
        for (const Leaf& leaf : leaves) sums.add(leafCoefs(g, tree, leaf), g.segmentLength(leaf.level));
    };
}

}  // namespace

double theoreticalDimension(const TreeGeometry& g, const float* tree, const std::vector<Leaf>& leaves) {
    EntropySums sums;  // segments are at least 32 long
    double h = 0.0;
    return entropy(leavesOf(g, tree, leaves), sums, h) ? std::exp(h) : 0.0;
}

bool dimensionReaches(const TreeGeometry& g, const float* tree, const std::vector<Leaf>& leaves, double threshold) {
    return reaches(leavesOf(g, tree, leaves), g.n, threshold);
}

int thresholdsReached(const TreeGeometry& g, const float* tree, const std::vector<Leaf>& leaves, double low,
                      double high) {
    const auto feed = leavesOf(g, tree, leaves);
    Reach<decltype(feed)> reach(feed, g.n);
    return reach(high) ? 2 : reach(low) ? 1 : 0;
}

bool alignedDimensionReaches(const float* coefs, int n, double threshold) {
    return reaches([coefs, n](EntropySums& sums) { sums.add(coefs, n); }, n, threshold);
}

}  // namespace qw
