#include "StagedOutput.h"

#include "denoise/OutputPaths.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporaries not yet committed or discarded, for a signal handler to remove: plain C strings in
// lock-free slots. Beyond the table's size a temporary is only removed on the ordinary ways out.
constexpr int kSlots = 256;
std::atomic<char*> g_pending[kSlots];
static_assert(std::atomic<char*>::is_always_lock_free);

int Register(const std::string& path)
{
    char* copy = ::strdup(path.c_str());
    for (int slot = 0; copy && slot < kSlots; ++slot) {
        char* expected = nullptr;
        if (g_pending[slot].compare_exchange_strong(expected, copy))
            return slot;
    }
    std::free(copy);
    return -1;
}

void Unregister(int slot)
{
    if (slot >= 0)
        std::free(g_pending[slot].exchange(nullptr));
}

mode_t NewFileMode()
{
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

// ".NAME.XXXXXX" beside the destination, NAME shortened so the whole fits a file name.
std::string TemporaryPattern(const std::filesystem::path& destination)
{
    constexpr size_t kNameMax = 255;
    constexpr size_t kDecoration = 8;  // the leading dot and ".XXXXXX"
    std::string name = destination.filename().string();
    if (name.size() > kNameMax - kDecoration)
        name.resize(kNameMax - kDecoration);
    return (destination.parent_path() / ("." + name + ".XXXXXX")).string();
}

int CreateTemporary(const std::string& target, const std::string& destination, std::string& temporary)
{
    temporary = TemporaryPattern(destination);
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        const int osError = errno;
        throw CFileException(CFileException::OsErrorToCause(osError), osError, target);
    }
    struct stat st {};
    const mode_t mode = ::stat(destination.c_str(), &st) == 0 ? st.st_mode & 07777 : NewFileMode();
    if (::fchmod(fd, mode) != 0) {
        const int osError = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        throw CFileException(CFileException::OsErrorToCause(osError), osError, target);
    }
    return fd;
}

}  // namespace

StagedOutput::StagedOutput(const std::string& target)
    : m_destination(ResolvedPath(target).string()),
      m_slot(-1),
      m_file(CreateTemporary(target, m_destination, m_temporary), target)
{
    m_slot = Register(m_temporary);
}

StagedOutput::~StagedOutput() { Discard(); }

void StagedOutput::Commit()
{
    m_file.Close();
    if (::rename(m_temporary.c_str(), m_destination.c_str()) != 0) {
        const int osError = errno;
        Discard();
        throw CFileException(CFileException::OsErrorToCause(osError), osError, m_file.GetFilePath());
    }
    Unregister(m_slot);
    m_slot = -1;
    m_temporary.clear();
}

void StagedOutput::Discard()
{
    m_file.Abort();
    if (m_temporary.empty())
        return;
    ::unlink(m_temporary.c_str());
    Unregister(m_slot);
    m_slot = -1;
    m_temporary.clear();
}

void RemoveStagedFilesNow()
{
    for (std::atomic<char*>& slot : g_pending)
        if (char* path = slot.load())
            ::unlink(path);
}
