// Parsing of the command strings: the text is cut into words first (a quoted word runs to the next
// double quote), then each command takes its device name and its keywords in any order.
#include "MciCommand.h"

#include <charconv>
#include <utility>
#include <vector>

namespace {

// Turns one command string into a typed value or an error code, without looking at devices or
// files. The text is first cut into words that remember whether they were quoted; the first word
// then picks a parse function, which takes the rest through a cursor and fills its command struct.
// Words are views into the caller's text, so names and paths are copied into strings before the
// result is returned. Parsing stops at the first error.
struct Word {
    std::string_view text;
    bool quoted = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Folds only A to Z, independent of the locale; other bytes, such as those of UTF-8 letters, must
// match exactly.
bool ToLowerEqual(char a, char b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// Cuts text into words. A quoted word must end with its closing quote and be followed by a blank
// or the end; a quote anywhere else belongs to no word, so a command can never read a path's
// quote as the end of the path.
MCIERROR SplitWords(std::string_view text, std::vector<Word>& words)
{
    size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
            // Refuses "a"b, where text is stuck to the closing quote.
            if (close + 1 < text.size() && !IsBlank(text[close + 1])) return MCIERR_EXTRA_CHARACTERS;
            // For open "a b" the quotes stand at 5 and 9, so 3 bytes are taken from 6. An empty
            // pair of quotes still makes a word, which the parse functions refuse where they need
            // a name or path.
            words.push_back({text.substr(i + 1, close - i - 1), true});
            i = close + 1;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsBlank(text[end])) {
            if (text[end] == '"') return MCIERR_EXTRA_CHARACTERS;
            ++end;
        }
        words.push_back({text.substr(i, end - i), false});
        i = end;
    }
    return 0;
}

// A quoted word is never a keyword or verb, so "play" in quotes can only be a name or a path.
bool IsKeyword(const Word& word, std::string_view keyword) { return !word.quoted && SameMciName(word.text, keyword); }

// The words after the command's verb, taken one by one.
class WordCursor {
public:
    // Keeps a reference: the word list must outlive the cursor.
    explicit WordCursor(const std::vector<Word>& words) : m_words(words) {}
    bool AtEnd() const { return m_next >= m_words.size(); }
    // Does not check the range, so callers ask AtEnd first.
    const Word& Take() { return m_words[m_next++]; }

private:
    const std::vector<Word>& m_words;
    // Starts at 1 because word 0 is the verb.
    size_t m_next = 1;
};

// Takes whatever word comes next, even one spelled like a keyword: "close play" names the device
// play.
MCIERROR TakeDeviceName(WordCursor& cursor, std::string& name)
{
    if (cursor.AtEnd()) return MCIERR_MISSING_DEVICE_NAME;
    name = cursor.Take().text;
    return name.empty() ? MCIERR_MISSING_DEVICE_NAME : 0;
}

// A decimal position: digits only, within 32 bits.
MCIERROR TakePosition(WordCursor& cursor, std::optional<DWORD>& position)
{
    // A value already there means the same keyword came before, as in "from 1 from 2".
    if (position) return MCIERR_DUPLICATE_FLAGS;
    if (cursor.AtEnd()) return MCIERR_MISSING_PARAMETER;
    const Word& word = cursor.Take();
    DWORD value = 0;
    const char* first = word.text.data();
    const char* last = first + word.text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // 4294967296 ends here, one above the largest DWORD.
    if (error == std::errc::result_out_of_range) return MCIERR_PARAM_OVERFLOW;
    // "-1" and an empty word fail to convert; "12x" converts but stops at the x, so end differs
    // from last.
    if (error != std::errc() || end != last) return MCIERR_BAD_INTEGER;
    position = value;
    return 0;
}

MCIERROR ParseOpen(WordCursor& cursor, MciOpen& open)
{
    if (cursor.AtEnd()) return MCIERR_FILENAME_REQUIRED;
    open.element = cursor.Take().text;
    if (open.element.empty()) return MCIERR_FILENAME_REQUIRED;
    bool aliasGiven = false;
    while (!cursor.AtEnd()) {
        const Word& word = cursor.Take();
        if (!IsKeyword(word, "alias")) return MCIERR_UNRECOGNIZED_KEYWORD;
        if (aliasGiven) return MCIERR_DUPLICATE_FLAGS;
        if (cursor.AtEnd()) return MCIERR_MISSING_STRING_ARGUMENT;
        // The alias is taken as it stands, so "alias alias" names the device alias.
        open.alias = cursor.Take().text;
        if (open.alias.empty()) return MCIERR_MISSING_STRING_ARGUMENT;
        aliasGiven = true;
    }
    return 0;
}

// Unlike the options of play, "time", "format" and the format's name must come in exactly this
// order, with nothing after them.
MCIERROR ParseSet(WordCursor& cursor, MciSetTimeFormat& set)
{
    if (MCIERROR error = TakeDeviceName(cursor, set.device)) return error;
    if (cursor.AtEnd()) return MCIERR_MISSING_PARAMETER;
    if (!IsKeyword(cursor.Take(), "time")) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (cursor.AtEnd()) return MCIERR_MISSING_PARAMETER;
    if (!IsKeyword(cursor.Take(), "format")) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (cursor.AtEnd()) return MCIERR_MISSING_PARAMETER;
    const Word& format = cursor.Take();
    if (IsKeyword(format, "milliseconds") || IsKeyword(format, "ms"))
        set.format = MciTimeFormat::milliseconds;
    else if (IsKeyword(format, "samples"))
        set.format = MciTimeFormat::samples;
    else
        return MCIERR_BAD_TIME_FORMAT;
    return cursor.AtEnd() ? 0 : MCIERR_UNRECOGNIZED_KEYWORD;
}

MCIERROR ParsePlay(WordCursor& cursor, MciPlay& play)
{
    if (MCIERROR error = TakeDeviceName(cursor, play.device)) return error;
    // Options may come in any order, each at most once; exchange returns the earlier notify, so a
    // second one is caught. Whether from lies beyond to is not checked here: WaveDevice::Play does
    // that once both are frames.
    while (!cursor.AtEnd()) {
        const Word& word = cursor.Take();
        MCIERROR error = 0;
        if (IsKeyword(word, "from"))
            error = TakePosition(cursor, play.from);
        else if (IsKeyword(word, "to"))
            error = TakePosition(cursor, play.to);
        else if (IsKeyword(word, "notify"))
            error = std::exchange(play.notify, true) ? MCIERR_DUPLICATE_FLAGS : 0;
        else
            error = MCIERR_UNRECOGNIZED_KEYWORD;
        if (error) return error;
    }
    return 0;
}

MCIERROR ParseClose(WordCursor& cursor, MciClose& close)
{
    if (MCIERROR error = TakeDeviceName(cursor, close.device)) return error;
    return cursor.AtEnd() ? 0 : MCIERR_UNRECOGNIZED_KEYWORD;
}

// The type of the parse function selects the Command, and with it the variant's alternative. After
// an error the command may be half filled, so callers must test error first.
template <typename Command> MciParsed Parsed(WordCursor& cursor, MCIERROR (*parse)(WordCursor&, Command&))
{
    Command command{};
    const MCIERROR error = parse(cursor, command);
    return {error, std::move(command)};
}

}  // namespace

bool SameMciName(std::string_view a, std::string_view b)
{
    // Without this a prefix would match, or b would be read past its end.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!ToLowerEqual(a[i], b[i])) return false;
    return true;
}

MciParsed ParseMciCommand(std::string_view text)
{
    std::vector<Word> words;
    // The empty command beside an error is a default MciOpen, the variant's first alternative, and
    // means nothing.
    if (MCIERROR error = SplitWords(text, words)) return {error, {}};
    if (words.empty()) return {MCIERR_MISSING_COMMAND_STRING, {}};
    WordCursor cursor(words);
    const Word& verb = words.front();
    if (IsKeyword(verb, "open")) return Parsed(cursor, ParseOpen);
    if (IsKeyword(verb, "set")) return Parsed(cursor, ParseSet);
    if (IsKeyword(verb, "play")) return Parsed(cursor, ParsePlay);
    if (IsKeyword(verb, "close")) return Parsed(cursor, ParseClose);
    return {MCIERR_UNRECOGNIZED_COMMAND, {}};
}

std::optional<std::string> QuoteMciElement(std::string_view path)
{
    // The parser has no escape for a quote inside a quoted word, so such a path would be cut short
    // or refused.
    if (path.find('"') != std::string_view::npos) return std::nullopt;
    return "\"" + std::string(path) + "\"";
}
