// --info: what a recording holds, for people (name: value lines; a WAV file's header record first)
// or, with --json, for scripts (one JSON object a line per file).
#pragma once

#include <string>
#include <vector>

// Each file's lines or object on stdout, a warning on stderr where the frames its data holds are
// fewer than its header declares, and each file that cannot be read named on stderr; the exit status
// (1 when any could not be read).
int InfoCommand(const std::vector<std::string>& paths, bool json);
