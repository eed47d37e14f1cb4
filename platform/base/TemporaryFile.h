// A file written beside the one it will replace by rename, so that a failure before the rename
// leaves the old file as it was.
#pragma once

#include <string>

// Creates ".NAME.XXXXXX" in destination's folder (NAME shortened to fit a file name), open for
// writing and closed on exec, with destination's permissions when it exists, else those a new
// file gets. Returns the descriptor and sets temporary to the new file's path. Throws
// CFileException naming reportedPath (the path the user gave).
int CreateTemporaryBeside(const std::string& destination, std::string& temporary, const std::string& reportedPath);
