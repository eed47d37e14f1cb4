// An output written beside its target and renamed into place only when the run is complete, so a
// failed or interrupted run leaves whatever the target held as it was.
#pragma once

#include "platform/base/File.h"

#include <optional>
#include <string>

class StagedOutput {
public:
    // Creates an empty temporary file in the folder of the file target leads to through symlinks,
    // with the mode the target has (or the umask's for a new file). Throws CFileException naming target.
    explicit StagedOutput(const std::string& target);
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    // Removes the temporary unless committed.
    ~StagedOutput();

    // The temporary, open for writing; errors name the target.
    CFile& File() { return m_file; }
    // Closes and removes the temporary; safe to call more than once. A temporary that cannot be
    // removed (its folder was made read-only) is emptied.
    void Discard();

private:
    friend std::optional<std::string> CommitBoth(StagedOutput& first, StagedOutput& second);
    friend std::optional<std::string> CommitOne(StagedOutput& output);
    friend std::optional<std::string> RenameBoth(StagedOutput& first, StagedOutput& second);
    // Renames the temporary over the destination, by exchange where there is one, so that PutBack
    // can undo it; 0 or the error.
    int RenameIn();
    // Undoes RenameIn; false when the earlier file could not be put back.
    bool PutBack();
    // After both renames: removes what the exchange left at the temporary's name.
    void Finish();

    std::string m_target;       // as the user gave it
    std::string m_destination;  // the target with its symlinks resolved
    std::string m_temporary;
    int m_slot;  // in the table a stopping signal handler cleans up from
    CFile m_file;
    enum class Placed { no, exchanged, created, replaced } m_placed = Placed::no;
};

// Closes both temporaries and puts both in place, or neither: both targets are checked again first,
// and if the second rename fails the first target gets its earlier file back. Nothing, or the
// sentence that says what failed and what was left.
std::optional<std::string> CommitBoth(StagedOutput& first, StagedOutput& second);

// CommitBoth for a run whose other output is a stream, not a file.
std::optional<std::string> CommitOne(StagedOutput& output);

// The renames of CommitBoth without its checks: the place where a rename that fails after the
// checks passed is undone.
std::optional<std::string> RenameBoth(StagedOutput& first, StagedOutput& second);

// Said after every failure that left the targets as they were.
inline constexpr const char* kMsgNothingReplaced = " No output was replaced.";

// Removes every temporary neither committed nor discarded. Async-signal-safe: for a handler that
// ends the process at once.
void RemoveStagedFilesNow();
