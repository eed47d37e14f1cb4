// One run of the engine as an object: the state its steps share, and the steps themselves (open,
// read, refill, a block, finish). CDenoiseEngine::Denoise makes one per run.
#pragma once

#include "BackgroundJob.h"
#include "BlockWriter.h"
#include "DenoiseEngine.h"
#include "FloatBuffer.h"
#include "NoiseSample.h"
#include "WindowBlock.h"
#include "WindowGeometry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

class CEngineRun {
public:
    // Every reference must outlive the run; the files and counters are as CDenoiseEngine::Denoise takes
    // them.
    CEngineRun(const QwEntryPoints& library, const DenoiseSettings& settings, IDenoiseProgress& progress,
               IMessagePump& pump, const std::atomic<bool>& running, ISampleSource& input, CFile* pCoherent,
               CFile* pNoise, DWORD* pnCoherentBytes, DWORD* pnNoiseBytes);

    // Checks what the run needs, takes its noise (the sample, followed through the input, or blind),
    // places the input at firstFrame and allocates. The failure when the run cannot start; nothing is
    // written then.
    std::optional<DenoiseResult> Open(int64_t firstFrame, uint32_t nFrames, const CNoiseSample* noiseSample);
    // Reads the first stream and runs block after block to the end of the input or a stop.
    DenoiseResult Run();

private:
    // Reads up to count samples at offset of the stream and zeroes what the input does not deliver.
    void ReadStream(int32_t offset, int32_t count);
    // Moves the stream on by a block and reads the input's next samples in behind.
    void Refill();
    // What the next block holds: its steps, and the samples it writes from its first step's sample
    // `from` on (T for the run's first block); `last` when they complete the output.
    struct BlockPlan {
        int32_t steps = 0;
        int32_t from = 0;
        int32_t samples = 0;
        bool last = true;
    };
    BlockPlan PlanBlock() const;
    // The input's own samples of the planned block, from the stream, for the writer's next side.
    void TakeMinuends(const BlockPlan& plan);
    // Counts the step under way as done; the samples it writes.
    int32_t TakeStep();
    // The next block of steps, window by window; a failure ends the run.
    std::optional<DenoiseResult> RunBlock();
    // The next block of steps in one batch call. Its windows are finished and written, and the samples
    // of the block after next read, by the block job while the library works on the next block.
    std::optional<DenoiseResult> RunBatchBlock();
    // Finishes block step i's two windows on `side` and overlap-adds them into the step's output.
    void FinishStep(int side, int32_t i);
    // Waits for the block job and the writes handed over, and takes their counts; a write that failed
    // is the run's error.
    std::optional<DenoiseResult> FinishWrites();
    // Both outputs cut to the last whole frame, and the run's outcome.
    DenoiseResult Finish();

    const QwEntryPoints& m_library;
    const DenoiseSettings& m_settings;
    IDenoiseProgress& m_progress;
    const std::atomic<bool>& m_running;
    ISampleSource& m_input;
    CFile* m_pCoherent;
    CFile* m_pNoise;
    DWORD* m_pnCoherentBytes;
    DWORD* m_pnNoiseBytes;
    const int16_t m_bits;
    const bool m_float;  // 32-bit float samples, carried as their bits beside the stream's values

    CWindowBlock m_block;
    CNoiseSample m_followed;
    const QwNoiseProfile* m_noise = nullptr;
    WindowGeometry m_g{};
    int32_t m_samplesPerFrame = 0;
    uint32_t m_nFrames = 0;
    int64_t m_expectedFrames = 0;

    FloatBuffer m_stream, m_bell;
    // The stream's samples as the file holds them, beside their floats: the noise is computed from these.
    std::unique_ptr<int32_t[]> m_samplesIn;
    // A block's output is written to each file in one call, a block behind: written step by step and
    // in turn with the library's work, the writes left its threads idle for a fifth of an all-core run.
    CBlockWriter m_writer;

    int64_t m_total = 0;  // samples to process; lowered if the input ends early
    // The reads' own view of the total, which a refill may lower while the block before it is still
    // being written out; it becomes the run's total once that block is done.
    int64_t m_readTotal = 0;
    int64_t m_read = 0;     // samples taken from the input so far
    int64_t m_written = 0;  // samples produced into each output
    int32_t m_step = 0;     // the run's next step
    bool m_stopped = false;

    // With a batch the windows own their samples once copied, so while the library works on a block,
    // the block before is finished (core weights, overlap-add) and handed to the writer, and the block
    // after is read and cut: the library's threads waited for the finishing between two batch calls,
    // about 4 % of an all-core run. Last, so that it is stopped before what its jobs use goes.
    CBackgroundJob m_blockJob;
    bool m_jobWriteFailed = false;  // the block job's exception came from a write; read after its Wait
};
