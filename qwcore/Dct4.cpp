// DCT-IV by an L/2-point complex FFT: with z_m = (x[2m] + i x[L-1-2m]) exp(-i pi m/L) and Z its FFT,
// Y_p = Z_p exp(-i pi (p + 1/4)/L) gives X[2p] = Re Y_p and X[L-1-2p] = -Im Y_p.
#include "qwcore/Dct4.h"

#include "qwcore/Avx2.h"
#include "qwcore/FftWisdom.h"
#include "qwcore/Kernels.h"

#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qw {

namespace {

std::mutex& planLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

Dct4::Twiddles::Twiddles(int length) : preRe(length / 2), preIm(length / 2), postRe(length / 2), postIm(length / 2) {
    const int half = length / 2;
    const double scale = std::sqrt(2.0 / length);
    for (int m = 0; m < half; ++m) {
        const double a = -M_PI * m / length;
        preRe[m] = static_cast<float>(std::cos(a));
        preIm[m] = static_cast<float>(std::sin(a));
        const double b = -M_PI * (m + 0.25) / length;
        postRe[m] = static_cast<float>(scale * std::cos(b));
        postIm[m] = static_cast<float>(scale * std::sin(b));
    }
    if (length % 16 == 0) {
        for (auto [from, to] : {std::pair{&preRe, &preReLanes}, std::pair{&preIm, &preImLanes},
                                std::pair{&postRe, &postReLanes}, std::pair{&postIm, &postImLanes}}) {
            to->resize(half);
            avx2::tableOrder(from->data(), half, to->data());
        }
    }
}

Dct4::Dct4(int length, int count, std::shared_ptr<const Twiddles> twiddles)
    : length_(length), count_(count), twiddles_(std::move(twiddles)) {
    plan_ = planSegmentFfts(length, count, FFTW_ESTIMATE);
    if (!plan_) throw std::bad_alloc();
}

fftwf_plan planSegmentFfts(int length, int count, unsigned flags) {
    const int half = length / 2;
    auto* in = fftwf_alloc_complex(static_cast<size_t>(half) * count);
    auto* out = fftwf_alloc_complex(static_cast<size_t>(half) * count);
    fftwf_plan plan = nullptr;
    if (in && out) {
        int n[] = {half};
        plan = fftwf_plan_many_dft(1, n, count, in, nullptr, 1, half, out, nullptr, 1, half, FFTW_FORWARD, flags);
    }
    fftwf_free(in);
    fftwf_free(out);
    return plan;
}

Dct4::~Dct4() { fftwf_destroy_plan(plan_); }

namespace {

// Every plan made, kept until the process ends; then destroyed with FFTW's own planner state, so that
// nothing of ours is left for a leak checker.
struct PlanRegistry {
    std::map<int, std::shared_ptr<const Dct4::Twiddles>> twiddles;
    std::map<std::pair<int, int>, std::unique_ptr<Dct4>> plans;
    ~PlanRegistry() {
        plans.clear();
        fftwf_cleanup();
    }
};

}  // namespace

const Dct4& Dct4::get(int length, int count) {
    static PlanRegistry registry;
    std::lock_guard<std::mutex> guard(planLock());
    // FFTW_ESTIMATE guesses; for the transforms the trees run most, the wisdom holds what FFTW_PATIENT
    // measured (a tree's FFTs about a sixth faster). Where FFTW's version or its set of codelets
    // differs, FFTW refuses it and guesses as before.
    static const bool wise = fftwf_import_wisdom_from_string(fftWisdom()) != 0;
    (void)wise;
    auto& slot = registry.plans[{length, count}];
    if (!slot) {
        auto& twiddles = registry.twiddles[length];
        if (!twiddles) twiddles = std::make_shared<const Twiddles>(length);
        slot.reset(new Dct4(length, count, twiddles));
    }
    return *slot;
}

namespace {

// z_m = (x[2m] + i x[L-1-2m]) (c_m + i d_m), interleaved.
void preTwiddleSegment(const float* x, int length, const float* c, const float* d, float* z) {
    const int half = length / 2;
    int m = 0;
#if defined(__SSE2__)
    for (; m + 4 <= half; m += 4) {
        const __m128 v0 = _mm_loadu_ps(x + 2 * m);
        const __m128 v1 = _mm_loadu_ps(x + 2 * m + 4);
        const __m128 u0 = _mm_loadu_ps(x + length - 4 - 2 * m);
        const __m128 u1 = _mm_loadu_ps(x + length - 8 - 2 * m);
        const __m128 a = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));  // x[2m], ..., x[2m+6]
        const __m128 b = _mm_shuffle_ps(u0, u1, _MM_SHUFFLE(1, 3, 1, 3));  // x[L-1-2m], ..., x[L-7-2m]
        const __m128 cr = _mm_loadu_ps(c + m);
        const __m128 ci = _mm_loadu_ps(d + m);
        const __m128 re = _mm_sub_ps(_mm_mul_ps(a, cr), _mm_mul_ps(b, ci));
        const __m128 im = _mm_add_ps(_mm_mul_ps(a, ci), _mm_mul_ps(b, cr));
        _mm_storeu_ps(z + 2 * m, _mm_unpacklo_ps(re, im));
        _mm_storeu_ps(z + 2 * m + 4, _mm_unpackhi_ps(re, im));
    }
#endif
    for (; m < half; ++m) {
        const float a = x[2 * m];
        const float b = x[length - 1 - 2 * m];
        z[2 * m] = a * c[m] - b * d[m];
        z[2 * m + 1] = a * d[m] + b * c[m];
    }
}

// With Y_p = U_p (c_p + i d_p): y[2p] = Re Y_p, y[L-1-2p] = -Im Y_p. `tmp` holds L floats.
void postTwiddleSegment(const float* u, int length, const float* c, const float* d, float* tmp, float* y) {
    const int half = length / 2;
    float* yr = tmp;
    float* yi = tmp + half;
    int p = 0;
#if defined(__SSE2__)
    if (half % 4 == 0) {
        for (; p < half; p += 4) {
            const __m128 w0 = _mm_loadu_ps(u + 2 * p);
            const __m128 w1 = _mm_loadu_ps(u + 2 * p + 4);
            const __m128 a = _mm_shuffle_ps(w0, w1, _MM_SHUFFLE(2, 0, 2, 0));
            const __m128 b = _mm_shuffle_ps(w0, w1, _MM_SHUFFLE(3, 1, 3, 1));
            const __m128 cr = _mm_loadu_ps(c + p);
            const __m128 ci = _mm_loadu_ps(d + p);
            _mm_storeu_ps(yr + p, _mm_sub_ps(_mm_mul_ps(a, cr), _mm_mul_ps(b, ci)));
            _mm_storeu_ps(yi + p, _mm_add_ps(_mm_mul_ps(a, ci), _mm_mul_ps(b, cr)));
        }
        // y[8q + 2j] = yr[4q + j]; y[8q + 2j + 1] = -yi[half - 1 - 4q - j].
        const __m128 sign = _mm_set1_ps(-0.0f);
        for (int q = 0; q < half; q += 4) {
            const __m128 even = _mm_loadu_ps(yr + q);
            __m128 odd = _mm_loadu_ps(yi + half - 4 - q);
            odd = _mm_xor_ps(_mm_shuffle_ps(odd, odd, _MM_SHUFFLE(0, 1, 2, 3)), sign);
            _mm_storeu_ps(y + 2 * q, _mm_unpacklo_ps(even, odd));
            _mm_storeu_ps(y + 2 * q + 4, _mm_unpackhi_ps(even, odd));
        }
        return;
    }
#endif
    for (; p < half; ++p) {
        const float a = u[2 * p];
        const float b = u[2 * p + 1];
        yr[p] = a * c[p] - b * d[p];
        yi[p] = a * d[p] + b * c[p];
    }
    for (p = 0; p < half; ++p) {
        y[2 * p] = yr[p];
        y[length - 1 - 2 * p] = -yi[p];
    }
}

}  // namespace

void Dct4::run(const float* in, float* out, fftwf_complex* scratchIn, fftwf_complex* scratchOut,
               float* sqrtSums) const {
    float* z = reinterpret_cast<float*>(scratchIn);
    const float* u = reinterpret_cast<const float*>(scratchOut);
    // Each segment's L samples make its L/2 complex values, so segment s is at s L floats on every side.
    // After the FFT the input side is free again: each segment's SSE2 post-twiddle uses its part as scratch.
    if (length_ % 16 == 0 && useAvx2()) {
        avx2::preTwiddle(in, length_, count_, twiddles_->preReLanes.data(), twiddles_->preImLanes.data(), z);
        fftwf_execute_dft(plan_, scratchIn, scratchOut);
        avx2::postTwiddle(u, length_, count_, twiddles_->postReLanes.data(), twiddles_->postImLanes.data(), out,
                          sqrtSums);
        return;
    }
    for (int s = 0; s < count_; ++s) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(s) * length_;
        preTwiddleSegment(in + at, length_, twiddles_->preRe.data(), twiddles_->preIm.data(), z + at);
    }
    fftwf_execute_dft(plan_, scratchIn, scratchOut);
    for (int s = 0; s < count_; ++s) {
        const ptrdiff_t at = static_cast<ptrdiff_t>(s) * length_;
        postTwiddleSegment(u + at, length_, twiddles_->postRe.data(), twiddles_->postIm.data(), z + at, out + at);
        if (sqrtSums) sqrtSums[s] = sumSqrtAbs(out + at, length_);
    }
}

Dct4Scratch::Dct4Scratch(int samples)
    : in_(fftwf_alloc_complex(static_cast<size_t>(samples / 2))),
      out_(fftwf_alloc_complex(static_cast<size_t>(samples / 2))) {
    if (!in_ || !out_) {
        fftwf_free(in_);
        fftwf_free(out_);
        throw std::bad_alloc();
    }
}

Dct4Scratch::~Dct4Scratch() {
    fftwf_free(in_);
    fftwf_free(out_);
}

}  // namespace qw
