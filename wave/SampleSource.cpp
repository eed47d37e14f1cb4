// The sample source: the held file read under one lock by the UI thread and the summary's worker,
// frames decoded one encoding at a time, column spans from the summary and the frames at its edges.
#include "SampleSource.h"

#include "SampleConversion.h"
#include "WaveHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

constexpr int64_t kReadFrames = 4096;           // frames per read on the UI thread
constexpr int64_t kBuilderReadBytes = 1 << 20;  // bytes per read of the worker, between which a paint may read

float DecodeFloat(const unsigned char* p)
{
    const uint32_t bits = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return std::isnan(value) ? 0.0f : value;
}

// Decodes frames frames of blockAlign bytes into channels floats each.
void DecodeFrames(const unsigned char* bytes, int64_t frames, int blockAlign, int channels, SampleEncoding encoding,
                  float* out)
{
    for (int64_t f = 0; f < frames; ++f) {
        const unsigned char* frame = bytes + f * blockAlign;
        for (int c = 0; c < channels; ++c) {
            const unsigned char* sample = frame + c * encoding.bytes;
            out[f * channels + c] =
                encoding.isFloat ? DecodeFloat(sample) : static_cast<float>(DecodeSample(sample, encoding.bytes));
        }
    }
}

// Adds frames frames of blockAlign bytes to spans[0..channels), one encoding at a time so that
// each sample's decoding is straight-line code.
template <int kBytes, bool kFloat>
void AddEncodedSpans(const unsigned char* bytes, int64_t frames, int blockAlign, int channels, SampleSpan* spans)
{
    for (int64_t f = 0; f < frames; ++f) {
        const unsigned char* frame = bytes + f * blockAlign;
        for (int c = 0; c < channels; ++c) {
            const unsigned char* sample = frame + c * kBytes;
            spans[c].Add(kFloat ? DecodeFloat(sample) : static_cast<float>(DecodeSample(sample, kBytes)));
        }
    }
}

void AddSpansOf(const unsigned char* bytes, int64_t frames, int blockAlign, int channels, SampleEncoding encoding,
                SampleSpan* spans)
{
    switch (encoding.isFloat ? 0 : encoding.bytes) {
    case 0: AddEncodedSpans<4, true>(bytes, frames, blockAlign, channels, spans); break;
    case 1: AddEncodedSpans<1, false>(bytes, frames, blockAlign, channels, spans); break;
    case 2: AddEncodedSpans<2, false>(bytes, frames, blockAlign, channels, spans); break;
    case 3: AddEncodedSpans<3, false>(bytes, frames, blockAlign, channels, spans); break;
    default: AddEncodedSpans<4, false>(bytes, frames, blockAlign, channels, spans); break;
    }
}

// A descriptor of a regular file at path, opened without waiting for a writer (a FIFO would block
// the open itself).
int OpenRegularFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw CFileException(CFileException::OsErrorToCause(errno), errno, path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        throw CFileException(error ? CFileException::OsErrorToCause(error) : CFileException::invalidFile, error, path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Held with no share mode, so it keeps nobody out; but a file another opener here is writing
    // is refused as the framework's share rules refuse it.
    CFile probe;
    CFileException shared;
    if (!probe.Open(path, CFile::modeRead | CFile::shareDenyWrite, &shared)) {
        ::close(fd);
        throw shared;
    }
    return fd;
}

}  // namespace

WaveSampleSource::WaveSampleSource(std::string path, int fd) : m_path(std::move(path)), m_file(fd, m_path) {}

std::unique_ptr<WaveSampleSource> WaveSampleSource::Open(const std::string& path, WaveFileInfo* info)
{
    std::unique_ptr<WaveSampleSource> source(new WaveSampleSource(path, OpenRegularFile(path)));
    if (!ReadWaveHeader(source->m_file, source->m_info, source->m_chunks, &source->m_sampleFormat)) return nullptr;
    if (info) *info = source->m_info;
    const WaveFileInfo& header = source->m_info;
    if (header.nBlockAlign == 0) return source;  // a header without frames: no picture
    source->m_reader.emplace(source->m_file, header.nBlockAlign, source->m_chunks);
    source->m_frameCount = source->m_reader->FrameCount();
    source->m_encoding = PlayableEncoding(header, source->m_sampleFormat);
    if (!source->m_encoding) return source;
    // Room for the frames the file holds, not the ones a lying header declares beyond its end.
    const int64_t held = std::min(source->m_frameCount, source->m_reader->FrameAt(source->m_file.GetLength()));
    source->m_summary = std::make_unique<PeakSummary>(header.nChannels, held);
    if (held * header.nChannels <= kForegroundSummarySamples)
        source->BuildSummary();
    else
        source->m_builder = std::thread([s = source.get()] {
            try {
                s->BuildSummary();
            } catch (const CFileException&) {
                // The summary stays partial; paints read the frames it does not cover.
            }
        });
    return source;
}

WaveSampleSource::~WaveSampleSource()
{
    m_stop = true;
    if (m_builder.joinable()) m_builder.join();
}

double WaveSampleSource::FullScale() const
{
    if (!m_encoding || m_encoding->isFloat) return 1.0;
    return std::ldexp(1.0, 8 * m_encoding->bytes - 1) - 1.0;
}

void WaveSampleSource::WaitForSummary()
{
    if (m_builder.joinable()) m_builder.join();
}

int64_t WaveSampleSource::ReadBytes(WaveDataReader& reader, int64_t first, int64_t count,
                                    std::vector<unsigned char>& bytes)
{
    bytes.resize(static_cast<size_t>(count * m_info.nBlockAlign));
    std::lock_guard lock(m_fileMutex);
    reader.SeekFrame(first);
    return reader.Read(bytes.data(), static_cast<UINT>(bytes.size())) / m_info.nBlockAlign;
}

int64_t WaveSampleSource::ReadDecoded(WaveDataReader& reader, int64_t first, int64_t count, float* out)
{
    std::vector<unsigned char>& bytes = &reader == &*m_reader ? m_bytes : m_builderBytes;
    const int64_t frames = ReadBytes(reader, first, count, bytes);
    DecodeFrames(bytes.data(), frames, m_info.nBlockAlign, Channels(), *m_encoding, out);
    return frames;
}

int64_t WaveSampleSource::ReadFrames(int64_t first, int64_t count, float* out)
{
    if (!m_encoding || first < 0 || first >= m_frameCount) return 0;
    count = std::min(count, m_frameCount - first);
    int64_t done = 0;
    while (done < count) {
        const int64_t want = std::min(kReadFrames, count - done);
        const int64_t got = ReadDecoded(*m_reader, first + done, want, out + done * Channels());
        done += got;
        if (got < want) break;  // the file ends before the data its header declares
    }
    return done;
}

int64_t WaveSampleSource::AddFrameSpans(int64_t first, int64_t end, SampleSpan* spans, int64_t split, SampleSpan* after)
{
    int64_t done = 0;
    while (first + done < end) {
        const int64_t want = std::min(kReadFrames, end - first - done);
        const int64_t got = ReadBytes(*m_reader, first + done, want, m_bytes);
        const int64_t before = std::clamp<int64_t>(split - first - done, 0, got);
        const int blockAlign = m_info.nBlockAlign;
        AddSpansOf(m_bytes.data(), before, blockAlign, Channels(), *m_encoding, spans);
        AddSpansOf(m_bytes.data() + before * blockAlign, got - before, blockAlign, Channels(), *m_encoding, after);
        done += got;
        if (got < want) break;  // the file ends before the data its header declares
    }
    return done;
}

int WaveSampleSource::StreamColumnSpans(int64_t first, int64_t framesPerColumn, int columns, SampleSpan* out)
{
    const int64_t end = std::min(first + columns * framesPerColumn, m_frameCount);
    if (first >= end) return 0;
    const int holding = static_cast<int>((end - first + framesPerColumn - 1) / framesPerColumn);
    std::fill(out, out + static_cast<size_t>(holding) * Channels(), SampleSpan{});
    int64_t position = first;
    while (position < end) {
        const int64_t want = std::min(kReadFrames, end - position);
        const int64_t got = ReadBytes(*m_reader, position, want, m_bytes);
        for (int64_t done = 0; done < got;) {
            const int64_t column = (position + done - first) / framesPerColumn;
            const int64_t n = std::min(got - done, first + (column + 1) * framesPerColumn - (position + done));
            AddSpansOf(m_bytes.data() + done * m_info.nBlockAlign, n, m_info.nBlockAlign, Channels(), *m_encoding,
                       out + column * Channels());
            done += n;
        }
        position += got;
        if (got < want) break;  // the file ends before the data its header declares
    }
    return static_cast<int>((position - first + framesPerColumn - 1) / framesPerColumn);
}

int WaveSampleSource::ReadColumnSpans(int64_t first, int64_t framesPerColumn, int columns, SampleSpan* out)
{
    if (!m_encoding || first < 0 || framesPerColumn < 1) return 0;
    constexpr int64_t kBlock = PeakSummary::kBaseBlock;
    // Columns narrower than a summary block hold few frames: one pass over them all.
    if (framesPerColumn < kBlock) return StreamColumnSpans(first, framesPerColumn, columns, out);
    const int64_t summarised = m_summary->SummarisedFrames();
    // A column's frames after its last summarised block, held back to be read with the next
    // column's frames before its first one: both lie in one base block, so one read serves them.
    int64_t tailFrom = 0, tailEnd = 0;
    SampleSpan* tailSpans = nullptr;
    auto flushTail = [&] {
        if (tailSpans) AddFrameSpans(tailFrom, tailEnd, tailSpans, tailEnd, tailSpans);
        tailSpans = nullptr;
    };
    int column = 0;
    for (; column < columns; ++column) {
        const int64_t start = first + column * framesPerColumn;
        const int64_t end = std::min(start + framesPerColumn, m_frameCount);
        if (start >= end) break;
        SampleSpan* spans = out + static_cast<size_t>(column) * Channels();
        std::fill(spans, spans + Channels(), SampleSpan{});
        const int64_t inner = (start + kBlock - 1) / kBlock * kBlock;
        const int64_t innerEnd = std::min(end / kBlock * kBlock, summarised);
        if (innerEnd <= inner) {
            flushTail();
            if (AddFrameSpans(start, end, spans, end, spans) == 0)
                break;  // the file ends before the data its header declares
            continue;
        }
        if (tailSpans && tailEnd == start) {
            AddFrameSpans(tailFrom, inner, tailSpans, start, spans);
            tailSpans = nullptr;
        } else {
            flushTail();
            AddFrameSpans(start, inner, spans, inner, spans);
        }
        m_summary->AddSpans(inner, innerEnd, spans);
        tailFrom = innerEnd;
        tailEnd = end;
        tailSpans = spans;
    }
    flushTail();
    return column;
}

void WaveSampleSource::BuildSummary()
{
    WaveDataReader reader(m_file, m_info.nBlockAlign, m_chunks);
    const int64_t framesPerRead = std::max<int64_t>(kBuilderReadBytes / m_info.nBlockAlign, 1);
    std::vector<float> frames(static_cast<size_t>(framesPerRead * Channels()));
    for (int64_t first = 0; first < m_frameCount && !m_stop;) {
        const int64_t got = ReadDecoded(reader, first, std::min(framesPerRead, m_frameCount - first), frames.data());
        m_summary->Append(frames.data(), got);
        if (got == 0) return;
        first += got;
    }
}
