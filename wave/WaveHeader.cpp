// The RIFF WAVE header: a 36-byte head, then chunks of id, size and a body padded to even length.
#include "WaveHeader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr char kRiff[4] = {'R', 'I', 'F', 'F'};
constexpr char kWave[4] = {'W', 'A', 'V', 'E'};
constexpr char kFmt[4] = {'f', 'm', 't', ' '};
constexpr char kData[4] = {'d', 'a', 't', 'a'};

constexpr int64_t kFirstChunk = 12;
constexpr int64_t kAfterHead = static_cast<int64_t>(kWaveHeadBytes);
constexpr size_t kFormatFieldBytes = 16;  // wFormatTag..wBitsPerSample
constexpr DWORD kExtensibleFormatBytes = 40;
constexpr size_t kSubFormatOffset = 24;  // in the "fmt " body; the GUID starts with the format code

DWORD GetU32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
WORD GetU16(const unsigned char* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
void PutU32(unsigned char* p, DWORD v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU16(unsigned char* p, WORD v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void DecodeFormatFields(const unsigned char* p, WaveFileInfo& info)
{
    info.wFormatTag = GetU16(p);
    info.nChannels = GetU16(p + 2);
    info.nSamplesPerSec = GetU32(p + 4);
    info.nAvgBytesPerSec = GetU32(p + 8);
    info.nBlockAlign = GetU16(p + 12);
    info.wBitsPerSample = GetU16(p + 14);
}

// Bytes of the file at absolute positions, through a buffer: a walk over thousands of small chunks
// costs one read per buffer instead of one read and one seek per chunk header.
class ChunkCursor {
public:
    explicit ChunkCursor(CFile& file) : m_file(file), m_buffer(kBufferBytes) {}

    // Copies up to count (at most kBufferBytes) bytes at position into out and returns how many the
    // file holds there; -1 when the file cannot be positioned. Read errors propagate.
    int64_t Copy(int64_t position, unsigned char* out, size_t count)
    {
        if (position < m_start || position + static_cast<int64_t>(count) > m_start + m_filled) {
            try {
                m_file.Seek(position, CFile::begin);
            } catch (const CFileException&) {
                return -1;
            }
            m_start = position;
            m_filled = m_file.Read(m_buffer.data(), kBufferBytes);
        }
        const int64_t available = std::clamp<int64_t>(m_start + m_filled - position, 0, static_cast<int64_t>(count));
        std::memcpy(out, m_buffer.data() + (position - m_start), static_cast<size_t>(available));
        return available;
    }

private:
    static constexpr UINT kBufferBytes = 1 << 16;
    CFile& m_file;
    std::vector<unsigned char> m_buffer;
    int64_t m_start = 0;
    int64_t m_filled = 0;
};

struct ChunkScan {
    bool formatFound = false;
    WORD subFormat = 0;  // of the first "fmt " chunk, when it is long enough for the extensible format
    DWORD dataOffset = kNoData;
    std::vector<WaveDataChunk> dataChunks;  // the non-empty ones
};

// Walks the chunks from `start`. The first "fmt " chunk supplies the sub-format code and, met after
// byte 12, the format fields; every "data" chunk is listed. Chunks that begin at or after riffEnd (when it is known) are walked only
// until a data chunk has been found, so bytes appended after the RIFF chunk gain no frames while a
// RIFF size too small to reach the data still finds it. Returns false when a skip fails.
bool ScanChunks(ChunkCursor& cursor, int64_t start, std::optional<int64_t> riffEnd, WaveFileInfo& info, ChunkScan& scan)
{
    for (int64_t position = start;;) {
        if (riffEnd && position >= *riffEnd && scan.dataOffset != kNoData) return true;
        unsigned char header[8];
        const int64_t got = cursor.Copy(position, header, sizeof header);
        if (got < 0) return false;
        if (got < static_cast<int64_t>(sizeof header)) return true;
        const DWORD size = GetU32(header + 4);
        const int64_t body = position + 8;

        if (std::memcmp(header, kFmt, 4) == 0 && !scan.formatFound) {
            scan.formatFound = true;
            unsigned char extensible[kSubFormatOffset + 2];
            if (size >= kExtensibleFormatBytes && cursor.Copy(body, extensible, sizeof extensible) == sizeof extensible)
                scan.subFormat = GetU16(extensible + kSubFormatOffset);
            if (position != kFirstChunk && size >= kFormatFieldBytes) {
                unsigned char fields[kFormatFieldBytes];
                const int64_t read = cursor.Copy(body, fields, sizeof fields);
                if (read < 0) return false;
                if (read < static_cast<int64_t>(sizeof fields)) return true;
                std::memcpy(info.ckidFmt, kFmt, 4);
                info.cksizeFmt = size;
                DecodeFormatFields(fields, info);
            }
        } else if (std::memcmp(header, kData, 4) == 0) {
            if (scan.dataOffset == kNoData) {
                // A data chunk beyond 32-bit offsets cannot be addressed by the record.
                if (body >= static_cast<int64_t>(kNoData)) return true;
                scan.dataOffset = static_cast<DWORD>(body);
            }
            if (size > 0) scan.dataChunks.push_back({body, size});
        }
        position = body + size + (size & 1);
    }
}

// Where the RIFF chunk ends by its declared size, when that size is plausible: 0 and all ones are
// what streaming writers leave, and a size beyond the file means a cut or still growing file.
std::optional<int64_t> RiffEnd(CFile& file, DWORD riffSize)
{
    if (riffSize < 4 || riffSize == 0xFFFFFFFFu) return std::nullopt;
    const int64_t end = 8 + static_cast<int64_t>(riffSize);
    if (end > file.GetLength()) return std::nullopt;
    return end;
}

}  // namespace

BOOL ReadWaveHeader(CFile& file, WaveFileInfo& info)
{
    std::vector<WaveDataChunk> ignored;
    return ReadWaveHeader(file, info, ignored);
}

BOOL ReadWaveHeader(CFile& file, WaveFileInfo& info, std::vector<WaveDataChunk>& dataChunks, WORD* sampleFormat)
{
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
    ChunkCursor cursor(file);
    const std::optional<int64_t> riffEnd = RiffEnd(file, local.cksizeRiff);
    ChunkScan scan;
    if (!ScanChunks(cursor, kFirstChunk, riffEnd, local, scan)) return FALSE;
    const bool formatEndsHead = std::memcmp(head + 12, kFmt, 4) == 0 && local.cksizeFmt == kFormatFieldBytes;
    if (scan.dataOffset == kNoData && !formatEndsHead) {
        ChunkScan fallback;
        fallback.formatFound = true;  // keep the format already taken
        fallback.subFormat = scan.subFormat;
        if (!ScanChunks(cursor, kAfterHead, riffEnd, local, fallback)) return FALSE;
        if (fallback.dataOffset != kNoData) scan = std::move(fallback);
    }

    if (local.nBlockAlign == 0) return FALSE;
    uint64_t frames = 0;
    for (const WaveDataChunk& c : scan.dataChunks) frames += c.size / local.nBlockAlign;
    local.dwDataOffset = scan.dataOffset;
    local.dwFrameCount = static_cast<DWORD>(std::min<uint64_t>(frames, kNoData));
    info = local;
    dataChunks = std::move(scan.dataChunks);
    if (sampleFormat) *sampleFormat = local.wFormatTag == kWaveFormatExtensible ? scan.subFormat : local.wFormatTag;
    return TRUE;
}

void WriteWaveHeader(CFile& file, DWORD dwDataBytes, WORD wFormatTag, WORD nChannels, DWORD nSamplesPerSec,
                     DWORD nAvgBytesPerSec, WORD nBlockAlign, WORD wBitsPerSample)
{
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

void WriteDataChunkHeader(CFile& file, DWORD dwDataBytes)
{
    unsigned char header[8];
    std::memcpy(header, kData, 4);
    PutU32(header + 4, dwDataBytes);
    file.Write(header, sizeof header);
}
