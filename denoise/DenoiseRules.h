// The rules a set of denoising parameters meets before a run, and the messages that refuse it:
// one piece that the settings dialog and wavedesk-denoise both apply, so they accept and refuse
// the same values with the same words.
#pragma once

#include "DenoiseParams.h"
#include "engine/WindowGeometry.h"
#include "platform/base/DataExchangeText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// Inclusive bounds of an integer parameter.
struct IntegerBounds {
    int64_t low;
    int64_t high;
    constexpr bool Contains(int64_t value) const { return value >= low && value <= high; }
};

// Signal window widths are powers of two. The position bar steps a view's width within 8..4096;
// a run needs the engine's 16..4096, so a view narrowed below 16 cannot run until it is widened.
inline constexpr IntegerBounds kViewWindowWidths{8, WindowGeometry::kMaxWidth};
inline constexpr IntegerBounds kRunWindowWidths{WindowGeometry::kMinWidth, WindowGeometry::kMaxWidth};

// The bounds checked when a parameter is stored, in the order the dialog checks them.
inline constexpr double kFractionLow = 0.0;  // energy threshold, entropy ratio, entropy
inline constexpr double kFractionHigh = 1.0;
inline constexpr IntegerBounds kSelectionFrames{0, 2147483647};  // start and length
inline constexpr IntegerBounds kBellReachLog2{2, 12};
inline constexpr IntegerBounds kTimeShift{0, 2048};
// The bell may reach at most four windows.
constexpr IntegerBounds BellReachLog2ForWindow(int windowLog2) { return {2, windowLog2 + 2}; }
// The engine's grid needs the time shift below the window width; checked before a run.
constexpr IntegerBounds RunTimeShift(int windowWidth) { return {0, int64_t{windowWidth} - 1}; }

constexpr bool IsPowerOfTwo(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

// A field's value, or the framework's message that refuses its text.
template <class T> using FieldValue = std::variant<T, std::string>;

// A 32-bit integer within bounds: "Please enter an integer." or the range message.
FieldValue<int64_t> ReadIntegerField(std::string_view text, IntegerBounds bounds);
// A number from 0 to 1: "Please enter a number." or the range message with the bounds 0 and 1.
FieldValue<double> ReadFractionField(std::string_view text);
// The range message when value lies outside bounds.
std::optional<std::string> CheckBounds(int64_t value, IntegerBounds bounds);
// 16..4096 (the range message) and a power of two.
std::optional<std::string> CheckRunWindowWidth(int64_t width);

// The dialog's own texts.
inline constexpr const char* kMsgWindowWidthPowerOfTwo = "Please enter a power of two between 16 and 4096.";
// The dialog's width is the view's, shown read-only: printf form of the width and the run's bounds.
inline constexpr const char* kMsgRunWindowWidth =
    "The window width is %d; a run needs a width from %d to %d. Change it with the width arrows of the position bar.";
inline constexpr const char* kMsgSelectCoherent = "Please, select a name and location for the coherent output file.";
inline constexpr const char* kMsgSelectNoise = "Please, select a name and location for the noise output file.";
inline constexpr const char* kCaptionOutputMissing = "File error";
inline constexpr const char* kMsgRunFileError = "Please make sure that both output files are specified.";
// What the last run left, shown in the dialog (printf form of the frames written).
inline constexpr const char* kMsgRunFinished = "Finished: %lld frames written to both outputs.";
inline constexpr const char* kMsgRunStopped = "Stopped: the first %lld frames were written to both outputs.";
inline constexpr const char* kCaptionRunFileError = "File error:";
inline constexpr const char* kMsgCoherentIsInput =
    "Selected coherent output file is identical with input file. Please, reselect.";
inline constexpr const char* kMsgNoiseIsInput =
    "Selected noise output file is identical with input file. Please, reselect.";
inline constexpr const char* kMsgCoherentIsNoise =
    "Selected coherent output file is identical with noise output file. Please, reselect.";
inline constexpr const char* kMsgNoiseIsCoherent =
    "Selected noise output file is identical with coherent output file. Please, reselect.";
