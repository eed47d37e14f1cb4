#include "qwcore/Avx2.h"

#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace qw::avx2 {

namespace {

inline float horizontal(__m256 v) {
    float lanes[8];
    _mm256_storeu_ps(lanes, v);
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

// Keeps v in a register: the compiler otherwise folds a table's load into each of its two uses, and the
// pre-twiddle, bound by its loads, lost an eighth to a sixth of its time to the second one.
inline __m256 held(__m256 v) {
    asm("" : "+x"(v));
    return v;
}

inline __m256 absPs(__m256 v) { return _mm256_and_ps(v, _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF))); }

// ln x for x > 0, the polynomial of Kernels.cpp.
inline __m256 logPs(__m256 x) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i bits = _mm256_castps_si256(x);
    __m256i e = _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127));
    __m256 m = _mm256_or_ps(_mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x007FFFFF))), one);
    const __m256 big = _mm256_cmp_ps(m, _mm256_set1_ps(1.41421356f), _CMP_GT_OQ);
    m = _mm256_sub_ps(_mm256_blendv_ps(m, _mm256_mul_ps(m, _mm256_set1_ps(0.5f)), big), one);
    e = _mm256_sub_epi32(e, _mm256_castps_si256(big));
    const __m256 z = _mm256_mul_ps(m, m);
    __m256 y = _mm256_set1_ps(7.0376836292e-2f);
    y = _mm256_fmadd_ps(y, m, _mm256_set1_ps(-1.1514610310e-1f));
    y = _mm256_fmadd_ps(y, m, _mm256_set1_ps(1.1676998740e-1f));
    y = _mm256_fmadd_ps(y, m, _mm256_set1_ps(-1.2420140846e-1f));
    y = _mm256_fmadd_ps(y, m, _mm256_set1_ps(1.4249322787e-1f));
    y = _mm256_fmadd_ps(y, m, _mm256_set1_ps(-1.6668057665e-1f));
    y = _mm256_fmadd_ps(y, m, _mm256_set1_ps(2.0000714765e-1f));
    y = _mm256_fmadd_ps(y, m, _mm256_set1_ps(-2.4999993993e-1f));
    y = _mm256_fmadd_ps(y, m, _mm256_set1_ps(3.3333331174e-1f));
    y = _mm256_mul_ps(_mm256_mul_ps(y, m), z);
    y = _mm256_fnmadd_ps(z, _mm256_set1_ps(0.5f), y);
    return _mm256_fmadd_ps(_mm256_cvtepi32_ps(e), _mm256_set1_ps(0.693147180559945f), _mm256_add_ps(m, y));
}

// The twiddles work in the lane order [0 1 4 5 | 2 3 6 7] of each block of eight (the order in which
// one in-lane shuffle leaves the even or odd entries of sixteen), with the tables stored in that order:
// every lane's products are those of the natural order, and the unpacks then interleave without a
// cross-lane shuffle.
inline void preTwiddleSegment(const float* x, int length, const float* c, const float* d, float* z) {
    const int half = length / 2;
    for (int m = 0; m < half; m += 8) {
        const __m256 a =
            _mm256_shuffle_ps(_mm256_loadu_ps(x + 2 * m), _mm256_loadu_ps(x + 2 * m + 8), _MM_SHUFFLE(2, 0, 2, 0));
        // x[L-1-2m], x[L-3-2m], ..., x[L-15-2m]: the odd entries of the two blocks below, reversed; the
        // shuffle leaves them in the order [2 3 6 7 | 0 1 4 5].
        const __m256 u0 = _mm256_loadu_ps(x + length - 8 - 2 * m);
        const __m256 u1 = _mm256_loadu_ps(x + length - 16 - 2 * m);
        const __m256 s = _mm256_shuffle_ps(u0, u1, _MM_SHUFFLE(1, 3, 1, 3));
        const __m256 b = _mm256_permute2f128_ps(s, s, 0x01);
        const __m256 cr = held(_mm256_loadu_ps(c + m));
        const __m256 ci = held(_mm256_loadu_ps(d + m));
        const __m256 re = _mm256_fmsub_ps(a, cr, _mm256_mul_ps(b, ci));
        const __m256 im = _mm256_fmadd_ps(a, ci, _mm256_mul_ps(b, cr));
        _mm256_storeu_ps(z + 2 * m, _mm256_unpacklo_ps(re, im));
        _mm256_storeu_ps(z + 2 * m + 8, _mm256_unpackhi_ps(re, im));
    }
}

inline void twiddleBlock(const float* u, const float* c, const float* d, int p, __m256& yr, __m256& yi) {
    const __m256 w0 = _mm256_loadu_ps(u + 2 * p);
    const __m256 w1 = _mm256_loadu_ps(u + 2 * p + 8);
    const __m256 a = _mm256_shuffle_ps(w0, w1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 b = _mm256_shuffle_ps(w0, w1, _MM_SHUFFLE(3, 1, 3, 1));
    const __m256 cr = _mm256_loadu_ps(c + p);
    const __m256 ci = _mm256_loadu_ps(d + p);
    yr = _mm256_fmsub_ps(a, cr, _mm256_mul_ps(b, ci));
    yi = _mm256_fmadd_ps(a, ci, _mm256_mul_ps(b, cr));
}

// With kSums, also the sums of sqrt|y| over the segment by lane, taken from the registers as they are
// stored: the square roots run beside the shuffles instead of in a pass of their own over the tree.
template <bool kSums>
inline __m256 postTwiddleSegment(const float* u, int length, const float* c, const float* d, float* y) {
    const int half = length / 2;
    const __m256i reverse = _mm256_set_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 sumA = _mm256_setzero_ps(), sumB = _mm256_setzero_ps();
    // Reversing a block in the lane order above is reversing its lanes.
    auto negatedReverse = [&](__m256 v) { return _mm256_xor_ps(_mm256_permutevar8x32_ps(v, reverse), sign); };
    auto store = [&](float* to, __m256 even, __m256 odd) {
        const __m256 lo = _mm256_unpacklo_ps(even, odd);
        const __m256 hi = _mm256_unpackhi_ps(even, odd);
        _mm256_storeu_ps(to, lo);
        _mm256_storeu_ps(to + 8, hi);
        if (kSums) {
            sumA = _mm256_add_ps(sumA, _mm256_sqrt_ps(absPs(lo)));
            sumB = _mm256_add_ps(sumB, _mm256_sqrt_ps(absPs(hi)));
        }
    };
    // y[2q + 2j] = Yr[q + j] and y[2q + 2j + 1] = -Yi[half - 1 - q - j]: block q pairs with its mirror
    // block m = half - 8 - q (itself when half is 8), so both are written from registers.
    for (int q = 0; 2 * q < half; q += 8) {
        const int m = half - 8 - q;
        __m256 yrq, yiq, yrm, yim;
        twiddleBlock(u, c, d, q, yrq, yiq);
        if (m == q) {
            store(y + 2 * q, yrq, negatedReverse(yiq));
            continue;
        }
        twiddleBlock(u, c, d, m, yrm, yim);
        store(y + 2 * q, yrq, negatedReverse(yim));
        store(y + 2 * m, yrm, negatedReverse(yiq));
    }
    return _mm256_add_ps(sumA, sumB);
}

// horizontal() of eight vectors at once, the same additions in the same pairs: out[s] = horizontal(v[s]).
inline void horizontalEight(const __m256* v, float* out) {
    const __m256 q0 = _mm256_hadd_ps(_mm256_hadd_ps(v[0], v[1]), _mm256_hadd_ps(v[2], v[3]));
    const __m256 q1 = _mm256_hadd_ps(_mm256_hadd_ps(v[4], v[5]), _mm256_hadd_ps(v[6], v[7]));
    const __m256 low = _mm256_permute2f128_ps(q0, q1, 0x20);
    const __m256 high = _mm256_permute2f128_ps(q0, q1, 0x31);
    _mm256_storeu_ps(out, _mm256_add_ps(low, high));
}

// sums[s] = horizontal(segmentLanes(s)) for s < count, eight segments at a time where there are eight:
// the finest levels have a hundred segments and more, each summed across its lanes.
template <typename SegmentLanes> inline void sumEachSegment(int count, float* sums, SegmentLanes segmentLanes) {
    int s = 0;
    for (; s + 8 <= count; s += 8) {
        __m256 partial[8];
        for (int t = 0; t < 8; ++t) partial[t] = segmentLanes(s + t);
        horizontalEight(partial, sums + s);
    }
    for (; s < count; ++s) sums[s] = horizontal(segmentLanes(s));
}

}  // namespace

void tableOrder(const float* from, int count, float* to) {
    static constexpr int kOrder[8] = {0, 1, 4, 5, 2, 3, 6, 7};
    for (int i = 0; i < count; i += 8) {
        for (int t = 0; t < 8; ++t) to[i + t] = from[i + kOrder[t]];
    }
}

void preTwiddle(const float* x, int length, int count, const float* c, const float* d, float* z) {
    for (int s = 0; s < count; ++s) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(s) * length;
        preTwiddleSegment(x + at, length, c, d, z + at);
    }
}

void postTwiddle(const float* u, int length, int count, const float* c, const float* d, float* y, float* sqrtSums) {
    auto at = [length](int s) { return static_cast<std::ptrdiff_t>(s) * length; };
    if (!sqrtSums) {
        for (int s = 0; s < count; ++s) postTwiddleSegment<false>(u + at(s), length, c, d, y + at(s));
        return;
    }
    sumEachSegment(count, sqrtSums,
                   [&](int s) { return postTwiddleSegment<true>(u + at(s), length, c, d, y + at(s)); });
}

namespace {

template <bool kSums>
inline __m256 takeOutLevelSegment(const float* raw, const float* one, int length, __m256 level, float* out) {
    __m256 sumA = _mm256_setzero_ps(), sumB = _mm256_setzero_ps();
    for (int i = 0; i < length; i += 16) {
        const __m256 a = _mm256_fnmadd_ps(level, _mm256_loadu_ps(one + i), _mm256_loadu_ps(raw + i));
        const __m256 b = _mm256_fnmadd_ps(level, _mm256_loadu_ps(one + i + 8), _mm256_loadu_ps(raw + i + 8));
        _mm256_storeu_ps(out + i, a);
        _mm256_storeu_ps(out + i + 8, b);
        if (kSums) {
            sumA = _mm256_add_ps(sumA, _mm256_sqrt_ps(absPs(a)));
            sumB = _mm256_add_ps(sumB, _mm256_sqrt_ps(absPs(b)));
        }
    }
    return _mm256_add_ps(sumA, sumB);
}

}  // namespace

void takeOutLevel(const float* raw, const float* one, int length, int count, float level, float* out, float* sqrtSums) {
    const __m256 l = _mm256_set1_ps(level);
    auto at = [length](int s) { return static_cast<std::ptrdiff_t>(s) * length; };
    if (!sqrtSums) {
        for (int s = 0; s < count; ++s) takeOutLevelSegment<false>(raw + at(s), one, length, l, out + at(s));
        return;
    }
    sumEachSegment(count, sqrtSums,
                   [&](int s) { return takeOutLevelSegment<true>(raw + at(s), one, length, l, out + at(s)); });
}

double sumSquares(const float* x, int n) {
    // Four chains of sums, as each waits on its own last add (a window's 4096 samples took half as long
    // again with two).
    __m256d a = _mm256_setzero_pd(), b = _mm256_setzero_pd(), c = _mm256_setzero_pd(), d = _mm256_setzero_pd();
    auto add = [](const float* at, __m256d& low, __m256d& high) {
        const __m256 v = _mm256_loadu_ps(at);
        const __m256d lo = _mm256_cvtps_pd(_mm256_castps256_ps128(v));
        const __m256d hi = _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
        low = _mm256_fmadd_pd(lo, lo, low);
        high = _mm256_fmadd_pd(hi, hi, high);
    };
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        add(x + i, a, b);
        add(x + i + 8, c, d);
    }
    if (i < n) add(x + i, a, b);
    double lanes[8];
    _mm256_storeu_pd(lanes, _mm256_add_pd(a, c));
    _mm256_storeu_pd(lanes + 4, _mm256_add_pd(b, d));
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

float sumSqrtAbs(const float* x, int n) {
    __m256 a = _mm256_setzero_ps(), b = _mm256_setzero_ps();
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        a = _mm256_add_ps(a, _mm256_sqrt_ps(absPs(_mm256_loadu_ps(x + i))));
        b = _mm256_add_ps(b, _mm256_sqrt_ps(absPs(_mm256_loadu_ps(x + i + 8))));
    }
    if (i < n) a = _mm256_add_ps(a, _mm256_sqrt_ps(absPs(_mm256_loadu_ps(x + i))));
    return horizontal(_mm256_add_ps(a, b));
}

void entropySums(const float* x, int n, float* energyLanes, float* weightedLanes) {
    __m256 e = _mm256_loadu_ps(energyLanes), w = _mm256_loadu_ps(weightedLanes);
    const __m256 tiny = _mm256_set1_ps(1e-30f);
    for (int i = 0; i < n; i += 8) {
        const __m256 v = _mm256_loadu_ps(x + i);
        const __m256 s = _mm256_mul_ps(v, v);
        const __m256 live = _mm256_cmp_ps(s, tiny, _CMP_GT_OQ);
        e = _mm256_add_ps(e, s);
        w = _mm256_add_ps(w, _mm256_and_ps(live, _mm256_mul_ps(s, logPs(_mm256_max_ps(s, tiny)))));
    }
    _mm256_storeu_ps(energyLanes, e);
    _mm256_storeu_ps(weightedLanes, w);
}

// ln s = ln 2 (e + log2 m) for s = m 2^e, m in [1, 2), with log2 m taken on a parabola in m - 1 (the
// one of least greatest error, found numerically): within 0.00495 of log2 m, so within
// EntropySums::kRoughLnError of ln s with the float roundings (checked over every mantissa).
void roughEntropySums(const float* x, int n, float* energyLanes, float* weightedLanes) {
    __m256 e = _mm256_loadu_ps(energyLanes), w = _mm256_loadu_ps(weightedLanes);
    const __m256 tiny = _mm256_set1_ps(1e-30f);
    const __m256 mantissa = _mm256_castsi256_ps(_mm256_set1_epi32(0x007FFFFF));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 bias = _mm256_set1_ps(127.0f);
    const __m256 ln2 = _mm256_set1_ps(0.693147180559945f);
    for (int i = 0; i < n; i += 8) {
        const __m256 v = _mm256_loadu_ps(x + i);
        const __m256 s = _mm256_mul_ps(v, v);
        const __m256 live = _mm256_cmp_ps(s, tiny, _CMP_GT_OQ);
        e = _mm256_add_ps(e, s);
        const __m256 exponent = _mm256_cvtepi32_ps(_mm256_srli_epi32(_mm256_castps_si256(s), 23));
        const __m256 t = _mm256_sub_ps(_mm256_or_ps(_mm256_and_ps(s, mantissa), one), one);
        __m256 log2m = _mm256_fmadd_ps(t, _mm256_set1_ps(-0.34484515f), _mm256_set1_ps(1.33494918f));
        log2m = _mm256_fmadd_ps(t, log2m, _mm256_set1_ps(0.00494801f));
        const __m256 ln = _mm256_mul_ps(_mm256_add_ps(_mm256_sub_ps(exponent, bias), log2m), ln2);
        w = _mm256_add_ps(w, _mm256_and_ps(live, _mm256_mul_ps(s, ln)));
    }
    _mm256_storeu_ps(energyLanes, e);
    _mm256_storeu_ps(weightedLanes, w);
}

float horizontal(const float* lanes) { return horizontal(_mm256_loadu_ps(lanes)); }

}  // namespace qw::avx2

#else

namespace qw::avx2 {
void preTwiddle(const float*, int, int, const float*, const float*, float*) {}
void postTwiddle(const float*, int, int, const float*, const float*, float*, float*) {}
void tableOrder(const float*, int, float*) {}
void takeOutLevel(const float*, const float*, int, int, float, float*, float*) {}
double sumSquares(const float*, int) { return 0.0; }
float sumSqrtAbs(const float*, int) { return 0.0f; }
void entropySums(const float*, int, float*, float*) {}
void roughEntropySums(const float*, int, float*, float*) {}
float horizontal(const float*) { return 0.0f; }
}  // namespace qw::avx2

#endif
