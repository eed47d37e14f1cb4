// wavedesk-denoise: the denoising run from the command line (the engine and library without windows),
// and --info, the header record of a WAV file. This file wires the options to the commands.
#include "Commands.h"

#include "denoise/RunFields.h"

#include <CLI/CLI.hpp>

#include <cstdio>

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

    RunFieldTexts texts;
    std::string window, preset, bellReach, energyThreshold, entropy, entropyRatio, shifts, timeShift, start, length;
    struct Field {
        const char* name;
        std::string* text;
        TypedField* given;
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
    for (const Field& f : fields) {
        options.push_back(app.add_option(f.name, *f.text, f.help)->type_name(f.type));
        f.given->name = f.name;
    }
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
    app.set_version_flag("--version", std::string(kProgram) + " (Quellwave) " WAVEDESK_VERSION);

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help or --version
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        Complain(e.what());
        std::fprintf(stderr, "Run with --help for more information.\n");
        return kExitBadArguments;
    }
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i]->count() > 0)
            fields[i].given->text = *fields[i].text;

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
    RunChoice choice;
    if (auto refusal = ReadRunFields(texts, choice)) {
        Complain(*refusal);
        return kExitBadArguments;
    }
    RunRequest request;
    request.settings = EngineSettings(choice.params, choice.windowWidth);
    request.start = choice.start;
    request.nFrames = choice.nFrames;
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
        return BatchCommand({request, outDir, files, force, threads}, quiet);
    if (threads > 0)
        qwSetThreadCount(threads);
    return SplitCommand(request, files[0], files[1], files[2], quiet);
}
