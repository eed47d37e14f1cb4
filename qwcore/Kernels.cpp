#include "qwcore/Kernels.h"

#include "qwcore/Avx2.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qw {

namespace {

// Up to this many values counting each one's rank selects faster than the two rounds of 256 counts.
constexpr int kSmallSelection = 64;

// Order-preserving map of a float's bits to an unsigned integer.
uint32_t orderKey(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

#if defined(__SSE2__)
// orderKey(v) >> 21 of four floats.
inline __m128i bucketsOf(__m128 v) {
    const __m128i bits = _mm_castps_si128(v);
    const __m128i flip = _mm_or_si128(_mm_srai_epi32(bits, 31), _mm_set1_epi32(static_cast<int>(0x80000000u)));
    return _mm_srli_epi32(_mm_xor_si128(bits, flip), 21);
}
#endif

// The bucket of a value: the top 11 bits of its order key.
constexpr int kBuckets = kSelectHistogram / 4;
// A window's median finds its bucket through counts of 64 buckets each: scanning up to 2048 buckets
// cost more than the rest of a narrow window's survey.
constexpr int kBlockBuckets = 64;
inline int bucketOf(float v) { return static_cast<int>(orderKey(v) >> 21); }

// The value of rank k among the values of x[0..n) in `bucket`, gathered into scratch.
float rankInBucket(const float* x, int n, int bucket, int k, float* scratch) {
    int m = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(bucket);
    for (; i + 4 <= n; i += 4) {
        const __m128i hit = _mm_cmpeq_epi32(bucketsOf(_mm_loadu_ps(x + i)), wanted);
        for (int mask = _mm_movemask_ps(_mm_castsi128_ps(hit)); mask != 0; mask &= mask - 1) {
            scratch[m++] = x[i + __builtin_ctz(mask)];
        }
    }
#endif
    for (; i < n; ++i) {
        if (bucketOf(x[i]) == bucket) scratch[m++] = x[i];
    }
    std::nth_element(scratch, scratch + k, scratch + m);
    return scratch[k];
}

}  // namespace

// A histogram of the top 11 bits of the order keys finds the bucket of rank k, and only that bucket is
// selected in (a window's 4096 samples took 18 us by nth_element alone). Four histograms, one per lane,
// keep neighbouring samples of one bucket from waiting on each other's counts.
float selectRank(const float* x, int n, int k, int* histogram, float* scratch) {
    std::fill(histogram, histogram + kSelectHistogram, 0);
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        alignas(16) int32_t b[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(b), bucketsOf(_mm_loadu_ps(x + i)));
        ++histogram[b[0]];
        ++histogram[kBuckets + b[1]];
        ++histogram[2 * kBuckets + b[2]];
        ++histogram[3 * kBuckets + b[3]];
    }
#endif
    for (; i < n; ++i) ++histogram[orderKey(x[i]) >> 21];
    int bucket = 0;
    int below = 0;
    for (;; ++bucket) {
        const int count = histogram[bucket] + histogram[kBuckets + bucket] + histogram[2 * kBuckets + bucket] +
                          histogram[3 * kBuckets + bucket];
        if (below + count > k) break;
        below += count;
    }
    return rankInBucket(x, n, bucket, k - below, scratch);
}

SlidingMedian::SlidingMedian(int n, int hop)
    : n_(n), hop_(hop), last_(n), counts_(kBuckets), blockCounts_(kBuckets / kBlockBuckets), scratch_(n) {}

float SlidingMedian::operator()(const float* window) {
    auto count = [&](float v, int delta) {
        const int bucket = bucketOf(v);
        counts_[bucket] += delta;
        blockCounts_[bucket / kBlockBuckets] += delta;
    };
    if (live_ && std::memcmp(window, last_.data() + hop_, sizeof(float) * (n_ - hop_)) == 0) {
        for (int i = 0; i < hop_; ++i) count(last_[i], -1);
        for (int i = n_ - hop_; i < n_; ++i) count(window[i], 1);
    } else {
        std::fill(counts_.begin(), counts_.end(), 0);
        std::fill(blockCounts_.begin(), blockCounts_.end(), 0);
        for (int i = 0; i < n_; ++i) count(window[i], 1);
    }
    std::copy(window, window + n_, last_.begin());
    live_ = true;
    int k = n_ / 2;
    int block = 0;
    for (; blockCounts_[block] <= k; ++block) k -= blockCounts_[block];
    int bucket = block * kBlockBuckets;
    for (; counts_[bucket] <= k; ++bucket) k -= counts_[bucket];
    return rankInBucket(window, n_, bucket, k, scratch_.data());
}

void SlidingMedian::forget() { live_ = false; }

// Non-negative floats order as their bits do: the values are counted by their exponent, then those of
// the exponent that holds rank k by the mantissa's top 8 bits, each time kept where they lie (a store
// for every value, the index moved by the comparison, so no branch waits on the data); nth_element then
// orders the few values left.
float selectNonNegative(float* x, int n, int k) {
    if (n <= kSmallSelection) {
        // The value whose rank, equal values taken in index order, is k: counts without branches. NaN
        // has no rank; nth_element then answers as before.
        for (int i = 0; i < n; ++i) {
            const float v = x[i];
            int rank = 0;
            for (int j = 0; j < n; ++j) rank += x[j] < v;
            for (int j = 0; j < i; ++j) rank += x[j] == v;
            if (rank == k) return v;
        }
        std::nth_element(x, x + k, x + n);
        return x[k];
    }
    auto bitsOf = [](float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    };
    for (int shift : {23, 15}) {
        // Two counts side by side, as equal neighbours would otherwise wait on each other's increment.
        int counts[2][256] = {};
        int i = 0;
        for (; i + 2 <= n; i += 2) {
            ++counts[0][(bitsOf(x[i]) >> shift) & 0xFF];
            ++counts[1][(bitsOf(x[i + 1]) >> shift) & 0xFF];
        }
        if (i < n) ++counts[0][(bitsOf(x[i]) >> shift) & 0xFF];
        uint32_t bucket = 0;
        for (;; ++bucket) {
            const int count = counts[0][bucket] + counts[1][bucket];
            if (count > k) break;
            k -= count;
        }
        int kept = 0;
        for (i = 0; i < n; ++i) {
            const float v = x[i];
            x[kept] = v;
            kept += ((bitsOf(v) >> shift) & 0xFF) == bucket;
        }
        n = kept;
    }
    std::nth_element(x, x + k, x + n);
    return x[k];
}

// Any run of `run` zeros covers a whole aligned block of run / 2 (at least 1), so only the blocks that
// are all zero are looked at closely.
bool hasZeroRun(const float* x, int n, int run) {
    const int block = std::max(1, run / 2);
    for (int start = 0; start + block <= n; start += block) {
        bool zero = true;
        for (int i = start; i < start + block && zero; ++i) zero = x[i] == 0.0f;
        if (!zero) continue;
        int from = start, to = start + block;
        while (from > 0 && x[from - 1] == 0.0f) --from;
        while (to < n && x[to] == 0.0f) ++to;
        if (to - from >= run) return true;
    }
    return false;
}

#if defined(__x86_64__) || defined(__i386__)
bool avx2::available() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }
#else
bool avx2::available() { return false; }
#endif

bool useAvx2() {
    // QWCORE_NO_AVX2 keeps the SSE2 forms, for results that match across x86-64 machines.
    static const bool available = avx2::available() && !std::getenv("QWCORE_NO_AVX2");
    return available;
}

#if defined(__SSE2__)

namespace {

inline __m128 absPs(__m128 v) { return _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF))); }

inline float horizontal(__m128 v) {
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// ln x for x > 0 (Cephes' single-precision polynomial, about 1e-7 relative): x = m 2^e, m in [sqrt(1/2), sqrt 2).
inline __m128 logPs(__m128 x) {
    const __m128 one = _mm_set1_ps(1.0f);
    __m128i bits = _mm_castps_si128(x);
    __m128i e = _mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127));
    __m128 m = _mm_or_ps(_mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x007FFFFF))), one);  // [1, 2)
    const __m128 big = _mm_cmpgt_ps(m, _mm_set1_ps(1.41421356f));
    m = _mm_sub_ps(_mm_or_ps(_mm_and_ps(big, _mm_mul_ps(m, _mm_set1_ps(0.5f))), _mm_andnot_ps(big, m)), one);
    e = _mm_sub_epi32(e, _mm_castps_si128(big));  // big is all ones: e + 1
    const __m128 z = _mm_mul_ps(m, m);
    __m128 y = _mm_set1_ps(7.0376836292e-2f);
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-1.1514610310e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(1.1676998740e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-1.2420140846e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(1.4249322787e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-1.6668057665e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(2.0000714765e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(-2.4999993993e-1f));
    y = _mm_add_ps(_mm_mul_ps(y, m), _mm_set1_ps(3.3333331174e-1f));
    y = _mm_mul_ps(_mm_mul_ps(y, m), z);
    y = _mm_sub_ps(y, _mm_mul_ps(z, _mm_set1_ps(0.5f)));
    const __m128 ef = _mm_cvtepi32_ps(e);
    return _mm_add_ps(_mm_add_ps(m, y), _mm_mul_ps(ef, _mm_set1_ps(0.693147180559945f)));
}

}  // namespace

double sumSquares(const float* x, int n) {
    if (n % 8 == 0 && useAvx2()) return avx2::sumSquares(x, n);
    __m128d a = _mm_setzero_pd(), b = _mm_setzero_pd();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(x + i);
        const __m128d lo = _mm_cvtps_pd(v);
        const __m128d hi = _mm_cvtps_pd(_mm_movehl_ps(v, v));
        a = _mm_add_pd(a, _mm_mul_pd(lo, lo));
        b = _mm_add_pd(b, _mm_mul_pd(hi, hi));
    }
    alignas(16) double lanes[4];
    _mm_store_pd(lanes, a);
    _mm_store_pd(lanes + 2, b);
    double sum = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    for (; i < n; ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

float sumAbs(const float* x, int n) {
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        a = _mm_add_ps(a, absPs(_mm_loadu_ps(x + i)));
        b = _mm_add_ps(b, absPs(_mm_loadu_ps(x + i + 4)));
    }
    float sum = horizontal(_mm_add_ps(a, b));
    for (; i < n; ++i) sum += std::fabs(x[i]);
    return sum;
}

float sumSqrtAbs(const float* x, int n) {
    if (n % 8 == 0 && useAvx2()) return avx2::sumSqrtAbs(x, n);
    __m128 a = _mm_setzero_ps(), b = _mm_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        a = _mm_add_ps(a, _mm_sqrt_ps(absPs(_mm_loadu_ps(x + i))));
        b = _mm_add_ps(b, _mm_sqrt_ps(absPs(_mm_loadu_ps(x + i + 4))));
    }
    float sum = horizontal(_mm_add_ps(a, b));
    for (; i < n; ++i) sum += std::sqrt(std::fabs(x[i]));
    return sum;
}

int countSquaresAbove(const float* x, int n, float level) {
    __m128i count = _mm_setzero_si128();
    const __m128 l = _mm_set1_ps(level);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v = _mm_loadu_ps(x + i);
        count = _mm_sub_epi32(count, _mm_castps_si128(_mm_cmpgt_ps(_mm_mul_ps(v, v), l)));
    }
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), count);
    int total = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; i < n; ++i) total += x[i] * x[i] > level;
    return total;
}

EntropySums::EntropySums(Form form) : wide_(useAvx2()), rough_(wide_ && form == kRough) {}

void EntropySums::add(const float* x, int n) {
    if (rough_) return avx2::roughEntropySums(x, n, energyLanes_, weightedLanes_);
    if (wide_) return avx2::entropySums(x, n, energyLanes_, weightedLanes_);
    __m128 e = _mm_load_ps(energyLanes_), w = _mm_load_ps(weightedLanes_);
    const __m128 tiny = _mm_set1_ps(1e-30f);
    for (int i = 0; i < n; i += 4) {
        const __m128 v = _mm_loadu_ps(x + i);
        const __m128 s = _mm_mul_ps(v, v);
        const __m128 live = _mm_cmpgt_ps(s, tiny);
        e = _mm_add_ps(e, s);
        w = _mm_add_ps(w, _mm_and_ps(live, _mm_mul_ps(s, logPs(_mm_max_ps(s, tiny)))));
    }
    _mm_store_ps(energyLanes_, e);
    _mm_store_ps(weightedLanes_, w);
}

void EntropySums::totals(double& energy, double& weighted) const {
    if (wide_) {
        energy = avx2::horizontal(energyLanes_);
        weighted = avx2::horizontal(weightedLanes_);
        return;
    }
    energy = horizontal(_mm_load_ps(energyLanes_));
    weighted = horizontal(_mm_load_ps(weightedLanes_));
}

#else

double sumSquares(const float* x, int n) {
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

float sumAbs(const float* x, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += std::fabs(x[i]);
    return sum;
}

float sumSqrtAbs(const float* x, int n) {
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += std::sqrt(std::fabs(x[i]));
    return sum;
}

int countSquaresAbove(const float* x, int n, float level) {
    int total = 0;
    for (int i = 0; i < n; ++i) total += x[i] * x[i] > level;
    return total;
}

EntropySums::EntropySums(Form) : wide_(false), rough_(false) {}

void EntropySums::add(const float* x, int n) {
    for (int i = 0; i < n; ++i) {
        const float s = x[i] * x[i];
        energy_ += s;
        if (s > 1e-30f) weighted_ += s * std::log(s);
    }
}

void EntropySums::totals(double& energy, double& weighted) const {
    energy = energy_;
    weighted = weighted_;
}

#endif

void takeOutLevel(const float* raw, const float* one, int length, int count, float level, float* out, float* sqrtSums) {
    if (length % 16 == 0 && useAvx2()) return avx2::takeOutLevel(raw, one, length, count, level, out, sqrtSums);
    for (int s = 0; s < count; ++s) {
        const float* __restrict from = raw + static_cast<std::ptrdiff_t>(s) * length;
        float* __restrict to = out + static_cast<std::ptrdiff_t>(s) * length;
        for (int i = 0; i < length; ++i) to[i] = from[i] - level * one[i];
        if (sqrtSums) sqrtSums[s] = sumSqrtAbs(to, length);
    }
}

}  // namespace qw
