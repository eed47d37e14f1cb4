// The sample source a document draws through: frames in every drawable encoding, each column's span
// from the peak summary equal to the span of its frames, and a file that is not regular refused.
#include "TempDir.h"
#include "WavBytes.h"
#include "wave/SampleSource.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

namespace {

// A recording of channels channels whose samples are noise with a few isolated clicks.
std::string NoiseWave(const TempDir& dir, int channels, int64_t frames, int bits)
{
    WavLayout layout;
    layout.bits = bits;
    layout.channels = channels;
    const int32_t full = (1 << (bits - 1)) - 1;
    std::mt19937 random(5);
    std::uniform_int_distribution<int32_t> noise(-full / 4, full / 4);
    for (int64_t f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            layout.samples.push_back(f % 7919 == 3 + c ? (c % 2 ? -full : full) : noise(random));
    return dir.Write("noise.wav", WavBytes(layout));
}

// The span of each column from the frames themselves, as the reference.
std::vector<SampleSpan> SpansOfFrames(WaveSampleSource& source, int64_t first, int64_t framesPerColumn, int columns)
{
    const int channels = source.Channels();
    std::vector<SampleSpan> spans(static_cast<size_t>(columns) * channels);
    std::vector<float> frames(static_cast<size_t>(framesPerColumn) * channels);
    for (int k = 0; k < columns; ++k) {
        const int64_t got = source.ReadFrames(first + k * framesPerColumn, framesPerColumn, frames.data());
        for (int64_t f = 0; f < got; ++f)
            for (int c = 0; c < channels; ++c)
                spans[static_cast<size_t>(k) * channels + c].Add(frames[static_cast<size_t>(f * channels + c)]);
    }
    return spans;
}

TEST(SampleSource, ColumnSpansFromTheSummaryEqualThoseOfTheFrames)
{
    struct Case {
        int channels;
        int64_t frames;
        int bits;
    };
    // The last is long enough that its summary is built in the background.
    const Case cases[] = {{1, 300000, 16}, {2, 200000, 24}, {6, 50000, 8}, {2, 2500000, 16}};
    for (const Case& c : cases) {
        TempDir dir;
        std::unique_ptr<WaveSampleSource> source = WaveSampleSource::Open(NoiseWave(dir, c.channels, c.frames, c.bits));
        ASSERT_TRUE(source);
        source->WaitForSummary();
        ASSERT_TRUE(source->Summary().IsComplete());
        for (int64_t framesPerColumn : {2, 128, 512, 1000, 4096, 16384}) {
            for (int64_t first : {int64_t{0}, int64_t{512} * 9, int64_t{777}}) {
                const int columns = static_cast<int>(std::min<int64_t>(300, c.frames / framesPerColumn + 2));
                std::vector<SampleSpan> spans(static_cast<size_t>(columns) * c.channels);
                const int got = source->ReadColumnSpans(first, framesPerColumn, columns, spans.data());
                const std::vector<SampleSpan> expected = SpansOfFrames(*source, first, framesPerColumn, columns);
                const int64_t holding = (c.frames - first + framesPerColumn - 1) / framesPerColumn;
                ASSERT_EQ(got, std::min<int64_t>(columns, holding)) << framesPerColumn << " from " << first;
                int wrong = 0;
                for (size_t i = 0; i < static_cast<size_t>(got) * c.channels; ++i)
                    wrong += spans[i].low != expected[i].low || spans[i].high != expected[i].high;
                EXPECT_EQ(wrong, 0) << c.channels << " channels, " << framesPerColumn << " per column from " << first;
            }
        }
    }
}

TEST(SampleSource, FramesComeAsTheFileStoresThem)
{
    TempDir dir;
    WavLayout layout;
    layout.bits = 32;
    layout.subFormat = 3;
    layout.channels = 2;
    const float values[] = {0.5f, -1.0f, 0.25f, 0.0f};
    for (float v : values) {
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        layout.samples.push_back(bits);
    }
    layout.samples.push_back(0x7FC00000);  // NaN reads as silence
    layout.samples.push_back(0);
    std::unique_ptr<WaveSampleSource> source = WaveSampleSource::Open(dir.Write("float.wav", WavBytes(layout)));
    ASSERT_TRUE(source && source->IsDrawable());
    EXPECT_EQ(source->FullScale(), 1.0);
    float frames[6] = {};
    ASSERT_EQ(source->ReadFrames(0, 10, frames), 3);
    EXPECT_EQ(std::vector<float>(frames, frames + 6), (std::vector<float>{0.5f, -1.0f, 0.25f, 0.0f, 0.0f, 0.0f}));
}

// A data chunk that declares 4 GB in a file of a few kilobytes: the frames end where the file does,
// and the summary takes room for those alone.
TEST(SampleSource, AHeaderDeclaringMoreThanTheFileHoldsCostsOnlyWhatItHolds)
{
    TempDir dir;
    WavLayout layout;
    layout.samples.assign(3000, 1000);
    layout.samples[2000] = 30000;
    layout.declaredDataBytes = 0xFFFFFFFE;
    std::unique_ptr<WaveSampleSource> source = WaveSampleSource::Open(dir.Write("liar.wav", WavBytes(layout)));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->FrameCount(), 0x7FFFFFFF);
    EXPECT_LT(source->Summary().Bytes(), 1000u);
    SampleSpan spans[4];
    ASSERT_EQ(source->ReadColumnSpans(0, 1024, 4, spans), 3) << "the columns the file holds";
    EXPECT_EQ(spans[1].high, 30000.0f);
    EXPECT_EQ(spans[2].low, 1000.0f);
}

TEST(SampleSource, RefusesAFifoWithoutWaitingForAWriter)
{
    TempDir dir;
    const std::string fifo = dir.Path("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(WaveSampleSource::Open(fifo), CFileException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
