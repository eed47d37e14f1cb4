#include "DenoiseEngine.h"

#include "BackgroundJob.h"
#include "Bell.h"
#include "BlockWriter.h"
#include "FloatBuffer.h"
#include "NoiseSample.h"
#include "WindowBlock.h"
#include "wave/SampleConversion.h"
#include "wave/SampleFormat.h"
#include "WindowGeometry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The largest sample data a WAV header can state: RIFF size = data bytes + 36 must fit 32 bits.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - 36;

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

std::string DenoiseResult::Message() const
{
    switch (status) {
    case DenoiseStatus::finished:
        return "Done.";
    case DenoiseStatus::stopped:
        return "Stopped; the outputs hold the steps done so far.";
    case DenoiseStatus::badSettings:
    case DenoiseStatus::unsupportedFormat:
    case DenoiseStatus::noData:
    case DenoiseStatus::inputEnded:
        return detail;
    case DenoiseStatus::noMemory:
        return "There is not enough memory for the buffers of a run.";
    case DenoiseStatus::readError:
        return "The input could not be read to its end (" + (error ? error->GetErrorMessage() : std::string("?")) +
               "); the outputs hold what was processed before.";
    case DenoiseStatus::writeError:
        return "An output could not be written (" + (error ? error->GetErrorMessage() : std::string("?")) +
               "); the outputs hold what was written before.";
    }
    return {};
}

std::optional<std::string> CheckDenoiseFormat(const WaveFileInfo& info, WORD sampleFormat)
{
    const int sampleBytes = SampleBytes(info.wBitsPerSample);
    if (sampleFormat != kWaveFormatPcm || sampleBytes == 0) {
        std::string format = std::to_string(info.wFormatTag);
        if (info.wFormatTag == kWaveFormatExtensible)
            format += " (sub-format " + std::to_string(sampleFormat) + ")";
        return "Only integer PCM files of 8, 16, 24 or 32 bits can be denoised; this file has format " + format +
               " with " + std::to_string(info.wBitsPerSample) + "-bit samples.";
    }
    if (info.nBlockAlign == 0 || info.nBlockAlign % sampleBytes != 0)
        return "The file's frame size (" + std::to_string(info.nBlockAlign) + " bytes) is not a whole number of " +
               std::to_string(info.wBitsPerSample) + "-bit samples.";
    return std::nullopt;
}

std::optional<std::string> CheckDenoiseData(int64_t frameCount, int64_t firstFrame)
{
    if (frameCount == 0)
        return "The file has no sample data: no \"data\" chunk with a whole frame was found.";
    if (firstFrame >= frameCount)
        return "There is no sample data from frame " + std::to_string(firstFrame) + " on: the data ends at frame " +
               std::to_string(frameCount) + ".";
    return std::nullopt;
}

std::optional<std::string> CheckDenoiseSettings(const DenoiseSettings& s)
{
    if (!WindowGeometry::IsValidWidth(s.nWindowWidth) || (1 << s.nWindowLog2) != s.nWindowWidth)
        return "The window width must be a power of two from 16 to 4096.";
    if (s.nTimeShift < 0 || s.nTimeShift >= s.nWindowWidth)
        return "The time shift must be at least 0 and below the window width " + std::to_string(s.nWindowWidth) + ".";
    if (s.nBellReachLog2 < 2 || s.nBellReachLog2 > std::min(12, s.nWindowLog2 + 2))
        return "The bell reach must be from 2 to " + std::to_string(std::min(12, s.nWindowLog2 + 2)) + ".";
    const int count = s.nFreqShifts[kShiftBlockWords - 1];
    if (count < 1 || count > kShiftBlockWords - 1 || s.nFreqShifts[0] != 0)
        return "The frequency shift block is malformed.";
    return std::nullopt;
}

int64_t DenoiseFrameCount(int64_t framesFromStart, uint32_t nFrames, WORD nBlockAlign)
{
    if (nBlockAlign == 0)
        return 0;
    int64_t frames = std::max<int64_t>(0, framesFromStart);
    if (nFrames != 0)
        frames = std::min<int64_t>(frames, nFrames);
    return std::min(frames, kMaxDataBytes / nBlockAlign);
}

int32_t DenoiseStepCount(int64_t sampleCount, int32_t windowWidth, int32_t timeShift)
{
    if (sampleCount <= 0)
        return 0;
    return static_cast<int32_t>((sampleCount + timeShift + windowWidth - 1) / windowWidth);
}

void AddSamples(const float* source, const float* addend, float* destination, int32_t sourceIndex, int32_t count,
                int32_t destinationIndex)
{
    for (int32_t k = 0; k < count; ++k)
        destination[destinationIndex + k] = source[sourceIndex + k] + addend[k];
}

CDenoiseEngine::CDenoiseEngine(const QwEntryPoints& library, const DenoiseSettings& settings,
                               IDenoiseProgress& progress, IMessagePump& pump, const std::atomic<bool>& running)
    : m_library(library), m_settings(settings), m_progress(progress), m_pump(pump), m_running(running)
{
}

DenoiseResult CDenoiseEngine::Denoise(ISampleSource& input, int64_t firstFrame, uint32_t nFrames, CFile* pCoherent,
                                      CFile* pNoise, DWORD* pnCoherentBytes, DWORD* pnNoiseBytes)
{
    *pnCoherentBytes = 0;
    *pnNoiseBytes = 0;
    if (auto why = CheckDenoiseSettings(m_settings))
        return Failure(DenoiseStatus::badSettings, *why);
    const WaveFileInfo& info = input.Info();
    if (auto why = CheckDenoiseFormat(info, input.SampleFormat()))
        return Failure(DenoiseStatus::unsupportedFormat, *why);

    CWindowBlock block(m_library, m_settings, m_pump);
    if (m_noiseSample && !block.Batched())
        return Failure(DenoiseStatus::badSettings, "This denoising library takes no noise sample.");
    if (m_noiseSample && !m_noiseSample->Fits(m_settings))
        return Failure(DenoiseStatus::badSettings, "The noise sample was measured for another window width or bell reach.");
    const QwNoiseProfile* noise = m_noiseSample ? m_noiseSample->Profile() : nullptr;  // or followed, below
    const WindowGeometry g = WindowGeometry::ForWidth(m_settings.nWindowWidth, block.StepsPerBlock());
    const int32_t W = g.width, H = g.hop;
    const int32_t T = m_settings.nTimeShift;
    const int16_t bits = static_cast<int16_t>(info.wBitsPerSample);
    const int32_t samplesPerFrame = info.nBlockAlign / SampleBytes(bits);

    if (auto why = CheckDenoiseData(input.FrameCount(), firstFrame))
        return Failure(DenoiseStatus::noData, *why);
    try {
        input.SeekFrame(firstFrame);
    } catch (const CFileException& e) {
        return FileFailure(DenoiseStatus::readError, e);
    }
    const int64_t expectedFrames = DenoiseFrameCount(input.FrameCount() - firstFrame, nFrames, info.nBlockAlign);
    CNoiseSample followed(m_library);
    if (m_settings.bFollowNoise && !m_noiseSample) {
        try {
            auto read = [&](int32_t* to, int32_t count) { return input.ReadSamples(to, count); };
            const auto why = followed.Follow(read, expectedFrames * samplesPerFrame, m_settings);
            if (why && *why != CNoiseSample::kSilent)
                return Failure(block.Batched() ? DenoiseStatus::noMemory : DenoiseStatus::badSettings, *why);
            input.SeekFrame(firstFrame);
        } catch (const CFileException& e) {
            return FileFailure(DenoiseStatus::readError, e);
        }
        noise = followed.Profile();
    }

    FloatBuffer stream, bell;
    // The stream's samples as the file holds them, beside their floats: the noise is computed from these.
    std::unique_ptr<int32_t[]> samplesIn(new (std::nothrow) int32_t[g.streamLength]());
    // A block's output is written to each file in one call, a block behind: written step by step and
    // in turn with the library's work, the writes left its threads idle for a fifth of an all-core run.
    CBlockWriter writer(pCoherent, pNoise, bits);
    if (!stream.Allocate(g.streamLength) || !samplesIn || !block.Allocate() ||
        !writer.Allocate(static_cast<size_t>(W) * block.StepsPerBlock()) || !bell.Allocate(2 * g.halfBell))
        return Failure(DenoiseStatus::noMemory);
    MakeBell(bell.get(), static_cast<int16_t>(g.halfBell));
    const float* bellCentre = bell.get() + g.halfBell;

    int64_t total = expectedFrames * samplesPerFrame;  // samples to process; lowered if the file ends early
    // The reads' own view of the total, which a refill may lower while the block before it is still
    // being written out; it becomes the run's total once that block is done.
    int64_t readTotal = total;
    int64_t read = 0;  // samples taken from the input so far
    // Reads up to count samples at offset of the stream and zeroes what the input does not deliver.
    auto readStream = [&](int32_t offset, int32_t count) {
        int32_t* samples = samplesIn.get() + offset;
        const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(count, readTotal - read));
        int32_t got = 0;
        if (wanted > 0) {
            try {
                got = input.ReadSamples(samples, wanted);
            } catch (const CFileException& e) {
                if (e.m_cause != CFileException::endOfFile)
                    throw;
                // Where the partial read stopped is unknown: the input ends before this read.
            }
            if (got < wanted) {
                // Only whole frames are processed, so both outputs end on a frame.
                readTotal = (read + got) / samplesPerFrame * samplesPerFrame;
                got = static_cast<int32_t>(std::max<int64_t>(0, readTotal - read));
            }
            read += got;
        }
        std::fill(samples + got, samples + count, 0);
        std::transform(samples, samples + count, stream.get() + offset, [](int32_t v) { return static_cast<float>(v); });
    };

    // The stream moves on by a block and the input's next samples are read in behind; with a batch, the
    // next block's windows are then cut from it on the block's other side.
    auto refill = [&] {
        const size_t kept = g.streamLength - g.refillLength;
        std::memmove(stream.get(), stream.get() + g.refillLength, kept * sizeof(float));
        std::memmove(samplesIn.get(), samplesIn.get() + g.refillLength, kept * sizeof(int32_t));
        readStream(g.streamLength - g.refillLength, g.refillLength);
        if (block.Batched())
            block.CopyAhead(stream.get());
    };
    // With a batch the windows own their samples once copied, so the next block is read and cut while
    // the library works on this one.
    CBackgroundJob reader;

    try {
        readStream(g.coreStart + T, g.streamLength - g.coreStart - T);
    } catch (const CFileException& e) {
        return FileFailure(DenoiseStatus::readError, e);
    }
    total = readTotal;

    const uint32_t frameWindows = (nFrames != 0 ? nFrames : info.dwFrameCount) / static_cast<uint32_t>(W);
    m_progress.ShowWindowTotal(static_cast<int32_t>(frameWindows), DenoiseStepCount(total, W, T));
    m_progress.ShowCurrent(0);

    int64_t written = 0;  // samples produced into each output
    // Waits for the writes handed over and takes their counts; a write that failed is the run's error.
    auto finishWrites = [&]() -> std::optional<DenoiseResult> {
        std::optional<DenoiseResult> failure;
        try {
            writer.Finish();
        } catch (const CFileException& e) {
            failure = FileFailure(DenoiseStatus::writeError, e);
        }
        *pnCoherentBytes = writer.CoherentBytes();
        *pnNoiseBytes = writer.NoiseBytes();
        return failure;
    };
    int32_t step = 0;
    bool stopped = false;
    while (written < total) {
        if (!m_running.load()) {
            stopped = true;
            break;
        }
        // The block's last step is the one that completes the output, if it comes first.
        const int64_t left = total - written + (step == 0 ? T : 0);
        const int32_t steps = static_cast<int32_t>(std::min<int64_t>(block.StepsPerBlock(), (left + W - 1) / W));
        // The block's samples, from its first step's first written sample on: both files get them at once.
        const int32_t blockFrom = step == 0 ? T : 0;
        const int32_t blockSamples = static_cast<int32_t>(std::min<int64_t>(steps * W - blockFrom, total - written));
        const bool lastBlock = written + blockSamples >= total;
        const int32_t* inputCore = samplesIn.get() + g.coreStart + blockFrom;
        bool reading = false;
        if (block.Batched()) {
            if (step == 0) {
                for (int32_t i = 0; i < steps; ++i)
                    block.Copy(stream.get(), i);
            }
            std::copy(inputCore, inputCore + blockSamples, writer.Minuends() + blockFrom);
            if (!lastBlock) {
                reader.Start(refill);
                reading = true;
            }
            if (!block.DenoiseBlock(steps, step, noise)) {
                if (auto failure = finishWrites())
                    return *failure;
                return Failure(DenoiseStatus::noMemory);
            }
        }
        int32_t blockCount = 0;
        for (int32_t i = 0; i < steps; ++i) {
            // Stop acts on whole blocks of four steps, as when the library is called window by window.
            if (block.Batched() && i > 0 && i % 4 == 0 && !m_running.load()) {
                stopped = true;
                break;
            }
            m_progress.ShowCurrent(step + 1);
            if (!block.Batched()) {
                block.Copy(stream.get(), i);
                block.DenoiseStep(i, step);
            }
            float* first = block.First(i);
            float* second = block.Second(i);
            m_library.finishWindow(first + g.coreStart, g.halfBell, bellCentre);
            m_library.finishWindow(second + g.coreStart, g.halfBell, bellCentre);

            float* stepOutput = writer.Values() + W * i;
            AddSamples(block.PreviousTail(i), first + g.coreStart, stepOutput, 0, H, 0);
            AddSamples(first, second + g.coreStart, stepOutput, 4 * H, H, H);

            // The first step's T leading samples lie before the input and are not written.
            const int32_t from = step == 0 ? T : 0;
            const int32_t count = static_cast<int32_t>(std::min<int64_t>(W - from, total - written));
            blockCount += count;
            written += count;
            ++step;
        }
        if (blockCount > 0) {
            if (!block.Batched())
                std::copy(inputCore, inputCore + blockCount, writer.Minuends() + blockFrom);
            try {
                writer.Write(blockFrom, blockCount);
            } catch (const CFileException& e) {
                finishWrites();
                return FileFailure(DenoiseStatus::writeError, e);
            }
        }
        if (stopped) {
            try {
                reader.Wait();  // what it read is not needed, nor is its error
            } catch (const CFileException&) {
            }
            break;
        }
        if (written >= total)
            break;
        try {
            if (reading)
                reader.Wait();
            else
                refill();
        } catch (const CFileException& e) {
            if (auto failure = finishWrites())
                return *failure;  // the earlier block's write failed first
            return FileFailure(DenoiseStatus::readError, e);
        }
        total = readTotal;
        block.EndBlock(steps);
    }
    if (auto failure = finishWrites())
        return *failure;
    const int64_t framesDone = written / samplesPerFrame;
    // Both outputs end on the last whole frame: a stop can come after a step that ended inside a
    // frame, and a refill can find the input ending inside a frame wider than what a block reads
    // ahead of what it writes.
    if (const int64_t partial = written - framesDone * samplesPerFrame; partial > 0) {
        try {
            const DWORD bytes = static_cast<DWORD>(partial * SampleBytes(bits));
            TakeBack(pCoherent, pnCoherentBytes, bytes);
            TakeBack(pNoise, pnNoiseBytes, bytes);
        } catch (const CFileException& e) {
            return FileFailure(DenoiseStatus::writeError, e);
        }
    }
    if (stopped)
        return Failure(DenoiseStatus::stopped);
    if (framesDone < expectedFrames)
        return Failure(DenoiseStatus::inputEnded, "The input ended after " + std::to_string(framesDone) + " of " +
                                                      std::to_string(expectedFrames) + " frames.");
    return {};
}
