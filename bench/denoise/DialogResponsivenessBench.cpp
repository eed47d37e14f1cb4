// How alive the settings dialog stays while it denoises ten minutes of 44.1 kHz mono with the real
// library, offscreen: a 1 ms timer stands for the user's events, and the longest wait between two
// of its deliveries is the longest the interface went unanswered. A second run is stopped after
// 3 s with a click on Stop; the time until the run has returned with both files complete is how
// long Stop takes. Counters: max_gap_ms, p99_gap_ms, stop_ms, x_realtime (audio s per wall s).
#include "denoise/DenoiseDlg.h"
#include "platform/framework/App.h"
#include "view/WaveDeskView.h"
#include "wave/WaveHeader.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 600;

std::string TenMinutes()
{
    const fs::path path = fs::temp_directory_path() / "wavedesk-bench-10min.wav";
    if (fs::exists(path)) return path.string();
    std::vector<int16_t> samples(size_t{kRate} * kSeconds);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1000.0);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(
            std::clamp(std::lround(6000.0 * std::sin(i * 0.0627) + noise(random)), -32768l, 32767l));
    CFile file(path.string(), CFile::modeCreate | CFile::modeWrite);
    const DWORD bytes = static_cast<DWORD>(samples.size() * 2);
    WriteWaveHeader(file, bytes, 1, 1, kRate, kRate * 2, 2, 16);
    WriteDataChunkHeader(file, bytes);
    file.Write(samples.data(), bytes);
    file.Close();
    return path.string();
}

void BM_DialogRun(benchmark::State& state)
{
    CWinApp app("WaveDesk");
    const std::string input = TenMinutes();
    CWaveDeskDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.OnOpenDocument(input.c_str());
    CWaveDeskView view;
    doc.AddView(&view);
    view.SetWindowWidth(static_cast<int>(state.range(0)));
    const fs::path dir = fs::temp_directory_path();
    {
        CDenoiseDlg dlg(view, doc.GetPathName(), &view);
        dlg.Create(IDD_DENOISE_SETTINGS, &view);
        dlg.m_strCoherentPath = (dir / "wavedesk-bench-c.wav").string();
        dlg.m_strNoisePath = (dir / "wavedesk-bench-n.wav").string();
        dlg.m_bCoherentChosen = dlg.m_bNoiseChosen = TRUE;
        dlg.UpdateData(FALSE);
        auto* run = dynamic_cast<CButton*>(dlg.GetDlgItem(IDC_DENOISE_ALL));
        auto* stop = qobject_cast<QPushButton*>(dlg.GetDlgItem(IDC_STOP)->m_hWnd);

        for (auto _ : state) {
            std::vector<Clock::time_point> ticks;
            QTimer tick;
            tick.setTimerType(Qt::PreciseTimer);
            QObject::connect(&tick, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
            tick.start(1);
            const auto started = Clock::now();
            run->Click();
            const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
            tick.stop();
            std::vector<double> gaps;
            for (size_t i = 1; i < ticks.size(); ++i)
                gaps.push_back(std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
            std::sort(gaps.begin(), gaps.end());
            state.counters["max_gap_ms"] = gaps.empty() ? 0 : gaps.back();
            state.counters["p99_gap_ms"] = gaps.empty() ? 0 : gaps[gaps.size() * 99 / 100];
            state.counters["x_realtime"] = kSeconds / seconds;

            Clock::time_point clicked;
            QTimer::singleShot(3000, stop, [&] {
                clicked = Clock::now();
                stop->click();
            });
            run->Click();
            state.counters["stop_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - clicked).count();
        }
        dlg.DestroyWindow();
    }
    doc.RemoveView(&view);
    fs::remove(dir / "wavedesk-bench-c.wav");
    fs::remove(dir / "wavedesk-bench-n.wav");
}
BENCHMARK(BM_DialogRun)->Arg(1024)->Arg(4096)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
