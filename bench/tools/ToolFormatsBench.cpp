// The tool on the same audio as WAV and as FLAC, in pairs in one run: the FLAC path (libsndfile's
// decoding, a scratch WAV, encoding into the staged outputs) against the WAV path's wall time, and each
// run's peak memory at two lengths, which must not grow with the length.
// Counters: wav_s, flac_s = wall seconds of one split; flac_vs_wav = flac_s / wav_s;
// wav_rss_MB, flac_rss_MB = the tool's peak resident memory.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

struct Run {
    double seconds = 0;
    double peakMegabytes = 0;
};

// One split by the tool, timed, with its own peak memory (wait4 gives the child's alone).
Run RunTool(const std::string& input, const std::string& coherent, const std::string& noise)
{
    std::vector<std::string> args = {WAVEDESK_DENOISE, "--quiet", "--threads", "4", input, coherent, noise};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, WAVEDESK_DENOISE, nullptr, nullptr, argv.data(), environ) != 0) std::abort();
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
    Run run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

// seconds of a chord with vibrato in white noise, stereo 16-bit, as WAV and as FLAC.
struct Inputs {
    std::string folder, wav, flac;
};

Inputs MakeInputs(int seconds)
{
    static std::map<int, Inputs> made;
    if (auto it = made.find(seconds); it != made.end()) return it->second;
    Inputs in;
    in.folder =
        (std::filesystem::temp_directory_path() / ("wavedesk-formats-bench-" + std::to_string(seconds))).string();
    std::filesystem::create_directories(in.folder);
    in.wav = in.folder + "/in.wav";
    in.flac = in.folder + "/in.flac";
    for (const auto& [path, format] :
         {std::pair{in.wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, std::pair{in.flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}}) {
        SF_INFO info{};
        info.format = format;
        info.channels = kChannels;
        info.samplerate = kRate;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        std::vector<float> block(static_cast<size_t>(kRate) * kChannels);
        uint32_t seed = 1;
        for (int s = 0; s < seconds; ++s) {
            for (int i = 0; i < kRate; ++i) {
                const double t = (static_cast<double>(s) * kRate + i) / kRate;
                const double chord = 0.2 * (std::sin(2 * M_PI * 220 * t + 0.5 * std::sin(2 * M_PI * 5 * t)) +
                                            std::sin(2 * M_PI * 277.2 * t) + std::sin(2 * M_PI * 329.6 * t));
                for (int c = 0; c < kChannels; ++c) {
                    seed = seed * 1664525u + 1013904223u;
                    block[static_cast<size_t>(i) * kChannels + c] =
                        static_cast<float>(chord + 0.05 * (static_cast<double>(seed >> 8) / (1 << 24) - 0.5));
                }
            }
            sf_writef_float(file, block.data(), kRate);
        }
        sf_close(file);
    }
    made[seconds] = in;
    return in;
}

void BM_FlacBesideWav(benchmark::State& state)
{
    const Inputs in = MakeInputs(static_cast<int>(state.range(0)));
    Run wav, flac;
    for (auto _ : state) {
        const Run w = RunTool(in.wav, in.folder + "/c.wav", in.folder + "/n.wav");
        const Run f = RunTool(in.flac, in.folder + "/c.flac", in.folder + "/n.flac");
        wav.seconds += w.seconds;
        flac.seconds += f.seconds;
        wav.peakMegabytes = std::max(wav.peakMegabytes, w.peakMegabytes);
        flac.peakMegabytes = std::max(flac.peakMegabytes, f.peakMegabytes);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["wav_s"] = wav.seconds / n;
    state.counters["flac_s"] = flac.seconds / n;
    state.counters["flac_vs_wav"] = flac.seconds / wav.seconds;
    state.counters["wav_rss_MB"] = wav.peakMegabytes;
    state.counters["flac_rss_MB"] = flac.peakMegabytes;
}
BENCHMARK(BM_FlacBesideWav)->Arg(60)->Arg(600)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
