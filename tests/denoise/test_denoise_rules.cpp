// The checks of a parameter set before a run and of the output paths, with their messages.
#include "denoise/DenoiseRules.h"
#include "denoise/OutputPaths.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Alternative 1 holds the refusal's message. A value that was taken gives "accepted", so a check
// expecting a message fails with readable text instead of an exception from std::get.
std::string Refusal(const FieldValue<int64_t>& v) { return v.index() == 1 ? std::get<1>(v) : "accepted"; }
std::string Refusal(const FieldValue<double>& v) { return v.index() == 1 ? std::get<1>(v) : "accepted"; }

TEST(DenoiseRules, FieldsAreReadWithTheFrameworksMessages)
{
    // Blanks around the number are skipped, and the upper bound 2048 itself is allowed.
    EXPECT_EQ(std::get<int64_t>(ReadIntegerField(" 2048 ", kTimeShift)), 2048);
    EXPECT_EQ(Refusal(ReadIntegerField("2049", kTimeShift)), "Please enter an integer between 0 and 2048.");
    EXPECT_EQ(Refusal(ReadIntegerField("", kTimeShift)), "Please enter an integer.");
    EXPECT_EQ(Refusal(ReadIntegerField("99999999999", kTimeShift)), "Please enter an integer.")
        << "beyond 32 bits is no integer of the field's type";
    EXPECT_EQ(std::get<double>(ReadFractionField("1")), 1.0);
    EXPECT_EQ(Refusal(ReadFractionField("1.5")), "Please enter a number between 0 and 1.");
    EXPECT_EQ(Refusal(ReadFractionField("-0.1")), "Please enter a number between 0 and 1.");
    // NaN gets the message for text that is no number, not the range message: each comparison with
    // NaN is false, so a test for below 0 or above 1 would let it through.
    EXPECT_EQ(Refusal(ReadFractionField("nan")), "Please enter a number.");
}

TEST(DenoiseRules, WidthBellReachAndTimeShiftMeetTheEnginesGrid)
{
    // 8 is a power of two, so the refusal comes from the range; 100 below is in range and fails on
    // the power of two alone.
    EXPECT_EQ(CheckRunWindowWidth(8), "Please enter an integer between 16 and 4096.")
        << "the position bar allows 8, a run does not";
    EXPECT_EQ(CheckRunWindowWidth(100), "Please enter a power of two between 16 and 4096.");
    EXPECT_EQ(CheckRunWindowWidth(16), std::nullopt);
    EXPECT_EQ(CheckRunWindowWidth(4096), std::nullopt);
    EXPECT_EQ(kViewWindowWidths.low, 8);
    EXPECT_EQ(kViewWindowWidths.high, kRunWindowWidths.high);

    // The 8 fits a log2 rather than a width: the engine's limit of log2 W + 2 gives 10 for a width
    // of 256. RunTimeShift below takes the width itself.
    EXPECT_EQ(CheckBounds(10, BellReachLog2ForWindow(8)), std::nullopt);
    EXPECT_EQ(CheckBounds(11, BellReachLog2ForWindow(8)), "Please enter an integer between 2 and 10.");
    // The shift must stay below the width, so 512 allows at most 511, though the field alone takes
    // up to 2048.
    EXPECT_EQ(CheckBounds(511, RunTimeShift(512)), std::nullopt);
    EXPECT_EQ(CheckBounds(512, RunTimeShift(512)), "Please enter an integer between 0 and 511.");
}

TEST(OutputPaths, AChoiceNamingTheInputOrTheOtherOutputInAnySpellingIsRefused)
{
    TempDir dir;
    const std::string input = dir.Write("in.wav", "RIFF");
    // Neither c.wav nor n.wav is ever created, so spellings of a path must compare equal without a
    // file behind them.
    const std::string coherent = dir.Path("c.wav");
    // The folder has to exist for the file system to resolve "sub/..".
    std::filesystem::create_directory(dir.Path("sub"));
    ASSERT_EQ(::symlink(input.c_str(), dir.Path("link.wav").c_str()), 0);
    // A hard link is a second name with no path leading back to the first, so resolving paths
    // cannot match it; the file's identity must be compared.
    ASSERT_EQ(::link(input.c_str(), dir.Path("hard.wav").c_str()), 0);
    struct Case {
        OutputFile which;
        std::string path;
        std::string other;
        std::optional<std::string> refusal;
    };
    // In the length cases "/tmp/" adds 5 characters: 251 more make 256, one too many, and 250 make
    // exactly 255.
    const Case cases[] = {
        {OutputFile::coherent, coherent, "", std::nullopt},
        {OutputFile::coherent, input, "", kMsgCoherentIsInput},
        {OutputFile::coherent, dir.Path("sub/../in.wav"), "", kMsgCoherentIsInput},
        {OutputFile::noise, dir.Path("link.wav"), "", kMsgNoiseIsInput},
        {OutputFile::noise, dir.Path("hard.wav"), "", kMsgNoiseIsInput},
        {OutputFile::noise, dir.Path("./c.wav"), coherent, kMsgNoiseIsCoherent},
        {OutputFile::coherent, dir.Path("n.wav"), dir.Path("sub/../n.wav"), kMsgCoherentIsNoise},
        {OutputFile::coherent, "/tmp/" + std::string(251, 'a'), "", "Please enter no more than 255 characters."},
        {OutputFile::coherent, "/tmp/" + std::string(250, 'a'), "", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckOutputChoice(c.which, c.path, input, c.other), c.refusal) << c.path;
    // With both outputs checked together, the clash is reported against the noise path.
    EXPECT_EQ(CheckOutputPaths(input, coherent, dir.Path("sub/../c.wav")), kMsgNoiseIsCoherent);
}

}  // namespace
