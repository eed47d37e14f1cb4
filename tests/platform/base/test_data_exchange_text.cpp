// Which texts read as integers and numbers, how numbers are shown, and the refusal texts.
#include "platform/base/DataExchangeText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>

namespace {

TEST(DataExchangeText, IntegersAreWholeDecimalNumbersWithinTheReceivingType)
{
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // The values must fit the INT32 bounds passed in the loop below: 2147483647 is the last one
    // accepted, and one more gives no value instead of a clamped one. Blanks around the number are
    // skipped, but a blank inside it, as in "1 2", refuses the whole text.
    const Case cases[] = {
        {"12", 12},
        {" 2048\t", 2048},
        {"+7", 7},
        {"-5", -5},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"99999999999", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"1k", std::nullopt},
        {"1 2", std::nullopt},
        {"1.0", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIntegerText(c.text, INT32_MIN, INT32_MAX), c.value) << '"' << c.text << '"';
}

TEST(DataExchangeText, NumbersAreFiniteDecimalsWhateverTheLocale)
{
    // A locale with a decimal comma, if the machine has one, must change nothing.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // "0,5" must be refused even where the locale writes a decimal comma. "1e999" is too large for
    // a double and gives no value, not infinity.
    const Case cases[] = {
        {"0.5", 0.5},
        {" 1e-4 ", 0.0001},
        {"+2.", 2.0},
        {"-0.25", -0.25},
        {"", std::nullopt},
        {"0,5", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0x1p-3", std::nullopt},
        {"1e999", std::nullopt},
        {"half", std::nullopt},
        {"0.5x", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadRealText(c.text), c.value) << '"' << c.text << '"';
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(DataExchangeText, ShowsNumbersWith15DigitsAndFillsTheStandardMessages)
{
    // With 17 digits 0.35 would show as 0.34999999999999998; 15 digits hide that rounding.
    EXPECT_EQ(FormatRealText(0.0001), "0.0001");
    EXPECT_EQ(FormatRealText(0.7), "0.7");
    EXPECT_EQ(FormatRealText(0.35), "0.35");
    EXPECT_EQ(IntegerRangeMessage(0, 2048), "Please enter an integer between 0 and 2048.");
    EXPECT_EQ(NumberRangeMessage(0.0, 1.0), "Please enter a number between 0 and 1.");
    EXPECT_EQ(MaxCharsMessage(255), "Please enter no more than 255 characters.");
    EXPECT_EQ(FormatMessageArgs("%1 to %2", {"%2", "b"}), "%2 to b") << "an argument is not expanded again";
    // A placeholder without an argument stays in the text as it is.
    EXPECT_EQ(FormatMessageArgs("%1 and %2", {"a"}), "a and %2");
}

}  // namespace
