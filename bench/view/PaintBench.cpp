// One paint of the waveform view, 1280 x 400 pixels, of a one-minute and a one-hour recording
// (44.1 kHz mono 16-bit) side by side, at 1 and 128 frames per pixel and at the widest zoom
// (16384): a paint reads only the frames it shows, so its cost follows the zoom, not the length.
// At 128 frames per pixel also at vertical zoom 10. The minute is painted from its start, the hour from its middle. The files are sparse but for
// the stretches painted, which hold a tone with noise; they are in the page cache when timed.
// Counters: frames = frames a paint covers (the minute ends inside the widest screen).
#include "view/WaveformDrawing.h"
#include "wave/WaveHeader.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cmath>
#include <cstdlib>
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

struct Recording {
    const char* name;
    int64_t frames;
    int64_t firstFrame;  // where the screen starts
    std::string path;
    std::unique_ptr<WaveSampleSource> source;
};

// Writes the header, makes the file its full length without writing it, then fills the stretch
// each zoom paints.
void Make(Recording& rec)
{
    const int64_t bytes = rec.frames * 2;
    {
        CFile file(rec.path, CFile::modeCreate | CFile::modeWrite);
        WriteWaveHeader(file, static_cast<DWORD>(bytes), 1, 1, kRate, kRate * 2, 2, 16);
        WriteDataChunkHeader(file, static_cast<DWORD>(bytes));
        file.SetLength(kWrittenHeaderBytes + bytes);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 2000.0);
        const int64_t end = std::min(rec.frames, rec.firstFrame + int64_t{kWidth} * kZooms[std::size(kZooms) - 1]);
        std::vector<int16_t> block(1 << 16);
        file.Seek(kWrittenHeaderBytes + rec.firstFrame * 2, CFile::begin);
        for (int64_t f = rec.firstFrame; f < end;) {
            const int64_t n = std::min<int64_t>(static_cast<int64_t>(block.size()), end - f);
            for (int64_t k = 0; k < n; ++k)
                block[k] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2 * M_PI * 440.0 * (f + k) / kRate) + noise(random)));
            file.Write(block.data(), static_cast<UINT>(n * 2));
            f += n;
        }
        file.Close();
    }
    rec.source = WaveSampleSource::Open(rec.path);
    if (!rec.source) std::abort();
    rec.source->WaitForSummary();
}

void PaintOneScreen(benchmark::State& state, const Recording* rec, int framesPerPixel, int vertZoom)
{
    ViewState view;
    view.m_nFirstFrame = static_cast<int>(rec->firstFrame);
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

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    std::string folder = (fs::temp_directory_path() / "wavedesk-paint-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    Recording minute{"minute", int64_t{kRate} * 60, 0, folder + "/minute.wav", nullptr};
    Recording hour{"hour", int64_t{kRate} * 3600, int64_t{kRate} * 1800, folder + "/hour.wav", nullptr};
    Make(minute);
    Make(hour);
    for (int zoom : kZooms)
        for (const Recording* rec : {&minute, &hour})
            benchmark::RegisterBenchmark(("PaintOneScreen/fpp:" + std::to_string(zoom) + "/" + rec->name).c_str(),
                                         PaintOneScreen, rec, zoom, 1)
                ->Unit(benchmark::kMicrosecond);
    // Vertical zoom 10 sends most of the trace beyond the clip.
    for (const Recording* rec : {&minute, &hour})
        benchmark::RegisterBenchmark((std::string("PaintOneScreen/fpp:128/vert:10/") + rec->name).c_str(), PaintOneScreen,
                                     rec, 128, 10)
            ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(folder);
    return 0;
}
