// Reading option texts the way the settings dialog reads its edits, with its messages.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

// The value, or the message that refuses the text.
template <typename T>
using Parsed = std::variant<T, std::string>;

// A whole number (blanks around it allowed) from low to high:
// "Please enter an integer." or "Please enter an integer between %1 and %2.".
Parsed<int64_t> ParseInteger(const std::string& text, int64_t low, int64_t high);

// A number from low to high: "Please enter a number." or
// "Please enter a number between %1 and %2." with the bounds printed to 15 significant digits.
Parsed<double> ParseNumber(const std::string& text, double low, double high);

std::string IntegerRangeMessage(int64_t low, int64_t high);
std::string NumberRangeMessage(double low, double high);
