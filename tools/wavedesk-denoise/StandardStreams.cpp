/*
 * Carries whole streams between the process's standard descriptors and files, a block at a time.
 * Input is drained until read returns 0, then the spool is rewound for its next reader. Output
 * goes the other way, and failures there come back as a sentence, while failures on input are
 * thrown.
 */
#include "StandardStreams.h"

#include "ScratchFile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kCopyBytes = 1 << 20;

}  // namespace

std::unique_ptr<CFile> SpoolStandardInput(const std::string& folder, const std::atomic<bool>& running)
{
    std::unique_ptr<CFile> spool = OpenScratchFile(folder, "standard input");
    std::vector<char> buffer(kCopyBytes);
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        // StopSignals installs its handlers without SA_RESTART, so a stop signal makes a waiting
        // read return EINTR. The flag is looked at only here; any other signal just resumes the
        // read.
        if (got < 0 && errno == EINTR) {
            if (!running) return nullptr;
            continue;
        }
        if (got < 0) throw CFileException(CFileException::OsErrorToCause(errno), errno, "standard input");
        if (got == 0) break;
        spool->Write(buffer.data(), static_cast<UINT>(got));
    }
    spool->SeekToBegin();
    return spool;
}

std::optional<std::string> CheckStandardOutput()
{
    if (::isatty(STDOUT_FILENO))
        return std::string("standard output is a terminal; send the coherent output (-) to a pipe or a file.");
    return std::nullopt;
}

std::optional<std::string> CopyToStandardOutput(CFile& file)
{
    // A reader that goes away is an error to report, not the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    const int64_t total = file.GetLength();
    int64_t sent = 0;
    std::vector<char> buffer(kCopyBytes);
    file.SeekToBegin();
    for (UINT got; (got = file.Read(buffer.data(), static_cast<UINT>(buffer.size()))) > 0;) {
        // A pipe may take less than was offered: if 65536 of 1048576 bytes go out, done becomes
        // 65536 and the next write offers the remaining 983040.
        for (UINT done = 0; done < got;) {
            const ssize_t n = ::write(STDOUT_FILENO, buffer.data() + done, got - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const std::string said = errno == EPIPE
                                             ? "standard output was closed by its reader"
                                             : std::string("standard output failed: ") + std::strerror(errno);
                return said + " after " + std::to_string(sent) + " of " + std::to_string(total) +
                       " bytes of the coherent output.";
            }
            done += static_cast<UINT>(n);
            sent += n;
        }
    }
    return std::nullopt;
}
