// The sound output on SDL's disk driver writing into a pipe: how long from the play command (open
// and play, as the view sends them, or close, open and play for a restart) until the first of the
// file's samples reaches the device; beside it, in the same run, a bare SDL output opened and
// started the same way, the least any player on SDL can take. Then a one-hour recording played
// from disk to its end, with the process's peak resident memory before and after.
#include "tests/playback/SoundFixture.h"

#include "playback/Mci.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A pipe the disk driver writes into, drained by a thread that notes when the first byte that is
// not silence arrives.
class DevicePipe {
public:
    DevicePipe()
    {
        m_path = m_dir.Path("device.fifo");
        if (mkfifo(m_path.c_str(), 0600) != 0) throw std::runtime_error("no fifo");
        // A writer of our own keeps the pipe open between outputs, so reads block instead of
        // returning end of file, and the thread wakes the moment bytes arrive.
        m_fd = open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        m_keepOpen = open(m_path.c_str(), O_WRONLY);
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_reader = std::thread([this] { Drain(); });
    }
    ~DevicePipe()
    {
        m_stop = true;
        const char wake = 0;
        (void)!write(m_keepOpen, &wake, 1);
        m_reader.join();
        close(m_keepOpen);
        close(m_fd);
    }
    const std::string& Path() const { return m_path; }

    void Arm()
    {
        std::lock_guard lock(m_mutex);
        m_sound.reset();
    }
    Clock::time_point WaitForSound()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_sound.has_value(); });
        return *m_sound;
    }

private:
    void Drain()
    {
        char buffer[1 << 16];
        while (!m_stop) {
            const ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n <= 0) continue;
            const auto now = Clock::now();
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] != 0) {
                    std::lock_guard lock(m_mutex);
                    if (!m_sound) m_sound = now;
                    m_changed.notify_all();
                    break;
                }
        }
    }

    TempDir m_dir;
    std::string m_path;
    int m_fd = -1;
    int m_keepOpen = -1;
    std::thread m_reader;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<Clock::time_point> m_sound;
};

struct Setup {
    TempDir dir;
    DevicePipe pipe;
    std::string wave, silent;  // the silent one plays before a restart without being taken for sound
    Setup()
    {
        UseDiskSound(pipe.Path());
        wave = dir.Write("ten seconds.wav", PlainWave(Ramp(16, 2, 441000, 44100)));
        Recording quiet{16, 2, 44100, 1, std::vector<int32_t>(441000 * 2, 0)};
        silent = dir.Write("silence.wav", PlainWave(quiet));
    }
};

Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

void Send(const std::string& command)
{
    if (MCIERROR error = mciSendStringA(command.c_str(), nullptr, 0, [](UINT, MCIDEVICEID) {}))
        throw std::runtime_error(command + ": error " + std::to_string(error));
}

// Arg 0: from idle (open, play); 1: while playing (close, open, play), as Play all twice.
void BM_PlayCommandToFirstSamples(benchmark::State& state)
{
    Setup& s = TheSetup();
    const bool restart = state.range(0) == 1;
    const std::string open = "open \"" + s.wave + "\" alias theFile";
    for (auto _ : state) {
        if (restart) {
            Send("open \"" + s.silent + "\" alias theFile");
            Send("play theFile from 1 notify");
        }
        s.pipe.Arm();
        const auto start = Clock::now();
        if (restart) Send("close theFile");
        Send(open);
        Send("play theFile from 1 notify");
        const auto sound = s.pipe.WaitForSound();
        state.SetIterationTime(std::chrono::duration<double>(sound - start).count());
        Send("close theFile");
    }
}
BENCHMARK(BM_PlayCommandToFirstSamples)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

// The same hand-off with nothing but SDL: open an output of the same buffer size and start it.
void BM_BareSdlToFirstSamples(benchmark::State& state)
{
    Setup& s = TheSetup();
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    for (auto _ : state) {
        s.pipe.Arm();
        const auto start = Clock::now();
        SDL_AudioSpec wanted{};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16LSB;
        wanted.channels = 2;
        wanted.samples = 1024;
        wanted.callback = [](void*, Uint8* stream, int len) { SDL_memset(stream, 1, static_cast<size_t>(len)); };
        const SDL_AudioDeviceID output = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        SDL_PauseAudioDevice(output, 0);
        const auto sound = s.pipe.WaitForSound();
        state.SetIterationTime(std::chrono::duration<double>(sound - start).count());
        SDL_CloseAudioDevice(output);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
BENCHMARK(BM_BareSdlToFirstSamples)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

double PeakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One hour of 44.1 kHz stereo 16-bit (635 MB, a sparse file) played to its end into /dev/null.
void BM_PlayOneHourFromDisk(benchmark::State& state)
{
    const std::string pipe = TheSetup().pipe.Path();  // chooses the disk driver
    TempDir dir;
    Recording r{16, 2, 44100, 1, {}};
    const uint32_t bytes = 3600u * 44100u * 4u;
    const std::string path = dir.Write("one hour.wav", Riff(r.FormatChunk() + "data" + U32(bytes)));
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + bytes);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    const double before = PeakRssMegabytes();
    for (auto _ : state) {
        done = false;
        if (mciSendStringA(("open \"" + path + "\" alias theFile").c_str(), nullptr, 0, {}) ||
            mciSendStringA("play theFile from 0 notify", nullptr, 0, [&](UINT, MCIDEVICEID) {
                std::lock_guard lock(mutex);
                done = true;
                ended.notify_all();
            })) {
            state.SkipWithError("the hour did not play");
            break;
        }
        std::unique_lock lock(mutex);
        ended.wait(lock, [&] { return done; });
        lock.unlock();
        mciSendStringA("close theFile", nullptr, 0, {});
    }
    state.counters["peak_rss_mb_before"] = before;
    state.counters["peak_rss_mb_after"] = PeakRssMegabytes();
    state.counters["x_realtime"] =
        benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    setenv("SDL_DISKAUDIOFILE", pipe.c_str(), 1);
}
BENCHMARK(BM_PlayOneHourFromDisk)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
