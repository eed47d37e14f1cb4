/*
 * Keeps each output in a temporary file beside its target and renames it over the target at
 * commit. The constructor creates the temporary and registers its path in a process-wide table.
 * CommitBoth and CommitOne check the target, close the file, rename it in and call Finish;
 * otherwise Discard removes it. m_placed records how the rename was done, which PutBack needs to
 * undo it and Finish to clean up.
 */
#include "StagedOutput.h"

#include "OutputPaths.h"
#include "platform/base/TemporaryFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Temporaries not yet committed or discarded, for a signal handler to remove: plain C strings in
// lock-free slots. Each temporary is open while it is staged, so there are never more than the
// process may have files open; the table is that large, made before the first is registered.
std::atomic<std::atomic<char*>*> g_pending{nullptr};
std::atomic<size_t> g_slots{0};
// A slot with a hidden lock could block a signal handler forever, if the thread it interrupted
// held that lock.
static_assert(std::atomic<char*>::is_always_lock_free);

void MakeTable()
{
    // The static's initializer runs once, even when several threads get here together. The table
    // is never freed, so a handler can read it at any moment.
    static const bool made = [] {
        constexpr rlim_t kMost = rlim_t{1} << 20;
        struct rlimit limit {};
        // A limit of 1024 gives 1024 slots, an unlimited one is cut to 1048576, and anything below
        // 64 is raised to 64.
        const rlim_t open = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min(limit.rlim_cur, kMost) : kMost;
        const size_t slots = std::max<size_t>(static_cast<size_t>(open), 64);
        // The pointer is stored before the count: a handler that comes in between finds a table of
        // 0 slots and does nothing.
        g_pending = new std::atomic<char*>[slots]();
        g_slots = slots;
        return true;
    }();
    (void)made;
}

int Register(const std::string& path)
{
    MakeTable();
    std::atomic<char*>* table = g_pending;
    char* copy = ::strdup(path.c_str());
    for (size_t slot = 0; copy && slot < g_slots; ++slot) {
        // Reset on each pass, because a failed exchange writes the slot's present occupant into
        // expected.
        char* expected = nullptr;
        if (table[slot].compare_exchange_strong(expected, copy)) return static_cast<int>(slot);
    }
    std::free(copy);
    // No slot was free or the path could not be copied: the output still works, but a handler does
    // not know of its temporary.
    return -1;
}

void Unregister(int slot)
{
    if (slot >= 0) std::free(g_pending.load()[slot].exchange(nullptr));
}

std::string Reason(int osError) { return std::strerror(osError); }

}  // namespace

// Relies on the members' order of declaration: m_destination and m_temporary must exist before
// m_file's initializer, which reads the one and fills in the other.
StagedOutput::StagedOutput(const std::string& target)
    : m_target(target), m_destination(ResolvedPath(target).string()), m_slot(-1),
      m_file(CreateTemporaryBeside(m_destination, m_temporary, target), target)
{
    m_slot = Register(m_temporary);
}

StagedOutput::~StagedOutput() { Discard(); }

int StagedOutput::RenameIn()
{
    // The exchange swaps both names in one step, so the earlier file lives on under the
    // temporary's name until Finish.
    if (::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_destination.c_str(), RENAME_EXCHANGE) == 0) {
        // An exchange also swaps a folder that came in the target's place since it was checked.
        struct stat was {};
        if (::lstat(m_temporary.c_str(), &was) == 0 && S_ISDIR(was.st_mode)) {
            ::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_destination.c_str(), RENAME_EXCHANGE);
            return EISDIR;
        }
        m_placed = Placed::exchanged;
        return 0;
    }
    // There is no target yet. RENAME_NOREPLACE makes the call fail, not overwrite, if a file has
    // appeared there since.
    if (errno == ENOENT &&
        ::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_destination.c_str(), RENAME_NOREPLACE) == 0) {
        m_placed = Placed::created;
        return 0;
    }
    // A file system without exchange: a plain rename, which cannot be undone.
    if ((errno == EINVAL || errno == ENOSYS) && ::rename(m_temporary.c_str(), m_destination.c_str()) == 0) {
        m_placed = Placed::replaced;
        return 0;
    }
    return errno;
}

bool StagedOutput::PutBack()
{
    // m_placed is reset at once, so a second call has nothing to undo. After a successful undo the
    // new output is back at the temporary's name, where Discard removes it.
    switch (std::exchange(m_placed, Placed::no)) {
    case Placed::exchanged:
        return ::renameat2(AT_FDCWD, m_temporary.c_str(), AT_FDCWD, m_destination.c_str(), RENAME_EXCHANGE) == 0;
    case Placed::created: return ::rename(m_destination.c_str(), m_temporary.c_str()) == 0;
    case Placed::replaced: return false;
    case Placed::no: return true;
    }
    return true;
}

void StagedOutput::Finish()
{
    if (m_placed == Placed::exchanged) ::unlink(m_temporary.c_str());
    m_placed = Placed::no;
    Unregister(m_slot);
    m_slot = -1;
    // The empty name tells a later Discard, the destructor's included, that there is nothing to
    // unlink.
    m_temporary.clear();
}

std::optional<std::string> RenameBoth(StagedOutput& first, StagedOutput& second)
{
    if (const int error = first.RenameIn())
        return first.m_target + " could not be replaced: " + Reason(error) + "." + kMsgNothingReplaced;
    if (const int error = second.RenameIn()) {
        const std::string why = second.m_target + " could not be replaced: " + Reason(error) + ".";
        if (!first.PutBack()) return why + " " + first.m_target + " was replaced all the same.";
        return why + kMsgNothingReplaced;
    }
    // Finish deletes the first target's earlier file, so it has to wait until the second rename
    // can no longer fail.
    first.Finish();
    second.Finish();
    return std::nullopt;
}

std::optional<std::string> CommitBoth(StagedOutput& first, StagedOutput& second)
{
    for (StagedOutput* output : {&first, &second})
        if (auto refusal = CheckOutputTarget(output->m_target)) return *refusal + kMsgNothingReplaced;
    try {
        // Closing can still report a failed write, so both files are closed before either target
        // is touched.
        first.m_file.Close();
        second.m_file.Close();
    } catch (const CFileException& e) {
        return e.GetErrorMessage() + kMsgNothingReplaced;
    }
    return RenameBoth(first, second);
}

std::optional<std::string> CommitOne(StagedOutput& output)
{
    if (auto refusal = CheckOutputTarget(output.m_target)) return *refusal + kMsgNothingReplaced;
    try {
        output.m_file.Close();
    } catch (const CFileException& e) {
        return e.GetErrorMessage() + kMsgNothingReplaced;
    }
    if (const int error = output.RenameIn())
        return output.m_target + " could not be replaced: " + Reason(error) + "." + kMsgNothingReplaced;
    output.Finish();
    return std::nullopt;
}

void StagedOutput::Discard()
{
    if (m_temporary.empty()) {
        m_file.Abort();
        return;
    }
    // The file can be emptied only while it is open, hence before Abort.
    if (::unlink(m_temporary.c_str()) != 0 && m_file.IsOpen()) {
        try {
            m_file.SetLength(0);  // the space at least is given back
        } catch (const CFileException&) {
        }
    }
    m_file.Abort();
    Unregister(m_slot);
    m_slot = -1;
    m_temporary.clear();
}

// Slots are not cleared and paths not freed, since free must not be called from a signal handler.
void RemoveStagedFilesNow()
{
    std::atomic<char*>* table = g_pending;
    const size_t slots = g_slots;
    for (size_t slot = 0; table && slot < slots; ++slot)
        if (char* path = table[slot].load()) ::unlink(path);
}
