// The parameter record's defaults, the presets, and the reading and checking of the shift text.
#include "denoise/DenoiseParams.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(DenoiseParams, ConstructionDefaultsEqualDefault1)
{
    const DenoiseParams params;
    EXPECT_STREQ(params.szCoherentPath, "[not selected]");
    EXPECT_STREQ(params.szNoisePath, "[not selected]");
    EXPECT_FALSE(params.bCoherentChosen);
    EXPECT_FALSE(params.bNoiseChosen);
    EXPECT_EQ(params.nBellReachLog2, 4);
    EXPECT_EQ(params.dEnergyThreshold, 0.0001);
    EXPECT_EQ(params.dEntropy, 0.5);
    EXPECT_EQ(params.dEntropyRatio, 0.7);
    EXPECT_EQ(params.nTimeShift, 0);
    EXPECT_EQ(std::vector<int>(params.nFreqShifts, params.nFreqShifts + kFreqShiftEntries),
              (std::vector<int>{19, 31, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(DenoiseParams, Default2IsTheStrongerPresetWithTheSameShifts)
{
    EXPECT_EQ(kDefault2.dEntropy, 0.0);
    EXPECT_EQ(kDefault2.dEntropyRatio, 0.35);
    EXPECT_EQ(kDefault2.dEnergyThreshold, 0.0001);
    EXPECT_EQ(kDefault2.nTimeShift, 0);
    EXPECT_EQ(FormatFreqShifts(kDefault2.nFreqShifts), "19 31 ");
}

struct ShiftText {
    const char* text;
    std::vector<int16_t> stored;    // entries 1.. in order; entry 0 is always 0
    const char* refusal = nullptr;  // then the block is left as it was
};
void PrintTo(const ShiftText& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ReadFreqShiftsCases : public testing::TestWithParam<ShiftText> {};

TEST_P(ReadFreqShiftsCases, StoresPositiveWholeNumbersInOrderOrRefusesTheWholeText)
{
    const ShiftText& c = GetParam();
    int16_t block[kShiftBlockWords];
    std::fill(std::begin(block), std::end(block), int16_t{-99});
    const auto refusal = ReadFreqShifts(c.text, block);
    if (c.refusal) {
        EXPECT_EQ(refusal, std::optional<std::string>(c.refusal));
        EXPECT_EQ(std::vector<int16_t>(std::begin(block), std::end(block)),
                  std::vector<int16_t>(kShiftBlockWords, -99));
        return;
    }
    EXPECT_EQ(refusal, std::nullopt);
    std::vector<int16_t> expected = {0};
    expected.insert(expected.end(), c.stored.begin(), c.stored.end());
    expected.resize(kFreqShiftEntries, 0);
    EXPECT_EQ(std::vector<int16_t>(block, block + kFreqShiftEntries), expected);
    EXPECT_EQ(block[kFreqShiftEntries], static_cast<int16_t>(1 + c.stored.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadFreqShiftsCases,
    testing::Values(
        ShiftText{"19 31", {19, 31}}, ShiftText{"31 19 19", {31, 19, 19}}, ShiftText{"-5 0 7", {7}}, ShiftText{"", {}},
        ShiftText{"  \t\r\n ", {}}, ShiftText{"1 2 3 4 5 6 7 8 9 10", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        ShiftText{"1 2 3 4 5 6 7 8 9 x", {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // past the ninth, unread
        ShiftText{"32767", {32767}}, ShiftText{"19 40000", {}, kMsgShiftsBelowHalfWindow},
        ShiftText{"65536", {}, kMsgShiftsBelowHalfWindow}, ShiftText{"12 99999999999 5", {}, kMsgShiftsBelowHalfWindow},
        ShiftText{"12 -99999999999 5", {12, 5}}, ShiftText{"12a x 19", {}, kMsgShiftsNotNumbers},
        ShiftText{"12 12a 5", {}, kMsgShiftsNotNumbers}, ShiftText{"x 5", {}, kMsgShiftsNotNumbers},
        ShiftText{"19, 31", {}, kMsgShiftsNotNumbers}, ShiftText{"+7 8", {7, 8}}, ShiftText{"3\n4\r\n5", {3, 4, 5}}));

TEST(ReadFreqShifts, ReadsOnlyTheFirst253Characters)
{
    int16_t block[kShiftBlockWords];
    ReadFreqShifts(std::string(251, ' ') + "7 8", block);  // "7 " fits, "8" lies beyond
    EXPECT_EQ(block[1], 7);
    EXPECT_EQ(block[kFreqShiftEntries], 2);
    ReadFreqShifts(std::string(252, ' ') + "78", block);  // cut inside the number
    EXPECT_EQ(block[1], 7);
}

struct ShiftCheck {
    const char* text;
    int windowWidth;
    const char* message;  // null when accepted
};

TEST(CheckFreqShifts, RefusesNonPositiveAndHalfWindowShifts)
{
    const ShiftCheck cases[] = {
        {"19 31", 1024, nullptr},
        {"511", 1024, nullptr},
        {"512", 1024, kMsgShiftsBelowHalfWindow},
        {"7 8", 16, kMsgShiftsBelowHalfWindow},
        {"7", 16, nullptr},
        {"", 16, nullptr},
        {"600 2000", 1024, kMsgShiftsBelowHalfWindow},  // the first failure is reported
    };
    for (const ShiftCheck& c : cases) {
        int16_t block[kShiftBlockWords];
        ReadFreqShifts(c.text, block);
        const auto failure = CheckFreqShifts(block, c.windowWidth);
        if (c.message)
            EXPECT_EQ(failure, std::optional<std::string>(c.message)) << c.text;
        else
            EXPECT_EQ(failure, std::nullopt) << c.text;
    }
}

TEST(FormatFreqShifts, ShowsEachNonZeroEntryWithASpace)
{
    const int16_t parsed[kFreqShiftEntries] = {0, 19, 31};
    EXPECT_EQ(FormatFreqShifts(parsed), "19 31 ");
    const int16_t none[kFreqShiftEntries] = {};
    EXPECT_EQ(FormatFreqShifts(none), "");
}

}  // namespace
