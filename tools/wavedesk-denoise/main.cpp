// wavedesk-denoise: the denoising run from the command line (the engine and library without windows),
// and --info, the header record of a WAV file.
#include "BatchRun.h"
#include "ProgressBar.h"
#include "SplitRun.h"
#include "StopSignals.h"

#include "denoise/DenoiseParams.h"
#include "denoise/DenoiseRules.h"
#include "engine/DenoiseEngine.h"
#include "engine/RunFiles.h"
#include "wave/SampleFormat.h"
#include "wave/WaveHeader.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

constexpr const char* kProgram = "wavedesk-denoise";
// Set to any non-empty value to have the compute time printed for the shared benchmark.
constexpr const char* kBenchEnv = "WAVEDESK_BENCH_COMPUTE";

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
    if (auto refusal = CheckInputFile(path)) {
        Complain(*refusal);
        return kExitFileError;
    }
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

    if (auto message = ReadFreqShifts(t.shifts ? *t.shifts : FormatFreqShifts(preset.nFreqShifts), s.nFreqShifts))
        return "--shifts: " + *message;
    if (auto message = CheckFreqShifts(s.nFreqShifts, s.nWindowWidth))
        return "--shifts: " + *message;
    if (auto message = CheckBounds(timeShift, RunTimeShift(s.nWindowWidth)))
        return "--time-shift: " + *message;
    s.nTimeShift = static_cast<int16_t>(timeShift);
    return std::nullopt;
}

// "START:LENGTH" in frames, START from 0 and LENGTH from 1, both within a WAV file's frame count.
std::optional<std::pair<int64_t, int64_t>> ReadFrameRange(const std::string& text)
{
    const size_t colon = text.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    const FieldValue<int64_t> start = ReadIntegerField(text.substr(0, colon), kSelectionFrames);
    const FieldValue<int64_t> length = ReadIntegerField(text.substr(colon + 1), {1, kSelectionFrames.high});
    if (!std::holds_alternative<int64_t>(start) || !std::holds_alternative<int64_t>(length))
        return std::nullopt;
    return std::make_pair(std::get<int64_t>(start), std::get<int64_t>(length));
}

std::string SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    }
    return "signal " + std::to_string(signal);
}

int Denoise(const RunRequest& request, const std::string& inputPath, const std::string& coherentPath,
            const std::string& noisePath, bool quiet)
{
    const StopSignals stop;
    ProgressBar progress(stderr, !quiet && ::isatty(STDERR_FILENO));
    const SplitOutcome outcome = SplitFile(request, inputPath, coherentPath, noisePath, progress, stop.Running());
    progress.Finish(outcome.exitStatus == kExitOk && !outcome.stopped);

    const char* bench = std::getenv(kBenchEnv);
    if (bench && *bench && outcome.exitStatus == kExitOk)
        std::fprintf(stderr, "BENCH_COMPUTE_S=%.6f\n", outcome.seconds);
    // A stop that made a system call fail (it interrupts a blocked open or read) is still a stop.
    if (outcome.stopped || (outcome.exitStatus != kExitOk && stop.Received())) {
        Complain("stopped by " + SignalName(stop.Received()) + "; no output was replaced.");
        return StoppedExitStatus(stop.Received());
    }
    if (outcome.exitStatus != kExitOk) {
        Complain(outcome.message);
        return outcome.exitStatus;
    }
    if (!quiet)
        std::fprintf(stderr, "%s: %u frames split into %s and %s in %.2f s\n", kProgram, outcome.frames,
                     coherentPath.c_str(), noisePath.c_str(), outcome.seconds);
    return kExitOk;
}

std::string Files(size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

int DenoiseBatch(const BatchRequest& request, bool quiet)
{
    if (auto refusal = CheckBatch(request)) {
        Complain(*refusal);
        return kExitBadArguments;
    }
    const StopSignals stop;
    BatchProgress progress(stderr, !quiet && ::isatty(STDERR_FILENO), BatchWeights(request));
    const auto started = std::chrono::steady_clock::now();
    const BatchOutcome outcome = RunBatch(request, progress, stop.Running());
    progress.Finish();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const size_t files = request.inputs.size();
    if (outcome.stopped) {
        Complain("stopped by " + SignalName(stop.Received()) + "; " + std::to_string(outcome.done) + " of " +
                 Files(files) + " split, the rest left as they were.");
        return StoppedExitStatus(stop.Received());
    }
    if (outcome.failed > 0) {
        Complain(std::to_string(outcome.failed) + " of " + Files(files) + " failed; " + std::to_string(outcome.done) +
                 " split into " + request.outDir + ".");
        return kExitFileError;
    }
    if (!quiet)
        std::fprintf(stderr, "%s: %s split into %s in %.2f s\n", kProgram, Files(files).c_str(), request.outDir.c_str(),
                     seconds);
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Splits a WAV recording (8-, 16-, 24- or 32-bit integer PCM) into a coherent file and a noise "
                 "file, the input minus the coherent part. Both outputs have the input's format and length.",
                 kProgram};
    app.get_formatter()->column_width(34);

    std::string infoPath, outDir;
    std::vector<std::string> files;
    app.add_option("--info", infoPath, "Print the header record of a WAV file, one 'name: value' line per field")
        ->type_name("FILE");
    app.add_option("FILE", files,
                   "INPUT COHERENT NOISE: the WAV file to denoise (only read) and the two outputs (created or "
                   "replaced); with --out-dir, the WAV files to denoise")
        ->type_name("");
    app.add_option("--out-dir", outDir,
                   "Split every FILE into DIR/NAME.coherent.wav and DIR/NAME.noise.wav, NAME the file's name "
                   "without its extension; a file that fails is reported and the others are still done")
        ->type_name("DIR");
    bool force = false;
    app.add_flag("--force", force, "With --out-dir, replace outputs that exist (by default that file fails)");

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
    std::string noiseSample;
    app.add_option("--noise-sample", noiseSample,
                   "A WAV file of the noise alone (the input's rate and channels; a fraction of a second will do, longer is steadier): the noise's "
                   "level is taken from it per frequency instead of estimated, for hum and other coloured noise")
        ->type_name("FILE");
    std::string noiseFrom;
    app.add_option("--noise-from", noiseFrom,
                   "Frames of the input itself that hold the noise alone (a pause, the room before the take), "
                   "as --noise-sample takes a file")
        ->type_name("START:LENGTH")
        ->excludes("--noise-sample");
    std::string noiseMode = "blind";
    app.add_option("--noise", noiseMode,
                   "blind (the default): one noise level per window, estimated from it; adaptive: the noise's level "
                   "followed through the recording per frequency band, for coloured noise and noise that changes")
        ->type_name("blind|adaptive")
        ->check(CLI::IsMember({"blind", "adaptive"}))
        ->excludes("--noise-sample")
        ->excludes("--noise-from");
    int threads = 0;
    app.add_option("--threads", threads, "Threads the denoising library uses (default: QWCORE_THREADS, else every core); with --out-dir, "
                   "the threads of the whole batch")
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
        if (!files.empty() || !outDir.empty()) {
            Complain("--info takes one file and no other files.");
            return kExitBadArguments;
        }
        return PrintInfo(infoPath);
    }
    const bool batch = app.count("--out-dir") > 0;
    if (batch ? files.empty() : files.size() != 3) {
        Complain("expected INPUT COHERENT NOISE, --out-dir DIR FILE... or --info FILE; run with --help for more "
                 "information.");
        return kExitBadArguments;
    }
    if (force && !batch) {
        Complain("--force goes with --out-dir: INPUT COHERENT NOISE always replaces its outputs.");
        return kExitBadArguments;
    }
    RunRequest request;
    if (auto refusal = BuildRequest(texts, request)) {
        Complain(*refusal);
        return kExitBadArguments;
    }
    request.noiseSample = noiseSample;
    request.settings.bFollowNoise = noiseMode == "adaptive";
    if (app.count("--noise-from") > 0) {
        const std::optional<std::pair<int64_t, int64_t>> range = ReadFrameRange(noiseFrom);
        if (!range) {
            Complain("--noise-from: expected START:LENGTH, two whole numbers of frames, the length above 0; got \"" +
                     noiseFrom + "\".");
            return kExitBadArguments;
        }
        request.noiseFromStart = range->first;
        request.noiseFromLength = range->second;
    }
    if (batch)
        return DenoiseBatch({request, outDir, files, force, threads}, quiet);
    if (threads > 0)
        qwSetThreadCount(threads);
    return Denoise(request, files[0], files[1], files[2], quiet);
}
