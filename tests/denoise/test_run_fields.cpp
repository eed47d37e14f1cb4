// The settings record's one conversion to the engine's settings, and the typed fields read in the
// dialog's order.
#include "denoise/RunFields.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

std::vector<int16_t> Block(const DenoiseSettings& s) { return {s.nFreqShifts, s.nFreqShifts + kShiftBlockWords}; }

TEST(EngineSettings, TheRecordsDefaultsAreTheEnginesAndItsShiftsBecomeTheBlock)
{
    const DenoiseSettings fromDefaults = EngineSettings(DenoiseParams{}, 1024);
    const DenoiseSettings engine;
    EXPECT_EQ(fromDefaults.nWindowWidth, engine.nWindowWidth);
    EXPECT_EQ(fromDefaults.nWindowLog2, engine.nWindowLog2);
    EXPECT_EQ(fromDefaults.dEnergyThreshold, engine.dEnergyThreshold);
    EXPECT_EQ(fromDefaults.dEntropyRatio, engine.dEntropyRatio);
    EXPECT_EQ(fromDefaults.dEntropy, engine.dEntropy);
    EXPECT_EQ(fromDefaults.nBellReachLog2, engine.nBellReachLog2);
    EXPECT_EQ(fromDefaults.nTimeShift, engine.nTimeShift);
    EXPECT_EQ(Block(fromDefaults), Block(engine));

    // The view keeps the shifts with the block's leading 0 (as the dialog stores them) or without it
    // (as a preset sets them): both give the same block.
    DenoiseParams params;
    const int32_t stored[kFreqShiftEntries] = {0, 5, 0, 7, 9};
    std::copy(std::begin(stored), std::end(stored), params.nFreqShifts);
    params.nTimeShift = 100;
    const DenoiseSettings s = EngineSettings(params, 256);
    EXPECT_EQ(s.nWindowLog2, 8);
    EXPECT_EQ(s.nTimeShift, 100);
    EXPECT_EQ(Block(s), (std::vector<int16_t>{0, 5, 7, 9, 0, 0, 0, 0, 0, 0, 4}));
}

RunFieldTexts Texts(std::initializer_list<std::pair<TypedField RunFieldTexts::*, const char*>> given)
{
    RunFieldTexts t;
    for (auto field :
         {&RunFieldTexts::window, &RunFieldTexts::preset, &RunFieldTexts::bellReach, &RunFieldTexts::energyThreshold,
          &RunFieldTexts::entropy, &RunFieldTexts::entropyRatio, &RunFieldTexts::shifts, &RunFieldTexts::timeShift,
          &RunFieldTexts::start, &RunFieldTexts::length})
        (t.*field).name = "f";
    t.window.name = "w";
    t.energyThreshold.name = "e";
    t.timeShift.name = "t";
    t.shifts.name = "s";
    for (auto [field, text] : given) (t.*field).text = text;
    return t;
}

TEST(ReadRunFields, PresetsFillWhatIsNotGivenAndTheFirstRefusalInTheDialogsOrderIsTold)
{
    RunChoice choice;
    ASSERT_FALSE(ReadRunFields(Texts({{&RunFieldTexts::preset, "2"}, {&RunFieldTexts::entropy, "0.25"}}), choice));
    EXPECT_EQ(choice.params.dEntropyRatio, 0.35);
    EXPECT_EQ(choice.params.dEntropy, 0.25);
    EXPECT_EQ(choice.windowWidth, 1024);
    EXPECT_EQ(Block(EngineSettings(choice.params, choice.windowWidth)), Block(DenoiseSettings{}));

    struct Case {
        RunFieldTexts texts;
        const char* refusal;  // the start of it
    };
    const Case cases[] = {
        // The energy threshold is exchanged before the width, the width before the time shift.
        {Texts({{&RunFieldTexts::energyThreshold, "2"}, {&RunFieldTexts::window, "100"}}), "e: "},
        {Texts({{&RunFieldTexts::window, "100"}, {&RunFieldTexts::timeShift, "5000"}}), "w: "},
        // Shifts are read after every field, then the time shift against the width.
        {Texts({{&RunFieldTexts::shifts, "40"}, {&RunFieldTexts::window, "64"}, {&RunFieldTexts::timeShift, "64"}}),
         "s: "},
        {Texts({{&RunFieldTexts::window, "64"}, {&RunFieldTexts::timeShift, "64"}}), "t: "},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> refusal = ReadRunFields(c.texts, choice);
        ASSERT_TRUE(refusal) << c.refusal;
        EXPECT_EQ(refusal->rfind(c.refusal, 0), 0u) << *refusal;
    }
}

}  // namespace
