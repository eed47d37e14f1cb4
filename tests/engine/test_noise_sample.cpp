// A noise sample: what cannot be used is refused with a reason, and a run given one removes coloured
// noise that the blind estimate leaves, with the split still exact.
#include "engine/NoiseSample.h"

#include "TempDir.h"
#include "WavFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Noise whose power falls with frequency (a leaky random walk: about 1/f^2 above 13 Hz at 8 kHz).
std::vector<int32_t> BrownNoise(int samples, unsigned seed, double scale)
{
    // Different seeds give different noise with the same statistics, which is what lets one
    // sequence serve as the noise sample for another.
    std::mt19937 random(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<int32_t> v(samples);
    double y = 0;
    for (int i = 0; i < samples; ++i) {
        // The factor 0.99 keeps the walk from drifting away: its standard deviation settles near
        // 7.1, so a scale of 40 gives noise of about 284. Nothing clamps the result, so the
        // caller's scale must keep it within 16 bits.
        y = 0.99 * y + gauss(random);
        v[i] = static_cast<int32_t>(std::lround(scale * y));
    }
    return v;
}

// The header record of an input of 16-bit mono samples at 8 kHz.
WaveFileInfo Mono16At8000()
{
    // Fields not set here are zero. nBlockAlign is the frame size in bytes, one channel of two
    // bytes, and has to be changed together with nChannels.
    WaveFileInfo info{};
    info.nSamplesPerSec = 8000;
    info.nChannels = 1;
    info.nBlockAlign = 2;
    info.wBitsPerSample = 16;
    return info;
}

// The width and its exponent must agree (2^8 = 256); the other settings keep their defaults.
// Samples and runs both start from these settings, because a sample is only accepted for the
// settings it was measured with.
DenoiseSettings Width256()
{
    DenoiseSettings s;
    s.nWindowWidth = 256;
    s.nWindowLog2 = 8;
    return s;
}

// Load returns the reason for a refusal, or nullopt when the sample was accepted. Each input
// breaks one requirement and meets the others, so the message shows which check refused it.
TEST(NoiseSample, RefusesWhatCannotBeUsedAndSaysWhy)
{
    TempDir dir;
    WaveFileInfo input = Mono16At8000();
    // 10240 samples are well above the 1920 frames needed at this width. The stereo case doubles
    // them to keep 10240 frames, so it is refused for its channels and not for its length.
    const int enough = 4 * 256 * 10;
    struct Case {
        const char* name;
        uint32_t rate;
        int channels, samples;
        std::string expected;  // part of the message
    };
    const Case cases[] = {
        {"another_rate", 16000, 1, enough, "has 16000 Hz, 1 channel; the input has 8000 Hz, 1 channel"},
        {"another_channel_count", 8000, 2, 2 * enough, "has 8000 Hz, 2 channels"},
        {"too_short", 8000, 1, 1800, "is too short: at window width 256 it needs at least 1920 frames"},
    };
    for (const Case& c : cases) {
        WavLayout layout;
        layout.rate = c.rate;
        layout.channels = c.channels;
        layout.samples = BrownNoise(c.samples, 3, 10.0);
        const std::string path = dir.Write(std::string(c.name) + ".wav", WavBytes(layout));
        // A new object for each case ensures that the null Profile() below is the result of this
        // refusal alone.
        CNoiseSample sample(*qwEntryPoints());
        const auto why = sample.Load(path, input, Width256());
        ASSERT_TRUE(why.has_value()) << c.name;
        EXPECT_NE(why->find(c.expected), std::string::npos) << *why;
        EXPECT_EQ(sample.Profile(), nullptr);
    }
    const std::string text = dir.Write("text.wav", "not a wave file at all");
    CNoiseSample sample(*qwEntryPoints());
    // If Load accepted the file, value_or would give an empty string, the search would return npos
    // and the expectation would fail.
    EXPECT_NE(sample.Load(text, input, Width256()).value_or("").find("is not a WAV file"), std::string::npos);
    EXPECT_NE(sample.Load(dir.Path("missing.wav"), input, Width256()).value_or("").find("could not be read"),
              std::string::npos);

    // A library table without a batch entry cannot take a noise sample. The file loaded below is
    // long enough and matches the input, so only the library can be the reason for the refusal.
    QwEntryPoints windowByWindow = *qwEntryPoints();
    windowByWindow.batch = nullptr;
    WavLayout layout;
    layout.samples = BrownNoise(enough, 3, 10.0);
    CNoiseSample stubbed(windowByWindow);
    EXPECT_EQ(stubbed.Load(dir.Write("fine.wav", WavBytes(layout)), input, Width256()),
              "This denoising library takes no noise sample.");
}

TEST(NoiseSample, AHeaderThatCountsNoChannelsIsReadByItsFrameSize)
{
    TempDir dir;
    WavLayout layout;
    layout.samples = BrownNoise(4 * 256 * 10, 5, 10.0);
    std::string bytes = WavBytes(layout);
    bytes[22] = bytes[23] = 0;  // nChannels of the format chunk; the frames still hold one sample
    const std::string path = dir.Write("no-channels.wav", bytes);
    WaveFileInfo input = Mono16At8000();
    // The input's header counts no channels either. With a frame of 2 bytes and 16-bit samples,
    // both sides come to one channel, and the sample is accepted.
    input.nChannels = 0;
    CNoiseSample sample(*qwEntryPoints());
    EXPECT_EQ(sample.Load(path, input, Width256()), std::nullopt);
    // Now the input has two channels and a frame of 4 bytes. The refusal must name 1 channel for
    // the file, the count worked out from its frame size, and not the 0 in its header.
    input.nChannels = 2;
    input.nBlockAlign = 4;
    EXPECT_NE(sample.Load(path, input, Width256())
                  .value_or("")
                  .find("has 8000 Hz, 1 channel; the input has 8000 Hz, 2 channels"),
              std::string::npos);
}

// Everything in the estimate that differs from clean counts as error, lost signal as well as
// leftover noise. An error with a tenth of the signal's energy gives 10 dB. The estimate must be
// at least as long as clean, which the caller asserts first.
double SnrDb(const std::vector<int32_t>& clean, const std::vector<int32_t>& estimate)
{
    double signal = 0, error = 0;
    for (size_t k = 0; k < clean.size(); ++k) {
        signal += double(clean[k]) * clean[k];
        error += std::pow(double(clean[k]) - estimate[k], 2);
    }
    return 10 * std::log10(signal / error);
}

TEST(NoiseSample, ARunWithItRemovesColouredNoiseTheBlindRunLeavesAndSplitsExactly)
{
    TempDir dir;
    const int samples = 48000;
    // The clean tones are kept apart from the noisy mix so that each output can be measured
    // against them. At 8 kHz, 48000 samples are six seconds.
    std::vector<int32_t> clean(samples);
    for (int i = 0; i < samples; ++i)
        clean[i] = static_cast<int32_t>(
            std::lround(3000 * std::sin(2 * M_PI * 440 * i / 8000.0) + 1500 * std::sin(2 * M_PI * 1250 * i / 8000.0)));
    // The noise in the input uses seed 11 and the noise sample seed 12. They share a spectrum but
    // not a waveform, so a gain can only come from the measured statistics.
    const std::vector<int32_t> noise = BrownNoise(samples, 11, 40.0);
    WavLayout noisy;
    for (int i = 0; i < samples; ++i) noisy.samples.push_back(clean[i] + noise[i]);
    const std::string input = dir.Write("noisy.wav", WavBytes(noisy));
    WavLayout noiseOnly;
    noiseOnly.samples = BrownNoise(20000, 12, 40.0);
    const std::string noisePath = dir.Write("noise-only.wav", WavBytes(noiseOnly));

    const DenoiseSettings settings = Width256();
    WaveFileInfo info = Mono16At8000();
    CNoiseSample sample(*qwEntryPoints());
    ASSERT_EQ(sample.Load(noisePath, info, settings), std::nullopt);

    // Index 0 holds the blind run and index 1 the run with the sample; both use the same input and
    // settings, so the sample is the only difference.
    double snr[2];
    for (int withSample = 0; withSample < 2; ++withSample) {
        QuietHost host;
        std::atomic<bool> running{true};
        CDenoiseEngine engine(*qwEntryPoints(), settings, host, host, running);
        // The engine is given a pointer, so the sample is declared outside the loop and outlives
        // each engine. A null pointer selects the blind run.
        engine.UseNoiseSample(withSample ? &sample : nullptr);
        const RunOutcome out = RunOnFiles(engine, input, dir.Path("c.wav"), dir.Path("n.wav"), 0, 0);
        ASSERT_EQ(out.result.status, DenoiseStatus::finished) << out.result.Message();
        const WrittenWav coherent = DecodeWritten(TempDir::Read(dir.Path("c.wav")), 16);
        const WrittenWav rest = DecodeWritten(TempDir::Read(dir.Path("n.wav")), 16);
        ASSERT_EQ(coherent.samples.size(), size_t(samples));
        ASSERT_EQ(rest.samples.size(), size_t(samples));
        for (int k = 0; k < samples; ++k)
            ASSERT_LE(std::abs(noisy.samples[k] - coherent.samples[k] - rest.samples[k]), 1) << k;
        snr[withSample] = SnrDb(clean, coherent.samples);
    }
    // The tones have a mean power of about 5.6 million and the noise about 80000, so the input
    // starts near 18 dB. The limits below are relative: the blind run may gain less than 3 dB, and
    // the sample must add more than 4 dB to that.
    const double inputSnr = SnrDb(clean, noisy.samples);
    EXPECT_LT(snr[0], inputSnr + 3) << "the blind run was expected to leave most of this noise";
    EXPECT_GT(snr[1], snr[0] + 4) << "blind " << snr[0] << " dB, with the sample " << snr[1] << " dB, input "
                                  << inputSnr << " dB";

    // Settings the sample was not measured for are refused before anything is written.
    DenoiseSettings other = settings;
    // The sample was loaded with the unchanged settings, so altering this one field is enough to
    // make the run end with badSettings.
    other.nBellReachLog2 = 3;
    QuietHost host;
    std::atomic<bool> running{true};
    CDenoiseEngine engine(*qwEntryPoints(), other, host, host, running);
    engine.UseNoiseSample(&sample);
    const RunOutcome out = RunOnFiles(engine, input, dir.Path("c.wav"), dir.Path("n.wav"), 0, 0);
    EXPECT_EQ(out.result.status, DenoiseStatus::badSettings);
    EXPECT_EQ(out.coherentBytes, 0u);
}

}  // namespace
