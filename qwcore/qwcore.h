// The denoising library's three entry points, as the engine calls them.
// The full contract (sizes, scaling, what the work buffers hold) is in qwcore/README.md.
#pragma once

#include <cstdint>

#if defined(__GNUC__)
#define QW_API __attribute__((visibility("default")))
#else
#define QW_API
#endif

extern "C" {

// Ordinal 2: the additive cost of a run of coefficients, which ordinal 1 minimises over its bases:
// the sum of (c^2 / energy)^(entropy / 2); with entropy 0, the number of coefficients whose c^2 / energy
// exceeds energyThreshold. Returns 0 for a zero energy. The engine never calls it; it only hands its
// address to ordinal 1.
using QwCostFunction = float (*)(const float* coefficients, int32_t count, float energy,
                                 float entropy, float energyThreshold);

// Ordinal 1: denoises one window of 2^log2Length samples in place (see README.md for every argument).
using QwDenoiseWindowFunction = int32_t (*)(float* window, int32_t log2Length, float energyThreshold,
                                            float entropyRatio, int32_t bellReachLog2, float entropy,
                                            QwCostFunction cost, int32_t step, const int16_t* freqShifts,
                                            int32_t one, float* work1, float* work2, float* work3,
                                            float* work4);

// Ordinal 3: weights a processed window's core with the squared bell so that overlapping cores sum to
// the coherent signal. Reads the mark ordinal 1 left just before the core.
using QwFinishWindowFunction = int32_t (*)(float* core, int32_t halfBell, const float* bellCentre);

// Not an ordinal: the noise of a recording measured from a recording of that noise alone, for one window
// length and bell reach (see QwBatchEntryPoints).
struct QwNoiseProfile;

// Not an ordinal: denoises windows[0] .. windows[count - 1] of one run at once, exactly as ordinal 1
// called on each in turn with the step number steps[i] and these other arguments would, bit for bit;
// work1 carries the run's state as there. The windows must overlap neither each other nor work1. noise:
// a finished profile made for the same log2Length and bellReachLog2 (its level per coefficient then
// replaces the blind estimate), or null. Returns 1 when every window was processed; 0 for unusable
// arguments (nothing touched) or when memory ran out (the run cannot go on).
using QwDenoiseWindowsFunction = int32_t (*)(float* const* windows, const int32_t* steps, int32_t count,
                                             int32_t log2Length, float energyThreshold, float entropyRatio,
                                             int32_t bellReachLog2, float entropy, QwCostFunction cost,
                                             const int16_t* freqShifts, const QwNoiseProfile* noise,
                                             float* work1);

// What the library offers beyond the ordinals.
struct QwBatchEntryPoints {
    QwDenoiseWindowsFunction denoiseWindows;
    // The number of windows a call of denoiseWindows should hold to keep the library's threads busy.
    int32_t (*batchSize)();
    // A profile for windows of 2^log2Length samples and this bell reach (clamped as ordinal 1 clamps
    // it), or null when the arguments are unusable or memory ran out.
    QwNoiseProfile* (*createNoiseProfile)(int32_t log2Length, int32_t bellReachLog2);
    // Measures one window of noise alone, in the engine's units; 1, or 0 for null pointers or a
    // finished profile.
    int32_t (*addNoiseWindow)(QwNoiseProfile* profile, const float* window);
    // Ends the measuring; 1, or 0 when fewer than minNoiseWindows windows were added.
    int32_t (*finishNoiseProfile)(QwNoiseProfile* profile);
    int32_t minNoiseWindows;
    void (*destroyNoiseProfile)(QwNoiseProfile* profile);
};

// The entry points by ordinal; the engine takes a table so that tests can hand it a stub. batch is not
// an ordinal: tables that leave it null (stubs) are called window by window.
struct QwEntryPoints {
    QwDenoiseWindowFunction denoiseWindow;  // ordinal 1
    QwCostFunction cost;                    // ordinal 2
    QwFinishWindowFunction finishWindow;    // ordinal 3
    const QwBatchEntryPoints* batch = nullptr;
};

// The library's own table.
QW_API const QwEntryPoints* qwEntryPoints();

QW_API int32_t qwDenoiseWindow(float* window, int32_t log2Length, float energyThreshold, float entropyRatio,
                               int32_t bellReachLog2, float entropy, QwCostFunction cost, int32_t step,
                               const int16_t* freqShifts, int32_t one, float* work1, float* work2,
                               float* work3, float* work4);
QW_API float qwCost(const float* coefficients, int32_t count, float energy, float entropy,
                    float energyThreshold);
QW_API int32_t qwFinishWindow(float* core, int32_t halfBell, const float* bellCentre);
QW_API int32_t qwDenoiseWindows(float* const* windows, const int32_t* steps, int32_t count, int32_t log2Length,
                                float energyThreshold, float entropyRatio, int32_t bellReachLog2, float entropy,
                                QwCostFunction cost, const int16_t* freqShifts, const QwNoiseProfile* noise,
                                float* work1);

// Not an ordinal: the number of threads ordinal 1 may use (1 = the calling thread only); 0 restores the
// default, which is QWCORE_THREADS when set, else the cores the process may run on. Returns the count in effect.
// Results do not depend on it.
QW_API int32_t qwSetThreadCount(int32_t threads);
}
