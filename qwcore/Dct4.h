// Orthonormal DCT-IV of runs of equal segments: pre-twiddle, L/2-point complex FFT (fftw3f), post-twiddle.
// The orthonormal DCT-IV is its own inverse, so the same call analyses and synthesises.
#pragma once

#include <fftw3.h>

#include <memory>
#include <vector>

namespace qw {

// The FFT of a Dct4: length / 2 complex points for each of `count` contiguous segments, out of place,
// on buffers from fftwf_malloc. Null when FFTW cannot make it.
fftwf_plan planSegmentFfts(int length, int count, unsigned flags);

// A plan for `count` contiguous segments of `length` samples (a power of two, at least 4). Plans are made
// once per (length, count) with FFTW_ESTIMATE, under a lock (FFTW planning is not thread-safe), after
// the library's own wisdom (FftWisdom.h) is imported, and kept until the process ends, when they are
// destroyed and fftwf_cleanup() is called; executing one is thread-safe.
class Dct4 {
public:
    static const Dct4& get(int length, int count);
    ~Dct4();
    Dct4(const Dct4&) = delete;
    Dct4& operator=(const Dct4&) = delete;

    int length() const { return length_; }
    int count() const { return count_; }

    // out[s L + k] = sqrt(2/L) sum_n in[s L + n] cos(pi/L (n + 1/2)(k + 1/2)) for each segment s.
    // `in` and `out` may be the same array. The scratch arrays hold length * count / 2 complex values
    // each and come from fftwf_malloc (see Dct4Scratch), as the plan assumes their alignment. With
    // `sqrtSums`, each segment's sum of sqrt|out| goes to sqrtSums[s], summed in an order of this call's
    // own (with AVX2, as the values leave the registers).
    void run(const float* in, float* out, fftwf_complex* scratchIn, fftwf_complex* scratchOut,
             float* sqrtSums = nullptr) const;

    // A length's twiddles, shared by the plans of every count of it.
    struct Twiddles {
        explicit Twiddles(int length);
        // exp(-i pi m / L) and sqrt(2/L) exp(-i pi (p + 1/4) / L), real and imaginary parts apart.
        std::vector<float> preRe, preIm, postRe, postIm;
        // The same in the lane order of the AVX2 forms, when they apply (length a multiple of 16).
        std::vector<float> preReLanes, preImLanes, postReLanes, postImLanes;
    };

private:
    Dct4(int length, int count, std::shared_ptr<const Twiddles> twiddles);
    int length_;
    int count_;
    fftwf_plan plan_ = nullptr;
    std::shared_ptr<const Twiddles> twiddles_;
};

// The complex buffers a Dct4 of up to `samples` samples in all needs, owned by one thread of work.
class Dct4Scratch {
public:
    explicit Dct4Scratch(int samples);
    ~Dct4Scratch();
    Dct4Scratch(const Dct4Scratch&) = delete;
    Dct4Scratch& operator=(const Dct4Scratch&) = delete;
    void run(const Dct4& dct, const float* in, float* out, float* sqrtSums = nullptr) {
        dct.run(in, out, in_, out_, sqrtSums);
    }

private:
    fftwf_complex* in_;
    fftwf_complex* out_;
};

}  // namespace qw
