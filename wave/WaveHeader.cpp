// The RIFF WAVE header: a 36-byte head, then chunks of id, size and a body padded to even length.
#include "WaveHeader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr char kRiff[4] = {'R', 'I', 'F', 'F'};
constexpr char kWave[4] = {'W', 'A', 'V', 'E'};
constexpr char kFmt[4] = {'f', 'm', 't', ' '};
constexpr char kData[4] = {'d', 'a', 't', 'a'};

constexpr int64_t kFirstChunk = 12;
constexpr int64_t kAfterHead = static_cast<int64_t>(kWaveHeadBytes);
constexpr size_t kFormatFieldBytes = 16;  // wFormatTag..wBitsPerSample

DWORD GetU32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
WORD GetU16(const unsigned char* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void PutU32(unsigned char* p, DWORD v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* p, WORD v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void DecodeFormatFields(const unsigned char* p, WaveFileInfo& info) {
    info.wFormatTag = GetU16(p);
    info.nChannels = GetU16(p + 2);
    info.nSamplesPerSec = GetU32(p + 4);
    info.nAvgBytesPerSec = GetU32(p + 8);
    info.nBlockAlign = GetU16(p + 12);
    info.wBitsPerSample = GetU16(p + 14);
}

struct ChunkScan {
    bool formatFound = false;
    DWORD dataOffset = kNoData;
    std::vector<DWORD> dataSizes;  // divided by the block size once the format is final
};

// Walks the chunks from `start` to the end of the file. A "fmt " chunk met after byte 12 supplies
// the format fields; every "data" chunk counts its whole frames. Returns false when a skip fails.
bool ScanChunks(CFile& file, int64_t start, WaveFileInfo& info, ChunkScan& scan) {
    try {
        file.Seek(start, CFile::begin);
    } catch (const CFileException&) {
        return false;
    }
    int64_t position = start;
    for (;;) {
        unsigned char header[8];
        if (file.Read(header, sizeof header) < sizeof header) return true;
        const DWORD size = GetU32(header + 4);
        position += 8;
        int64_t bodyRead = 0;

        if (std::memcmp(header, kFmt, 4) == 0 && !scan.formatFound) {
            scan.formatFound = true;
            if (position != kFirstChunk + 8 && size >= kFormatFieldBytes) {
                unsigned char fields[kFormatFieldBytes];
                bodyRead = file.Read(fields, sizeof fields);
                if (bodyRead < static_cast<int64_t>(sizeof fields)) return true;
                std::memcpy(info.ckidFmt, kFmt, 4);
                info.cksizeFmt = size;
                DecodeFormatFields(fields, info);
            }
        } else if (std::memcmp(header, kData, 4) == 0) {
            if (scan.dataOffset == kNoData) {
                // A data chunk beyond 32-bit offsets cannot be addressed by the record.
                if (position >= static_cast<int64_t>(kNoData)) return true;
                scan.dataOffset = static_cast<DWORD>(position);
            }
            scan.dataSizes.push_back(size);
        }

        const int64_t skip = static_cast<int64_t>(size) + (size & 1) - bodyRead;
        try {
            position = file.Seek(skip, CFile::current);
        } catch (const CFileException&) {
            return false;
        }
    }
}

}  // namespace

BOOL ReadWaveHeader(CFile& file, WaveFileInfo& info) {
    WaveFileInfo local{};
    unsigned char head[kWaveHeadBytes];
    if (file.Read(head, sizeof head) < sizeof head) return FALSE;
    if (std::memcmp(head, kRiff, 4) != 0 || std::memcmp(head + 8, kWave, 4) != 0) return FALSE;

    std::memcpy(local.ckidRiff, head, 4);
    local.cksizeRiff = GetU32(head + 4);
    std::memcpy(local.fccWave, head + 8, 4);
    std::memcpy(local.ckidFmt, head + 12, 4);
    local.cksizeFmt = GetU32(head + 16);
    DecodeFormatFields(head + 20, local);

    // Walking from byte 12 finds the data after format chunks of 18 or 40 bytes and after chunks
    // that precede the format; a file whose walk finds no data is scanned from byte 36 as well, so
    // a file with a misstated format size still opens.
    ChunkScan scan;
    if (!ScanChunks(file, kFirstChunk, local, scan)) return FALSE;
    const bool formatEndsHead = std::memcmp(head + 12, kFmt, 4) == 0 && local.cksizeFmt == kFormatFieldBytes;
    if (scan.dataOffset == kNoData && !formatEndsHead) {
        ChunkScan fallback;
        fallback.formatFound = true;  // keep the format already taken
        if (!ScanChunks(file, kAfterHead, local, fallback)) return FALSE;
        if (fallback.dataOffset != kNoData) scan = fallback;
    }

    if (local.nBlockAlign == 0) return FALSE;
    uint64_t frames = 0;
    for (DWORD size : scan.dataSizes) frames += size / local.nBlockAlign;
    local.dwDataOffset = scan.dataOffset;
    local.dwFrameCount = static_cast<DWORD>(std::min<uint64_t>(frames, kNoData));
    info = local;
    return TRUE;
}

void WriteWaveHeader(CFile& file, DWORD dwDataBytes, WORD wFormatTag, WORD nChannels, DWORD nSamplesPerSec,
                     DWORD nAvgBytesPerSec, WORD nBlockAlign, WORD wBitsPerSample) {
    unsigned char head[kWaveHeadBytes];
    std::memcpy(head, kRiff, 4);
    PutU32(head + 4, dwDataBytes + 36);
    std::memcpy(head + 8, kWave, 4);
    std::memcpy(head + 12, kFmt, 4);
    PutU32(head + 16, kFormatFieldBytes);
    PutU16(head + 20, wFormatTag);
    PutU16(head + 22, nChannels);
    PutU32(head + 24, nSamplesPerSec);
    PutU32(head + 28, nAvgBytesPerSec);
    PutU16(head + 32, nBlockAlign);
    PutU16(head + 34, wBitsPerSample);
    file.Write(head, sizeof head);
}

void WriteDataChunkHeader(CFile& file, DWORD dwDataBytes) {
    unsigned char header[8];
    std::memcpy(header, kData, 4);
    PutU32(header + 4, dwDataBytes);
    file.Write(header, sizeof header);
}
