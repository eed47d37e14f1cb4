// A second stop that comes while a file's outputs are being renamed waits for both renames, in a
// process of the test's own: the signals are raised on the renaming thread itself, as a stop can be.
#include "StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ended {
    int status = -1;
    std::string out;  // what the child wrote to its standard output
    std::string err;
};

// Runs `body` in a child process with the stop signals' handlers installed, then `afterwards` once
// they are gone; the child exits as the tool does, with 128 + the first stop signal if one came.
template <typename Body, typename Afterwards = void (*)()>
Ended InChild(
    Body body, Afterwards afterwards = [] {})
{
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) return {};
    // The child must not write what this process still holds in its buffers.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // As a terminal gives them: StopSignals keeps a signal ignored that was ignored at the start,
        // and a blocked one would stay pending.
        sigset_t stops;
        sigemptyset(&stops);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(signal, SIG_DFL);
            sigaddset(&stops, signal);
        }
        ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
        int status = 0;
        {
            const StopSignals stop;
            body();
            std::fflush(stdout);
            status = stop.Received() ? StoppedExitStatus(stop.Received()) : 0;
        }
        afterwards();
        ::_exit(status);
    }
    ::close(out[1]);
    ::close(err[1]);
    Ended ended;
    auto drain = [](int fd, std::string& to) {
        char buffer[256];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) to.append(buffer, static_cast<size_t>(got));
        ::close(fd);
    };
    drain(out[0], ended.out);
    drain(err[0], ended.err);
    ::waitpid(child, &ended.status, 0);
    return ended;
}

TEST(StopSignals, ASecondStopDuringTheRenamesEndsTheProcessOnceTheyAreDone)
{
    const Ended ended = InChild([] {
        CommitHold hold;
        std::raise(SIGINT);
        std::raise(SIGINT);
        std::printf("renamed %d;", hold.Allowed());
        std::fflush(stdout);
        hold.Committed();
    });
    ASSERT_TRUE(WIFEXITED(ended.status));
    EXPECT_EQ(WEXITSTATUS(ended.status), StoppedExitStatus(SIGINT));
    EXPECT_EQ(ended.out, "renamed 1;");
    EXPECT_NE(ended.err.find("stopped at once; the outputs of the files split before it are in place"),
              std::string::npos)
        << ended.err;
}

// Another file's renames, asked for after the second stop, do not begin; the process ends with the
// hold that was there first.
TEST(StopSignals, RenamesAskedForAfterASecondStopDoNotBegin)
{
    const Ended ended = InChild([] {
        CommitHold first;
        std::raise(SIGTERM);
        std::raise(SIGTERM);
        {
            const CommitHold later;
            std::printf("later %d;", later.Allowed());
        }
        std::printf("still running;");
        std::fflush(stdout);
    });
    ASSERT_TRUE(WIFEXITED(ended.status));
    EXPECT_EQ(WEXITSTATUS(ended.status), StoppedExitStatus(SIGTERM));
    EXPECT_EQ(ended.out, "later 0;still running;");
    EXPECT_NE(ended.err.find("stopped at once; no output was replaced."), std::string::npos) << ended.err;
}

// A signal that comes after the stop was handled, on the way out, leaves the first one's status.
TEST(StopSignals, ASignalAfterTheStopEndedKeepsTheFirstSignalsStatus)
{
    const Ended ended = InChild([] { std::raise(SIGINT); }, [] { std::raise(SIGTERM); });
    ASSERT_TRUE(WIFEXITED(ended.status)) << "ended by signal " << WTERMSIG(ended.status);
    EXPECT_EQ(WEXITSTATUS(ended.status), StoppedExitStatus(SIGINT));
}

}  // namespace
