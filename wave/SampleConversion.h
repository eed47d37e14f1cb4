// Moving samples between WAV sample bytes and integers, and from the engine's floats (integer
// sample values unscaled: the 16-bit sample 1000 is 1000.0f) back into sample bytes.
#pragma once

#include "WaveData.h"
#include "platform/base/File.h"

#include <cstdint>

// Bytes per sample for the widths the engine handles (8, 16, 24, 32); 0 for any other width.
int SampleBytes(int bitsPerSample);

// The integer value of one little-endian sample of `bytes` bytes (1..4); 8-bit samples are
// unsigned with 128 as zero, the wider ones signed.
int32_t DecodeSample(const unsigned char* p, int bytes);

// Reads up to count samples of data from its current place, as the integers they hold (32-bit
// samples exactly; floats carry only 24 bits); returns the number stored. A short count means the
// data or the file ended (the bytes of an incomplete last sample are consumed). File errors
// propagate as CFileException.
int32_t ReadSamples(WaveDataReader& data, int32_t* destination, int32_t count, int16_t bitsPerSample);

// The engine's value of a 32-bit float sample given by its bits (as ReadSamples returns them): scaled
// by 2^15, which is exact, so that the library sees the magnitudes of 16-bit audio. NaN and the
// infinities become silence; the noise output keeps them.
float FloatSampleValue(int32_t bits);

// Writes count samples. Without minuends each is values[k] rounded (halves upward) and saturated
// at the sample range: the sample "as written". With minuends (the input's own samples) each is
// minuends[k] minus that written value, in integers and saturated, so a file written from values
// and one written with minuends add up to the minuends exactly wherever the difference fits.
// Returns the bytes written. On a file error the file is cut back to where this call began, so no
// uncounted bytes stay behind, and the error propagates as CFileException.
int32_t WriteSamples(CFile* file, const float* values, const int32_t* minuends, int32_t count, int16_t bitsPerSample);

// WriteSamples for 32-bit float samples: each coherent sample is values[k] scaled back (exactly), the
// noise the minuend's float minus it, so that the two add up to the input within one unit in the last
// place. Same counts and error behaviour.
int32_t WriteFloatSamples(CFile* file, const float* values, const int32_t* minuends, int32_t count);

// WriteFloatSamples for minuends on the 24-bit grid (integers as floats of full scale 1, multiples of
// 2^-23): each coherent sample is values[k] scaled back, rounded to the grid and saturated at full
// scale, as a 24-bit sample would be, and the noise the minuend minus it, which a float holds exactly.
int32_t WriteGridFloatSamples(CFile* file, const float* values, const int32_t* minuends, int32_t count);
