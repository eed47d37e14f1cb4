// RIFF WAVE files built chunk by chunk from a few bytes, with sizes that may lie.
#pragma once

#include <cstdint>
#include <string>

inline std::string U32(uint32_t v)
{
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}
inline std::string U16(uint16_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }

// A chunk with its declared size (which may lie) and its body, padded to even length.
inline std::string Chunk(const char* id, const std::string& body, uint32_t declared)
{
    std::string bytes = std::string(id, 4) + U32(declared) + body;
    if (body.size() % 2) bytes += '\0';
    return bytes;
}
inline std::string Chunk(const char* id, const std::string& body)
{
    return Chunk(id, body, static_cast<uint32_t>(body.size()));
}

// Format fields of a mono 16-bit 8 kHz file (block 2), extended to `size` bytes.
inline std::string Format(size_t size = 16, uint16_t blockAlign = 2)
{
    std::string body = U16(1) + U16(1) + U32(8000) + U32(16000) + U16(blockAlign) + U16(16);
    body.resize(size, '\0');
    return Chunk("fmt ", body);
}

// "RIFF", the size of what follows, "WAVE", the chunks.
inline std::string Riff(const std::string& chunks)
{
    return "RIFF" + U32(static_cast<uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}
inline std::string Riff(const std::string& chunks, uint32_t declared)
{
    return "RIFF" + U32(declared) + "WAVE" + chunks;
}
