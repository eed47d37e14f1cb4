// DCT-IV by an L/2-point complex FFT: with z_m = (x[2m] + i x[L-1-2m]) exp(-i pi m/L) and Z its FFT,
// Y_p = Z_p exp(-i pi (p + 1/4)/L) gives X[2p] = Re Y_p and X[L-1-2p] = -Im Y_p.
#include "qwcore/Dct4.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace qw {

namespace {

std::mutex& planLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

Dct4::Dct4(int length, int count) : length_(length), count_(count), pre_(length / 2), post_(length / 2) {
    const int half = length / 2;
    const double scale = std::sqrt(2.0 / length);
    for (int m = 0; m < half; ++m) {
        const double a = -M_PI * m / length;
        pre_[m] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
        const double b = -M_PI * (m + 0.25) / length;
        post_[m] = {static_cast<float>(scale * std::cos(b)), static_cast<float>(scale * std::sin(b))};
    }
    auto* in = fftwf_alloc_complex(static_cast<size_t>(half) * count);
    auto* out = fftwf_alloc_complex(static_cast<size_t>(half) * count);
    if (!in || !out) throw std::bad_alloc();
    int n[] = {half};
    plan_ = fftwf_plan_many_dft(1, n, count, in, nullptr, 1, half, out, nullptr, 1, half, FFTW_FORWARD,
                                FFTW_ESTIMATE);
    fftwf_free(in);
    fftwf_free(out);
    if (!plan_) throw std::bad_alloc();
}

const Dct4& Dct4::get(int length, int count) {
    static std::map<std::pair<int, int>, std::unique_ptr<Dct4>> plans;
    std::lock_guard<std::mutex> guard(planLock());
    auto& slot = plans[{length, count}];
    if (!slot) slot.reset(new Dct4(length, count));
    return *slot;
}

void Dct4::run(const float* in, float* out, fftwf_complex* scratchIn, fftwf_complex* scratchOut) const {
    const int half = length_ / 2;
    const std::complex<float>* pre = pre_.data();
    const std::complex<float>* post = post_.data();
    for (int s = 0; s < count_; ++s) {
        const float* x = in + static_cast<ptrdiff_t>(s) * length_;
        float* z = reinterpret_cast<float*>(scratchIn + static_cast<ptrdiff_t>(s) * half);
        for (int m = 0; m < half; ++m) {
            const float a = x[2 * m];
            const float b = x[length_ - 1 - 2 * m];
            const float c = pre[m].real();
            const float d = pre[m].imag();
            z[2 * m] = a * c - b * d;
            z[2 * m + 1] = a * d + b * c;
        }
    }
    fftwf_execute_dft(plan_, scratchIn, scratchOut);
    for (int s = 0; s < count_; ++s) {
        float* y = out + static_cast<ptrdiff_t>(s) * length_;
        const float* u = reinterpret_cast<const float*>(scratchOut + static_cast<ptrdiff_t>(s) * half);
        for (int p = 0; p < half; ++p) {
            const float a = u[2 * p];
            const float b = u[2 * p + 1];
            const float c = post[p].real();
            const float d = post[p].imag();
            y[2 * p] = a * c - b * d;
            y[length_ - 1 - 2 * p] = -(a * d + b * c);
        }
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
