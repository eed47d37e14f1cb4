/*
 * Opens a file that has no directory entry once it is returned, so its space is freed on close,
 * even if the process dies.
 */
#include "ScratchFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<CFile> OpenScratchFile(const std::string& folder, const std::string& label)
{
    const std::string dir = folder.empty() ? "." : folder;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a named one, unlinked at once.
        std::string path = dir + "/.wavedesk-scratch-XXXXXX";
        // mkstemp writes the chosen name into path, which unlink then needs.
        fd = ::mkstemp(path.data());
        if (fd >= 0) ::unlink(path.c_str());
    }
    if (fd < 0) throw CFileException(CFileException::OsErrorToCause(errno), errno, label);
    return std::make_unique<CFile>(fd, label);
}
