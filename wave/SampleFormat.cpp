#include "SampleFormat.h"

#include "WaveHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// A float file's format chunk carries cbSize (0) and a "fact" chunk its frame count, as readers of
// float WAV files expect; strict ones refuse the 16-byte form.
constexpr DWORD kFloatFormatBytes = 18;
constexpr size_t kFloatHeaderBytes = 12 + 8 + kFloatFormatBytes + 12 + 8;

void Put(unsigned char* p, uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void WriteFloatHeader(CFile& file, DWORD dwDataBytes, const WaveFileInfo& input)
{
    unsigned char h[kFloatHeaderBytes];
    std::memcpy(h, "RIFF", 4);
    // At the largest data a run writes the sum would pass 32 bits by a few bytes: say the most it can.
    Put(h + 4, std::min<uint64_t>(uint64_t{dwDataBytes} + kFloatHeaderBytes - 8, 0xFFFFFFFFu), 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    Put(h + 16, kFloatFormatBytes, 4);
    Put(h + 20, kWaveFormatFloat, 2);
    Put(h + 22, input.nChannels, 2);
    Put(h + 24, input.nSamplesPerSec, 4);
    Put(h + 28, input.nAvgBytesPerSec, 4);
    Put(h + 32, input.nBlockAlign, 2);
    Put(h + 34, input.wBitsPerSample, 2);
    Put(h + 36, 0, 2);  // cbSize
    std::memcpy(h + 38, "fact", 4);
    Put(h + 42, 4, 4);
    Put(h + 46, input.nBlockAlign ? dwDataBytes / input.nBlockAlign : 0, 4);
    std::memcpy(h + 50, "data", 4);
    Put(h + 54, dwDataBytes, 4);
    file.Write(h, sizeof h);
}

}  // namespace

size_t OutputHeaderBytes(const WaveFileInfo& input, WORD sampleFormat)
{
    return OutputFormatTag(input.wFormatTag, sampleFormat) == kWaveFormatFloat ? kFloatHeaderBytes
                                                                               : kWrittenHeaderBytes;
}

void WriteOutputHeader(CFile& file, DWORD dwDataBytes, const WaveFileInfo& input, WORD sampleFormat)
{
    file.SeekToBegin();
    const WORD tag = OutputFormatTag(input.wFormatTag, sampleFormat);
    if (tag == kWaveFormatFloat) {
        WriteFloatHeader(file, dwDataBytes, input);
        return;
    }
    WriteWaveHeader(file, dwDataBytes, tag, input.nChannels, input.nSamplesPerSec, input.nAvgBytesPerSec,
                    input.nBlockAlign, input.wBitsPerSample);
    WriteDataChunkHeader(file, dwDataBytes);
}
