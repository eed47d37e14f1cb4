/*
 * Writes a batch's results as JSON Lines to a file or standard output. Open yields the report,
 * Write adds records under a lock, and Close gives the verdict on them all. Write must not follow
 * Close, which gives up the file.
 */
#include "BatchReport.h"

#include "JsonText.h"

#include <cerrno>
#include <cstring>

std::string JsonLine(const FileRecord& r)
{
    return "{\"input\":" + JsonString(r.input) + ",\"coherent\":" + JsonString(r.coherent) +
           ",\"noise\":" + JsonString(r.noise) + ",\"format\":" + JsonString(r.format) +
           ",\"frames\":" + std::to_string(r.frames) + ",\"audio_seconds\":" + JsonNumber(r.audioSeconds) +
           ",\"wall_seconds\":" + JsonNumber(r.wallSeconds) + ",\"status\":" + JsonString(r.status) +
           ",\"error\":" + (r.error.empty() ? std::string("null") : JsonString(r.error)) + "}";
}

std::unique_ptr<BatchReport> BatchReport::Open(const std::string& path, std::string* why)
{
    std::FILE* file = path == "-" ? stdout : std::fopen(path.c_str(), "w");
    if (!file) {
        *why = "--report: " + path + " cannot be written: " + std::strerror(errno) + ".";
        return nullptr;
    }
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<BatchReport>(new BatchReport(file, path));
}

BatchReport::~BatchReport()
{
    if (m_file && m_file != stdout) std::fclose(m_file);
}

void BatchReport::Write(const FileRecord& record)
{
    const std::string line = JsonLine(record) + "\n";
    // The line is built before locking; the lock keeps lines whole and guards m_failed.
    std::lock_guard guard(m_lock);
    if (std::fputs(line.c_str(), m_file) < 0 || std::fflush(m_file) != 0) m_failed = true;
}

std::optional<std::string> BatchReport::Close()
{
    std::FILE* file = m_file;
    // Cleared so that the destructor does not close the file again.
    m_file = nullptr;
    const bool closeFailed = file != stdout && std::fclose(file) != 0;
    if (m_failed || closeFailed) return "--report: " + m_path + " could not be written whole.";
    return std::nullopt;
}
