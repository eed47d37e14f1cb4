/*
 * Turns frame numbers into file offsets and reads the frames of separate chunks as one stream. The
 * constructor builds a table of chunk offsets and first frames, which the lookups search by
 * bisection, so the chunks must come in ascending file order. SeekFrame only records a place; Read
 * does the actual seek and moves on from chunk to chunk.
 */
#include "WaveData.h"

#include "WaveHeader.h"

#include <algorithm>

WaveDataReader::WaveDataReader(CFile& file, WORD blockAlign, const std::vector<WaveDataChunk>& chunks)
    : m_file(&file), m_blockAlign(blockAlign)
{
    for (const WaveDataChunk& c : chunks) {
        // Rounds down: 10 bytes at 4 per frame give 2 frames. Dropping chunks without a whole
        // frame keeps firstFrame strictly ascending, which ChunkOf relies on.
        const int64_t frames = c.size / m_blockAlign;
        if (frames == 0) continue;
        m_chunks.push_back({c.offset, m_frameCount});
        m_frameCount += frames;
    }
}

std::optional<WaveDataReader> WaveDataReader::Open(CFile& file, WaveFileInfo* info, WORD* sampleFormat)
{
    WaveFileInfo header{};
    std::vector<WaveDataChunk> chunks;
    file.SeekToBegin();
    if (!ReadWaveHeader(file, header, chunks, sampleFormat)) return std::nullopt;
    if (info) *info = header;
    return WaveDataReader(file, header.nBlockAlign, chunks);
}

int64_t WaveDataReader::FramesOf(size_t i) const
{
    return (i + 1 < m_chunks.size() ? m_chunks[i + 1].firstFrame : m_frameCount) - m_chunks[i].firstFrame;
}

size_t WaveDataReader::ChunkOf(int64_t frame) const
{
    // Finds the first chunk starting after frame, then steps back one: with first frames 0 and
    // 100, frame 99 gives chunk 0 and frame 100 chunk 1.
    auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), frame,
                                  [](int64_t f, const Chunk& c) { return f < c.firstFrame; });
    return static_cast<size_t>(after - m_chunks.begin()) - 1;
}

int64_t WaveDataReader::FrameAt(int64_t filePosition) const
{
    // The last chunk starting at or before the position.
    auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), filePosition,
                                  [](int64_t p, const Chunk& c) { return p < c.offset; });
    if (after == m_chunks.begin()) return m_chunks.empty() ? 0 : m_chunks.front().firstFrame;
    const size_t i = static_cast<size_t>(after - m_chunks.begin()) - 1;
    const int64_t frame = (filePosition - m_chunks[i].offset) / m_blockAlign;
    // The cap sends a position past the chunk's last frame to the next chunk's first: with 10
    // frames of 4 bytes, byte 46 gives 11, capped to 10.
    return m_chunks[i].firstFrame + std::min(frame, FramesOf(i));
}

int64_t WaveDataReader::HeldFrameCount() const
{
    const int64_t length = m_file->GetLength();
    // The frame that would hold the byte at the file's end is the first one not held whole.
    return length >= FrameOffset(m_frameCount) ? m_frameCount : FrameAt(length);
}

int64_t WaveDataReader::FrameOffset(int64_t frame) const
{
    if (m_chunks.empty()) return 0;
    if (frame >= m_frameCount) return m_chunks.back().offset + FramesOf(m_chunks.size() - 1) * m_blockAlign;
    frame = std::max<int64_t>(frame, 0);
    const Chunk& c = m_chunks[ChunkOf(frame)];
    return c.offset + (frame - c.firstFrame) * m_blockAlign;
}

void WaveDataReader::SeekFrame(int64_t frame)
{
    frame = std::clamp<int64_t>(frame, 0, m_frameCount);
    m_seekPending = true;
    // The end lies in no chunk, so ChunkOf must not be asked; an empty table also returns here, as
    // its only frame number is 0.
    if (frame == m_frameCount) {
        m_chunk = m_chunks.size();
        m_within = 0;
        return;
    }
    m_chunk = ChunkOf(frame);
    m_within = (frame - m_chunks[m_chunk].firstFrame) * m_blockAlign;
}

UINT WaveDataReader::Read(void* buffer, UINT count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    UINT done = 0;
    while (done < count && m_chunk < m_chunks.size()) {
        const Chunk& c = m_chunks[m_chunk];
        const int64_t chunkBytes = FramesOf(m_chunk) * m_blockAlign;
        const int64_t left = chunkBytes - m_within;
        if (m_seekPending) {
            m_file->Seek(c.offset + m_within, CFile::begin);
            // Cleared only once Seek has returned, so a seek that throws is tried again by the
            // next Read.
            m_seekPending = false;
        }
        const UINT want = static_cast<UINT>(std::min<int64_t>(left, count - done));
        const UINT got = m_file->Read(out + done, want);
        done += got;
        m_within += got;
        if (got < want) break;  // the file ends inside this chunk
        // The next chunk's body lies elsewhere in the file, so a seek is due, but it waits until
        // more bytes are wanted.
        if (m_within == chunkBytes) {
            ++m_chunk;
            m_within = 0;
            m_seekPending = true;
        }
    }
    return done;
}
