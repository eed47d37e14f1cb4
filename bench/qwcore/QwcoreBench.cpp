// Speed of the library: one ordinal 1 call per window width, a 60-second 44.1 kHz run at the defaults
// (the engine's framing around the library, without files), and the floor: the transforms alone.
#include "engine/Bell.h"
#include "qwcore/Dct4.h"
#include "qwcore/Denoiser.h"
#include "qwcore/LocalCosine.h"
#include "qwcore/qwcore.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;

// Three harmonic notes with vibrato and a slow swell, plus white noise at about 10 dB SNR, in 16-bit units.
std::vector<float> noisyMusic(int samples)
{
    std::vector<float> x(samples);
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 1000.0f);
    const double notes[] = {220.0, 277.18, 329.63};
    for (int i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0.0;
        for (double f : notes) {
            for (int h = 1; h <= 6; ++h) {
                v += std::sin(2 * M_PI * h * f * (t + 0.002 * std::sin(2 * M_PI * 5 * t))) / h;
            }
        }
        x[i] = static_cast<float>(1500.0 * v * (0.6 + 0.4 * std::sin(2 * M_PI * 0.25 * t))) + noise(rng);
    }
    return x;
}

// The engine's own bell table.
std::vector<float> makeBell(int b)
{
    std::vector<float> bell(2 * b);
    MakeBell(bell.data(), static_cast<int16_t>(b));
    return bell;
}

const int16_t kDefaultShifts[11] = {0, 19, 31, 0, 0, 0, 0, 0, 0, 0, 3};

// The engine's step loop around the library at the defaults; returns the coherent signal.
void denoiseRun(const std::vector<float>& input, int w, std::vector<float>& out)
{
    const int h = w / 2, b = w / 8, n = 4 * w;
    const int steps = (static_cast<int>(input.size()) + w - 1) / w;
    std::vector<float> stream(3 * h + static_cast<size_t>(steps) * w + n, 0.0f);
    std::copy(input.begin(), input.end(), stream.begin() + 3 * h);
    const auto bell = makeBell(b);
    std::vector<float> first(n), second(n), previous(n, 0.0f), work1(n), work2(2 * n), work3(n), work4(n, 0.0f);
    const int log2n = static_cast<int>(std::log2(n));
    out.assign(static_cast<size_t>(steps) * w, 0.0f);
    for (int s = 0; s < steps; ++s) {
        std::copy_n(stream.begin() + static_cast<size_t>(s) * w, n, first.begin());
        std::copy_n(stream.begin() + static_cast<size_t>(s) * w + h, n, second.begin());
        for (float* win : {first.data(), second.data()}) {
            qwDenoiseWindow(win, log2n, 0.0001f, 0.7f, 4, 0.5f, qwCost, s, kDefaultShifts, 1, work1.data(),
                            work2.data(), work3.data(), work4.data());
        }
        qwFinishWindow(first.data() + 3 * h, b, bell.data() + b);
        qwFinishWindow(second.data() + 3 * h, b, bell.data() + b);
        float* o = out.data() + static_cast<size_t>(s) * w;
        for (int k = 0; k < h; ++k) {
            o[k] = previous[4 * h + k] + first[3 * h + k];
            o[h + k] = first[4 * h + k] + second[3 * h + k];
        }
        previous.swap(second);
    }
}

void setRealTime(benchmark::State& state, double audioSeconds)
{
    state.counters["x_real_time"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// One ordinal 1 call on a window of noisy music, per window width W (the window is 4W).
void BM_DenoiseWindow(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    qwSetThreadCount(static_cast<int>(state.range(1)));
    // Windows an eighth of a window apart, as the engine cuts them (a window shares most of its tree
    // with the one before it), 64 of them in turn.
    const auto source = noisyMusic(4 * w + 64 * w / 2);
    std::vector<float> window(4 * w), work1(4 * w), work2(8 * w), work3(4 * w), work4(4 * w);
    int step = 1;
    for (auto _ : state) {
        std::copy_n(source.begin() + (step % 64) * w / 2, 4 * w, window.begin());
        qwDenoiseWindow(window.data(), static_cast<int>(std::log2(4 * w)), 0.0001f, 0.7f, 4, 0.5f, qwCost, step++,
                        kDefaultShifts, 1, work1.data(), work2.data(), work3.data(), work4.data());
        benchmark::DoNotOptimize(window.data());
    }
    // Two calls per W output samples.
    setRealTime(state, static_cast<double>(w) / 2 / kRate);
}
BENCHMARK(BM_DenoiseWindow)
    ->ArgsProduct({{16, 64, 256, 1024, 4096}, {1}})
    ->Args({1024, 4})
    ->Unit(benchmark::kMicrosecond);

// A 60-second 44.1 kHz mono file at the defaults (W = 1024), with 1 and 4 library threads.
void BM_Run60s(benchmark::State& state)
{
    qwSetThreadCount(static_cast<int>(state.range(0)));
    static const auto input = noisyMusic(kRate * kSeconds);
    std::vector<float> out;
    for (auto _ : state) {
        denoiseRun(input, 1024, out);
        benchmark::DoNotOptimize(out.data());
    }
    setRealTime(state, kSeconds);
}
BENCHMARK(BM_Run60s)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The floor: the transforms the rule needs per window and shift, timed alone. With p extraction passes a
// shift analyses the window and p residuals (the last one for the stopping test) in the whole tree,
// synthesises p extractions, analyses the pilot in one basis and synthesises the estimate. Measured
// windows take one pass nearly always.
void BM_TransformFloor(benchmark::State& state)
{
    const int n = 4096;
    const int passes = static_cast<int>(state.range(0));
    qw::TreeGeometry g(n, 4);
    const auto x = noisyMusic(n);
    std::vector<float> tree(static_cast<size_t>(g.levels) * n), folded(n), y(n), c(n);
    qw::Dct4Scratch scratch(n);
    std::vector<qw::Leaf> leaves;
    for (int i = 0; i < g.segments(3); ++i) leaves.push_back({3, i});  // a typical basis: 512-sample segments
    for (auto _ : state) {
        qw::analyse(g, x.data(), tree.data(), folded.data(), scratch);
        for (int p = 0; p < passes; ++p) {
            qw::synthesise(g, leaves, tree.data() + 3 * n, y.data(), scratch);
            qw::analyse(g, y.data(), tree.data(), folded.data(), scratch);
        }
        qw::analyseBasis(g, leaves, x.data(), 0, c.data(), folded.data(), scratch);
        qw::synthesise(g, leaves, c.data(), y.data(), scratch);
        benchmark::DoNotOptimize(y.data());
    }
    // Three shifts and two windows per 1024 output samples.
    setRealTime(state, 1024.0 / kRate / 6);
}
BENCHMARK(BM_TransformFloor)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// A whole tree with its segments' sums of sqrt|c|, as the residual's trees are made for the stopping test.
void BM_TreeWithSums(benchmark::State& state)
{
    qw::TreeGeometry g(4096, 4);
    const auto x = noisyMusic(g.n);
    std::vector<float> tree(static_cast<size_t>(g.levels) * g.n), folded(g.n), sums((size_t{1} << g.levels) - 1);
    qw::Dct4Scratch scratch(g.n);
    for (auto _ : state) {
        qw::analyseLevels(g, x.data(), 0, g.levels, tree.data(), folded.data(), scratch, sums.data());
        benchmark::DoNotOptimize(sums.data());
    }
}
BENCHMARK(BM_TreeWithSums)->Unit(benchmark::kMicrosecond);

// One level of a tree of n = 4096: the DCT-IV of its 4096 / L segments of L samples, in one call.
void BM_Dct4Level(benchmark::State& state)
{
    const int n = 4096;
    const int length = static_cast<int>(state.range(0));
    const qw::Dct4& dct = qw::Dct4::get(length, n / length);
    const auto x = noisyMusic(n);
    std::vector<float> y(n);
    qw::Dct4Scratch scratch(n);
    for (auto _ : state) {
        scratch.run(dct, x.data(), y.data());
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_Dct4Level)->RangeMultiplier(2)->Range(32, 4096)->Unit(benchmark::kMicrosecond);

// What a window needs before the run-wide floor: its core noise and its level (a batch's first round),
// of windows an eighth apart as a run gives them.
void BM_WindowSurvey(benchmark::State& state)
{
    const int n = 4096;
    const auto source = noisyMusic(n + 8 * 4096);
    qw::WindowDenoiser denoiser(n, 4);
    int step = 0;
    for (auto _ : state) {
        const auto survey = denoiser.survey(source.data() + (step++ % 64) * (n / 8), nullptr);
        benchmark::DoNotOptimize(survey);
    }
}
BENCHMARK(BM_WindowSurvey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
