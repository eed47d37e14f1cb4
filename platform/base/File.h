// CFile and CFileException: binary files over POSIX descriptors, with the framework's open and
// share modes. Share modes are kept between this program's own openers (in-process table plus
// advisory flock), and no open ever truncates a file another CFile of this process holds open.
#pragma once

#include "WinTypes.h"

#include <cstdint>
#include <stdexcept>
#include <string>

class CFileException : public std::exception {
public:
    enum Cause {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    CFileException(Cause cause = none, int osError = 0, std::string fileName = {});

    // Maps an errno value to the cause the framework would report for it.
    static Cause OsErrorToCause(int osError);

    // A sentence for the user: what failed, on which path, and the system's reason.
    std::string GetErrorMessage() const;
    const char* what() const noexcept override;

    Cause m_cause;
    int m_lOsError;
    std::string m_strFileName;

private:
    std::string m_message;
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    // Opens or throws CFileException.
    CFile(const std::string& path, UINT openFlags);
    // Takes over an open descriptor (closed with the object); no share mode applies.
    explicit CFile(int fd, std::string path = {});
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    // Closes without raising.
    ~CFile();

    // Returns FALSE and fills *error (when given) instead of throwing.
    BOOL Open(const std::string& path, UINT openFlags, CFileException* error = nullptr);

    // Returns the bytes read; fewer than asked only at the end of the file.
    UINT Read(void* buffer, UINT count);
    // Writes everything or throws (diskFull for a full disk).
    void Write(const void* buffer, UINT count);
    // Returns the new position; offsets are 64-bit so a 32-bit chunk size always seeks forward.
    int64_t Seek(int64_t offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    int64_t GetPosition() const;
    int64_t GetLength() const;
    void SetLength(int64_t length);
    void Flush();
    // Starts writing what was written so far to the device, without waiting for it and without
    // raising: a streaming writer keeps little unwritten, and a rename over an existing file then
    // finds little left to flush. Nothing where the system or the file cannot.
    void StartWriteBack();

    // Closes and throws if the close reports an error (a deferred write failure).
    void Close();
    // Closes and never throws.
    void Abort();

    bool IsOpen() const { return m_fd >= 0; }
    const std::string& GetFilePath() const { return m_path; }

private:
    void ThrowLastError() const;
    void Release(bool throwOnError);

    int m_fd = -1;
    std::string m_path;
    uint64_t m_device = 0;
    uint64_t m_inode = 0;
    bool m_registered = false;
};

// What path is when it exists and is not a regular file ("a folder", "a FIFO", "not a regular
// file"), else empty. Never blocks: a FIFO is only looked at, not opened.
std::string NotRegularFile(const std::string& path);
