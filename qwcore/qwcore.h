// The denoising library's three entry points, as the engine calls them, and what it offers beside them.
// How the library decides (the rule) and what it measures (the figures) are in qwcore/README.md.
//
// Sizes, for every entry below: W is the engine's window width (16..4096, a power of two); a window
// is n = 4W = 2^log2Length samples; its core is samples 3n/8 .. 5n/8 - 1 (3H .. 5H - 1 with H = W/2);
// B = W/8 is the half bell.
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
// exceeds energyThreshold. Returns 0 for an energy of 0 or less. Pure and thread-safe. The engine never
// calls it; it only hands its address to ordinal 1.
using QwCostFunction = float (*)(const float* coefficients, int32_t count, float energy, float entropy,
                                 float energyThreshold);

// Ordinal 1: denoises one window in place.
//
// window: n floats, read whole and rewritten whole. Its core comes back with the estimate of its
//   coherent part, which is all the engine reads; sample 3n/8 - 1, just before the core, holds the mark
//   for ordinal 3; the other samples hold values of no meaning (finite where the window was), as only
//   what the core needs is synthesised. Any unit (the engine passes unscaled integer sample values):
//   the rule is scale-equivariant, so scaling the window scales the result, down to values near 1e-19,
//   below which squares underflow in single precision (results stay finite; silence stays 0). The
//   window must not overlap a work buffer.
// log2Length: 6..14.
// energyThreshold, entropyRatio, entropy: 0..1; values outside are clamped, NaN takes the default.
// bellReachLog2: the folding cutoff's reach is r = 2^bellReachLog2, clamped to 2..log2Length and then
//   to half the finest segment.
// cost: the cost for the basis searches; null uses ordinal 2 (which the engine passes).
// step: the engine's step number; with the call count kept in work1 it tells the run's first window
//   (the first call of a run, at step 0).
// freqShifts: eleven int16, entries 0..9 and the entry count at index 10 (taken as 1..10). Entries
//   0..count-1 are the shifts averaged by spin cycling (entry 0 is 0), each taken modulo n; a shift
//   may repeat. Null means the single shift 0.
// one: not used.
// work1: 4W floats, the run's state. It must be all zero when a run starts and left alone by the
//   caller between the calls of a run (the engine allocates it zeroed per run and never touches it).
//   Word 0 counts the calls (its bits, as an integer); word 1 counts the noise estimates recorded;
//   words 2 .. 2 + min(128, 4W - 2) - 1 are a ring of the recent windows' noise estimates (the run-wide
//   floor). Nothing else is written.
// work2, work3, work4: neither read nor written (the library keeps its own workspace).
// Returns 1 when the window was processed; 0 when the arguments were unusable (null window or work1,
//   log2Length outside 6..14: nothing is touched) or memory ran out (the window is left as it came,
//   apart from the mark).
//
// Memory: the workspace for a size is allocated on the first call of that size and kept for the life
// of the process; a second one of a size is made only while two windows of that size are worked on at
// once (a batch call uses one per thread, and each thread keeps the one it used last until it ends).
// Nothing is allocated in a call after the first of its size and shift count. FFTW plans are made with
// FFTW_ESTIMATE under the library's lock, each when a call first needs it, after the library's own
// wisdom is imported into FFTW's global state once; at the process's end the plans are destroyed and
// fftwf_cleanup is called.
//
// Threads: calls for different runs (their own windows and work1) may run at once. The analyses of one
// call run on the library's pool, the calling thread included, and are all finished when the call
// returns; a call that finds the pool in use by another call runs alone on its own thread. The pool's
// size is QWCORE_THREADS when set, else the cores the process may run on (its CPU affinity);
// qwSetThreadCount changes it. Its workers start when a call first has work for more than one thread (a
// batch call wakes one for each 32768 samples of its windows, up to the pool's size, so a short file
// runs on the calling thread alone). Idle workers spin for at most 50 us, then sleep. The result does not
// depend on the thread count, bit for bit. A task that throws (memory running out) ends its call only
// after every worker has let go of it; the call then returns 0. FFTW planning is not thread-safe and
// the library's lock covers only its own: a program that plans fftw3f transforms itself on another
// thread must not do so while a call of a new size is under way.
//
// Machines: on x86-64 the hand-written inner loops take AVX2 and FMA where the processor has them;
// QWCORE_NO_AVX2=1 keeps their SSE2 forms, so results also match between machines (FFTW may still
// choose other codelets on other processors). Which of the library's two builds the loader took
// (plain x86-64 or glibc-hwcaps/x86-64-v3) does not change a result.
using QwDenoiseWindowFunction = int32_t (*)(float* window, int32_t log2Length, float energyThreshold,
                                            float entropyRatio, int32_t bellReachLog2, float entropy,
                                            QwCostFunction cost, int32_t step, const int16_t* freqShifts, int32_t one,
                                            float* work1, float* work2, float* work3, float* work4);

// Ordinal 3: weights a processed window's core for the overlap-add. core points at sample 3H of a window
// that ordinal 1 has processed; halfBell is B; bellCentre points at entry B of the engine's 2B-entry
// rising bell (valid offsets -B .. B - 1), whose entries i and 2B - 1 - i are power complementary. The
// core's W samples are multiplied by 0 on [0, B), the squared bell rising on [B, 3B), 1 on [3B, 5B),
// the squared bell falling on [5B, 7B), 0 on [7B, 8B), so two cores H apart sum to one at every sample.
// What it expects of ordinal 1: the estimate in the core, and at core[-1] the mark (a NaN bit pattern
// no sample can take) on the run's first window, which nothing overlaps before it: that window keeps
// weight 1 up to 3B, so the coherent output has no fade-in. A window without the mark (a pass-through
// ordinal 1, say) is cross-faded as any other. Reads core[-1] and the core, writes the core only; pure
// and thread-safe. Returns 1, or 0 for null pointers or B <= 0.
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
                                             const int16_t* freqShifts, const QwNoiseProfile* noise, float* work1);

// What the library offers beyond the ordinals.
struct QwBatchEntryPoints {
    QwDenoiseWindowsFunction denoiseWindows;
    // The number of windows a call of denoiseWindows should hold to keep the library's threads busy.
    int32_t (*batchSize)();
    // A profile for windows of 2^log2Length samples and this bell reach (clamped as ordinal 1 clamps
    // it), or null when the arguments are unusable or memory ran out.
    QwNoiseProfile* (*createNoiseProfile)(int32_t log2Length, int32_t bellReachLog2);
    // Measures one window of n samples of noise alone, in the engine's units; the windows are taken an
    // eighth of a window apart, as a run cuts them (the smoothing counts on that spacing). 1, or 0 for
    // null pointers or a finished profile.
    int32_t (*addNoiseWindow)(QwNoiseProfile* profile, const float* window);
    // Ends the measuring; 1, or 0 when fewer than minNoiseWindows windows were added. A finished
    // profile is read-only and may serve calls on several threads at once.
    int32_t (*finishNoiseProfile)(QwNoiseProfile* profile);
    int32_t minNoiseWindows;
    void (*destroyNoiseProfile)(QwNoiseProfile* profile);
    // A profile that follows the run's own noise, blind: add every window of the run, in the order and
    // framing the run will hand them to denoiseWindows, then finish it (1 when any window held more than
    // digital silence; minNoiseWindows does not apply) and give it to that one run, from its start. Null
    // when the arguments are unusable or memory ran out.
    QwNoiseProfile* (*createAdaptiveNoise)(int32_t log2Length, int32_t bellReachLog2);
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
                               const int16_t* freqShifts, int32_t one, float* work1, float* work2, float* work3,
                               float* work4);
QW_API float qwCost(const float* coefficients, int32_t count, float energy, float entropy, float energyThreshold);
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
