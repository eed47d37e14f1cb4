// wavedesk-denoise: the denoising run from the command line (the engine and library without windows),
// and --info, the header record of a WAV file.
#include "ProgressBar.h"

#include "denoise/DenoiseParams.h"
#include "denoise/DenoiseRules.h"
#include "denoise/OutputPaths.h"
#include "engine/DenoiseEngine.h"
#include "wave/SampleFormat.h"
#include "wave/WaveHeader.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr const char* kProgram = "wavedesk-denoise";
constexpr int kExitOk = 0;
constexpr int kExitFileError = 1;
constexpr int kExitBadArguments = 2;
constexpr int kExitInterrupted = 130;
constexpr const char* kMsgNotWave = "This file cannot be loaded. Maybe not a .WAV file.";
// Set to any non-empty value to have the compute time printed for the shared benchmark.
constexpr const char* kBenchEnv = "WAVEDESK_BENCH_COMPUTE";

constexpr UINT kInputMode = CFile::modeRead | CFile::shareDenyNone;
constexpr UINT kOutputMode = CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive;

std::atomic<bool> g_running{true};

void OnInterrupt(int) { g_running = false; }

void Complain(const std::string& message) { std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str()); }

std::string TagText(const char (&tag)[4])
{
    std::string text;
    for (char c : tag) {
        if (std::isprint(static_cast<unsigned char>(c))) {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            text += escaped;
        }
    }
    return text;
}

int PrintInfo(const std::string& path)
{
    WaveFileInfo info{};
    try {
        CFile file(path, kInputMode);
        if (!ReadWaveHeader(file, info)) {
            std::fprintf(stderr, "%s\n", kMsgNotWave);
            return kExitFileError;
        }
    } catch (const CFileException& e) {
        Complain(e.GetErrorMessage());
        return kExitFileError;
    }
    std::printf("ckidRiff: %s\n", TagText(info.ckidRiff).c_str());
    std::printf("cksizeRiff: %u\n", info.cksizeRiff);
    std::printf("fccWave: %s\n", TagText(info.fccWave).c_str());
    std::printf("ckidFmt: %s\n", TagText(info.ckidFmt).c_str());
    std::printf("cksizeFmt: %u\n", info.cksizeFmt);
    std::printf("wFormatTag: %u\n", info.wFormatTag);
    std::printf("nChannels: %u\n", info.nChannels);
    std::printf("nSamplesPerSec: %u\n", info.nSamplesPerSec);
    std::printf("nAvgBytesPerSec: %u\n", info.nAvgBytesPerSec);
    std::printf("nBlockAlign: %u\n", info.nBlockAlign);
    std::printf("wBitsPerSample: %u\n", info.wBitsPerSample);
    std::printf("dwDataOffset: %u\n", info.dwDataOffset);
    std::printf("dwFrameCount: %u\n", info.dwFrameCount);
    return kExitOk;
}

// The option texts as typed; empty optionals were not given.
struct OptionTexts {
    std::optional<std::string> window, preset, bellReach, energyThreshold, entropy, entropyRatio, shifts, timeShift,
        start, length;
};

struct RunRequest {
    DenoiseSettings settings;
    uint32_t start = 0;
    uint32_t nFrames = 0;  // 0: the whole file
};

// Checks the options in the settings dialog's order with its messages; returns the first refusal.
std::optional<std::string> BuildRequest(const OptionTexts& t, RunRequest& request)
{
    const DenoiseParams defaults;
    DenoisePreset preset{defaults.dEnergyThreshold, defaults.dEntropy, defaults.dEntropyRatio, {}, defaults.nTimeShift};
    for (int i = 0; i < kFreqShiftEntries; ++i)
        preset.nFreqShifts[i] = static_cast<int16_t>(defaults.nFreqShifts[i]);

    std::optional<std::string> refusal;
    auto integer = [&](const char* name, const std::optional<std::string>& text, IntegerBounds bounds,
                       int64_t fallback) -> int64_t {
        if (refusal || !text)
            return fallback;
        const FieldValue<int64_t> v = ReadIntegerField(*text, bounds);
        if (auto* message = std::get_if<std::string>(&v)) {
            refusal = std::string(name) + ": " + *message;
            return fallback;
        }
        return std::get<int64_t>(v);
    };
    auto number = [&](const char* name, const std::optional<std::string>& text, double fallback) -> double {
        if (refusal || !text)
            return fallback;
        const FieldValue<double> v = ReadFractionField(*text);
        if (auto* message = std::get_if<std::string>(&v)) {
            refusal = std::string(name) + ": " + *message;
            return fallback;
        }
        return std::get<double>(v);
    };

    const int64_t presetNumber = integer("--preset", t.preset, {1, 2}, 0);
    if (presetNumber == 1)
        preset = kDefault1;
    else if (presetNumber == 2)
        preset = kDefault2;

    DenoiseSettings& s = request.settings;
    s.dEnergyThreshold = number("--energy-threshold", t.energyThreshold, preset.dEnergyThreshold);
    s.dEntropyRatio = number("--entropy-ratio", t.entropyRatio, preset.dEntropyRatio);
    s.dEntropy = number("--entropy", t.entropy, preset.dEntropy);
    request.start = static_cast<uint32_t>(integer("--start", t.start, kSelectionFrames, 0));
    // A selection of no frames would select nothing: the dialog's "Denoise selection" is disabled then.
    request.nFrames = static_cast<uint32_t>(integer("--length", t.length, {1, kSelectionFrames.high}, 0));
    const int64_t width = integer("--window", t.window, {INT32_MIN, INT32_MAX}, 1024);
    if (!refusal)
        if (auto message = CheckRunWindowWidth(width))
            refusal = "--window: " + *message;
    s.nWindowWidth = static_cast<int32_t>(width);
    s.nWindowLog2 = 0;
    while ((1 << s.nWindowLog2) < s.nWindowWidth)
        ++s.nWindowLog2;
    s.nBellReachLog2 = static_cast<int32_t>(integer("--bell-reach-log2", t.bellReach, kBellReachLog2, defaults.nBellReachLog2));
    const int64_t timeShift = integer("--time-shift", t.timeShift, kTimeShift, preset.nTimeShift);
    integer("--bell-reach-log2", t.bellReach ? t.bellReach : std::to_string(s.nBellReachLog2),
            BellReachLog2ForWindow(s.nWindowLog2), 0);
    if (refusal)
        return refusal;

    ReadFreqShifts(t.shifts ? *t.shifts : FormatFreqShifts(preset.nFreqShifts), s.nFreqShifts);
    if (auto message = CheckFreqShifts(s.nFreqShifts, s.nWindowWidth))
        return "--shifts: " + *message;
    if (auto message = CheckBounds(timeShift, RunTimeShift(s.nWindowWidth)))
        return "--time-shift: " + *message;
    s.nTimeShift = static_cast<int16_t>(timeShift);
    return std::nullopt;
}

class NoMessages : public IMessagePump {
public:
    void DispatchOne() override {}
};

void WriteHeaders(CFile& file, DWORD dataBytes, const WaveFileInfo& info)
{
    file.SeekToBegin();
    WriteWaveHeader(file, dataBytes, OutputFormatTag(info.wFormatTag), info.nChannels, info.nSamplesPerSec, info.nAvgBytesPerSec,
                    info.nBlockAlign, info.wBitsPerSample);
    WriteDataChunkHeader(file, dataBytes);
}

// The run's sequence: the input opened read-only and placed at the first frame, each output created
// only after its path was found to be neither the input nor the other output, provisional headers,
// the engine, final headers from the byte counts, closing noise, coherent, input.
int Denoise(const RunRequest& request, const std::string& inputPath, const std::string& coherentPath,
            const std::string& noisePath, bool quiet)
{
    if (auto refusal = CheckOutputPaths(inputPath, coherentPath, noisePath)) {
        Complain(*refusal);
        return kExitBadArguments;
    }
    try {
        CFile input(inputPath, kInputMode);
        WaveFileInfo info{};
        if (!ReadWaveHeader(input, info)) {
            std::fprintf(stderr, "%s\n", kMsgNotWave);
            return kExitFileError;
        }
        if (auto why = CheckDenoiseFormat(info, ReadSampleFormat(input, info))) {
            Complain(*why);
            return kExitFileError;
        }
        if (info.dwDataOffset != kNoData)
            input.Seek(int64_t{info.dwDataOffset} + int64_t{request.start} * info.nBlockAlign, CFile::begin);
        else
            input.SeekToEnd();

        CFile coherent(coherentPath, kOutputMode);
        WriteHeaders(coherent, 0, info);
        CFile noise(noisePath, kOutputMode);
        WriteHeaders(noise, 0, info);

        ProgressBar progress(stderr, !quiet && ::isatty(STDERR_FILENO));
        NoMessages pump;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        action.sa_flags = SA_RESETHAND;  // a second Ctrl+C ends the process at once
        sigaction(SIGINT, &action, nullptr);

        CDenoiseEngine engine(*qwEntryPoints(), request.settings, progress, pump, g_running);
        DWORD coherentBytes = 0, noiseBytes = 0;
        const auto started = std::chrono::steady_clock::now();
        const DenoiseResult result =
            engine.Denoise(&input, &coherent, &noise, &info, request.nFrames, &coherentBytes, &noiseBytes);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        progress.Finish();
        signal(SIGINT, SIG_DFL);

        WriteHeaders(coherent, coherentBytes, info);
        WriteHeaders(noise, noiseBytes, info);
        noise.Close();
        coherent.Close();
        input.Close();

        const char* bench = std::getenv(kBenchEnv);
        if (bench && *bench)
            std::fprintf(stderr, "BENCH_COMPUTE_S=%.6f\n", seconds);
        if (result.status == DenoiseStatus::stopped) {
            Complain(result.Message());
            return kExitInterrupted;
        }
        if (!result.Succeeded()) {
            Complain(result.Message());
            return kExitFileError;
        }
        if (!quiet) {
            const unsigned frames = info.nBlockAlign ? coherentBytes / info.nBlockAlign : 0;
            std::fprintf(stderr, "%s: %u frames split into %s and %s in %.2f s\n", kProgram, frames,
                         coherentPath.c_str(), noisePath.c_str(), seconds);
        }
        return kExitOk;
    } catch (const CFileException& e) {
        Complain(e.GetErrorMessage());
        return kExitFileError;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Splits a WAV recording (8-, 16-, 24- or 32-bit integer PCM) into a coherent file and a noise "
                 "file, the input minus the coherent part. Both outputs have the input's format and length.",
                 kProgram};
    app.get_formatter()->column_width(34);

    std::string infoPath, inputPath, coherentPath, noisePath;
    app.add_option("--info", infoPath, "Print the header record of a WAV file, one 'name: value' line per field")
        ->type_name("FILE");
    app.add_option("INPUT", inputPath, "The WAV file to denoise (only read)");
    app.add_option("COHERENT", coherentPath, "The coherent output WAV file (created or replaced)");
    app.add_option("NOISE", noisePath, "The noise output WAV file (created or replaced)");

    OptionTexts texts;
    std::string window, preset, bellReach, energyThreshold, entropy, entropyRatio, shifts, timeShift, start, length;
    struct Field {
        const char* name;
        std::string* text;
        std::optional<std::string>* given;
        const char* type;
        const char* help;
    };
    const Field fields[] = {
        {"--window", &window, &texts.window, "W", "Window width in samples, a power of two 16..4096 (default 1024)"},
        {"--preset", &preset, &texts.preset, "1|2",
         "Start from Default 1 (the defaults) or Default 2 (removes more); other options override it"},
        {"--bell-reach-log2", &bellReach, &texts.bellReach, "N", "Log2 of bell reach, 2..12 and 2..log2(W)+2 (default 4)"},
        {"--energy-threshold", &energyThreshold, &texts.energyThreshold, "X", "Energy threshold, 0..1 (default 0.0001)"},
        {"--entropy", &entropy, &texts.entropy, "X", "Entropy, 0..1 (default 0.5)"},
        {"--entropy-ratio", &entropyRatio, &texts.entropyRatio, "X", "Entropy ratio, 0..1 (default 0.7)"},
        {"--shifts", &shifts, &texts.shifts, "\"S ...\"",
         "Frequency shifts, up to nine, each above 0 and below W/2 (default \"19 31\")"},
        {"--time-shift", &timeShift, &texts.timeShift, "T", "Zero samples put before the input, 0..2048 and below W (default 0)"},
        {"--start", &start, &texts.start, "FRAME", "First frame of a selection"},
        {"--length", &length, &texts.length, "FRAMES", "Frames of a selection, clipped to the end of the data"},
    };
    std::vector<CLI::Option*> options;
    for (const Field& f : fields)
        options.push_back(app.add_option(f.name, *f.text, f.help)->type_name(f.type));
    options[8]->needs(options[9]);
    bool quiet = false;
    app.add_flag("-q,--quiet", quiet, "No progress bar and no summary");
    int threads = 0;
    app.add_option("--threads", threads, "Threads the denoising library uses (default: QWCORE_THREADS, else every core)")
        ->type_name("N")
        ->check(CLI::Range(1, 256));

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        Complain(e.what());
        std::fprintf(stderr, "Run with --help for more information.\n");
        return kExitBadArguments;
    }
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->count() > 0)
            *fields[i].given = *fields[i].text;

    if (app.count("--info") > 0) {
        if (app.count("INPUT") > 0) {
            Complain("--info takes one file and no other files.");
            return kExitBadArguments;
        }
        return PrintInfo(infoPath);
    }
    if (app.count("NOISE") == 0) {
        Complain("expected INPUT COHERENT NOISE (or --info FILE); run with --help for more information.");
        return kExitBadArguments;
    }
    RunRequest request;
    if (auto refusal = BuildRequest(texts, request)) {
        Complain(*refusal);
        return kExitBadArguments;
    }
    if (threads > 0)
        qwSetThreadCount(threads);
    return Denoise(request, inputPath, coherentPath, noisePath, quiet);
}
