/*
 * Turns field text into a checked number or the message that refuses it; a reader parses first and
 * then tests the range, so text that is no number never gets a range message.
 */
#include "DenoiseRules.h"

#include <cstdint>

FieldValue<int64_t> ReadIntegerField(std::string_view text, IntegerBounds bounds)
{
    const std::optional<int64_t> value = ReadIntegerText(text, INT32_MIN, INT32_MAX);
    if (!value) return std::string(kMsgParseInt);
    if (auto refusal = CheckBounds(*value, bounds)) return *refusal;
    return *value;
}

FieldValue<double> ReadFractionField(std::string_view text)
{
    const std::optional<double> value = ReadRealText(text);
    if (!value) return std::string(kMsgParseReal);
    // Written as a negated range test so that NaN, which fails every comparison, would be refused
    // too.
    if (!(*value >= kFractionLow && *value <= kFractionHigh)) return NumberRangeMessage(kFractionLow, kFractionHigh);
    return *value;
}

std::optional<std::string> CheckBounds(int64_t value, IntegerBounds bounds)
{
    if (bounds.Contains(value)) return std::nullopt;
    return IntegerRangeMessage(bounds.low, bounds.high);
}

std::optional<std::string> CheckRunWindowWidth(int64_t width)
{
    // The range goes first: 8 is a power of two but gets the range message, while 20 gets the
    // power-of-two one.
    if (auto refusal = CheckBounds(width, kRunWindowWidths)) return refusal;
    if (!IsPowerOfTwo(width)) return std::string(kMsgWindowWidthPowerOfTwo);
    return std::nullopt;
}
