// One paint of the waveform view, 1280 x 400 pixels, of a one-minute, a one-hour and a ten-hour
// recording (44.1 kHz 16-bit, mono and stereo) side by side, at 1, 128 and 16384 frames per pixel,
// and at vertical zoom 1 and 10 side by side; then what the peak summary of each costs to build
// and to keep. The minute is painted from its start, the others from their middle at a multiple of
// 16384 frames (where scrolling by screens from the start lands), and at the widest zoom also 777
// frames on (where a click in the overview may land: a column's ends then fall inside summary
// blocks and are read from the frames). The files are
// sparse but for the stretches painted, which hold a tone with noise (they are in the page cache
// when timed); the ten-hour stereo file, past what one data chunk can declare, has two.
// Counters: frames = frames a paint covers; summary_MB and file_MB = the summary's and the data's size.
#include "view/WaveformDrawing.h"
#include "wave/WaveHeader.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int kWidth = 1280;
constexpr int kHeight = 400;
constexpr int kZooms[] = {1, 128, 16384};
constexpr int64_t kMaxChunkBytes = int64_t{1} << 31;  // a data chunk's size field holds below 4 GB

struct Recording {
    std::string name;
    int channels;
    int64_t frames;
    int64_t firstFrame;  // where the screen starts
    std::string path;
    std::unique_ptr<WaveSampleSource> source;
    double buildSeconds = 0;
};

void PutU32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// The header and the data chunks' headers, the file at its full length without writing it, then
// the stretch each zoom paints.
void Make(Recording& rec)
{
    const int blockAlign = 2 * rec.channels;
    const int64_t chunkFrames = kMaxChunkBytes / blockAlign;
    CFile file(rec.path, CFile::modeCreate | CFile::modeWrite);
    WriteWaveHeader(file, 0, 1, static_cast<WORD>(rec.channels), kRate, kRate * blockAlign,
                    static_cast<WORD>(blockAlign), 16);
    int64_t offset = kWaveHeadBytes;
    std::vector<int64_t> chunkStarts;  // the file offset of each chunk's first frame
    for (int64_t done = 0; done < rec.frames; done += chunkFrames) {
        const int64_t frames = std::min(chunkFrames, rec.frames - done);
        std::string header = "data";
        PutU32(header, static_cast<uint32_t>(frames * blockAlign));
        file.Seek(offset, CFile::begin);
        file.Write(header.data(), 8);
        chunkStarts.push_back(offset + 8);
        offset += 8 + frames * blockAlign;
    }
    file.SetLength(offset);
    // All ones where the file is too long for the size field: the reader then walks the file.
    const uint32_t riffSize = offset - 8 < UINT32_MAX ? static_cast<uint32_t>(offset - 8) : UINT32_MAX;
    file.Seek(4, CFile::begin);
    file.Write(&riffSize, 4);

    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 2000.0);
    const int64_t end = std::min(rec.frames, rec.firstFrame + int64_t{kWidth} * kZooms[std::size(kZooms) - 1]);
    std::vector<int16_t> block;
    for (int64_t f = rec.firstFrame; f < end;) {
        const int64_t chunk = f / chunkFrames;
        const int64_t n = std::min({int64_t{1} << 16, end - f, (chunk + 1) * chunkFrames - f});
        block.resize(static_cast<size_t>(n * rec.channels));
        for (int64_t k = 0; k < n; ++k)
            for (int c = 0; c < rec.channels; ++c)
                block[static_cast<size_t>(k * rec.channels + c)] = static_cast<int16_t>(
                    std::lround(12000.0 * std::sin(2 * M_PI * (440.0 + 110 * c) * (f + k) / kRate) + noise(random)));
        file.Seek(chunkStarts[static_cast<size_t>(chunk)] + (f - chunk * chunkFrames) * blockAlign, CFile::begin);
        file.Write(block.data(), static_cast<UINT>(block.size() * 2));
        f += n;
    }
    file.Close();
}

// Opens rec as the document does and waits for its summary.
void Open(Recording& rec)
{
    const auto start = std::chrono::steady_clock::now();
    rec.source = WaveSampleSource::Open(rec.path);
    if (!rec.source || rec.source->FrameCount() != rec.frames) {
        std::fprintf(stderr, "%s: not read as written\n", rec.name.c_str());
        std::abort();
    }
    rec.source->WaitForSummary();
    rec.buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void PaintOneScreen(benchmark::State& state, Recording* rec, int framesPerPixel, int vertZoom, int shift)
{
    ViewState view;
    view.m_nFirstFrame = static_cast<int>(rec->firstFrame + shift);
    view.m_nFramesPerPixel = framesPerPixel;
    view.m_nVertZoom = vertZoom;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    CDC dc;
    dc.Attach(&image, 96, 96);
    const CRect client(0, 0, kWidth, kHeight);
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawWaveform(dc, client, view, rec->source.get());
        dc.SelectClipRgn(nullptr);
        benchmark::ClobberMemory();
    }
    state.counters["frames"] =
        static_cast<double>(std::min<int64_t>(int64_t{kWidth} * framesPerPixel, rec->frames - rec->firstFrame));
}

// The build happened once, at open; this reports it.
void SummaryBuild(benchmark::State& state, const Recording* rec)
{
    for (auto _ : state) state.SetIterationTime(rec->buildSeconds);
    state.counters["summary_MB"] = static_cast<double>(rec->source->Summary().Bytes()) / 1e6;
    state.counters["file_MB"] = static_cast<double>(rec->frames * 2 * rec->channels) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::string folder = (fs::temp_directory_path() / "wavedesk-paint-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    std::vector<Recording> recordings;
    for (int channels : {1, 2}) {
        const std::string layout = channels == 1 ? "/mono" : "/stereo";
        recordings.push_back({"minute" + layout, channels, int64_t{kRate} * 60, 0, {}, nullptr});
        recordings.push_back(
            {"hour" + layout, channels, int64_t{kRate} * 3600, int64_t{kRate} * 1800 / 16384 * 16384, {}, nullptr});
        recordings.push_back({"10hours" + layout,
                              channels,
                              int64_t{kRate} * 36000,
                              int64_t{kRate} * 18000 / 16384 * 16384,
                              {},
                              nullptr});
    }
    for (Recording& rec : recordings) {
        rec.path =
            folder + "/" + std::to_string(recordings.size()) + "-" + std::to_string(&rec - recordings.data()) + ".wav";
        Make(rec);
        Open(rec);
    }
    for (int zoom : kZooms)
        for (Recording& rec : recordings)
            benchmark::RegisterBenchmark(("PaintOneScreen/fpp:" + std::to_string(zoom) + "/" + rec.name).c_str(),
                                         PaintOneScreen, &rec, zoom, 1, 0)
                ->Unit(benchmark::kMicrosecond);
    for (Recording& rec : recordings)
        if (rec.firstFrame != 0)
            benchmark::RegisterBenchmark(("PaintOneScreen/fpp:16384/unaligned/" + rec.name).c_str(), PaintOneScreen,
                                         &rec, 16384, 1, 777)
                ->Unit(benchmark::kMicrosecond);
    // Vertical zoom 10 sends most of the trace beyond the clip.
    for (int zoom : {1, 128})
        for (int vertZoom : {1, 10})
            benchmark::RegisterBenchmark(("PaintOneScreen/fpp:" + std::to_string(zoom) +
                                          "/vert:" + std::to_string(vertZoom) + "/" + recordings[0].name)
                                             .c_str(),
                                         PaintOneScreen, &recordings[0], zoom, vertZoom, 0)
                ->Unit(benchmark::kMicrosecond);
    for (const Recording& rec : recordings)
        benchmark::RegisterBenchmark(("SummaryBuild/" + rec.name).c_str(), SummaryBuild, &rec)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    recordings.clear();
    fs::remove_all(folder);
    return 0;
}
