// The engine with the real library at its defaults: the split is exact (coherent + noise is the
// input, sample for sample) and aligned for every sample width the engine takes, mono and stereo,
// whole file and selection, and at full scale, where the coherent part saturates.
#include "engine/DenoiseEngine.h"

#include "TempDir.h"
#include "WavFixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

enum class Signal {
    noisyChord,   // a chord with vibrato plus white noise at about 10 dB SNR, at a quarter of full scale
    clippedSine,  // 440 Hz at 1.1 times full scale, clipped to the range
    square,       // a square wave from the lowest to the highest sample value
    fullChord,    // the noisy chord at 0.9 of full scale: 32-bit values far beyond 2^24
};

// start and nFrames count frames, not interleaved samples. An nFrames of 0 means from start to the
// end of the input, so a case that leaves both out covers the whole file.
struct SplitCase {
    const char* name;
    int bits, channels;
    uint32_t start = 0, nFrames = 0;
    Signal signal = Signal::noisyChord;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages, where it would otherwise dump the bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class RealLibrarySplit : public ::testing::TestWithParam<SplitCase> {};

// Returns interleaved signed samples, frames times channels of them. The seed is fixed, so the
// same arguments give the same input on each run and a failure can be repeated.
std::vector<int32_t> Samples(Signal signal, int frames, int channels, int bits)
{
    // The range is that of a signed integer at every width: -128 to 127 for 8 bits, -2147483648 to
    // 2147483647 for 32. A double holds each of these limits exactly.
    const double high = std::ldexp(1.0, bits - 1) - 1, low = -high - 1;
    std::mt19937 random(12345);
    std::normal_distribution<double> gauss(0.0, 0.1);
    std::vector<int32_t> v(size_t(frames) * channels);
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c) {
            const double t = f / 44100.0;
            // The second tone lies 100 Hz higher on the second channel (654 Hz against 554) and
            // the noise is drawn anew per sample, so the channels differ and swapped or merged
            // channels would break the split.
            const double chord = 0.25 * std::sin(2 * M_PI * 440 * t + 3 * std::sin(2 * M_PI * 5 * t)) +
                                 0.2 * std::sin(2 * M_PI * (554 + 100 * c) * t) + gauss(random);
            double x = 0;
            switch (signal) {
            case Signal::noisyChord: x = high * chord; break;
            // For 16 bits the peak would be about 36044, so the clamp below flattens each crest at
            // 32767 and each trough at -32768.
            case Signal::clippedSine: x = 1.1 * high * std::sin(2 * M_PI * 440 * t); break;
            // The level flips every 50 frames, starting high: a period of 100 frames, or 441 Hz at
            // the 44100 Hz assumed here.
            case Signal::square: x = (f / 50) % 2 ? low : high; break;
            // The factor is about 1.64, so the two tones together stay within about 0.74 of full
            // scale, while the noise can carry single samples up to the clamp.
            case Signal::fullChord: x = 0.9 / 0.55 * high * chord; break;
            }
            // The clamp has to come before the cast: converting a double outside the int32_t range
            // is undefined behaviour, and the 32-bit signals do go beyond it.
            v[size_t(f) * channels + c] = static_cast<int32_t>(std::clamp(std::round(x), low, high));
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
    layout.samples = Samples(c.signal, 20000, c.channels, c.bits);
    const std::string input = dir.Write("in.wav", WavBytes(layout));

    const DenoiseSettings settings;  // every parameter at its default
    QuietHost host;
    std::atomic<bool> running{true};
    // One QuietHost fills both host parameters. The running flag stays true throughout, so this
    // run must reach its end by itself.
    CDenoiseEngine engine(*qwEntryPoints(), settings, host, host, running);
    const RunOutcome out =
        RunOnFiles(engine, input, dir.Path("coherent.wav"), dir.Path("noise.wav"), c.start, c.nFrames);
    ASSERT_EQ(out.result.status, DenoiseStatus::finished) << out.result.Message();

    const WrittenWav coherent = DecodeWritten(TempDir::Read(dir.Path("coherent.wav")), c.bits);
    const WrittenWav noise = DecodeWritten(TempDir::Read(dir.Path("noise.wav")), c.bits);
    // Offsets into the interleaved input are frames times channels. For stereo24_selection, start
    // 517 gives first = 1034 and 4099 frames give count = 8198.
    const size_t first = size_t(c.start) * c.channels;
    const size_t count = c.nFrames ? size_t(c.nFrames) * c.channels : layout.samples.size() - first;
    // These are assertions, not expectations, because the loop below indexes both outputs up to
    // count.
    ASSERT_EQ(coherent.samples.size(), count);
    ASSERT_EQ(noise.samples.size(), count);
    EXPECT_EQ(coherent.dataBytes, count * SampleBytes(c.bits));
    EXPECT_EQ(noise.dataBytes, count * SampleBytes(c.bits));
    // Mismatches are counted and reported once with the largest error, instead of one failure
    // message for each sample.
    int64_t missed = 0, worst = 0;
    // The energies are sums in double because a 32-bit sample squared can reach 2^62, and two of
    // those would already overflow int64_t.
    double noiseEnergy = 0, inputEnergy = 0;
    for (size_t k = 0; k < count; ++k) {
        // Widening x to 64 bits makes the whole subtraction below 64-bit. In 32 bits, the lowest
        // sample minus a positive coherent value would overflow.
        const int64_t x = layout.samples[first + k];
        const int64_t miss = std::abs(x - coherent.samples[k] - noise.samples[k]);
        missed += miss != 0;
        worst = std::max(worst, miss);
        noiseEnergy += double(noise.samples[k]) * noise.samples[k];
        inputEnergy += double(x) * x;
    }
    EXPECT_EQ(missed, 0) << "samples where coherent + noise is not the input; worst by " << worst;
    // Aligned: a coherent file shifted against the input would leave most of the input in the noise.
    EXPECT_LT(noiseEnergy, 0.5 * inputEnergy);
}

// The explicit 0, 0 in the later cases only serves to reach the signal field and still means the
// whole file. The lambda turns each name into the test's suffix, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Defaults, RealLibrarySplit,
                         ::testing::Values(SplitCase{"mono8", 8, 1}, SplitCase{"mono16", 16, 1},
                                           SplitCase{"mono24", 24, 1}, SplitCase{"mono32", 32, 1},
                                           SplitCase{"stereo8", 8, 2}, SplitCase{"stereo16", 16, 2},
                                           SplitCase{"stereo24", 24, 2},
                                           SplitCase{"mono16_selection", 16, 1, 3001, 9000},
                                           SplitCase{"stereo24_selection", 24, 2, 517, 4099},
                                           SplitCase{"clipped8", 8, 1, 0, 0, Signal::clippedSine},
                                           SplitCase{"clipped16", 16, 1, 0, 0, Signal::clippedSine},
                                           SplitCase{"clipped24_stereo", 24, 2, 0, 0, Signal::clippedSine},
                                           SplitCase{"clipped32", 32, 1, 0, 0, Signal::clippedSine},
                                           SplitCase{"square8", 8, 1, 0, 0, Signal::square},
                                           SplitCase{"square16", 16, 1, 0, 0, Signal::square},
                                           SplitCase{"square32", 32, 1, 0, 0, Signal::square},
                                           SplitCase{"full_range32", 32, 1, 0, 0, Signal::fullChord},
                                           SplitCase{"full_range32_selection", 32, 2, 1234, 5000, Signal::fullChord}),
                         [](const auto& info) { return std::string(info.param.name); });

// The library's batch entry against ordinal 1 window by window, and the thread count: the same bytes.
struct BatchCase {
    // width must be a power of two, since the test derives nWindowLog2 from it. As in SplitCase,
    // an nFrames of 0 means up to the end of the input.
    const char* name;
    int bits, channels, width, timeShift;
    uint32_t start = 0, nFrames = 0;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class LibraryBatch : public ::testing::TestWithParam<BatchCase> {};

// The reference is the window-by-window path on one thread. The batch path on 1, 2 and 7 threads,
// and then the window-by-window path on 7, must reproduce both output files byte for byte, headers
// included.
TEST_P(LibraryBatch, GivesTheBytesOfTheWindowByWindowPathOnAnyThreadCount)
{
    const BatchCase& c = GetParam();
    TempDir dir;
    WavLayout layout;
    layout.bits = c.bits;
    layout.channels = c.channels;
    layout.samples = Samples(Signal::noisyChord, 30000, c.channels, c.bits);
    const std::string input = dir.Write("in.wav", WavBytes(layout));
    DenoiseSettings settings;
    settings.nWindowWidth = c.width;
    // The cast drops any fraction, so width and exponent agree only for powers of two: 1024 gives
    // 10, but 1000 would give 9.
    settings.nWindowLog2 = static_cast<int32_t>(std::log2(c.width));
    settings.nTimeShift = static_cast<int16_t>(c.timeShift);
    // This is a copy of the table, so clearing batch forces the window-by-window path here without
    // changing the table that the other runs get from qwEntryPoints().
    QwEntryPoints windowByWindow = *qwEntryPoints();
    windowByWindow.batch = nullptr;

    // Each run writes to the same two paths, so the bytes are read back before the next run
    // replaces them. The status check is an EXPECT because an ASSERT returns without a value,
    // which does not compile in a lambda that returns a pair.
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
    // Without this, runs that wrote only headers would compare equal and the test would pass
    // without comparing any samples.
    ASSERT_GT(expected.first.size(), kWrittenHeaderBytes);
    for (int threads : {1, 2, 7}) {
        // Comparing inside EXPECT_TRUE keeps a failure to one line; EXPECT_EQ would print the
        // contents of both files.
        EXPECT_TRUE(run(*qwEntryPoints(), threads) == expected) << "batch, " << threads << " threads";
    }
    EXPECT_TRUE(run(windowByWindow, 7) == expected) << "window by window, 7 threads";
    // The thread count is set through a free function, not on the engine, so it outlives the run
    // and is set back to 0 here.
    qwSetThreadCount(0);
}

INSTANTIATE_TEST_SUITE_P(Paths, LibraryBatch,
                         ::testing::Values(BatchCase{"mono16_w256", 16, 1, 256, 0},
                                           BatchCase{"stereo16_w1024_shift100", 16, 2, 1024, 100},
                                           BatchCase{"mono24_w64_selection", 24, 1, 64, 17, 1234, 20000},
                                           BatchCase{"mono8_w16_blocks", 8, 1, 16, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Stop clicked while a batch is under way: the outputs hold the first block of four steps, as when
// the library is called window by window.
TEST(BatchedRun, StopDuringTheFirstBatchKeepsTheFirstFourSteps)
{
    TempDir dir;
    WavLayout layout;
    // The layout's bits and channels are left at their defaults, which have to match the one
    // channel and 16 bits passed to Samples.
    layout.samples = Samples(Signal::noisyChord, 40000, 1, 16);
    const std::string input = dir.Write("in.wav", WavBytes(layout));
    DenoiseSettings settings;
    settings.nWindowWidth = 256;
    settings.nWindowLog2 = 8;
    settings.nTimeShift = 10;
    std::atomic<bool> running{true};
    // A local struct cannot use the enclosing function's local variables, so the host reaches the
    // flag through a pointer. It must be set before the run, as DispatchOne writes through it.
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
    // Four windows of 256 samples less the time shift of 10 make 1014 samples, or 2028 bytes at 16
    // bits mono. Both outputs must stop at the same length.
    EXPECT_EQ(out.coherentBytes, (4u * 256 - 10) * 2);
    EXPECT_EQ(out.noiseBytes, (4u * 256 - 10) * 2);
}

}  // namespace
