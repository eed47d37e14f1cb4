// Construction defaults, the engine settings of a run, and the text form of the frequency shifts.
#include "DenoiseParams.h"

#include "engine/WindowGeometry.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <sstream>

namespace {

constexpr size_t kShiftTextChars = 253;

// Too large is kept apart from not a number because the reader answers them with different
// messages, and skips a negative number however large.
enum class Token { number, tooLarge, notNumber };

// A whole number: optional sign, then digits only.
Token ParseWholeNumber(const std::string& token, int32_t& value)
{
    const char* first = token.data();
    const char* last = first + token.size();
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over here.
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // This test comes before the overflow test: "99999999999" is consumed to its end and counts as
    // too large, while "99999999999x" stops at the x and is no number.
    if (end != last || first == last) return Token::notNumber;
    if (error == std::errc::result_out_of_range) return Token::tooLarge;
    if (error != std::errc()) return Token::notNumber;
    return Token::number;
}

}  // namespace

// The bell reach comes straight from the engine's defaults because a preset does not carry one.
DenoiseParams::DenoiseParams()
    : bCoherentChosen(FALSE), bNoiseChosen(FALSE), nBellReachLog2(DenoiseSettings{}.nBellReachLog2),
      dEnergyThreshold(kDefault1.dEnergyThreshold), dEntropy(kDefault1.dEntropy),
      dEntropyRatio(kDefault1.dEntropyRatio), nFreqShifts{}, nTimeShift(kDefault1.nTimeShift),
      nNoiseChoice(kNoiseEstimated), nNoiseStart(0), nNoiseLength(0)
{
    std::strcpy(szCoherentPath, kNotSelected);
    std::strcpy(szNoisePath, kNotSelected);
    for (int i = 0; i < kFreqShiftEntries; ++i) nFreqShifts[i] = kDefault1.nFreqShifts[i];
}

// The learnt frames' start and length are not passed on here; the dialog's run measures them
// separately and hands the engine a noise sample.
DenoiseSettings EngineSettings(const DenoiseParams& params, int windowWidth)
{
    DenoiseSettings settings;
    settings.nWindowWidth = windowWidth;
    settings.nWindowLog2 = WindowLog2(windowWidth);
    settings.dEnergyThreshold = params.dEnergyThreshold;
    settings.dEntropyRatio = params.dEntropyRatio;
    settings.nBellReachLog2 = params.nBellReachLog2;
    settings.dEntropy = params.dEntropy;
    // Counting starts at 1 for the leading 0, so shifts 64, 0, 128 become the block 0, 64, 128
    // with count 3, and at most nine shifts fit.
    int count = 1;
    std::fill(std::begin(settings.nFreqShifts), std::end(settings.nFreqShifts), int16_t{0});
    for (int i = 0; i < kFreqShiftEntries && count < kFreqShiftEntries; ++i)
        if (params.nFreqShifts[i] != 0) settings.nFreqShifts[count++] = static_cast<int16_t>(params.nFreqShifts[i]);
    settings.nFreqShifts[kFreqShiftEntries] = static_cast<int16_t>(count);
    settings.nTimeShift = static_cast<int16_t>(params.nTimeShift);
    settings.bFollowNoise = params.nNoiseChoice == kNoiseAdaptive;
    return settings;
}

// Entries 0, 64, 128 give "64 128 ", and a list of zeros gives an empty text.
std::string FormatFreqShifts(const int16_t* entries, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        if (entries[i] != 0) text += std::to_string(entries[i]) + ' ';
    return text;
}

std::optional<std::string> ReadFreqShifts(const std::string& text, int16_t block[kShiftBlockWords])
{
    // Parsing fills this local block, and the caller's is overwritten only once every token read
    // has passed.
    int16_t read[kShiftBlockWords] = {};
    int count = 1;
    std::istringstream in(text.substr(0, kShiftTextChars));
    std::string token;
    while (count < kFreqShiftEntries && in >> token) {
        int32_t value = 0;
        const Token kind = ParseWholeNumber(token, value);
        if (kind == Token::notNumber) return kMsgShiftsNotNumbers;
        // The sign is tested before the size, so a negative number beyond 32 bits is skipped like
        // -5 and not refused as too large.
        if (token[0] == '-' || (kind == Token::number && value == 0)) continue;
        // No shift of a window reaches 16 bits: such a number is refused, never narrowed.
        if (kind == Token::tooLarge || value > INT16_MAX) return kMsgShiftsBelowHalfWindow;
        read[count++] = static_cast<int16_t>(value);
    }
    read[kFreqShiftEntries] = static_cast<int16_t>(count);
    std::copy(std::begin(read), std::end(read), block);
    return std::nullopt;
}

std::optional<std::string> CheckFreqShifts(const int16_t block[kShiftBlockWords], int windowWidth)
{
    const int count = block[kFreqShiftEntries];
    // A block without shifts has count 1, so the loop does not run and the block passes.
    for (int i = 1; i < count && i < kFreqShiftEntries; ++i) {
        if (block[i] <= 0) return kMsgOnlyPositiveShifts;
        // At width 256 a shift of 127 passes and 128 is refused.
        if (block[i] >= windowWidth / 2) return kMsgShiftsBelowHalfWindow;
    }
    return std::nullopt;
}

std::string DescribeNoiseChoice(int32_t choice, int32_t start, int32_t length)
{
    if (choice == kNoiseLearnt)
        return "learnt from frame " + std::to_string(start) + ", " + std::to_string(length) + " frames";
    if (choice == kNoiseAdaptive) return "followed through the recording";
    // Any value other than the learnt and adaptive choices ends up here.
    return "estimated from the recording";
}
