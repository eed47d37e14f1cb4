/*
 * Decides whether a run can start, works out its size, carries it out and puts its outcome into
 * words. The Check functions only look at the numbers they are given and return a sentence for the
 * first thing wrong, or nothing. Denoise keeps no state of its own between calls: it builds a
 * CEngineRun for each one, and its result carries the status and detail that Message and Cause
 * turn into text.
 */
#include "DenoiseEngine.h"

#include "EngineRun.h"
#include "WindowGeometry.h"
#include "wave/SampleConversion.h"
#include "wave/SampleFormat.h"

#include <algorithm>

namespace {

// The largest sample data a WAV header can state: RIFF size = data bytes + 36 must fit 32 bits.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - 36;

}  // namespace

std::string DenoiseResult::Message() const
{
    switch (status) {
    case DenoiseStatus::finished: return "Done.";
    case DenoiseStatus::stopped: return "Stopped; the outputs hold the steps done so far.";
    case DenoiseStatus::badSettings:
    case DenoiseStatus::unsupportedFormat:
    case DenoiseStatus::noData:
    case DenoiseStatus::inputEnded:
    case DenoiseStatus::tooLong: return detail;
    case DenoiseStatus::noMemory: return "There is not enough memory for the buffers of a run.";
    case DenoiseStatus::readError:
        return "The input could not be read to its end (" + (error ? error->GetErrorMessage() : std::string("?")) +
               "); the outputs hold what was processed before.";
    case DenoiseStatus::writeError:
        return "An output could not be written (" + (error ? error->GetErrorMessage() : std::string("?")) +
               "); the outputs hold what was written before.";
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
    return {};
}

std::string DenoiseResult::Cause() const
{
    // A file status without a recorded error falls back to Message, which then shows "?" as the
    // reason.
    const bool fileError = status == DenoiseStatus::readError || status == DenoiseStatus::writeError;
    return fileError && error ? error->GetErrorMessage() : Message();
}

std::optional<std::string> CheckDenoiseFormat(const WaveFileInfo& info, WORD sampleFormat)
{
    // 0 marks a width that is not supported, so the remainder below is taken only after this has
    // been ruled out.
    const int sampleBytes = SampleBytes(info.wBitsPerSample);
    const bool pcm = sampleFormat == kWaveFormatPcm && sampleBytes != 0;
    const bool float32 = sampleFormat == kWaveFormatFloat && info.wBitsPerSample == 32;
    if (!pcm && !float32) {
        std::string format = std::to_string(info.wFormatTag);
        if (info.wFormatTag == kWaveFormatExtensible) format += " (sub-format " + std::to_string(sampleFormat) + ")";
        return "Only integer PCM files of 8, 16, 24 or 32 bits and 32-bit float files can be denoised; this file "
               "has format " +
               format + " with " + std::to_string(info.wBitsPerSample) + "-bit samples.";
    }
    // Zero needs its own test, since 0 % sampleBytes is 0 and would pass. With 24-bit samples a
    // frame of 6 bytes passes (6 % 3 = 0) and one of 4 is refused.
    if (info.nBlockAlign == 0 || info.nBlockAlign % sampleBytes != 0)
        return "The file's frame size (" + std::to_string(info.nBlockAlign) + " bytes) is not a whole number of " +
               std::to_string(info.wBitsPerSample) + "-bit samples.";
    return std::nullopt;
}

std::optional<std::string> CheckDenoiseData(int64_t frameCount, int64_t firstFrame)
{
    if (frameCount == 0) return "The file has no sample data: no \"data\" chunk with a whole frame was found.";
    // Frames count from 0, so a start equal to frameCount is already past the last one.
    if (firstFrame >= frameCount)
        return "There is no sample data from frame " + std::to_string(firstFrame) + " on: the data ends at frame " +
               std::to_string(frameCount) + ".";
    return std::nullopt;
}

std::optional<std::string> CheckDenoiseSettings(const DenoiseSettings& s)
{
    // The width and its logarithm are stored separately and must agree, as 1024 and 10 do.
    if (!WindowGeometry::IsValidWidth(s.nWindowWidth) || (1 << s.nWindowLog2) != s.nWindowWidth)
        return "The window width must be a power of two from 16 to 4096.";
    if (s.nTimeShift < 0 || s.nTimeShift >= s.nWindowWidth)
        return "The time shift must be at least 0 and below the window width " + std::to_string(s.nWindowWidth) + ".";
    // The upper limit is two above the window's logarithm but at most 12: a width of 256 (8)
    // allows 10, a width of 4096 (12) allows 12, not 14.
    if (s.nBellReachLog2 < 2 || s.nBellReachLog2 > std::min(12, s.nWindowLog2 + 2))
        return "The bell reach must be from 2 to " + std::to_string(std::min(12, s.nWindowLog2 + 2)) + ".";
    // The block's last word is a count, which cannot exceed the number of words before it; the
    // first word must be 0.
    const int count = s.nFreqShifts[kShiftBlockWords - 1];
    if (count < 1 || count > kShiftBlockWords - 1 || s.nFreqShifts[0] != 0)
        return "The frequency shift block is malformed.";
    return std::nullopt;
}

int64_t DenoiseFrameCount(int64_t framesFromStart, uint32_t nFrames, WORD nBlockAlign)
{
    if (nBlockAlign == 0) return 0;
    // A start beyond the data gives a negative count, taken as 0. With 1000 frames left, nFrames
    // 300 gives 300 and nFrames 0 gives 1000.
    int64_t frames = std::max<int64_t>(0, framesFromStart);
    if (nFrames != 0) frames = std::min<int64_t>(frames, nFrames);
    return frames;
}

std::optional<std::string> CheckDenoiseLength(int64_t frames, WORD nBlockAlign)
{
    // Frames of 4 bytes allow 4294967259 / 4 = 1073741814 of them. A frame size of 0 allows none,
    // which also avoids the division by zero.
    const int64_t most = nBlockAlign ? kMaxDataBytes / nBlockAlign : 0;
    if (frames <= most) return std::nullopt;
    return "The run would write " + std::to_string(frames) + " frames to each output, more than a WAV file can hold (" +
           std::to_string(most) + " frames of " + std::to_string(nBlockAlign) +
           " bytes); denoise it in parts of at most that many frames, as selections.";
}

int32_t DenoiseStepCount(int64_t sampleCount, int32_t windowWidth, int32_t timeShift)
{
    if (sampleCount <= 0) return 0;
    // Rounds (sampleCount + timeShift) / windowWidth up. For 1000 samples, width 256 and shift 64
    // this is 1319 / 256 = 5: four steps would produce only 192 + 3 * 256 = 960. The sum is taken
    // in 64 bits, as sampleCount is.
    return static_cast<int32_t>((sampleCount + timeShift + windowWidth - 1) / windowWidth);
}

void AddSamples(const float* source, const float* addend, float* destination, int32_t sourceIndex, int32_t count,
                int32_t destinationIndex)
{
    // Going upwards, source and destination may be the same array as long as destinationIndex is
    // not above sourceIndex; otherwise sums already written would be read again.
    for (int32_t k = 0; k < count; ++k) destination[destinationIndex + k] = source[sourceIndex + k] + addend[k];
}

// Settings are held by reference, so a change made between two runs applies to the next one.
CDenoiseEngine::CDenoiseEngine(const QwEntryPoints& library, const DenoiseSettings& settings,
                               IDenoiseProgress& progress, IMessagePump& pump, const std::atomic<bool>& running)
    : m_library(library), m_settings(settings), m_progress(progress), m_pump(pump), m_running(running)
{}

DenoiseResult CDenoiseEngine::Denoise(ISampleSource& input, int64_t firstFrame, uint32_t nFrames, CFile* pCoherent,
                                      CFile* pNoise, DWORD* pnCoherentBytes, DWORD* pnNoiseBytes)
{
    CEngineRun run(m_library, m_settings, m_progress, m_pump, m_running, input, pCoherent, pNoise, pnCoherentBytes,
                   pnNoiseBytes);
    // A refusal from Open is the result as it stands, and Run is not called.
    if (auto failure = run.Open(firstFrame, nFrames, m_noiseSample)) return *failure;
    return run.Run();
}
