/*
 * Runs one split or a batch and turns the outcome into messages on stderr and an exit status. Each
 * command creates its StopSignals before the work starts, passes the running flag down to the run,
 * and ends the progress bar before it reports, so that messages begin on a line of their own. The
 * outcome is then judged in a fixed order: a stop first, then a failure, then the summary that
 * quiet suppresses. Nothing here prints to stdout, because a coherent output of "-" is delivered
 * there.
 */
#include "Commands.h"

#include "ProgressBar.h"
#include "StopSignals.h"

#include "engine/RunFiles.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Set to any non-empty value to have the compute time printed for the shared benchmark.
constexpr const char* kBenchEnv = "WAVEDESK_BENCH_COMPUTE";

// A signal other than these three is shown by number, so 10 gives "signal 10".
std::string SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    }
    return "signal " + std::to_string(signal);
}

std::string Files(size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

}  // namespace

void Complain(const std::string& message) { std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str()); }

int SplitCommand(const RunRequest& request, const std::string& inputPath, const std::string& coherentPath,
                 const std::string& noisePath, bool quiet)
{
    // Has to outlive the run, which holds a reference to its flag, and is asked afterwards which
    // signal came.
    const StopSignals stop;
    ProgressBar progress(stderr, !quiet && ::isatty(STDERR_FILENO));
    const SplitOutcome outcome = SplitFile(request, inputPath, coherentPath, noisePath, progress, stop.Running());
    // A failed or stopped run leaves the bar at its last count instead of filling it.
    progress.Finish(outcome.exitStatus == kExitOk && !outcome.stopped);

    const char* bench = std::getenv(kBenchEnv);
    // Printed even under quiet, since the variable asks for it explicitly.
    if (bench && *bench && outcome.exitStatus == kExitOk)
        std::fprintf(stderr, "BENCH_COMPUTE_S=%.6f\n", outcome.seconds);
    // A stop that made a system call fail (it interrupts a blocked open or read) is still a stop.
    if (outcome.stopped || (outcome.exitStatus != kExitOk && stop.Received())) {
        Complain("stopped by " + SignalName(stop.Received()) + "; no output was replaced.");
        return StoppedExitStatus(stop.Received());
    }
    if (outcome.exitStatus != kExitOk) {
        Complain(outcome.message);
        return outcome.exitStatus;
    }
    if (!quiet)
        std::fprintf(stderr, "%s: %u frames split into %s and %s in %.2f s\n", kProgram, outcome.frames,
                     coherentPath == "-" ? "standard output" : coherentPath.c_str(), noisePath.c_str(),
                     outcome.seconds);
    return kExitOk;
}

int BatchCommand(const BatchRequest& request, const std::string& reportPath, bool quiet)
{
    // Checked before the report is opened, so a refused batch does not touch the file at
    // reportPath.
    if (auto refusal = CheckBatch(request)) {
        Complain(*refusal);
        return kExitBadArguments;
    }
    // Opened before any input is split: a report path that cannot be written ends the command
    // before hours of work.
    std::unique_ptr<BatchReport> report;
    if (!reportPath.empty()) {
        std::string why;
        report = BatchReport::Open(reportPath, &why);
        if (!report) {
            Complain(why);
            return kExitBadArguments;
        }
    }
    const StopSignals stop;
    BatchProgress progress(stderr, !quiet && ::isatty(STDERR_FILENO), BatchWeights(request));
    const auto started = std::chrono::steady_clock::now();
    const BatchOutcome outcome = RunBatch(request, progress, report.get(), stop.Running());
    progress.Finish();
    // Closed before the outcome is judged, so the report is finished after a stop or failures too.
    const std::optional<std::string> reportFailure = report ? report->Close() : std::nullopt;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const size_t files = request.inputs.size();
    if (outcome.stopped) {
        Complain("stopped by " + SignalName(stop.Received()) + "; " + std::to_string(outcome.done) + " of " +
                 Files(files) + " split, the rest left as they were.");
        return StoppedExitStatus(stop.Received());
    }
    const std::string skipped =
        outcome.skipped > 0 ? "; " + std::to_string(outcome.skipped) + " were done before and left as they were" : "";
    if (outcome.failed > 0) {
        Complain(std::to_string(outcome.failed) + " of " + Files(files) + " failed; " + std::to_string(outcome.done) +
                 " split into " + request.outDir + skipped + ".");
        return kExitFileError;
    }
    // Every file is split or skipped by now, yet a report that failed still makes the exit status
    // an error.
    if (reportFailure) {
        Complain(*reportFailure);
        return kExitFileError;
    }
    if (!quiet)
        std::fprintf(stderr, "%s: %s split into %s in %.2f s%s\n", kProgram, Files(outcome.done).c_str(),
                     request.outDir.c_str(), seconds, skipped.c_str());
    return kExitOk;
}
