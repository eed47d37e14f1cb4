// Sample conversion through a small stack buffer: one file call per chunk instead of per sample,
// with the same counts and end-of-file behaviour as reading sample by sample.
#include "SampleConversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

constexpr int kChunkBytes = 1 << 14;

int RequireSampleBytes(int bitsPerSample)
{
    const int bytes = SampleBytes(bitsPerSample);
    if (bytes == 0) throw std::invalid_argument("unsupported sample width " + std::to_string(bitsPerSample));
    return bytes;
}

constexpr float kFloatScale = 32768.0f;

int64_t HighestSample(int bytes) { return (int64_t{1} << (8 * bytes - 1)) - 1; }

int64_t Saturate(int64_t v, int bytes) { return std::clamp(v, -HighestSample(bytes) - 1, HighestSample(bytes)); }

// Nearest integer with halves rounded upward, saturated at the width's range (a wrapped sample
// would be a full-scale click). NaN becomes silence.
int64_t QuantiseSample(double v, int bytes)
{
    const double high = static_cast<double>(HighestSample(bytes));
    if (std::isnan(v)) return 0;
    // floor(v + 0.5) by truncation, inline where floor() was a library call per sample.
    const double s = v + 0.5;
    if (s >= high) return HighestSample(bytes);
    if (s < -high) return -HighestSample(bytes) - 1;
    const auto t = static_cast<int64_t>(s);
    return t - (static_cast<double>(t) > s);
}

void EncodeSample(unsigned char* p, int64_t value, int bytes)
{
    if (bytes == 1) {
        p[0] = static_cast<unsigned char>(value + 128);
        return;
    }
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// One width at a time, so that each sample's conversion is straight-line code.
template <int kBytes> void EncodeRun(const float* values, const int32_t* minuends, int count, unsigned char* to)
{
    for (int k = 0; k < count; ++k) {
        const int64_t written = QuantiseSample(values[k], kBytes);
        EncodeSample(to + k * kBytes, minuends ? Saturate(minuends[k] - written, kBytes) : written, kBytes);
    }
}

void EncodeFloatRun(const float* values, const int32_t* minuends, int count, unsigned char* to)
{
    for (int k = 0; k < count; ++k) {
        const float written = values[k] / kFloatScale;
        const float sample = minuends ? std::bit_cast<float>(minuends[k]) - written : written;
        EncodeSample(to + k * 4, std::bit_cast<int32_t>(sample), 4);
    }
}

void EncodeGridFloatRun(const float* values, const int32_t* minuends, int count, unsigned char* to)
{
    constexpr double kGridPerValue = 256.0;  // values are at 16-bit scale, the grid's units at 24-bit
    for (int k = 0; k < count; ++k) {
        const int64_t written = QuantiseSample(values[k] * kGridPerValue, 3);
        // Both within 24 bits, so their difference stays below 2^24 units: exact in a float.
        const int64_t units =
            minuends ? static_cast<int64_t>(std::bit_cast<float>(minuends[k]) * 0x1p23f) - written : written;
        EncodeSample(to + k * 4, std::bit_cast<int32_t>(static_cast<float>(units) * 0x1p-23f), 4);
    }
}

// Writes count samples of `bytes` bytes each, encoded chunk by chunk by encode(values, minuends, n, to);
// on a file error the file is cut back to where the call began.
template <typename Encode>
int32_t WriteEncoded(CFile* file, const float* values, const int32_t* minuends, int32_t count, int bytes, Encode encode)
{
    if (count <= 0) return 0;
    const int chunkSamples = kChunkBytes / bytes;
    unsigned char buffer[kChunkBytes];
    const int64_t start = file->GetPosition();
    try {
        for (int32_t done = 0; done < count;) {
            const int n = std::min(chunkSamples, count - done);
            encode(values + done, minuends ? minuends + done : nullptr, n, buffer);
            file->Write(buffer, static_cast<UINT>(n * bytes));
            done += n;
        }
    } catch (const CFileException&) {
        // A partial write (a full disk takes what fits) would leave bytes the header does not count.
        try {
            file->SetLength(start);
            file->Seek(start, CFile::begin);
        } catch (const CFileException&) {
        }
        throw;
    }
    return count * bytes;
}

}  // namespace

float FloatSampleValue(int32_t bits)
{
    const float v = std::bit_cast<float>(bits);
    return std::isfinite(v) ? v * kFloatScale : 0.0f;
}

int32_t DecodeSample(const unsigned char* p, int bytes)
{
    switch (bytes) {
    case 1: return static_cast<int32_t>(p[0]) - 128;
    case 2: return static_cast<int16_t>(p[0] | p[1] << 8);
    case 3: return static_cast<int32_t>(uint32_t{p[0]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 24) >> 8;
    default:
        return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
    }
}

int SampleBytes(int bitsPerSample)
{
    switch (bitsPerSample) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

int32_t ReadSamples(WaveDataReader& data, int32_t* destination, int32_t count, int16_t bitsPerSample)
{
    if (count <= 0) return 0;
    const int bytes = RequireSampleBytes(bitsPerSample);
    const int chunkSamples = kChunkBytes / bytes;
    unsigned char buffer[kChunkBytes];
    int32_t stored = 0;
    while (stored < count) {
        const int want = std::min(chunkSamples, count - stored);
        const UINT got = data.Read(buffer, static_cast<UINT>(want * bytes));
        const int whole = static_cast<int>(got) / bytes;
        for (int k = 0; k < whole; ++k) destination[stored + k] = DecodeSample(buffer + k * bytes, bytes);
        stored += whole;
        if (whole < want) break;  // the data ended; a partial last sample is consumed, not stored
    }
    return stored;
}

int32_t WriteSamples(CFile* file, const float* values, const int32_t* minuends, int32_t count, int16_t bitsPerSample)
{
    if (count <= 0) return 0;
    const int bytes = RequireSampleBytes(bitsPerSample);
    return WriteEncoded(file, values, minuends, count, bytes,
                        [bytes](const float* v, const int32_t* m, int n, unsigned char* to) {
                            switch (bytes) {
                            case 1: EncodeRun<1>(v, m, n, to); break;
                            case 2: EncodeRun<2>(v, m, n, to); break;
                            case 3: EncodeRun<3>(v, m, n, to); break;
                            default: EncodeRun<4>(v, m, n, to); break;
                            }
                        });
}

int32_t WriteFloatSamples(CFile* file, const float* values, const int32_t* minuends, int32_t count)
{
    return WriteEncoded(file, values, minuends, count, 4, EncodeFloatRun);
}

int32_t WriteGridFloatSamples(CFile* file, const float* values, const int32_t* minuends, int32_t count)
{
    return WriteEncoded(file, values, minuends, count, 4, EncodeGridFloatRun);
}
