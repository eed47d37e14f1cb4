// The denoising settings of one view, its two presets, and the text form of the frequency shifts.
#pragma once

#include "engine/DenoiseSettings.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr int kMaxPathChars = 255;
// The shifts as typed, without the block's count (kShiftBlockWords: entries, then the count).
inline constexpr int kFreqShiftEntries = kShiftBlockWords - 1;
inline constexpr const char* kNotSelected = "[not selected]";

struct DenoiseParams {
    char szCoherentPath[kMaxPathChars + 1];
    char szNoisePath[kMaxPathChars + 1];
    BOOL bCoherentChosen;
    BOOL bNoiseChosen;
    int32_t nBellReachLog2;
    double dEnergyThreshold;
    double dEntropy;
    double dEntropyRatio;
    int32_t nFreqShifts[kFreqShiftEntries];
    int32_t nTimeShift;
    // The noise a run uses: estimated window by window (the default), the frames learnt by Denoise >
    // Learn Noise from Selection (nNoiseStart, nNoiseLength), or followed through the recording.
    int32_t nNoiseChoice;
    int32_t nNoiseStart;
    int32_t nNoiseLength;

    // The construction defaults: no output chosen, the rest DenoiseSettings' defaults.
    DenoiseParams();
};

enum : int32_t { kNoiseEstimated = 0, kNoiseLearnt = 1, kNoiseAdaptive = 2 };

// What the settings dialog shows for a noise choice.
std::string DescribeNoiseChoice(int32_t choice, int32_t start, int32_t length);

// The five parameters a preset sets; bell reach, paths and the view's width stay as they are.
struct DenoisePreset {
    double dEnergyThreshold;
    double dEntropy;
    double dEntropyRatio;
    int16_t nFreqShifts[kFreqShiftEntries];
    int32_t nTimeShift;
};

// The preset part of settings: its shifts without the block's leading 0 and count.
constexpr DenoisePreset PresetOf(const DenoiseSettings& settings)
{
    DenoisePreset preset{settings.dEnergyThreshold, settings.dEntropy, settings.dEntropyRatio, {}, settings.nTimeShift};
    for (int i = 1; i < settings.nFreqShifts[kFreqShiftEntries]; ++i)
        preset.nFreqShifts[i - 1] = settings.nFreqShifts[i];
    return preset;
}

// Default 1 is the defaults. Default 2 is a sparser basis search whose extraction stops sooner: on the
// shared bench it removes what Default 1 does (the noise output within half a dB of it on every
// family) and gains 0.1-0.7 dB less.
inline constexpr DenoisePreset kDefault1 = PresetOf(DenoiseSettings{});
inline constexpr DenoisePreset kDefault2 = [] {
    DenoisePreset preset = kDefault1;
    preset.dEntropy = 0.0;
    preset.dEntropyRatio = 0.35;
    return preset;
}();

// The engine's settings for a run of params at windowWidth (a power of two): the shift block is
// params' non-zero shifts in order after the leading 0, with their count; the noise followed when
// params choose the adaptive noise.
DenoiseSettings EngineSettings(const DenoiseParams& params, int windowWidth);

// The shifts as shown in their edit: every non-zero entry followed by one space.
std::string FormatFreqShifts(const int16_t* entries, int count = kFreqShiftEntries);

// Reads the shift text into a block: entry 0 is 0, then up to nine positive numbers in the order
// typed, the count at index 10; numbers of 0 or less are skipped, and what follows the ninth is not
// read. A token that is not a whole number, or a number beyond 16 bits, is refused with its message
// and leaves the block as it was: nothing is read partly, nothing wraps.
std::optional<std::string> ReadFreqShifts(const std::string& text, int16_t block[kShiftBlockWords]);

// Checks a read block against the window width; returns the message of the first failure.
std::optional<std::string> CheckFreqShifts(const int16_t block[kShiftBlockWords], int windowWidth);

inline constexpr const char* kMsgShiftsNotNumbers =
    "Please enter the frequency shifts as whole numbers separated by blanks.";
inline constexpr const char* kMsgOnlyPositiveShifts = "Only positive shifts are possible.";
inline constexpr const char* kMsgShiftsBelowHalfWindow = "Only shifts smaller than 1/2 window width are possible.";
