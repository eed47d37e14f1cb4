// What each of the tool's commands does once its options are read: one split, a batch (--info is
// InfoCommand.h).
// Each reports on stderr and returns the process's exit status.
#pragma once

#include "BatchRun.h"
#include "InfoCommand.h"
#include "SplitRun.h"

#include <string>

inline constexpr const char* kProgram = "wavedesk-denoise";

// "wavedesk-denoise: message" on stderr.
void Complain(const std::string& message);

// One split, with a progress bar on a terminal unless quiet, and a summary line unless quiet.
int SplitCommand(const RunRequest& request, const std::string& inputPath, const std::string& coherentPath,
                 const std::string& noisePath, bool quiet);

// A checked batch into its folder, with its progress bar and summary as for one split, and its report
// at reportPath unless that is empty.
int BatchCommand(const BatchRequest& request, const std::string& reportPath, bool quiet);
