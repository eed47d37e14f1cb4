// Recordings built from a formula, and what SDL's disk driver wrote when they were played: the
// driver (SDL_AUDIODRIVER=disk, SDL_DISKAUDIODELAY=0) puts what the device is handed into the file
// SDL_DISKAUDIOFILE as fast as it can, so tests compare sound sample for sample in no real time.
#pragma once

#include "TempDir.h"
#include "WavBytes.h"
#include "tests/wave/ChunkBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Plays through the disk driver into path from now on; the driver is chosen once per process.
inline void UseDiskSound(const std::string& path)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
}

struct Recording {
    int bits = 16;
    int channels = 1;
    uint32_t rate = 8000;
    uint16_t formatTag = 1;
    std::vector<int32_t> samples;  // interleaved

    int SampleBytes() const { return (bits + 7) / 8; }
    std::string FormatChunk() const
    {
        const uint32_t block = static_cast<uint32_t>(channels * SampleBytes());
        return Chunk("fmt ", U16(formatTag) + U16(static_cast<uint16_t>(channels)) + U32(rate) + U32(rate * block) +
                                 U16(static_cast<uint16_t>(block)) + U16(static_cast<uint16_t>(bits)));
    }
    // The samples from first to first + count, as the file holds them.
    std::string Data(size_t first = 0, size_t count = SIZE_MAX) const
    {
        const size_t begin = std::min(first, samples.size());
        const size_t end = begin + std::min(count, samples.size() - begin);
        return SampleData(
            {samples.begin() + static_cast<ptrdiff_t>(begin), samples.begin() + static_cast<ptrdiff_t>(end)}, bits);
    }
};

inline std::string PlainWave(const Recording& r) { return Riff(r.FormatChunk() + Chunk("data", r.Data())); }

// A recording whose samples are never silence, so where the sound starts in the output is plain.
inline Recording Ramp(int bits, int channels, int frames, uint32_t rate = 8000)
{
    Recording r{bits, channels, rate, 1, {}};
    const int64_t span = bits == 8 ? 200 : bits == 16 ? 60000 : bits == 24 ? 16000000 : 4000000000;
    for (int64_t k = 0; k < int64_t{frames} * channels; ++k) {
        const int64_t v = (k * 7919) % span - span / 2;
        r.samples.push_back(static_cast<int32_t>(v == 0 ? 1 : v));
    }
    return r;
}

// What the disk driver wrote, as sample values: 24-bit samples arrive as the top bytes of 32.
struct Output {
    std::vector<int32_t> leading, sound, trailing;  // silence before, the sound, silence after
};

inline Output ReadOutput(const std::string& path, int bits)
{
    const std::string bytes = TempDir::Read(path);
    const int width = bits == 24 ? 4 : (bits + 7) / 8;
    std::vector<int32_t> values;
    for (size_t p = 0; p + width <= bytes.size(); p += width) {
        uint32_t u = 0;
        for (int i = 0; i < width; ++i) u |= uint32_t{static_cast<unsigned char>(bytes[p + i])} << (8 * i);
        if (bits == 8)
            values.push_back(static_cast<int32_t>(u) - 128);
        else if (bits == 16)
            values.push_back(static_cast<int16_t>(u));
        else if (bits == 24)
            values.push_back((u & 0xFF) ? INT32_MIN : static_cast<int32_t>(u) >> 8);  // a low byte would be a fault
        else
            values.push_back(static_cast<int32_t>(u));
    }
    Output out;
    size_t first = 0, last = values.size();
    while (first < last && values[first] == 0) ++first;
    while (last > first && values[last - 1] == 0) --last;
    out.leading.assign(values.begin(), values.begin() + first);
    out.sound.assign(values.begin() + first, values.begin() + last);
    out.trailing.assign(values.begin() + last, values.end());
    return out;
}
