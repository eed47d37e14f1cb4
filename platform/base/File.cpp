// CFile over POSIX. Share modes have no kernel equivalent: they are kept in a table of this
// process's open files and, between processes of this program, with advisory flock locks.
#include "File.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr UINT kAccessMask = 0x0003;
constexpr UINT kShareMask = 0x0070;

// The access bits are compared as one value: whatever is neither modeRead nor modeWrite counts as
// both reading and writing.
bool WantsWrite(UINT flags) { return (flags & kAccessMask) != CFile::modeRead; }
bool WantsRead(UINT flags) { return (flags & kAccessMask) != CFile::modeWrite; }

UINT ShareOf(UINT flags)
{
    const UINT share = flags & kShareMask;
    // Compatibility mode behaves as exclusive for everyone but the same opener.
    return share == CFile::shareCompat ? CFile::shareExclusive : share;
}
bool DeniesWrite(UINT share) { return share == CFile::shareExclusive || share == CFile::shareDenyWrite; }
bool DeniesRead(UINT share) { return share == CFile::shareExclusive || share == CFile::shareDenyRead; }

// Device and inode identify the file, so two paths or links to it still meet in the table. The
// CFile pointer is not owned; Release finds the record by it.
struct OpenRecord {
    const CFile* file;
    uint64_t device;
    uint64_t inode;
    UINT flags;
};

// Guards g_openFiles. Open holds it from the check to the new record, so two threads cannot both
// pass the check with opens that exclude each other.
std::mutex g_openFilesMutex;
std::vector<OpenRecord> g_openFiles;

// Two opens of one file are compatible when neither denies what the other does.
bool Compatible(UINT existing, UINT requested)
{
    const UINT existingShare = ShareOf(existing);
    const UINT requestedShare = ShareOf(requested);
    // Both directions count: a new writer fails against a reader that denies writing, and a new
    // reader that denies writing fails against an open writer.
    if (WantsWrite(requested) && DeniesWrite(existingShare)) return false;
    if (WantsRead(requested) && DeniesRead(existingShare)) return false;
    if (WantsWrite(existing) && DeniesWrite(requestedShare)) return false;
    if (WantsRead(existing) && DeniesRead(requestedShare)) return false;
    return true;
}

}  // namespace

// The text is built once here, so that what() can return a pointer without allocating. Members
// initialise in declaration order, so m_message must be declared after the three that
// GetErrorMessage reads.
CFileException::CFileException(Cause cause, int osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)), m_message(GetErrorMessage())
{}

CFileException::Cause CFileException::OsErrorToCause(int osError)
{
    switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case EWOULDBLOCK: return sharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return generic;
    }
}

std::string CFileException::GetErrorMessage() const
{
    const std::string name = m_strFileName.empty() ? std::string("an unnamed file") : m_strFileName;
    std::string text;
    switch (m_cause) {
    case none: text = "No error occurred with " + name + "."; break;
    case fileNotFound: text = name + " was not found."; break;
    case badPath: text = name + " contains an invalid path."; break;
    case tooManyOpenFiles: text = name + " could not be opened because there are too many open files."; break;
    case accessDenied: text = "Access to " + name + " was denied."; break;
    case invalidFile: text = "An unsupported operation was attempted on " + name + "."; break;
    case removeCurrentDir: text = name + " is busy."; break;
    case directoryFull: text = "The directory of " + name + " is full."; break;
    case badSeek: text = "A seek on " + name + " failed."; break;
    case hardIO: text = "A hardware I/O error was reported while accessing " + name + "."; break;
    case sharingViolation: text = "A sharing violation occurred while accessing " + name + "."; break;
    case lockViolation: text = "A locking violation occurred while accessing " + name + "."; break;
    case diskFull: text = "The disk is full while accessing " + name + "."; break;
    case endOfFile: text = "An attempt was made to access " + name + " past its end."; break;
    case generic: text = "An unexpected error occurred while accessing " + name + "."; break;
    }
    // The system's reason follows in brackets, as in "The disk is full while accessing a.wav. (No
    // space left on device)". A sharing violation goes without, its own sentence being the clearer
    // one.
    if (m_lOsError != 0 && m_cause != sharingViolation) text += std::string(" (") + std::strerror(m_lOsError) + ")";
    return text;
}

const char* CFileException::what() const noexcept { return m_message.c_str(); }

CFile::CFile() = default;

CFile::CFile(const std::string& path, UINT openFlags)
{
    CFileException error;
    // No destructor runs when a constructor throws, so Open itself must close the descriptor on
    // each failing path.
    if (!Open(path, openFlags, &error)) throw error;
}

// Takes over an open descriptor, which Release will close. It makes no entry in g_openFiles and
// takes no flock, so the sharing checks do not see this file.
CFile::CFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}

// Must not throw, so a failing close is lost here; callers who need to know of it call Close
// first.
CFile::~CFile() { Release(false); }

BOOL CFile::Open(const std::string& path, UINT openFlags, CFileException* error)
{
    auto fail = [&](CFileException::Cause cause, int osError) {
        if (error) *error = CFileException(cause, osError, path);
        return FALSE;
    };
    // Whatever was open goes first, so after a failed Open the object is closed and does not hold
    // its earlier file.
    Release(false);
    if (path.empty()) return fail(CFileException::badPath, ENOENT);

    // Without O_CLOEXEC a program started from this process would inherit the descriptor and keep
    // its flock alive after Release.
    int flags = O_CLOEXEC;
    switch (openFlags & kAccessMask) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
    }
    // Never O_TRUNC: the file may be one this process already holds; truncate only after the check.
    if (openFlags & modeCreate) flags |= O_CREAT;

    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return fail(CFileException::OsErrorToCause(errno), errno);

    struct stat st {};
    // A folder can be opened for reading, so it is refused here, as EISDIR. If fstat itself
    // failed, st is still zero, S_ISDIR is false and errno gives the reason.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int osError = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(CFileException::OsErrorToCause(osError), osError);
    }

    {
        std::lock_guard lock(g_openFilesMutex);
        for (const OpenRecord& record : g_openFiles) {
            if (record.device == st.st_dev && record.inode == st.st_ino && !Compatible(record.flags, openFlags)) {
                ::close(fd);
                return fail(CFileException::sharingViolation, EWOULDBLOCK);
            }
        }
        // Across processes only the denials are kept: exclusive use (or denying while writing) takes
        // flock's exclusive lock, a reader that denies writers a shared one.
        const UINT share = ShareOf(openFlags);
        // Example: a writer that denies writing holds LOCK_EX, so another process's reader that
        // denies writers fails to get LOCK_SH. A reader that denies nothing asks for no lock and
        // gets in.
        const int lockKind =
            share == shareExclusive || share == shareDenyRead || (share == shareDenyWrite && WantsWrite(openFlags))
                ? LOCK_EX
            : share == shareDenyWrite ? LOCK_SH
                                      : 0;
        // LOCK_NB makes a conflict fail at once; waiting would also block the other threads'
        // opens, since the mutex is held.
        if (lockKind != 0 && ::flock(fd, lockKind | LOCK_NB) != 0) {
            const int osError = errno;
            ::close(fd);
            return fail(osError == EWOULDBLOCK ? CFileException::sharingViolation
                                               : CFileException::OsErrorToCause(osError),
                        osError);
        }
        // Emptying comes after both sharing checks, so a refused open leaves the contents alone.
        if ((openFlags & modeCreate) && !(openFlags & modeNoTruncate) && ::ftruncate(fd, 0) != 0) {
            const int osError = errno;
            ::close(fd);
            return fail(CFileException::OsErrorToCause(osError), osError);
        }
        // The record holds this object's address, so the CFile must stay where it is while open.
        g_openFiles.push_back({this, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), openFlags});
    }
    m_fd = fd;
    m_path = path;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_registered = true;
    return TRUE;
}

// Loops over short reads, so fewer than count bytes means the end of the file was reached, and 0
// that nothing was left. After an exception the position may already have moved.
UINT CFile::Read(void* buffer, UINT count)
{
    auto* bytes = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_fd, bytes + done, count - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            ThrowLastError();
        }
        if (got == 0) break;
        done += static_cast<UINT>(got);
    }
    return done;
}

void CFile::Write(const void* buffer, UINT count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        const ssize_t put = ::write(m_fd, bytes + done, count - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            ThrowLastError();
        }
        // Treated as a full disk, because a write that keeps taking nothing would loop forever.
        if (put == 0) throw CFileException(CFileException::diskFull, ENOSPC, m_path);
        done += static_cast<UINT>(put);
    }
}

int64_t CFile::Seek(int64_t offset, UINT from)
{
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    // lseek accepts positions past the end; the file grows only when something is written there.
    const off_t position = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (position < 0) {
        // errno is saved before the exception's strings are built, which could change it.
        const int osError = errno;
        throw CFileException(CFileException::badSeek, osError, m_path);
    }
    return position;
}

int64_t CFile::GetPosition() const
{
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0) ThrowLastError();
    return position;
}

int64_t CFile::GetLength() const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) ThrowLastError();
    return st.st_size;
}

// Cuts the file or extends it with zeros; the file position stays where it was.
void CFile::SetLength(int64_t length)
{
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) ThrowLastError();
}

void CFile::Flush()
{
    // EINVAL and EROFS mean that this kind of file cannot be synced, which is not taken as lost
    // data.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) ThrowLastError();
}

// Starts writing dirty pages without waiting for them, from offset 0 with length 0, which means to
// the end of the file. It does not replace Flush, and does nothing where the call is not
// available.
void CFile::StartWriteBack()
{
#if defined(SYNC_FILE_RANGE_WRITE)
    // Errors here are the write-back's own, reported as before by Flush or not at all.
    if (m_fd >= 0) (void)::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void CFile::Close() { Release(true); }

// Closes without reporting errors; what was already written stays in the file.
void CFile::Abort() { Release(false); }

// Must directly follow the failed call, as any library call in between may overwrite errno.
void CFile::ThrowLastError() const
{
    const int osError = errno;
    throw CFileException(CFileException::OsErrorToCause(osError), osError, m_path);
}

void CFile::Release(bool throwOnError)
{
    // Makes a repeated release harmless, such as the destructor's after Close.
    if (m_fd < 0) return;
    if (m_registered) {
        std::lock_guard lock(g_openFilesMutex);
        std::erase_if(g_openFiles, [this](const OpenRecord& record) { return record.file == this; });
        m_registered = false;
    }
    const int result = ::close(m_fd);  // also drops the flock
    const int osError = errno;
    // Cleared even when close fails: the descriptor's number may already belong to another open,
    // which a second close would hit. For the same reason EINTR is neither retried nor reported.
    m_fd = -1;
    if (result != 0 && throwOnError && osError != EINTR)
        throw CFileException(CFileException::OsErrorToCause(osError), osError, m_path);
}

std::string NotRegularFile(const std::string& path)
{
    struct stat st {};
    // An empty result means a regular file or one that stat cannot reach, a missing path included,
    // whose error is left to the open. stat follows links, so a link to a regular file passes.
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return S_ISDIR(st.st_mode) ? "a folder" : S_ISFIFO(st.st_mode) ? "a FIFO" : "not a regular file";
}
