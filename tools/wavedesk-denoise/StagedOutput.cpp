/*
 * Stages an output in a temporary and keeps its path in a process-wide table until it is renamed
 * or removed. The constructor registers the path, Commit and Discard take it out, and
 * RemoveStagedFilesNow unlinks whatever is still listed. The slots are atomic because a signal
 * handler may read them at any moment.
 */
#include "StagedOutput.h"

#include "denoise/OutputPaths.h"
#include "platform/base/TemporaryFile.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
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

}  // namespace

// m_file must stay declared last: its initializer is handed m_temporary, which has to be
// constructed by then.
StagedOutput::StagedOutput(const std::string& target)
    : m_destination(ResolvedPath(target).string()),
      m_slot(-1),
      m_file(CreateTemporaryBeside(m_destination, m_temporary, target), target)
{
    m_slot = Register(m_temporary);
}

StagedOutput::~StagedOutput() { Discard(); }

void StagedOutput::Commit()
{
    m_file.Close();
    if (::rename(m_temporary.c_str(), m_destination.c_str()) != 0) {
        // Saved first, since the calls in Discard can overwrite errno.
        const int osError = errno;
        Discard();
        throw CFileException(CFileException::OsErrorToCause(osError), osError, m_file.GetFilePath());
    }
    // A handler that runs before this finds the temporary's name already gone, so its unlink
    // removes nothing.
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
