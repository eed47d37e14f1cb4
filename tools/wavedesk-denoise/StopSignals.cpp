#include "StopSignals.h"

#include "denoise/StagedOutput.h"

#include <csignal>
#include <unistd.h>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> g_running{true};
std::atomic<int> g_received{0};
std::atomic<bool> g_stopAtOnce{false};  // a second stop came
std::atomic<int> g_holds{0};            // CommitHolds alive
std::atomic<bool> g_committed{false};   // some file's outputs are in place
static_assert(std::atomic<bool>::is_always_lock_free);
struct sigaction g_found[std::size(kStopSignals)];
struct sigaction g_foundFileSize;
static_assert(std::atomic<int>::is_always_lock_free);

void StopAtOnce()
{
    RemoveStagedFilesNow();
    static const char kNothing[] = "wavedesk-denoise: stopped at once; no output was replaced.\n";
    static const char kSome[] =
        "wavedesk-denoise: stopped at once; the outputs of the files split before it are in place, no "
        "other was replaced.\n";
    const bool some = g_committed;
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDERR_FILENO, some ? kSome : kNothing, (some ? sizeof kSome : sizeof kNothing) - 1);
    ::_exit(StoppedExitStatus(g_received));
}

void OnStopSignal(int signal)
{
    int first = 0;
    if (g_received.compare_exchange_strong(first, signal)) {
        g_running = false;
        return;
    }
    // A second stop: the user will not wait for the current block, but a file whose outputs are being
    // renamed gets both in place first (the last hold to end stops). The flag is set before the holds
    // are counted, and a hold counts itself before it reads the flag, so one of the two sees the other.
    g_stopAtOnce = true;
    if (g_holds == 0) StopAtOnce();
}

}  // namespace

StopSignals::StopSignals()
{
    g_running = true;
    g_received = 0;
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    for (int signal : kStopSignals) sigaddset(&stop.sa_mask, signal);
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], nullptr, &g_found[i]);
        if (g_found[i].sa_handler != SIG_IGN) sigaction(kStopSignals[i], &stop, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &g_foundFileSize);
}

StopSignals::~StopSignals()
{
    // After a stop the process is on its way out with the first signal's status: a later signal
    // must not end it by another.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        sigaction(kStopSignals[i], g_received ? &ignore : &g_found[i], nullptr);
    sigaction(SIGXFSZ, &g_foundFileSize, nullptr);
}

const std::atomic<bool>& StopSignals::Running() const { return g_running; }

CommitHold::CommitHold()
{
    ++g_holds;
    m_allowed = !g_stopAtOnce;
}

CommitHold::~CommitHold()
{
    if (--g_holds == 0 && g_stopAtOnce) StopAtOnce();
}

void CommitHold::Committed() { g_committed = true; }

int StopSignals::Received() const { return g_received; }
