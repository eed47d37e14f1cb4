// The batch's record for scripts: JSON Lines, one object per input, written as each file ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct FileRecord {
    std::string input, coherent, noise;
    std::string format;       // the outputs' container and encoding
    int64_t frames = 0;       // in each output
    double audioSeconds = 0;  // frames at the input's rate
    double wallSeconds = 0;   // the file's own time, from its start to its end
    const char* status = "";  // "done", "skipped", "failed", "stopped" or "not run"
    std::string error;        // why it failed; empty otherwise
};

// One line of JSON for the record, without its newline.
std::string JsonLine(const FileRecord& record);

class BatchReport {
public:
    // The report at path ("-": standard output), created or emptied now; null and why when it cannot be.
    static std::unique_ptr<BatchReport> Open(const std::string& path, std::string* why);
    BatchReport(const BatchReport&) = delete;
    BatchReport& operator=(const BatchReport&) = delete;
    ~BatchReport();

    // Adds the record's line, from any thread; the line is on disk when the call returns.
    void Write(const FileRecord& record);
    // Closes the report; why its last writes failed, or nothing.
    std::optional<std::string> Close();

private:
    BatchReport(std::FILE* file, std::string path) : m_file(file), m_path(std::move(path)) {}

    std::FILE* m_file;
    std::string m_path;
    std::mutex m_lock;
    bool m_failed = false;
};
