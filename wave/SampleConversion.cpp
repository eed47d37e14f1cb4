// Sample conversion through a small stack buffer: one file call per chunk instead of per sample,
// with the same counts and end-of-file behaviour as reading sample by sample.
#include "SampleConversion.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr int kChunkBytes = 1 << 14;

int RequireSampleBytes(int bitsPerSample) {
    const int bytes = SampleBytes(bitsPerSample);
    if (bytes == 0) throw std::invalid_argument("unsupported sample width " + std::to_string(bitsPerSample));
    return bytes;
}

// Nearest integer with halves rounded upward, saturated at the width's range (a wrapped sample
// would be a full-scale click). NaN becomes silence.
int64_t QuantiseSample(double v, int bytes) {
    const int64_t high = (int64_t{1} << (8 * bytes - 1)) - 1;
    const int64_t low = -high - 1;
    if (std::isnan(v)) return 0;
    const double r = std::floor(v + 0.5);
    if (r >= static_cast<double>(high)) return high;
    if (r <= static_cast<double>(low)) return low;
    return static_cast<int64_t>(r);
}

void EncodeSample(unsigned char* p, int64_t value, int bytes) {
    if (bytes == 1) {
        p[0] = static_cast<unsigned char>(value + 128);
        return;
    }
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace

int32_t DecodeSample(const unsigned char* p, int bytes) {
    switch (bytes) {
    case 1: return static_cast<int32_t>(p[0]) - 128;
    case 2: return static_cast<int16_t>(p[0] | p[1] << 8);
    case 3: return static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24) >> 8;
    default: return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    }
}

int SampleBytes(int bitsPerSample) {
    switch (bitsPerSample) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

int32_t ReadSamples(CFile* file, float* destination, int32_t count, int16_t bitsPerSample) {
    if (count <= 0) return 0;
    const int bytes = RequireSampleBytes(bitsPerSample);
    const int chunkSamples = kChunkBytes / bytes;
    unsigned char buffer[kChunkBytes];
    int32_t stored = 0;
    while (stored < count) {
        const int want = std::min(chunkSamples, count - stored);
        const UINT got = file->Read(buffer, static_cast<UINT>(want * bytes));
        const int whole = static_cast<int>(got) / bytes;
        for (int k = 0; k < whole; ++k) destination[stored + k] = static_cast<float>(DecodeSample(buffer + k * bytes, bytes));
        stored += whole;
        if (whole < want) break;  // the file ended; a partial last sample is consumed, not stored
    }
    return stored;
}

int32_t WriteSamples(CFile* file, const float* values, const float* minuends, int32_t count,
                     int16_t bitsPerSample) {
    if (count <= 0) return 0;
    const int bytes = RequireSampleBytes(bitsPerSample);
    const int chunkSamples = kChunkBytes / bytes;
    unsigned char buffer[kChunkBytes];
    for (int32_t done = 0; done < count;) {
        const int n = std::min(chunkSamples, count - done);
        for (int k = 0; k < n; ++k) {
            const int32_t i = done + k;
            const double v = minuends ? static_cast<double>(minuends[i]) - values[i] : static_cast<double>(values[i]);
            EncodeSample(buffer + k * bytes, QuantiseSample(v, bytes), bytes);
        }
        file->Write(buffer, static_cast<UINT>(n * bytes));
        done += n;
    }
    return count * bytes;
}
