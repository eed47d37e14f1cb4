// The command strings of the multimedia layer, parsed into values without touching any device:
//   open ELEMENT [alias NAME]          ELEMENT a file path, in double quotes when it holds blanks
//   set NAME time format FORMAT        FORMAT milliseconds (or ms) or samples
//   play NAME [from N] [to N] [notify]
//   close NAME
// Words are separated by blanks; keywords and names compare without regard to case.
#pragma once

#include "playback/MciErrors.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

enum class MciTimeFormat { milliseconds, samples };

struct MciOpen {
    std::string element;  // the file path, byte for byte as it stood between the quotes
    std::string alias;    // empty: the device is named by its element
};
struct MciSetTimeFormat {
    std::string device;
    MciTimeFormat format;
};
struct MciPlay {
    std::string device;
    std::optional<DWORD> from;  // none: from the current position
    std::optional<DWORD> to;    // none: to the end
    bool notify = false;
};
struct MciClose {
    std::string device;
};
using MciCommand = std::variant<MciOpen, MciSetTimeFormat, MciPlay, MciClose>;

// The command, or the error code that refuses it (0 when parsed).
struct MciParsed {
    MCIERROR error = 0;
    MciCommand command;
};
MciParsed ParseMciCommand(std::string_view text);

// A path as an open command's element: between double quotes, so blanks and keywords in it stay
// part of the path. None for a path that holds a double quote, which no command can carry.
std::optional<std::string> QuoteMciElement(std::string_view path);

// Whether two device names are the same name.
bool SameMciName(std::string_view a, std::string_view b);
