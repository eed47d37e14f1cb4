// The engine with the real library at its defaults: the split is exact and aligned for every
// sample width the engine takes, mono and stereo, whole file and selection.
#include "engine/DenoiseEngine.h"

#include "TempDir.h"
#include "WavFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

struct SplitCase {
    const char* name;
    int bits, channels;
    uint32_t start = 0, nFrames = 0;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class RealLibrarySplit : public ::testing::TestWithParam<SplitCase> {};

// A chord with vibrato plus white noise at about 10 dB SNR, scaled to the width's range.
std::vector<int32_t> NoisyChord(int frames, int channels, int bits)
{
    const double full = bits == 8 ? 127.0 : bits == 16 ? 32767.0 : bits == 24 ? 8388607.0 : 2147483647.0;
    std::mt19937 random(12345);
    std::normal_distribution<double> gauss(0.0, 0.1 * full);
    std::vector<int32_t> v(size_t(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const double t = f / 44100.0;
            const double clean = 0.25 * std::sin(2 * M_PI * 440 * t + 3 * std::sin(2 * M_PI * 5 * t)) +
                                 0.2 * std::sin(2 * M_PI * (554 + 100 * c) * t);
            v[size_t(f) * channels + c] = static_cast<int32_t>(std::lround(full * clean + gauss(random)));
        }
    return v;
}

TEST_P(RealLibrarySplit, CoherentPlusNoiseIsTheInputAndBothHaveItsLength)
{
    const SplitCase& c = GetParam();
    TempDir dir;
    WavLayout layout;
    layout.bits = c.bits;
    layout.channels = c.channels;
    layout.samples = NoisyChord(20000, c.channels, c.bits);
    const std::string input = dir.Write("in.wav", WavBytes(layout));

    const DenoiseSettings settings;  // every parameter at its default
    QuietHost host;
    std::atomic<bool> running{true};
    CDenoiseEngine engine(*qwEntryPoints(), settings, host, host, running);
    const RunOutcome out =
        RunOnFiles(engine, input, dir.Path("coherent.wav"), dir.Path("noise.wav"), c.start, c.nFrames);
    ASSERT_EQ(out.result.status, DenoiseStatus::finished) << out.result.Message();

    const WrittenWav coherent = DecodeWritten(TempDir::Read(dir.Path("coherent.wav")), c.bits);
    const WrittenWav noise = DecodeWritten(TempDir::Read(dir.Path("noise.wav")), c.bits);
    const size_t first = size_t(c.start) * c.channels;
    const size_t count = c.nFrames ? size_t(c.nFrames) * c.channels : layout.samples.size() - first;
    ASSERT_EQ(coherent.samples.size(), count);
    ASSERT_EQ(noise.samples.size(), count);
    EXPECT_EQ(coherent.dataBytes, count * SampleBytes(c.bits));
    EXPECT_EQ(noise.dataBytes, count * SampleBytes(c.bits));
    int64_t worst = 0;
    double noiseEnergy = 0, inputEnergy = 0;
    for (size_t k = 0; k < count; ++k) {
        const int64_t x = layout.samples[first + k];
        worst = std::max<int64_t>(worst, std::abs(x - coherent.samples[k] - noise.samples[k]));
        noiseEnergy += double(noise.samples[k]) * noise.samples[k];
        inputEnergy += double(x) * x;
    }
    EXPECT_LE(worst, 1) << "coherent + noise differs from the input by more than rounding";
    // Aligned: a coherent file shifted against the input would leave most of the input in the noise.
    EXPECT_LT(noiseEnergy, 0.5 * inputEnergy);
}

INSTANTIATE_TEST_SUITE_P(Defaults, RealLibrarySplit,
                         ::testing::Values(SplitCase{"mono8", 8, 1}, SplitCase{"mono16", 16, 1},
                                           SplitCase{"mono24", 24, 1}, SplitCase{"stereo8", 8, 2},
                                           SplitCase{"stereo16", 16, 2}, SplitCase{"stereo24", 24, 2},
                                           SplitCase{"mono16_selection", 16, 1, 3001, 9000},
                                           SplitCase{"stereo24_selection", 24, 2, 517, 4099}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
