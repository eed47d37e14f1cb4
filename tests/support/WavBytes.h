// WAV files as bytes, built from a description: width, channels, format, samples, what follows
// the data chunk, and a data size that may lie.
#pragma once

#include "wave/SampleConversion.h"

#include <cstdint>
#include <string>
#include <vector>

struct WavLayout {
    int bits = 16;
    int channels = 1;
    uint32_t rate = 8000;
    WORD formatTag = 1;
    WORD subFormat = 0;              // non-zero: an extensible header (40-byte format) with this sub-format code
    std::vector<int32_t> samples;    // interleaved
    std::string trailingChunk;       // whole chunk bytes put after the data chunk
    int64_t declaredDataBytes = -1;  // -1: the real size
};

inline void PutLe(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// The sample bytes of a data chunk's body at a width (2 bytes for widths the engine refuses).
inline std::string SampleData(const std::vector<int32_t>& samples, int bits)
{
    const int sampleBytes = SampleBytes(bits) ? SampleBytes(bits) : 2;
    std::string data;
    for (int32_t v : samples)
        PutLe(data, bits == 8 ? static_cast<uint32_t>(v + 128) : static_cast<uint32_t>(v), sampleBytes);
    return data;
}

// A whole "data" chunk holding samples (of an even byte count, so no pad byte).
inline std::string DataChunk(const std::vector<int32_t>& samples, int bits)
{
    const std::string data = SampleData(samples, bits);
    std::string chunk = "data";
    PutLe(chunk, static_cast<uint32_t>(data.size()), 4);
    return chunk + data;
}

inline std::string WavBytes(const WavLayout& layout)
{
    const int sampleBytes = SampleBytes(layout.bits) ? SampleBytes(layout.bits) : 2;
    const std::string data = SampleData(layout.samples, layout.bits);
    const uint32_t dataBytes = layout.declaredDataBytes >= 0 ? static_cast<uint32_t>(layout.declaredDataBytes)
                                                             : static_cast<uint32_t>(data.size());
    const uint32_t blockAlign = static_cast<uint32_t>(layout.channels * sampleBytes);
    const uint32_t formatBytes = layout.subFormat ? 40 : 16;
    std::string s = "RIFF";
    PutLe(s, static_cast<uint32_t>(20 + formatBytes + data.size() + layout.trailingChunk.size()), 4);
    s += "WAVEfmt ";
    PutLe(s, formatBytes, 4);
    PutLe(s, layout.subFormat ? 0xFFFE : layout.formatTag, 2);
    PutLe(s, static_cast<uint32_t>(layout.channels), 2);
    PutLe(s, layout.rate, 4);
    PutLe(s, layout.rate * blockAlign, 4);
    PutLe(s, blockAlign, 2);
    PutLe(s, static_cast<uint32_t>(layout.bits), 2);
    if (layout.subFormat) {
        PutLe(s, 22, 2);                                  // extension size
        PutLe(s, static_cast<uint32_t>(layout.bits), 2);  // valid bits
        PutLe(s, layout.channels == 2 ? 3 : 4, 4);        // speaker mask
        PutLe(s, layout.subFormat, 2);                    // the GUID ...-0000-0010-8000-00AA00389B71
        s += std::string("\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
    }
    s += "data";
    PutLe(s, dataBytes, 4);
    return s + data + layout.trailingChunk;
}
