// The inner loops of the rule: AVX2 where the processor has it, else SSE2 (the x86-64 baseline), else
// plain C++. Sums are taken in a fixed lane order, so on one machine a result depends only on its input.
#pragma once

#include <vector>

namespace qw {

// Whether the AVX2 forms are taken (decided once per process).
bool useAvx2();

double sumSquares(const float* x, int n);
float sumAbs(const float* x, int n);
float sumSqrtAbs(const float* x, int n);
// out[s L + i] = raw[s L + i] - level one[i] for `count` segments of L = `length` samples; with
// `sqrtSums`, each segment's sum of sqrt|out| (as sumSqrtAbs, in an order of its own) into sqrtSums[s].
void takeOutLevel(const float* raw, const float* one, int length, int count, float level, float* out, float* sqrtSums);
// How many x[i]^2 exceed `level`.
int countSquaresAbove(const float* x, int n, float level);
// sum x^2 and sum x^2 ln x^2 (terms with x = 0 count 0) of pieces taken one after another, each a
// multiple of 8 long: the bits of one pass over the pieces laid end to end.
class EntropySums {
public:
    // kRough takes ln within lnError() of its value, at about a third of the cost, where the AVX2 forms
    // are taken (elsewhere it is the exact form, and lnError() 0).
    enum Form { kExact, kRough };
    explicit EntropySums(Form form = kExact);
    void add(const float* x, int n);
    void totals(double& energy, double& weighted) const;
    double lnError() const { return rough_ ? kRoughLnError : 0.0; }
    static constexpr double kRoughLnError = 0.00345;

private:
    bool wide_;  // eight lanes (AVX2), else four (SSE2), else the plain sums alone
    bool rough_;
    alignas(32) float energyLanes_[8] = {};
    alignas(32) float weightedLanes_[8] = {};
    double energy_ = 0.0;  // the plain form's
    double weighted_ = 0.0;
};

// The value of rank k (0-based) among x[0..n), the one nth_element would put at k. `histogram` holds
// kSelectHistogram ints, `scratch` n floats.
inline constexpr int kSelectHistogram = 4 * 2048;
float selectRank(const float* x, int n, int k, int* histogram, float* scratch);

// The median of windows of n samples (the value of rank n / 2, as selectRank finds it), one after
// another: where a window is the last one moved on by `hop` samples, only the samples that left and
// came change the histogram's counts.
class SlidingMedian {
public:
    SlidingMedian(int n, int hop);
    float operator()(const float* window);
    // The next window is taken whole.
    void forget();

private:
    int n_;
    int hop_;
    std::vector<float> last_;
    bool live_ = false;
    std::vector<int> counts_;       // of last_, per bucket of selectRank's histogram
    std::vector<int> blockCounts_;  // the same per block of buckets
    std::vector<float> scratch_;
};

// The value of rank k (0-based) among the n values >= 0 (+0.0f, not -0.0f) at x, the one nth_element would
// put at k; x is reordered. For a few hundred values, where nth_element's branches on values in no order
// cost more than the counting.
float selectNonNegative(float* x, int n, int k);

// Whether x[0..n) holds `run` (at least 2) exact zeros in a row; -0.0f counts as zero.
bool hasZeroRun(const float* x, int n, int run);

}  // namespace qw
