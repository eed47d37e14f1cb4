// The least and greatest sample per channel over blocks of frames, at several block sizes, so that
// the span of any long run of frames costs a few lookups instead of a read of every frame.
//
// Contracts:
// - Level k's blocks are kBaseBlock * kLevelFactor^k frames long and start at multiples of that
//   length; only whole blocks are kept, so the frames after the last whole base block are never
//   summarised (a reader takes them from the file).
// - One thread appends frames in order from frame 0; any number of threads may read meanwhile.
//   Everything below SummarisedFrames() is complete and never changes again.
// - Memory: 8 bytes per channel per base block, about 1.14 times that over all levels, which is
//   0.9 % of 16-bit samples' own size (a 10-hour stereo 44.1 kHz file: 57 MB for its 6.4 GB).
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

// The least and the greatest of some samples; empty while low > high.
struct SampleSpan {
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();

    void Add(float v)
    {
        low = v < low ? v : low;
        high = v > high ? v : high;
    }
    void Add(const SampleSpan& other)
    {
        low = other.low < low ? other.low : low;
        high = other.high > high ? other.high : high;
    }
    bool IsEmpty() const { return low > high; }
};

class PeakSummary {
public:
    static constexpr int64_t kBaseBlock = 512;
    static constexpr int64_t kLevelFactor = 8;

    // Room for every whole base block of frameCount frames of channels channels.
    PeakSummary(int channels, int64_t frameCount);
    PeakSummary(const PeakSummary&) = delete;
    PeakSummary& operator=(const PeakSummary&) = delete;

    // The next count frames (interleaved, channels per frame) after those appended so far.
    void Append(const float* frames, int64_t count);

    // Frames from 0 up to which the summary is complete (acquire: what it covers can be read).
    int64_t SummarisedFrames() const { return m_summarised.load(std::memory_order_acquire); }
    bool IsComplete() const { return SummarisedFrames() == m_wholeFrames; }

    // Adds the spans of frames first..end (both multiples of kBaseBlock, end at most
    // SummarisedFrames()) into spans[0..channels).
    void AddSpans(int64_t first, int64_t end, SampleSpan* spans) const;

    size_t Bytes() const;

private:
    int m_channels;
    int64_t m_wholeFrames;                          // frames in whole base blocks
    std::vector<std::vector<SampleSpan>> m_levels;  // [level][block * channels + channel]
    std::vector<SampleSpan> m_pending;              // the base block being filled, per channel
    int64_t m_pendingFrames = 0;
    int64_t m_blocksDone = 0;
    std::atomic<int64_t> m_summarised{0};
};
