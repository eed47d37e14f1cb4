// The command strings as the view sends them and as they go wrong, parsed with no device.
#include "playback/MciCommand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// Feeds command strings to ParseMciCommand and checks the MciParsed it returns: an error code, or
// 0 together with a variant that holds the struct for the command's verb. Most checks are tables
// whose failures print the command text, so a new case is one more row. QuoteMciElement is checked
// beside the parser, its result going back through an open command, and mciGetErrorStringA is
// checked for turning the codes into text. No file is opened, so the paths need not exist.
struct Refused {
    const char* text;
    MCIERROR error;
};

// Each row has one error code as its answer, so the rows also fix which complaint wins. An open
// without a name reports the missing file name, while set, play and close without one report the
// missing device name.
TEST(MciCommand, RefusesWhatItCannotCarryOut)
{
    const Refused cases[] = {
        {"", MCIERR_MISSING_COMMAND_STRING},
        {"   ", MCIERR_MISSING_COMMAND_STRING},
        {"stop theFile", MCIERR_UNRECOGNIZED_COMMAND},
        {"\"open\" \"a.wav\" alias theFile", MCIERR_UNRECOGNIZED_COMMAND},
        {"open", MCIERR_FILENAME_REQUIRED},
        {"open \"\" alias theFile", MCIERR_FILENAME_REQUIRED},
        {"open \"a.wav alias theFile", MCIERR_NO_CLOSING_QUOTE},
        {"open \"a\"b.wav\" alias theFile", MCIERR_EXTRA_CHARACTERS},
        {"open \"a\" alias x\" alias theFile", MCIERR_EXTRA_CHARACTERS},
        {"open a.wav alias", MCIERR_MISSING_STRING_ARGUMENT},
        {"open a.wav alias one alias two", MCIERR_DUPLICATE_FLAGS},
        {"open a.wav type waveaudio", MCIERR_UNRECOGNIZED_KEYWORD},
        {"open \"a.wav\" \"b.wav\" alias theFile", MCIERR_UNRECOGNIZED_KEYWORD},
        {"set", MCIERR_MISSING_DEVICE_NAME},
        {"set theFile", MCIERR_MISSING_PARAMETER},
        {"set theFile time", MCIERR_MISSING_PARAMETER},
        {"set theFile time format", MCIERR_MISSING_PARAMETER},
        {"set theFile time format bytes", MCIERR_BAD_TIME_FORMAT},
        {"set theFile door open", MCIERR_UNRECOGNIZED_KEYWORD},
        {"set theFile time format samples notify", MCIERR_UNRECOGNIZED_KEYWORD},
        {"play", MCIERR_MISSING_DEVICE_NAME},
        {"play theFile from", MCIERR_MISSING_PARAMETER},
        {"play theFile from -1", MCIERR_BAD_INTEGER},
        {"play theFile from 1.5", MCIERR_BAD_INTEGER},
        {"play theFile from 12ab", MCIERR_BAD_INTEGER},
        {"play theFile to 4294967296", MCIERR_PARAM_OVERFLOW},
        {"play theFile from 1 from 2", MCIERR_DUPLICATE_FLAGS},
        {"play theFile notify notify", MCIERR_DUPLICATE_FLAGS},
        {"play theFile backwards", MCIERR_UNRECOGNIZED_KEYWORD},
        {"close", MCIERR_MISSING_DEVICE_NAME},
        {"close theFile now", MCIERR_UNRECOGNIZED_KEYWORD},
    };
    // Only the error is compared; what the variant holds after a refusal is left open.
    for (const Refused& c : cases) EXPECT_EQ(ParseMciCommand(c.text).error, c.error) << c.text;
}

// Keywords inside the quotes stay part of the path: "play from 1 notify.wav" yields neither a
// position nor a flag. Outside them blanks and tabs separate words, and the verb and keywords
// match in either case, while the alias keeps the case it was typed in.
TEST(MciCommand, OpenTakesThePathWholeFromBetweenItsQuotes)
{
    struct Case {
        const char* text;
        const char* element;
        // Empty when the command names no alias, which is no error for open.
        const char* alias;
    };
    const Case cases[] = {
        {"open \"/tmp/My Recordings/play from 1 notify.wav\" alias theFile",
         "/tmp/My Recordings/play from 1 notify.wav", "theFile"},
        {"open \"/tmp/Grüße, Åsa/été.wav\" alias theFile", "/tmp/Grüße, Åsa/été.wav", "theFile"},
        {"OPEN plain.wav ALIAS Other", "plain.wav", "Other"},
        {"  open\t\"x.wav\"   alias  theFile  ", "x.wav", "theFile"},
        {"open \"x.wav\"", "x.wav", ""},
    };
    for (const Case& c : cases) {
        const MciParsed parsed = ParseMciCommand(c.text);
        ASSERT_EQ(parsed.error, 0u) << c.text;
        const auto* open = std::get_if<MciOpen>(&parsed.command);
        // get_if gives null when the variant holds another command, so this has to stop the test
        // before the pointer is used below.
        ASSERT_NE(open, nullptr) << c.text;
        EXPECT_EQ(open->element, c.element);
        EXPECT_EQ(open->alias, c.alias);
    }
}

TEST(MciCommand, PlayTakesItsKeywordsInAnyOrder)
{
    struct Case {
        const char* text;
        // Optional, because "from 0" must stay distinct from no "from" at all: the first expects
        // 0, the second nullopt.
        std::optional<DWORD> from, to;
        bool notify;
    };
    // 4294967295 is the largest value a DWORD holds and is accepted; one more is the overflow case
    // of the refusal table. Leading zeros are allowed, so 007 reads as 7.
    const Case cases[] = {
        {"play theFile from 1 notify", 1, std::nullopt, true},
        {"play theFile from 0 to 4294967295 notify", 0, 4294967295u, true},
        {"play theFile to 20 from 10", 10, 20, false},
        {"Play THEFILE Notify", std::nullopt, std::nullopt, true},
        {"play theFile from 007", 7, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const MciParsed parsed = ParseMciCommand(c.text);
        ASSERT_EQ(parsed.error, 0u) << c.text;
        const auto* play = std::get_if<MciPlay>(&parsed.command);
        ASSERT_NE(play, nullptr) << c.text;
        // Compared without regard to case, since one row spells the device THEFILE.
        EXPECT_TRUE(SameMciName(play->device, "theFile")) << c.text;
        EXPECT_EQ(play->from, c.from) << c.text;
        EXPECT_EQ(play->to, c.to) << c.text;
        EXPECT_EQ(play->notify, c.notify) << c.text;
    }
}

TEST(MciCommand, SetAndCloseNameTheirDevice)
{
    // The trailing blank is deliberate: it must not count as a further, unknown keyword.
    const MciParsed samples = ParseMciCommand("set theFile time format samples ");
    ASSERT_EQ(samples.error, 0u);
    EXPECT_EQ(std::get<MciSetTimeFormat>(samples.command).format, MciTimeFormat::samples);
    EXPECT_EQ(std::get<MciSetTimeFormat>(samples.command).device, "theFile");
    // Both "ms" and "Milliseconds" must give the same format. std::get throws if the variant holds
    // another command, which fails the test as well.
    EXPECT_EQ(std::get<MciSetTimeFormat>(ParseMciCommand("set a time format ms").command).format,
              MciTimeFormat::milliseconds);
    EXPECT_EQ(std::get<MciSetTimeFormat>(ParseMciCommand("set a time format Milliseconds").command).format,
              MciTimeFormat::milliseconds);

    const MciParsed close = ParseMciCommand("close theFile");
    ASSERT_EQ(close.error, 0u);
    EXPECT_EQ(std::get<MciClose>(close.command).device, "theFile");
}

TEST(MciCommand, APathWithADoubleQuoteIsNeverQuoted)
{
    EXPECT_EQ(QuoteMciElement("/tmp/a b.wav"), "\"/tmp/a b.wav\"");
    // Set between quotes, this path would end at its own first quote, after /tmp/x, and the rest
    // would be read as keywords. There is no escape to prevent that, so the answer is nullopt
    // instead of a string.
    EXPECT_EQ(QuoteMciElement("/tmp/x\" alias evil \"y.wav"), std::nullopt);
    EXPECT_EQ(QuoteMciElement("\""), std::nullopt);

    // Whatever a path holds besides a quote comes back whole through an open command.
    const std::string path = "/tmp/ alias other notify\tÄ.wav";
    // The dereference relies on the path holding no double quote, for which QuoteMciElement
    // returns a value. The leading "/tmp/ alias other notify" and the tab would change the command
    // if the parser split inside quotes.
    const MciParsed parsed = ParseMciCommand("open " + *QuoteMciElement(path) + " alias theFile");
    ASSERT_EQ(parsed.error, 0u);
    EXPECT_EQ(std::get<MciOpen>(parsed.command).element, path);
}

TEST(MciErrorText, EveryCodeHasItsOwnTextAndUnknownCodesNone)
{
    const MCIERROR codes[] = {
        MCIERR_UNRECOGNIZED_KEYWORD,
        MCIERR_UNRECOGNIZED_COMMAND,
        MCIERR_HARDWARE,
        MCIERR_INVALID_DEVICE_NAME,
        MCIERR_OUT_OF_MEMORY,
        MCIERR_CANNOT_LOAD_DRIVER,
        MCIERR_MISSING_COMMAND_STRING,
        MCIERR_PARAM_OVERFLOW,
        MCIERR_MISSING_STRING_ARGUMENT,
        MCIERR_BAD_INTEGER,
        MCIERR_MISSING_PARAMETER,
        MCIERR_FILE_NOT_FOUND,
        MCIERR_OUTOFRANGE,
        MCIERR_DUPLICATE_ALIAS,
        MCIERR_MISSING_DEVICE_NAME,
        MCIERR_BAD_TIME_FORMAT,
        MCIERR_NO_CLOSING_QUOTE,
        MCIERR_DUPLICATE_FLAGS,
        MCIERR_INVALID_FILE,
        MCIERR_FILENAME_REQUIRED,
        MCIERR_EXTRA_CHARACTERS,
        MCIERR_WAVE_OUTPUTSINUSE,
        MCIERR_WAVE_OUTPUTSUNSUITABLE,
        MCIERR_FILE_READ,
    };
    // A set drops repeats, so its size equals the number of codes only if no two texts are the
    // same. A code listed twice above would fail the test too.
    std::set<std::string> texts;
    for (MCIERROR code : codes) {
        char text[128];
        EXPECT_TRUE(mciGetErrorStringA(code, text, sizeof text)) << code;
        EXPECT_GT(std::strlen(text), 10u) << code;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), std::size(codes)) << "two codes share a text";

    // Filled beforehand, so that the empty string expected below proves the call wrote to the
    // buffer even though it returned false.
    char text[8] = "garbage";
    EXPECT_FALSE(mciGetErrorStringA(12345, text, sizeof text));
    EXPECT_STREQ(text, "");
    // Eight bytes hold seven characters and the terminator, hence "The fil". A text cut short
    // still counts as success.
    EXPECT_TRUE(mciGetErrorStringA(MCIERR_FILE_NOT_FOUND, text, sizeof text));
    EXPECT_STREQ(text, "The fil") << "cut to the buffer, terminated";
}

}  // namespace
