// The options that answer on standard output and end the program before any window is made, so
// that they work without a display: --help and --version.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The text that the first of -h, --help and --version among args (argv[0] excluded) asks for, or
// nothing when none is given and the program starts as usual.
std::optional<std::string> InfoOptionText(const std::vector<std::string>& args);
