// A file with no name for the samples a run holds on the way: an output on its way into another
// container, a stream read from a pipe. It lives on disk, not in memory, and leaves nothing behind.
#pragma once

#include "platform/base/File.h"

#include <memory>
#include <string>

// An empty file open for reading and writing in folder (on that file system: as much room as the
// outputs there), removed when it is closed; named as label in errors. Throws CFileException.
std::unique_ptr<CFile> OpenScratchFile(const std::string& folder, const std::string& label);
