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

// The library's batch entry against ordinal 1 window by window, and the thread count: the same bytes.
struct BatchCase {
    const char* name;
    int bits, channels, width, timeShift;
    uint32_t start = 0, nFrames = 0;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class LibraryBatch : public ::testing::TestWithParam<BatchCase> {};

TEST_P(LibraryBatch, GivesTheBytesOfTheWindowByWindowPathOnAnyThreadCount)
{
    const BatchCase& c = GetParam();
    TempDir dir;
    WavLayout layout;
    layout.bits = c.bits;
    layout.channels = c.channels;
    layout.samples = NoisyChord(30000, c.channels, c.bits);
    const std::string input = dir.Write("in.wav", WavBytes(layout));
    DenoiseSettings settings;
    settings.nWindowWidth = c.width;
    settings.nWindowLog2 = static_cast<int32_t>(std::log2(c.width));
    settings.nTimeShift = static_cast<int16_t>(c.timeShift);
    QwEntryPoints windowByWindow = *qwEntryPoints();
    windowByWindow.batch = nullptr;

    auto run = [&](const QwEntryPoints& library, int threads) {
        qwSetThreadCount(threads);
        QuietHost host;
        std::atomic<bool> running{true};
        CDenoiseEngine engine(library, settings, host, host, running);
        const RunOutcome out = RunOnFiles(engine, input, dir.Path("c.wav"), dir.Path("n.wav"), c.start, c.nFrames);
        EXPECT_EQ(out.result.status, DenoiseStatus::finished) << out.result.Message();
        return std::pair{TempDir::Read(dir.Path("c.wav")), TempDir::Read(dir.Path("n.wav"))};
    };
    const auto expected = run(windowByWindow, 1);
    ASSERT_GT(expected.first.size(), kWrittenHeaderBytes);
    for (int threads : {1, 2, 7}) {
        EXPECT_TRUE(run(*qwEntryPoints(), threads) == expected) << "batch, " << threads << " threads";
    }
    EXPECT_TRUE(run(windowByWindow, 7) == expected) << "window by window, 7 threads";
    qwSetThreadCount(0);
}

INSTANTIATE_TEST_SUITE_P(Paths, LibraryBatch,
                         ::testing::Values(BatchCase{"mono16_w256", 16, 1, 256, 0},
                                           BatchCase{"stereo16_w1024_shift100", 16, 2, 1024, 100},
                                           BatchCase{"mono24_w64_selection", 24, 1, 64, 17, 1234, 20000}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Stop clicked while a batch is under way: the outputs hold the first block of four steps, as when
// the library is called window by window.
TEST(BatchedRun, StopDuringTheFirstBatchKeepsTheFirstFourSteps)
{
    TempDir dir;
    WavLayout layout;
    layout.samples = NoisyChord(40000, 1, 16);
    const std::string input = dir.Write("in.wav", WavBytes(layout));
    DenoiseSettings settings;
    settings.nWindowWidth = 256;
    settings.nWindowLog2 = 8;
    settings.nTimeShift = 10;
    std::atomic<bool> running{true};
    struct StopOnFirstDispatch : QuietHost {
        std::atomic<bool>* running;
        void DispatchOne() override { *running = false; }
    } host;
    host.running = &running;
    qwSetThreadCount(7);
    CDenoiseEngine engine(*qwEntryPoints(), settings, host, host, running);
    const RunOutcome out = RunOnFiles(engine, input, dir.Path("c.wav"), dir.Path("n.wav"), 0, 0);
    qwSetThreadCount(0);
    EXPECT_EQ(out.result.status, DenoiseStatus::stopped);
    EXPECT_EQ(out.coherentBytes, (4u * 256 - 10) * 2);
    EXPECT_EQ(out.noiseBytes, (4u * 256 - 10) * 2);
}

}  // namespace
