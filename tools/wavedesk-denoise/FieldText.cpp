/*
 * Turns option texts into bounded numbers, or into the message that refuses them. Both parsers let
 * the C library convert a prefix, insist that only blanks follow it, and then check the range, so
 * "12abc" is refused as no number rather than read as 12.
 */
#include "FieldText.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool OnlyBlanksFrom(const char* p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    return *p == '\0';
}

}  // namespace

std::string IntegerRangeMessage(int64_t low, int64_t high)
{
    return "Please enter an integer between " + std::to_string(low) + " and " + std::to_string(high) + ".";
}

std::string NumberRangeMessage(double low, double high)
{
    char text[96];
    std::snprintf(text, sizeof text, "Please enter a number between %.15g and %.15g.", low, high);
    return text;
}

Parsed<int64_t> ParseInteger(const std::string& text, int64_t low, int64_t high)
{
    const char* begin = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    if (!(*begin == '-' || *begin == '+' || std::isdigit(static_cast<unsigned char>(*begin))))
        return std::string("Please enter an integer.");
    char* end = nullptr;
    // strtoll sets errno only on failure, so an old value must be cleared first. An overflowing
    // text saturates at the type's limit, which could pass a range check that reaches that far;
    // ERANGE exposes it.
    errno = 0;
    const long long value = std::strtoll(begin, &end, 10);
    if (end == begin || !OnlyBlanksFrom(end))
        return std::string("Please enter an integer.");
    if (errno == ERANGE || value < low || value > high)
        return IntegerRangeMessage(low, high);
    return static_cast<int64_t>(value);
}

Parsed<double> ParseNumber(const std::string& text, double low, double high)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !OnlyBlanksFrom(end))
        return std::string("Please enter a number.");
    // Written as a negated conjunction because every comparison with NaN is false.
    if (!(value >= low && value <= high))  // NaN included
        return NumberRangeMessage(low, high);
    return value;
}
