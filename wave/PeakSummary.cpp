// The peak summary: base blocks filled from the frames in order, each finished block folded into the
// levels above it, and a span looked up as the longest blocks that tile it.
#include "PeakSummary.h"

#include <algorithm>

PeakSummary::PeakSummary(int channels, int64_t frameCount)
    : m_channels(channels), m_wholeFrames(frameCount / kBaseBlock * kBaseBlock),
      m_pending(static_cast<size_t>(channels))
{
    for (int64_t block = kBaseBlock; block <= m_wholeFrames; block *= kLevelFactor)
        m_levels.emplace_back(static_cast<size_t>(m_wholeFrames / block * channels));
}

void PeakSummary::Append(const float* frames, int64_t count)
{
    while (count > 0 && m_blocksDone * kBaseBlock < m_wholeFrames) {
        const int64_t take = std::min(count, kBaseBlock - m_pendingFrames);
        for (int64_t f = 0; f < take; ++f)
            for (int c = 0; c < m_channels; ++c) m_pending[c].Add(frames[f * m_channels + c]);
        frames += take * m_channels;
        count -= take;
        m_pendingFrames += take;
        if (m_pendingFrames < kBaseBlock) return;
        // A finished base block goes into every level's block that holds it; a higher block is
        // read only once all of it is summarised, so it may grow here meanwhile.
        int64_t index = m_blocksDone;
        for (std::vector<SampleSpan>& level : m_levels) {
            if (static_cast<size_t>((index + 1) * m_channels) > level.size()) break;
            for (int c = 0; c < m_channels; ++c) level[static_cast<size_t>(index * m_channels + c)].Add(m_pending[c]);
            index /= kLevelFactor;
        }
        m_pending.assign(m_pending.size(), SampleSpan{});
        m_pendingFrames = 0;
        ++m_blocksDone;
        m_summarised.store(m_blocksDone * kBaseBlock, std::memory_order_release);
    }
}

void PeakSummary::AddSpans(int64_t first, int64_t end, SampleSpan* spans) const
{
    while (first < end) {
        // The longest block that starts here and ends by end.
        size_t level = 0;
        int64_t length = kBaseBlock;
        while (level + 1 < m_levels.size() && first % (length * kLevelFactor) == 0 &&
               first + length * kLevelFactor <= end) {
            ++level;
            length *= kLevelFactor;
        }
        const SampleSpan* block = m_levels[level].data() + first / length * m_channels;
        for (int c = 0; c < m_channels; ++c) spans[c].Add(block[c]);
        first += length;
    }
}

size_t PeakSummary::Bytes() const
{
    size_t bytes = m_pending.size() * sizeof(SampleSpan);
    for (const std::vector<SampleSpan>& level : m_levels) bytes += level.size() * sizeof(SampleSpan);
    return bytes;
}
