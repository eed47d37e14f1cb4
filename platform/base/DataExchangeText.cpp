/*
 * Turns typed text into numbers and builds the messages that refuse it. Both readers trim blanks,
 * drop one leading plus and give the rest to std::from_chars, accepting a value only when all of
 * the rest was consumed. The message builders turn their bounds into text and let
 * FormatMessageArgs fill the numbered markers. Nothing is kept between calls.
 */
#include "DataExchangeText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

// White space as the C library's isspace sees it in the "C" locale.
constexpr std::string_view kBlanks = " \t\n\v\f\r";

// The text without the white space around it; empty when there is nothing else.
std::string_view Trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
}

}  // namespace

std::optional<int64_t> ReadIntegerText(std::string_view text, int64_t low, int64_t high)
{
    std::string_view t = Trimmed(text);
    // from_chars takes a '-' but no '+'; a lone sign or "+-1" is no integer.
    if (!t.empty() && t.front() == '+' && t.size() > 1 && t[1] != '-') t.remove_prefix(1);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    // The end check refuses "12a", where from_chars stops after 12 without an error. A number
    // beyond int64_t arrives as an error, one beyond low..high is refused here.
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<double> ReadRealText(std::string_view text)
{
    std::string_view t = Trimmed(text);
    if (!t.empty() && t.front() == '+' && t.size() > 1 && t[1] != '-') t.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // from_chars reads "inf" and "nan" without an error, so isfinite has to refuse them; "0x10"
    // stops at the x and fails the end check.
    if (t.empty() || error != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatRealText(double value, int digits)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%.*g", digits, value);
    return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string IntegerRangeMessage(int64_t low, int64_t high)
{
    return FormatMessageArgs(kMsgParseIntRange, {std::to_string(low), std::to_string(high)});
}

std::string NumberRangeMessage(double low, double high)
{
    return FormatMessageArgs(kMsgParseRealRange, {FormatRealText(low), FormatRealText(high)});
}

std::string MaxCharsMessage(int nChars) { return FormatMessageArgs(kMsgParseStringSize, {std::to_string(nChars)}); }

std::string FormatMessageArgs(std::string_view format, std::initializer_list<std::string_view> args)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        // '1' gives index 0; '0' or a second '%' wraps to a huge size_t and is no marker, nor is a
        // '%' that ends format.
        const size_t index = i + 1 < format.size() ? static_cast<size_t>(format[i + 1] - '1') : args.size();
        if (format[i] == '%' && index < args.size() && index < 9) {
            out += args.begin()[index];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}
