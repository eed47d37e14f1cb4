#include "BatchReport.h"

#include <cerrno>
#include <cstring>

namespace {

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

}  // namespace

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
    return std::unique_ptr<BatchReport>(new BatchReport(file, path));
}

BatchReport::~BatchReport()
{
    if (m_file && m_file != stdout)
        std::fclose(m_file);
}

void BatchReport::Write(const FileRecord& record)
{
    const std::string line = JsonLine(record) + "\n";
    std::lock_guard guard(m_lock);
    if (std::fputs(line.c_str(), m_file) < 0 || std::fflush(m_file) != 0)
        m_failed = true;
}

std::optional<std::string> BatchReport::Close()
{
    std::FILE* file = m_file;
    m_file = nullptr;
    const bool closeFailed = file != stdout && std::fclose(file) != 0;
    if (m_failed || closeFailed)
        return "--report: " + m_path + " could not be written whole.";
    return std::nullopt;
}
