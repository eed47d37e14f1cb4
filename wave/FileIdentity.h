// What tells a file on disk apart from an earlier state of it: its device and inode (another file
// put in its place), its size and its modification time (the same file written over).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct FileIdentity {
    uint64_t device;
    uint64_t inode;
    int64_t size;
    int64_t modifiedNs;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at path now; nothing when it is gone or cannot be opened for reading.
// Never blocks (a FIFO in its place is opened without waiting).
std::optional<FileIdentity> IdentifyFile(const std::string& path);
