// The sample data of a WAV file as one run of frames: the bodies of its "data" chunks in file order,
// with everything between them (chunk headers, other chunks, pad bytes) skipped. This is how every
// reader of samples finds frame f; the header record's dwDataOffset and dwFrameCount only say where
// the first chunk starts and how many frames all of them declare.
//
// Contracts:
// - Frame f is the f-th whole frame of the chunks taken in order. The bytes of a chunk beyond its
//   last whole frame (a size that is not a multiple of the block size) belong to no frame and are
//   skipped like the bytes between chunks, so a frame never straddles two chunks.
// - Chunk sizes are taken as declared. Where the file ends sooner, the data ends: Read returns fewer
//   bytes than asked, never bytes from elsewhere in the file.
// - The chunks are those ReadWaveHeader lists: inside the RIFF chunk when its size is plausible,
//   empty ones left out (WaveHeader.h).
// - The reader borrows the file and moves its position: between reads nothing else may move it
//   (SeekFrame makes the next Read seek again).
#pragma once

#include "WaveFileInfo.h"
#include "platform/base/File.h"

#include <cstdint>
#include <optional>
#include <vector>

struct WaveDataChunk {
    int64_t offset;  // file offset of the chunk's first body byte
    DWORD size;      // body bytes as declared
};

class WaveDataReader {
public:
    // Chunks in file order; blockAlign, the bytes per frame, must not be 0. Starts at frame 0.
    WaveDataReader(CFile& file, WORD blockAlign, const std::vector<WaveDataChunk>& chunks);

    // Reads the header of file (at any position) and returns a reader over its data at frame 0,
    // filling *info and *sampleFormat (ReadWaveHeader) when given; nothing when the file is not a WAV
    // file. File errors propagate.
    static std::optional<WaveDataReader> Open(CFile& file, WaveFileInfo* info = nullptr, WORD* sampleFormat = nullptr);

    int64_t FrameCount() const { return m_frameCount; }
    // The whole frames the file holds: FrameCount, or fewer where the file ends before the chunks
    // it declares. File errors propagate.
    int64_t HeldFrameCount() const;

    // The frame that holds the file byte at filePosition; for a position outside every chunk's
    // frames, the first frame after it (FrameCount when none follows).
    int64_t FrameAt(int64_t filePosition) const;

    // The file offset of frame's first byte; for FrameCount (or beyond), the end of the last frame;
    // 0 when there are no frames. Seeking a file there and taking FrameAt gives frame back.
    int64_t FrameOffset(int64_t frame) const;

    // The next Read starts at this frame (clipped to 0..FrameCount).
    void SeekFrame(int64_t frame);

    // Reads up to count data bytes from the current place on, across chunks. Fewer only where the
    // data or the file ends. File errors propagate as CFileException.
    UINT Read(void* buffer, UINT count);

private:
    struct Chunk {
        int64_t offset;
        int64_t firstFrame;  // frames of the chunks before it; each chunk holds at least one
    };

    // The chunk that holds frame, 0 <= frame < FrameCount.
    size_t ChunkOf(int64_t frame) const;
    // Whole frames of chunk i.
    int64_t FramesOf(size_t i) const;

    CFile* m_file;
    int64_t m_blockAlign;
    std::vector<Chunk> m_chunks;
    int64_t m_frameCount = 0;
    size_t m_chunk = 0;         // the chunk the next byte comes from; m_chunks.size() at the end
    int64_t m_within = 0;       // bytes of that chunk already read
    bool m_seekPending = true;  // the file is not known to stand at the next byte
};
