// How a run stops on SIGINT, SIGTERM and SIGHUP: the first clears the running flag, so the engine
// ends after its current block and the run discards its temporaries; a second ends the process at
// once, removing them first (after the renames of a file's outputs, where they have begun). Either
// way the exit status is 128 + the first signal. A signal that was ignored when the program started
// (nohup) stays ignored. SIGXFSZ is ignored, so an output beyond the file size limit fails as a write
// with a message instead of killing the process.
#pragma once

#include <atomic>

class StopSignals {
public:
    // Installs the handlers; one object at a time.
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // Restores the dispositions found; after a stop, ignores the stop signals instead, so that the
    // exit status stays the first signal's.
    ~StopSignals();

    // True until a stop signal arrives.
    const std::atomic<bool>& Running() const;
    // The first stop signal received, or 0.
    int Received() const;
};

// Held while a file's outputs are renamed into place, so that a second stop cannot end the process
// between the two renames: it ends it as the last such hold ends. A stop that asked for that before the
// hold began leaves Allowed() false, and the renames must not start.
class CommitHold {
public:
    CommitHold();
    CommitHold(const CommitHold&) = delete;
    CommitHold& operator=(const CommitHold&) = delete;
    ~CommitHold();

    bool Allowed() const { return m_allowed; }
    // The outputs are in place: a stop at once that follows says so.
    void Committed();

private:
    bool m_allowed;
};

// The exit status of a run stopped by signal.
constexpr int StoppedExitStatus(int signal) { return 128 + signal; }
