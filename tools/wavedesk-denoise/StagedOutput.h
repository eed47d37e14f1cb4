// An output written beside its target and renamed into place only when the run is complete, so a
// failed or interrupted run leaves whatever the target held as it was.
#pragma once

#include "platform/base/File.h"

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
    // Closes the temporary (reporting deferred write errors) and renames it over the target.
    void Commit();
    // Closes and removes the temporary; safe to call more than once.
    void Discard();

private:
    std::string m_destination;  // the target with its symlinks resolved
    std::string m_temporary;
    int m_slot;                 // in the table a stopping signal handler cleans up from
    CFile m_file;
};

// Removes every temporary neither committed nor discarded. Async-signal-safe: for a handler that
// ends the process at once.
void RemoveStagedFilesNow();
