// Many inputs split into one folder, NAME.coherent.EXT and NAME.noise.EXT for each (NAME: the
// input's file name without its extension; EXT: .wav, or the input's own where the outputs keep its
// container), in the input's subfolder there for inputs found by --recursive. The batch is checked as
// a whole before anything runs; then the files are split by several workers at once when there are
// files enough to keep the cores busy, each file a run of its own that replaces its outputs only when
// it succeeded. A file that fails is reported and the others are still done.
#pragma once

#include "BatchInputs.h"
#include "BatchReport.h"
#include "ProgressBar.h"
#include "SplitRun.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

struct BatchRequest {
    RunRequest run;
    std::string outDir;
    std::vector<BatchInput> inputs;
    bool force = false;         // replace outputs that exist; by default such a file fails and they stay
    bool skipExisting = false;  // a file whose two outputs exist and are complete is done already
    int threads = 0;            // threads for the whole batch; 0: QWCORE_THREADS, else every core the process may use
};

struct BatchOutcome {
    size_t done = 0;     // split now
    size_t skipped = 0;  // done before (skipExisting)
    size_t failed = 0;
    bool stopped = false;  // the running flag was cleared: files not finished were left as they were
};

// The refusal of the batch as a whole, or nothing: the folder is no folder (a missing one is created),
// an input names no file, two inputs would write the same outputs, or an existing output is one of
// the inputs.
std::optional<std::string> CheckBatch(const BatchRequest& request);

// The coherent and noise output paths of one input.
std::string BatchOutputPath(const BatchRequest& request, const BatchInput& input, const char* kind);

// Splits every input (a checked batch), reporting each failure through progress.Say and every input's
// record to report (when given).
BatchOutcome RunBatch(const BatchRequest& request, BatchProgress& progress, BatchReport* report,
                      const std::atomic<bool>& running);

// The size of each input in bytes (0 where it cannot be read), for the batch's progress bar.
std::vector<double> BatchWeights(const BatchRequest& request);
