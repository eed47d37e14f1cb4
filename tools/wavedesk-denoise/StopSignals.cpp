#include "StopSignals.h"

#include "StagedOutput.h"

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> g_running{true};
std::atomic<int> g_received{0};
struct sigaction g_found[std::size(kStopSignals)];
struct sigaction g_foundFileSize;
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int signal)
{
    int first = 0;
    if (g_received.compare_exchange_strong(first, signal)) {
        g_running = false;
        return;
    }
    // A second stop: the user will not wait for the current block.
    RemoveStagedFilesNow();
    static const char kMessage[] = "wavedesk-denoise: stopped at once; no output was replaced.\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    ::_exit(StoppedExitStatus(first));
}

}  // namespace

StopSignals::StopSignals()
{
    g_running = true;
    g_received = 0;
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int signal : kStopSignals)
        sigaddset(&stop.sa_mask, signal);
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], nullptr, &g_found[i]);
        if (g_found[i].sa_handler != SIG_IGN)
            sigaction(kStopSignals[i], &stop, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &g_foundFileSize);
}

StopSignals::~StopSignals()
{
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], &g_found[i], nullptr);
    sigaction(SIGXFSZ, &g_foundFileSize, nullptr);
}

const std::atomic<bool>& StopSignals::Running() const { return g_running; }

int StopSignals::Received() const { return g_received; }
