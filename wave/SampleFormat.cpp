/*
 * Resolves an extensible format tag to its sub-format code by walking the file's chunks, and
 * writes an output's header as a 36-byte head followed by the data chunk's 8-byte header.
 */
#include "SampleFormat.h"

#include "WaveHeader.h"

#include <cstring>

namespace {

constexpr DWORD kExtensibleBodyBytes = 40;
constexpr int kSubFormatOffset = 24;  // in the "fmt " body; the GUID starts with the format code

DWORD GetU32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }

WORD FindSubFormat(CFile& file)
{
    // The first chunk follows the 12 bytes of RIFF id, size and WAVE id.
    file.Seek(12, CFile::begin);
    for (;;) {
        unsigned char header[8];
        if (file.Read(header, sizeof header) < sizeof header)
            return 0;
        const DWORD size = GetU32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char body[kSubFormatOffset + 2];
            if (size < kExtensibleBodyBytes || file.Read(body, sizeof body) < sizeof body)
                return 0;
            return static_cast<WORD>(body[kSubFormatOffset] | body[kSubFormatOffset + 1] << 8);
        }
        // Bodies are padded to even length, so a size of 5 skips 6 bytes. The sum is 64-bit
        // because a size of 0xFFFFFFFF plus its pad byte would wrap to 0 in a DWORD.
        file.Seek(int64_t{size} + (size & 1), CFile::current);
    }
}

}  // namespace

WORD ReadSampleFormat(CFile& file, const WaveFileInfo& info)
{
    if (info.wFormatTag != kWaveFormatExtensible)
        return info.wFormatTag;
    const int64_t position = file.GetPosition();
    const WORD code = FindSubFormat(file);
    file.Seek(position, CFile::begin);
    return code;
}

void WriteOutputHeader(CFile& file, DWORD dwDataBytes, const WaveFileInfo& input)
{
    // The two writes leave the file at byte 44, where the samples begin.
    file.SeekToBegin();
    WriteWaveHeader(file, dwDataBytes, OutputFormatTag(input.wFormatTag), input.nChannels, input.nSamplesPerSec,
                    input.nAvgBytesPerSec, input.nBlockAlign, input.wBitsPerSample);
    WriteDataChunkHeader(file, dwDataBytes);
}
