// The one check of what the player plays and the pictures draw.
#include "wave/SampleEncoding.h"

#include <gtest/gtest.h>

#include <optional>

TEST(PlayableEncoding, TakesIntegerPcmOf8To32BitsAndSingleFloatsInOneToEightChannels)
{
    struct Case {
        WORD format;
        WORD bits;
        WORD channels;
        WORD blockAlign;
        std::optional<SampleEncoding> expected;
    };
    const Case cases[] = {
        {kWaveFormatPcm, 8, 1, 1, SampleEncoding{1, false}},
        {kWaveFormatPcm, 16, 2, 4, SampleEncoding{2, false}},
        {kWaveFormatPcm, 24, 8, 24, SampleEncoding{3, false}},
        {kWaveFormatPcm, 32, 1, 4, SampleEncoding{4, false}},
        {kWaveFormatPcm, 20, 1, 3, std::nullopt},  // a width the engine does not handle
        {kWaveFormatFloat, 32, 2, 8, SampleEncoding{4, true}},
        {kWaveFormatFloat, 64, 1, 8, std::nullopt},
        {kWaveFormatFloat, 16, 1, 2, std::nullopt},
        {2, 4, 1, 256, std::nullopt},                     // ADPCM
        {kWaveFormatExtensible, 16, 1, 2, std::nullopt},  // only its sub-format says
        {kWaveFormatPcm, 16, 0, 2, std::nullopt},
        {kWaveFormatPcm, 16, 9, 18, std::nullopt},
        {kWaveFormatPcm, 16, 2, 3, std::nullopt},              // frames too short for their samples
        {kWaveFormatPcm, 24, 2, 8, SampleEncoding{3, false}},  // padded frames: each sample at its start
    };
    for (const Case& c : cases) {
        WaveFileInfo info{};
        info.wBitsPerSample = c.bits;
        info.nChannels = c.channels;
        info.nBlockAlign = c.blockAlign;
        const std::optional<SampleEncoding> got = PlayableEncoding(info, c.format);
        SCOPED_TRACE(::testing::Message() << "format " << c.format << ", " << c.bits << " bits, " << c.channels
                                          << " channels, frames of " << c.blockAlign);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->bytes, c.expected->bytes);
            EXPECT_EQ(got->isFloat, c.expected->isFloat);
        }
    }
}
