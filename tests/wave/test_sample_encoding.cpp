// The one check of what the player plays and the pictures draw.
#include "wave/SampleEncoding.h"

#include <gtest/gtest.h>

#include <optional>

TEST(PlayableEncoding, TakesIntegerPcmOf8To32BitsAndSingleFloatsInOneToEightChannelsAndSaysWhyNot)
{
    struct Case {
        WORD format;
        WORD bits;
        WORD channels;
        WORD blockAlign;
        std::optional<SampleEncoding> expected;
        const char* reason;  // why not, to be followed by "cannot be drawn or played"
    };
    const Case cases[] = {
        {kWaveFormatPcm, 8, 1, 1, SampleEncoding{1, false}, ""},
        {kWaveFormatPcm, 16, 2, 4, SampleEncoding{2, false}, ""},
        {kWaveFormatPcm, 24, 8, 24, SampleEncoding{3, false}, ""},
        {kWaveFormatPcm, 32, 1, 4, SampleEncoding{4, false}, ""},
        {kWaveFormatPcm, 20, 1, 3, std::nullopt, "20-bit samples"},  // a width the engine does not handle
        {kWaveFormatFloat, 32, 2, 8, SampleEncoding{4, true}, ""},
        {kWaveFormatFloat, 64, 1, 8, std::nullopt, "64-bit float samples"},
        {kWaveFormatFloat, 16, 1, 2, std::nullopt, "16-bit float samples"},
        {2, 4, 1, 256, std::nullopt, "samples in format 2 (neither PCM nor float)"},  // ADPCM
        {kWaveFormatExtensible, 16, 1, 2, std::nullopt,
         "samples in format 65534 (neither PCM nor float)"},  // only its sub-format says
        {kWaveFormatPcm, 16, 0, 2, std::nullopt, "recordings without channels"},
        {kWaveFormatPcm, 16, 9, 18, std::nullopt, "9 channels (8 at most)"},
        {kWaveFormatPcm, 16, 2, 3, std::nullopt,
         "frames of 3 bytes for 2 samples of 16 bits"},            // frames too short for their samples
        {kWaveFormatPcm, 24, 2, 8, SampleEncoding{3, false}, ""},  // padded frames: each sample at its start
    };
    for (const Case& c : cases) {
        WaveFileInfo info{};
        info.wBitsPerSample = c.bits;
        info.nChannels = c.channels;
        info.nBlockAlign = c.blockAlign;
        const std::optional<SampleEncoding> got = PlayableEncoding(info, c.format);
        SCOPED_TRACE(::testing::Message() << "format " << c.format << ", " << c.bits << " bits, " << c.channels
                                          << " channels, frames of " << c.blockAlign);
        EXPECT_EQ(UnplayableReason(info, c.format), c.reason);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->bytes, c.expected->bytes);
            EXPECT_EQ(got->isFloat, c.expected->isFloat);
        }
    }
}
