// Moving samples between WAV sample bytes and the engine's floats, which hold the integer sample
// values unscaled (the 16-bit sample 1000 is 1000.0f).
#pragma once

#include "platform/base/File.h"

#include <cstdint>

// Bytes per sample for the widths the engine handles (8, 16, 24, 32); 0 for any other width.
int SampleBytes(int bitsPerSample);

// The integer value of one little-endian sample of `bytes` bytes (1..4); 8-bit samples are
// unsigned with 128 as zero, the wider ones signed.
int32_t DecodeSample(const unsigned char* p, int bytes);

// Reads up to count samples; returns the number stored. A short count means the file ended (the
// bytes of an incomplete last sample are consumed). File errors propagate as CFileException.
int32_t ReadSamples(CFile* file, float* destination, int32_t count, int16_t bitsPerSample);

// Writes count samples, each round(minuends[k] - values[k]) when minuends is given, else
// round(values[k]); halves round upward and values beyond the sample range saturate.
// Returns the bytes written. File errors propagate as CFileException before anything is counted.
int32_t WriteSamples(CFile* file, const float* values, const float* minuends, int32_t count,
                     int16_t bitsPerSample);
