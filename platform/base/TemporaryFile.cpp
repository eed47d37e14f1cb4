/*
 * Makes a uniquely named file in the destination's own folder, so that a later rename need not
 * cross file systems. A name pattern is built first, the file is created from it, then its
 * permissions are set; a failure at either step clears the path and throws.
 */
#include "TemporaryFile.h"

#include "File.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t NewFileMode()
{
    static const mode_t mode = [] {
        // The mask can only be read by setting it, so it is put back at once; 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

std::string TemporaryPattern(const std::filesystem::path& destination)
{
    constexpr size_t kNameMax = 255;
    constexpr size_t kDecoration = 8;  // the leading dot and ".XXXXXX"
    std::string name = destination.filename().string();
    if (name.size() > kNameMax - kDecoration) name.resize(kNameMax - kDecoration);
    return (destination.parent_path() / ("." + name + ".XXXXXX")).string();
}

}  // namespace

int CreateTemporaryBeside(const std::string& destination, std::string& temporary, const std::string& reportedPath)
{
    temporary = TemporaryPattern(destination);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int osError = errno;
        temporary.clear();
        throw CFileException(CFileException::OsErrorToCause(osError), osError, reportedPath);
    }
    struct stat st {};
    const mode_t mode = ::stat(destination.c_str(), &st) == 0 ? st.st_mode & 07777 : NewFileMode();
    // mkostemp creates the file as 0600, whatever the destination has.
    if (::fchmod(fd, mode) != 0) {
        // Saved first, as close and unlink may overwrite errno.
        const int osError = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        temporary.clear();
        throw CFileException(CFileException::OsErrorToCause(osError), osError, reportedPath);
    }
    return fd;
}
