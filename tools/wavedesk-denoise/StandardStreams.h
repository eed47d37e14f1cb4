// "-" as a file of the tool: the input read from standard input, the coherent output written to
// standard output. Both pass through a scratch file, since a run reads its input more than once
// (a seek to its first frame, the noise followed) and completes an output's header at the end.
#pragma once

#include "platform/base/File.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kStreamPath = "-";

// Standard input read to its end (any length) into a scratch file in folder, positioned at its
// start; null when running was cleared while it waited. Errors throw CFileException naming
// "standard input".
std::unique_ptr<CFile> SpoolStandardInput(const std::string& folder, const std::atomic<bool>& running);

// Why the coherent output cannot go to standard output, or nothing: a terminal would show the bytes.
std::optional<std::string> CheckStandardOutput();

// All of file from its start onto standard output; the sentence for a reader that went away (a
// closed pipe) or a write that failed, or nothing.
std::optional<std::string> CopyToStandardOutput(CFile& file);
