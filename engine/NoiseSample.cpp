/*
 * Builds the noise profile that the library can be given in place of its own level per window,
 * from one of two sources. A separate WAV file, or a stretch of it, is read, brought to the
 * input's scale and cut into overlapping windows. Or the run's own samples are read ahead through
 * a callback and cut exactly as the run will cut them. Both ways create a library profile, add
 * windows in stream order, finish it and only then keep it with the settings it belongs to. Errors
 * come back as text, and an empty optional means success.
 */
#include "NoiseSample.h"

#include "FloatBuffer.h"
#include "RunFiles.h"
#include "WindowGeometry.h"
#include "wave/SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// The bits of the integer scale a run sees the samples at: float samples are read at 16-bit scale
// (FloatSampleValue).
int ScaleBits(const WaveFileInfo& info, WORD sampleFormat)
{
    return sampleFormat == kWaveFormatFloat ? 16 : info.wBitsPerSample;
}

}  // namespace

CNoiseSample::CNoiseSample(const QwEntryPoints& library) : m_library(library) {}

// Compares just the two settings the profile's windows and creation depend on, so thresholds or
// frequency shifts may change between measuring and running. Without a profile it is false.
bool CNoiseSample::Fits(const DenoiseSettings& settings) const
{
    return m_profile && settings.nWindowWidth == m_windowWidth && settings.nBellReachLog2 == m_bellReachLog2;
}

// Called only once a profile has been finished: a failed attempt leaves the earlier profile
// together with the width and reach that Fits compares.
void CNoiseSample::Keep(OwnedProfile profile, const DenoiseSettings& settings)
{
    m_profile = std::move(profile);
    m_windowWidth = settings.nWindowWidth;
    m_bellReachLog2 = settings.nBellReachLog2;
}

std::optional<std::string> CNoiseSample::Load(const std::string& path, const WaveFileInfo& input,
                                              const DenoiseSettings& settings)
{
    // A frame count of -1 makes Measure take everything from the first frame to the end.
    return Measure(path, input, settings, 0, -1, "The noise sample " + path);
}

std::optional<std::string> CNoiseSample::LoadFrames(const std::string& path, const WaveFileInfo& input,
                                                    const DenoiseSettings& settings, int64_t firstFrame, int64_t frames)
{
    // The name is the subject of Measure's messages, so its trailing comma closes the inserted
    // length before " is too short" or " ended early".
    const std::string name = "The noise from frame " + std::to_string(firstFrame) + ", " + std::to_string(frames) +
                             (frames == 1 ? " frame long," : " frames long,");
    return Measure(path, input, settings, firstFrame, frames, name);
}

// The first window needs its full length and each further one adds a hop; the sum is in
// interleaved samples and is rounded up to whole frames. With a window of 4096, a hop of 512 and
// 10 windows that would be 4096 + 9 * 512 = 8704 samples, or 4352 stereo frames. At least one
// window is counted, even without a batch library.
int64_t CNoiseSample::MinimumFrames(const DenoiseSettings& settings, int channels) const
{
    const WindowGeometry g = WindowGeometry::ForWidth(settings.nWindowWidth);
    const int32_t windows = m_library.batch ? m_library.batch->minNoiseWindows : 0;
    const int64_t needed = int64_t{g.windowLength} + int64_t{std::max(windows, 1) - 1} * g.hop;
    return (needed + channels - 1) / std::max(channels, 1);
}

std::optional<std::string> CNoiseSample::Measure(const std::string& path, const WaveFileInfo& input,
                                                 const DenoiseSettings& settings, int64_t firstFrame, int64_t frames,
                                                 const std::string& name)
{
    const QwBatchEntryPoints* batch = m_library.batch;
    if (!batch) return "This denoising library takes no noise sample.";
    if (auto why = CheckDenoiseSettings(settings)) return why;
    if (const std::string what = NotRegularFile(path); !what.empty())
        return name + " is " + what + "; only a regular file can be read.";
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyNone);
        std::optional<CWaveSource> source = CWaveSource::Open(file);
        if (!source) return name + " is not a WAV file.";
        const WaveFileInfo& info = source->Info();
        if (auto why = CheckDenoiseFormat(info, source->SampleFormat())) return name + ": " + *why;
        // Channels as the engine reads the samples, by the frame size: a header's channel count
        // may say 0 where its frames hold one sample.
        const int sampleBytes = SampleBytes(info.wBitsPerSample);
        const int channels = info.nBlockAlign / sampleBytes;
        const int inputSampleBytes = SampleBytes(input.wBitsPerSample);
        const WORD inputSampleFormat = input.wFormatTag;
        // An input without a sample size counts as 0 channels here instead of dividing by zero.
        const int inputChannels = inputSampleBytes ? input.nBlockAlign / inputSampleBytes : 0;
        auto shape = [](const WaveFileInfo& i, int c) {
            return std::to_string(i.nSamplesPerSec) + " Hz, " + std::to_string(c) + (c == 1 ? " channel" : " channels");
        };
        if (info.nSamplesPerSec != input.nSamplesPerSec || channels != inputChannels)
            return name + " has " + shape(info, channels) + "; the input has " + shape(input, inputChannels) + ".";
        // Also turns away a file without frames, where even frame 0 is past the end.
        if (firstFrame < 0 || firstFrame >= source->FrameCount())
            return name + " starts after the data's end (frame " + std::to_string(source->FrameCount()) + ").";
        const int64_t available = source->FrameCount() - firstFrame;
        // A stretch reaching past the end is clipped: 200 frames from frame 900 of 1000 become
        // 100, which must still meet the minimum below.
        const int64_t taken = frames < 0 ? available : std::min(frames, available);
        source->SeekFrame(firstFrame);

        // Windows as a run cuts them, H apart in the stream of interleaved samples.
        const WindowGeometry g = WindowGeometry::ForWidth(settings.nWindowWidth);
        const int32_t n = g.windowLength;
        const int32_t hop = g.hop;
        const int64_t minimum = MinimumFrames(settings, channels);
        if (taken < minimum) {
            // A header rate of 0 would divide by zero in the message.
            const double rate = info.nSamplesPerSec ? info.nSamplesPerSec : 1;
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(minimum) / rate);
            return name + " is too short: at window width " + std::to_string(settings.nWindowWidth) +
                   " it needs at least " + std::to_string(minimum) + " frames (" + seconds + " s); it has " +
                   std::to_string(taken) + ".";
        }

        OwnedProfile profile(batch->createNoiseProfile(settings.nWindowLog2 + 2, settings.nBellReachLog2),
                             batch->destroyNoiseProfile);
        FloatBuffer window;
        if (!profile || !window.Allocate(n))
            return std::string("There is not enough memory to measure the noise sample.");
        const bool floatSamples = source->SampleFormat() == kWaveFormatFloat;
        // The power of two between the two bit depths: 16-bit noise for a 24-bit input is
        // multiplied by 2^8 = 256, so that its level compares with the input's samples.
        const double scale =
            std::ldexp(1.0, ScaleBits(input, inputSampleFormat) - ScaleBits(info, source->SampleFormat()));
        std::vector<int32_t> samples(static_cast<size_t>(n));
        // Counted in samples, not frames, since windows run over the interleaved stream; it keeps
        // reads inside the chosen stretch.
        int64_t left = taken * channels;
        auto read = [&](float* to, int32_t count) {
            const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(count, left));
            const int32_t got = source->ReadSamples(samples.data(), wanted);
            std::transform(samples.data(), samples.data() + got, to, [scale, floatSamples](int32_t v) {
                return static_cast<float>(scale * (floatSamples ? FloatSampleValue(v) : v));
            });
            left -= got;
            return got;
        };
        int32_t filled = read(window.get(), n);
        int64_t added = 0;
        // Each pass adds a full window, moves it down one hop and reads a hop behind it. The first
        // short read ends the loop, so a partial window is dropped, not padded with zeros.
        while (filled == n) {
            batch->addNoiseWindow(profile.get(), window.get());
            ++added;
            std::copy(window.get() + hop, window.get() + n, window.get());
            filled = n - hop + read(window.get() + n - hop, hop);
        }
        // The length check above trusted the frame count; reads that deliver less can still leave
        // too few windows.
        if (!batch->finishNoiseProfile(profile.get()))
            return name + " ended early: " + std::to_string(added) + " of the " +
                   std::to_string(batch->minNoiseWindows) + " windows it needs could be read.";
        Keep(std::move(profile), settings);
        return std::nullopt;
    } catch (const CFileException& e) {
        return "The noise sample could not be read: " + e.GetErrorMessage();
    }
}

// File exceptions thrown by the reader pass through to the caller, which also has to seek the
// input back, as the samples are consumed here.
std::optional<std::string> CNoiseSample::Follow(const SampleReader& read, int64_t totalSamples,
                                                const DenoiseSettings& settings)
{
    const QwBatchEntryPoints* batch = m_library.batch;
    if (!batch || !batch->createAdaptiveNoise) return "This denoising library does not follow the noise.";
    if (auto why = CheckDenoiseSettings(settings)) return why;
    OwnedProfile profile(batch->createAdaptiveNoise(settings.nWindowLog2 + 2, settings.nBellReachLog2),
                         batch->destroyNoiseProfile);
    // The run's windows: H apart over its stream, which starts with 3H + T zeros (WindowGeometry.h).
    const WindowGeometry g = WindowGeometry::ForWidth(settings.nWindowWidth);
    const int32_t n = g.windowLength;
    const int32_t hop = g.hop;
    // A stretch of the stream holds this many hops beyond one window, so it moves once per stretch,
    // not once per window.
    constexpr int32_t kHops = 256;
    const int32_t length = n + kHops * hop;
    FloatBuffer stretch;
    std::vector<int32_t> samples(static_cast<size_t>(length));
    if (!profile || !stretch.Allocate(length)) return std::string("There is not enough memory to follow the noise.");
    int64_t left = totalSamples;
    auto take = [&](float* to, int32_t count) {
        const int32_t wanted = static_cast<int32_t>(std::min<int64_t>(count, left));
        const int32_t got = wanted > 0 ? std::max(0, read(samples.data(), wanted)) : 0;
        // A short read counts as the end of the input: nothing more is asked for, and the rest of
        // the stream is zeros.
        left = got < wanted ? 0 : left - got;
        std::transform(samples.data(), samples.data() + got, to, [](int32_t v) { return static_cast<float>(v); });
        std::fill(to + got, to + count, 0.0f);
    };
    const int32_t lead = g.coreStart + settings.nTimeShift;
    std::fill(stretch.get(), stretch.get() + lead, 0.0f);
    take(stretch.get() + lead, length - lead);
    // Two windows for each step, as the run finishes a first and a second one per step.
    const int64_t windows = 2 * int64_t{DenoiseStepCount(totalSamples, settings.nWindowWidth, settings.nTimeShift)};
    int32_t at = 0;  // where window k starts in the stretch
    for (int64_t k = 0; k < windows; ++k, at += hop) {
        // Windows 0 to 256 fit, the last ending exactly at the stretch's end. For the next, at is
        // 257 hops: the n - hop samples still needed move to the front and 257 hops are read
        // behind them, filling the stretch again.
        if (at + n > length) {
            std::copy(stretch.get() + at, stretch.get() + length, stretch.get());
            take(stretch.get() + (length - at), at);
            at = 0;
        }
        if (!batch->addNoiseWindow(profile.get(), stretch.get() + at))
            return std::string("There is not enough memory to follow the noise.");
    }
    // CEngineRun::Open goes on after this one answer, without a followed profile; any other text
    // ends the run.
    if (!batch->finishNoiseProfile(profile.get())) return std::string(kSilent);
    Keep(std::move(profile), settings);
    return std::nullopt;
}
