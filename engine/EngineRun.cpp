#include "EngineRun.h"

#include "Bell.h"
#include "wave/SampleConversion.h"
#include "wave/SampleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

namespace {

DenoiseResult Failure(DenoiseStatus status, std::string detail = {})
{
    DenoiseResult result;
    result.status = status;
    result.detail = std::move(detail);
    return result;
}

DenoiseResult FileFailure(DenoiseStatus status, const CFileException& error)
{
    DenoiseResult result;
    result.status = status;
    result.error = error;
    return result;
}

// Cuts the last bytes a run wrote to file and takes them off its counter.
void TakeBack(CFile* file, DWORD* counter, DWORD bytes)
{
    const int64_t end = file->GetPosition() - bytes;
    file->SetLength(end);
    file->Seek(end, CFile::begin);
    *counter -= bytes;
}

}  // namespace

CEngineRun::CEngineRun(const QwEntryPoints& library, const DenoiseSettings& settings, IDenoiseProgress& progress,
                       IMessagePump& pump, const std::atomic<bool>& running, ISampleSource& input, CFile* pCoherent,
                       CFile* pNoise, DWORD* pnCoherentBytes, DWORD* pnNoiseBytes)
    : m_library(library), m_settings(settings), m_progress(progress), m_running(running), m_input(input),
      m_pCoherent(pCoherent), m_pNoise(pNoise), m_pnCoherentBytes(pnCoherentBytes), m_pnNoiseBytes(pnNoiseBytes),
      m_bits(static_cast<int16_t>(input.Info().wBitsPerSample)), m_float(input.SampleFormat() == kWaveFormatFloat),
      m_block(library, settings, pump), m_followed(library),
      m_writer(pCoherent, pNoise, m_bits, m_float, input.OnIntegerGrid())
{
    *m_pnCoherentBytes = 0;
    *m_pnNoiseBytes = 0;
}

std::optional<DenoiseResult> CEngineRun::Open(int64_t firstFrame, uint32_t nFrames, const CNoiseSample* noiseSample)
{
    if (auto why = CheckDenoiseSettings(m_settings)) return Failure(DenoiseStatus::badSettings, *why);
    const WaveFileInfo& info = m_input.Info();
    if (auto why = CheckDenoiseFormat(info, m_input.SampleFormat()))
        return Failure(DenoiseStatus::unsupportedFormat, *why);
    if (noiseSample && !m_block.Batched())
        return Failure(DenoiseStatus::badSettings, "This denoising library takes no noise sample.");
    if (noiseSample && !noiseSample->Fits(m_settings))
        return Failure(DenoiseStatus::badSettings,
                       "The noise sample was measured for another window width or bell reach.");
    m_noise = noiseSample ? noiseSample->Profile() : nullptr;  // or followed, below
    m_samplesPerFrame = info.nBlockAlign / SampleBytes(m_bits);
    m_nFrames = nFrames;

    if (auto why = CheckDenoiseData(m_input.FrameCount(), firstFrame)) return Failure(DenoiseStatus::noData, *why);
    try {
        m_input.SeekFrame(firstFrame);
    } catch (const CFileException& e) {
        return FileFailure(DenoiseStatus::readError, e);
    }
    m_expectedFrames = DenoiseFrameCount(m_input.FrameCount() - firstFrame, nFrames, info.nBlockAlign);
    if (auto why = CheckDenoiseLength(m_expectedFrames, info.nBlockAlign)) return Failure(DenoiseStatus::tooLong, *why);
    m_block.FitRun(
        DenoiseStepCount(m_expectedFrames * m_samplesPerFrame, m_settings.nWindowWidth, m_settings.nTimeShift));
    m_g = WindowGeometry::ForWidth(m_settings.nWindowWidth, m_block.StepsPerBlock());
    if (m_settings.bFollowNoise && !noiseSample) {
        try {
            // Followed as integers: rounding float samples at the stream's scale only touches the estimate.
            auto read = [this](int32_t* to, int32_t count) {
                const int32_t got = m_input.ReadSamples(to, count);
                if (m_float)
                    std::transform(to, to + got, to, [](int32_t v) { return std::lrint(FloatSampleValue(v)); });
                return got;
            };
            const auto why = m_followed.Follow(read, m_expectedFrames * m_samplesPerFrame, m_settings);
            if (why && *why != CNoiseSample::kSilent)
                return Failure(m_block.Batched() ? DenoiseStatus::noMemory : DenoiseStatus::badSettings, *why);
            m_input.SeekFrame(firstFrame);
        } catch (const CFileException& e) {
            return FileFailure(DenoiseStatus::readError, e);
        }
        m_noise = m_followed.Profile();
    }

    m_samplesIn.reset(new (std::nothrow) int32_t[m_g.streamLength]());
    if (!m_stream.Allocate(m_g.streamLength) || !m_samplesIn || !m_block.Allocate() ||
        !m_writer.Allocate(static_cast<size_t>(m_g.width) * m_block.StepsPerBlock()) ||
        !m_bell.Allocate(2 * m_g.halfBell))
        return Failure(DenoiseStatus::noMemory);
    MakeBell(m_bell.get(), static_cast<int16_t>(m_g.halfBell));
    m_total = m_readTotal = m_expectedFrames * m_samplesPerFrame;
    return std::nullopt;
}

void CEngineRun::ReadStream(int32_t offset, int32_t count)
{
    int32_t* samples = m_samplesIn.get() + offset;
    const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(count, m_readTotal - m_read));
    int32_t got = 0;
    if (wanted > 0) {
        try {
            got = m_input.ReadSamples(samples, wanted);
        } catch (const CFileException& e) {
            if (e.m_cause != CFileException::endOfFile) throw;
            // Where the partial read stopped is unknown: the input ends before this read.
        }
        if (got < wanted) {
            // Only whole frames are processed, so both outputs end on a frame.
            m_readTotal = (m_read + got) / m_samplesPerFrame * m_samplesPerFrame;
            got = static_cast<int32_t>(std::max<int64_t>(0, m_readTotal - m_read));
        }
        m_read += got;
    }
    std::fill(samples + got, samples + count, 0);
    if (m_float)
        std::transform(samples, samples + count, m_stream.get() + offset, FloatSampleValue);
    else
        std::transform(samples, samples + count, m_stream.get() + offset,
                       [](int32_t v) { return static_cast<float>(v); });
}

void CEngineRun::Refill()
{
    // With a batch, the next block's windows are cut from the moved stream on the block's other side.
    const size_t kept = m_g.streamLength - m_g.refillLength;
    std::memmove(m_stream.get(), m_stream.get() + m_g.refillLength, kept * sizeof(float));
    std::memmove(m_samplesIn.get(), m_samplesIn.get() + m_g.refillLength, kept * sizeof(int32_t));
    ReadStream(m_g.streamLength - m_g.refillLength, m_g.refillLength);
    if (m_block.Batched()) m_block.CopyAhead(m_stream.get());
}

DenoiseResult CEngineRun::Run()
{
    const int32_t T = m_settings.nTimeShift;
    try {
        ReadStream(m_g.coreStart + T, m_g.streamLength - m_g.coreStart - T);
    } catch (const CFileException& e) {
        return FileFailure(DenoiseStatus::readError, e);
    }
    m_total = m_readTotal;

    const uint32_t frames = m_nFrames != 0 ? m_nFrames : m_input.Info().dwFrameCount;
    m_progress.ShowWindowTotal(static_cast<int32_t>(frames / static_cast<uint32_t>(m_g.width)),
                               DenoiseStepCount(m_total, m_g.width, T));
    m_progress.ShowCurrent(0);

    while (m_written < m_total) {
        if (!m_running.load()) {
            m_stopped = true;
            break;
        }
        if (auto failure = m_block.Batched() ? RunBatchBlock() : RunBlock()) return *failure;
        if (m_stopped || m_written >= m_total) break;
    }
    if (auto failure = FinishWrites()) return *failure;
    return Finish();
}

CEngineRun::BlockPlan CEngineRun::PlanBlock() const
{
    const int32_t W = m_g.width, T = m_settings.nTimeShift;
    BlockPlan plan;
    // The block's last step is the one that completes the output, if it comes first.
    const int64_t left = m_total - m_written + (m_step == 0 ? T : 0);
    plan.steps = static_cast<int32_t>(std::min<int64_t>(m_block.StepsPerBlock(), (left + W - 1) / W));
    // The block's samples, from its first step's first written sample on: both files get them at once.
    plan.from = m_step == 0 ? T : 0;
    plan.samples = static_cast<int32_t>(std::min<int64_t>(plan.steps * W - plan.from, m_total - m_written));
    plan.last = m_written + plan.samples >= m_total;
    return plan;
}

void CEngineRun::TakeMinuends(const BlockPlan& plan)
{
    const int32_t* inputCore = m_samplesIn.get() + m_g.coreStart + plan.from;
    std::copy(inputCore, inputCore + plan.samples, m_writer.Minuends() + plan.from);
}

int32_t CEngineRun::TakeStep()
{
    const int32_t T = m_settings.nTimeShift;
    // The first step's T leading samples lie before the input and are not written.
    const int32_t from = m_step == 0 ? T : 0;
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(m_g.width - from, m_total - m_written));
    m_written += count;
    ++m_step;
    return count;
}

std::optional<DenoiseResult> CEngineRun::RunBlock()
{
    const BlockPlan plan = PlanBlock();
    int32_t blockCount = 0;
    int32_t steps = 0;
    for (; steps < plan.steps; ++steps) {
        m_progress.ShowCurrent(m_step + 1);
        m_block.Copy(m_stream.get(), steps);
        m_block.DenoiseStep(steps, m_step);
        FinishStep(m_block.Side(), steps);
        blockCount += TakeStep();
    }
    if (blockCount > 0) {
        TakeMinuends(plan);
        try {
            m_writer.Write(plan.from, blockCount);
        } catch (const CFileException& e) {
            FinishWrites();
            return FileFailure(DenoiseStatus::writeError, e);
        }
    }
    if (m_written >= m_total) return std::nullopt;
    try {
        Refill();
    } catch (const CFileException& e) {
        if (auto failure = FinishWrites()) return failure;  // the earlier block's write failed first
        return FileFailure(DenoiseStatus::readError, e);
    }
    m_total = m_readTotal;
    m_block.KeepTail(m_block.Side(), steps);
    m_block.Turn();
    return std::nullopt;
}

std::optional<DenoiseResult> CEngineRun::RunBatchBlock()
{
    const BlockPlan plan = PlanBlock();
    if (m_step == 0) {
        for (int32_t i = 0; i < plan.steps; ++i) m_block.Copy(m_stream.get(), i);
        TakeMinuends(plan);
        if (!plan.last) m_blockJob.Start([this] { Refill(); });
    }
    // The last step's second window serves only that step's second half: not denoised where nothing of
    // that half is written (a 0.1 s file at W 1024: 9 windows instead of 10).
    const bool lastSecond = plan.from + plan.samples > (plan.steps - 1) * m_g.width + m_g.hop;
    if (!m_block.DenoiseBlock(plan.steps, m_step, m_noise, lastSecond)) {
        if (auto failure = FinishWrites()) return failure;
        return Failure(DenoiseStatus::noMemory);
    }
    int32_t blockCount = 0;
    int32_t steps = 0;
    for (; steps < plan.steps; ++steps) {
        // Stop acts on whole blocks of four steps, as when the library is called window by window.
        if (steps > 0 && steps % 4 == 0 && !m_running.load()) {
            m_stopped = true;
            break;
        }
        m_progress.ShowCurrent(m_step + 1);
        blockCount += TakeStep();
    }

    // The job before, which finished and wrote the block before and read the next one's samples.
    std::optional<DenoiseResult> readFailure;
    try {
        m_blockJob.Wait();
    } catch (const CFileException& e) {
        if (m_jobWriteFailed) {
            FinishWrites();
            return FileFailure(DenoiseStatus::writeError, e);
        }
        // A stopped run needs nothing more from the input; else this block is still written.
        if (!m_stopped) readFailure = FileFailure(DenoiseStatus::readError, e);
    }
    m_total = m_readTotal;
    const int side = m_block.Side();
    m_block.Turn();
    const bool more = !m_stopped && !readFailure && m_written < m_total;
    const BlockPlan next = more ? PlanBlock() : BlockPlan{};
    m_blockJob.Start([this, side, steps, from = plan.from, blockCount, more, next] {
        for (int32_t i = 0; i < steps; ++i) FinishStep(side, i);
        if (blockCount > 0) {
            try {
                m_writer.Write(from, blockCount);
            } catch (const CFileException&) {
                m_jobWriteFailed = true;
                throw;
            }
        }
        m_block.KeepTail(side, steps);
        if (!more) return;
        TakeMinuends(next);
        if (!next.last) Refill();
    });
    if (readFailure) {
        if (auto failure = FinishWrites()) return failure;  // the earlier block's write failed first
        return readFailure;
    }
    return std::nullopt;
}

void CEngineRun::FinishStep(int side, int32_t i)
{
    const int32_t H = m_g.hop;
    const float* bellCentre = m_bell.get() + m_g.halfBell;
    float* first = m_block.First(side, i);
    float* second = m_block.Second(side, i);
    m_library.finishWindow(first + m_g.coreStart, m_g.halfBell, bellCentre);
    m_library.finishWindow(second + m_g.coreStart, m_g.halfBell, bellCentre);
    float* stepOutput = m_writer.Values() + m_g.width * i;
    AddSamples(m_block.PreviousTail(side, i), first + m_g.coreStart, stepOutput, 0, H, 0);
    AddSamples(first, second + m_g.coreStart, stepOutput, 4 * H, H, H);
}

std::optional<DenoiseResult> CEngineRun::FinishWrites()
{
    std::optional<DenoiseResult> failure;
    try {
        m_blockJob.Wait();
    } catch (const CFileException& e) {
        // A read's failure is the caller's to report, or of no account once the run stops.
        if (m_jobWriteFailed) failure = FileFailure(DenoiseStatus::writeError, e);
    }
    try {
        m_writer.Finish();
    } catch (const CFileException& e) {
        if (!failure) failure = FileFailure(DenoiseStatus::writeError, e);
    }
    *m_pnCoherentBytes = m_writer.CoherentBytes();
    *m_pnNoiseBytes = m_writer.NoiseBytes();
    return failure;
}

DenoiseResult CEngineRun::Finish()
{
    const int64_t framesDone = m_written / m_samplesPerFrame;
    // Both outputs end on the last whole frame: a stop can come after a step that ended inside a
    // frame, and a refill can find the input ending inside a frame wider than what a block reads
    // ahead of what it writes.
    if (const int64_t partial = m_written - framesDone * m_samplesPerFrame; partial > 0) {
        try {
            const DWORD bytes = static_cast<DWORD>(partial * SampleBytes(m_bits));
            TakeBack(m_pCoherent, m_pnCoherentBytes, bytes);
            TakeBack(m_pNoise, m_pnNoiseBytes, bytes);
        } catch (const CFileException& e) {
            return FileFailure(DenoiseStatus::writeError, e);
        }
    }
    if (m_stopped) return Failure(DenoiseStatus::stopped);
    if (framesDone < m_expectedFrames)
        return Failure(DenoiseStatus::inputEnded, "The input ended after " + std::to_string(framesDone) + " of " +
                                                      std::to_string(m_expectedFrames) + " frames.");
    return {};
}
