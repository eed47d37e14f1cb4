// How the framework's data exchange reads numbers typed into edits, and the standard texts that
// refuse them. Window-free, so the dialogs and the command-line tool accept exactly the same texts.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// The framework's standard refusals; %1 and %2 stand for the bounds.
inline constexpr const char* kMsgParseInt = "Please enter an integer.";
inline constexpr const char* kMsgParseReal = "Please enter a number.";
inline constexpr const char* kMsgParseIntRange = "Please enter an integer between %1 and %2.";
inline constexpr const char* kMsgParseRealRange = "Please enter a number between %1 and %2.";
inline constexpr const char* kMsgParseStringSize = "Please enter no more than %1 characters.";

// A whole number in decimal, an optional sign before it and white space around it allowed, that
// fits low..high: the range of the receiving type, not a validation range. Anything else,
// blank text and numbers beyond the type included, reads as no integer.
std::optional<int64_t> ReadIntegerText(std::string_view text, int64_t low, int64_t high);

// A finite decimal number ("0.5", "-1e-4", "+2."), white space around it allowed. Blank text,
// "nan", "inf", hexadecimal forms and numbers beyond a double read as no number. The reading does
// not depend on the locale.
std::optional<double> ReadRealText(std::string_view text);

// A double as "%.*g" shows it, with this many significant digits: 0.0001, 0.5, 1e-07.
std::string FormatRealText(double value, int digits = 15);

// The refusals with their bounds filled in: integers in decimal, numbers with 15 digits.
std::string IntegerRangeMessage(int64_t low, int64_t high);
std::string NumberRangeMessage(double low, double high);
std::string MaxCharsMessage(int nChars);

// format with %1 replaced by args[0], %2 by args[1] and so on, in one pass (an argument that holds
// "%2" is not expanded again); markers without an argument stay as they are.
std::string FormatMessageArgs(std::string_view format, std::initializer_list<std::string_view> args);
