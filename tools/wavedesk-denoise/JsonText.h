// JSON texts for what the tool writes for scripts (--report, --info --json).
#pragma once

#include <string>

// text as a JSON string, quotes included; bytes other than the escapes are passed on as they are.
std::string JsonString(const std::string& text);
// value with three decimals.
std::string JsonNumber(double value);
