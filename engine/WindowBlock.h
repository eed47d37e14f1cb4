// The windows of one block of steps and how they go to the library: in one batch call when the library
// offers it, else ordinal 1 on each window in turn with a message dispatched after each call. There are
// two sides of windows, so that the last block's can be finished and the next block's filled while the
// library works on this one's.
#pragma once

#include "DenoiseEngine.h"
#include "FloatBuffer.h"

#include <cstdint>
#include <vector>

class CWindowBlock {
public:
    CWindowBlock(const QwEntryPoints& library, const DenoiseSettings& settings, IMessagePump& pump);

    // Whether the windows of a block go to the library in one call.
    bool Batched() const { return m_library.batch != nullptr; }
    // Steps per block: 4 window by window; with a batch, enough windows to keep the library's threads
    // busy, and for windows narrower than 1024 as many samples as a block of 1024 holds; a multiple of 4.
    int32_t StepsPerBlock() const { return m_steps; }
    // No more steps per block than a run of `steps` has (in fours): a short file allocates and clears
    // windows for what it holds, not for a whole batch (at 15 threads, 8 MB for a 0.1 s file). Before
    // Allocate.
    void FitRun(int64_t steps);

    // Both sides' windows of every step of a block and the library's work buffers; false when memory runs
    // out.
    bool Allocate();

    // Step i's two windows of this block: the first starts W i samples into the stream buffer, the second
    // H later.
    void Copy(const float* stream, int32_t i);
    // The windows of every step of the next block, from the stream as it will stand for it.
    void CopyAhead(const float* stream);
    // The side the library works on: Copy and the calls use it, CopyAhead fills the other.
    int Side() const { return m_side; }
    float* First(int32_t i) const { return First(m_side, i); }
    float* Second(int32_t i) const { return Second(m_side, i); }
    float* First(int side, int32_t i) const { return m_firsts[side][i]; }
    float* Second(int side, int32_t i) const { return m_seconds[side][i]; }
    // The H samples of the finished second window of the step before i on `side` that overlap step i's
    // first window's core (for step 0, from the previous block's last; zero at first).
    const float* PreviousTail(int side, int32_t i) const;

    // Ordinal 1 on both windows of block step i, the run's step number `step`, a dispatch after each.
    void DenoiseStep(int32_t i, int32_t step);
    // The batch call on the windows of block steps 0 .. steps - 1, the first numbered firstStep, then
    // a dispatch for each window. Without lastSecond, the last step's second window is left as copied
    // (the run writes nothing of what it would add). False when the library failed.
    bool DenoiseBlock(int32_t steps, int32_t firstStep, const QwNoiseProfile* noise, bool lastSecond);

    // After a block of `steps` steps on `side`, whose windows are finished: keeps the tail of its last
    // second window for the next block.
    void KeepTail(int side, int32_t steps);
    // The library turns to the other side.
    void Turn() { m_side = 1 - m_side; }

private:
    const QwEntryPoints& m_library;
    const DenoiseSettings& m_settings;
    IMessagePump& m_pump;
    int32_t m_steps;
    FloatBuffer m_windows;
    std::vector<float*> m_firsts[2];
    std::vector<float*> m_seconds[2];
    int m_side = 0;
    FloatBuffer m_previousTail;   // H samples
    std::vector<float*> m_batch;  // the windows of a batch call, in call order
    std::vector<int32_t> m_batchSteps;
    FloatBuffer m_work1, m_work2, m_work3, m_work4;
};
