// The samples of one open recording, as pictures ask for them: the file is opened once and held
// (a path later replaced, removed or turned into a FIFO changes nothing), its header walked once,
// its data chunks kept; frames come decoded to floats, and the least and greatest sample of each
// column per channel come from a peak summary where it is built, else from the frames themselves.
//
// Contracts:
// - Sample values are the file's own numbers as floats: integers unscaled (the 16-bit sample 1000
//   is 1000.0f; 8-bit centred on 0), floats as stored, with NaN read as 0. FullScale() is the
//   value of a full-scale positive sample: 2^(bits - 1) - 1, or 1 for floats.
// - Drawable encodings are those the player plays (PlayableEncoding), also as the extensible
//   format's sub-format. Other files open (their header is good) and have no picture.
// - Reads answer on the calling thread (the UI's); a summary of a long file is built on a worker
//   of this object, which the destructor stops. File errors propagate as CFileException.
#pragma once

#include "PeakSummary.h"
#include "SampleEncoding.h"
#include "WaveData.h"
#include "WaveFileInfo.h"
#include "platform/base/File.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class WaveSampleSource {
public:
    // Files of at most this many samples (all channels) get their summary before Open returns;
    // longer ones in the background.
    static constexpr int64_t kForegroundSummarySamples = int64_t{1} << 22;

    // Opens path for reading, refusing anything but a regular file before it could block, and
    // reads its header into *info; null when it is not a WAV file. File errors propagate.
    static std::unique_ptr<WaveSampleSource> Open(const std::string& path, WaveFileInfo* info = nullptr);
    ~WaveSampleSource();
    WaveSampleSource(const WaveSampleSource&) = delete;
    WaveSampleSource& operator=(const WaveSampleSource&) = delete;

    const WaveFileInfo& Info() const { return m_info; }
    const std::string& Path() const { return m_path; }
    // Whether there is a picture: the encoding is drawable.
    bool IsDrawable() const { return m_encoding.has_value(); }
    // The samples' format code (an extensible file's sub-format), as the header walk found it.
    WORD SampleFormat() const { return m_sampleFormat; }
    int Channels() const { return m_info.nChannels; }
    int64_t FrameCount() const { return m_frameCount; }
    double FullScale() const;

    // Frames first.. (up to count, fewer where the data ends) as Channels() values each, into
    // out; returns the frames stored. Nothing for a file that is not drawable.
    int64_t ReadFrames(int64_t first, int64_t count, float* out);

    // The span of each of columns runs of framesPerColumn frames from first on, into
    // out[column * Channels() + channel]; returns the columns that hold any frame (out beyond them
    // holds nothing of use). The summary answers what it covers; the frames the rest.
    int ReadColumnSpans(int64_t first, int64_t framesPerColumn, int columns, SampleSpan* out);

    // The summary so far: frames 0..SummarisedFrames() are covered; complete when IsComplete().
    const PeakSummary& Summary() const { return *m_summary; }
    // Waits until the background summary is complete (tests, benchmarks).
    void WaitForSummary();

private:
    WaveSampleSource(std::string path, int fd);
    // ReadColumnSpans from the frames alone, read in one pass.
    int StreamColumnSpans(int64_t first, int64_t framesPerColumn, int columns, SampleSpan* out);
    // Adds frames first..split to spans and split..end to after (each Channels() long); returns
    // the frames read, fewer where the file ends.
    int64_t AddFrameSpans(int64_t first, int64_t end, SampleSpan* spans, int64_t split, SampleSpan* after);
    // Reads up to count frames' bytes through reader into bytes, under the file's lock (the worker
    // reads the same file); returns the whole frames read.
    int64_t ReadBytes(WaveDataReader& reader, int64_t first, int64_t count, std::vector<unsigned char>& bytes);
    // The same, decoded.
    int64_t ReadDecoded(WaveDataReader& reader, int64_t first, int64_t count, float* out);
    void BuildSummary();

    std::string m_path;
    CFile m_file;
    std::mutex m_fileMutex;  // the file's position is shared by the reads of both threads
    WaveFileInfo m_info{};
    std::vector<WaveDataChunk> m_chunks;
    std::optional<WaveDataReader> m_reader;  // the UI thread's
    std::optional<SampleEncoding> m_encoding;
    WORD m_sampleFormat = 0;
    int64_t m_frameCount = 0;
    std::vector<unsigned char> m_bytes;         // the UI thread's read buffer
    std::vector<unsigned char> m_builderBytes;  // the worker's
    std::unique_ptr<PeakSummary> m_summary;
    std::atomic<bool> m_stop{false};
    std::thread m_builder;
};
