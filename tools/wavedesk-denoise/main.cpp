// wavedesk-denoise: the denoising run from the command line (the engine and library without windows),
// and --info, what recordings hold. This file wires the options to the commands.
#include "Commands.h"

#include "denoise/RunFields.h"

#include <CLI/CLI.hpp>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <tuple>

namespace {

// The run's fields as the options give them; each field's text is kept only when it was given.
struct Field {
    const char* name;
    // Points to the member of RunFieldTexts that this row fills, so one table drives the
    // registration, the naming and the copying of the typed text.
    TypedField RunFieldTexts::*given;
    const char* type;
    const char* help;
};
// The row order is relied on: a row's index also picks its slot in Options::fieldTexts and its
// entry in the list AddRunFields returns, and that function finds --start and --length by their
// positions 8 and 9.
const Field kFields[] = {
    {"--window", &RunFieldTexts::window, "W", "Window width in samples, a power of two 16..4096 (default 1024)"},
    {"--preset", &RunFieldTexts::preset, "1|2",
     "Start from Default 1 (the defaults) or Default 2 (a sparser basis search that stops sooner; it removes "
     "about what Default 1 does); other options override it"},
    {"--bell-reach-log2", &RunFieldTexts::bellReach, "N", "Log2 of bell reach, 2..12 and 2..log2(W)+2 (default 4)"},
    {"--energy-threshold", &RunFieldTexts::energyThreshold, "X", "Energy threshold, 0..1 (default 0.0001)"},
    {"--entropy", &RunFieldTexts::entropy, "X", "Entropy, 0..1 (default 0.5)"},
    {"--entropy-ratio", &RunFieldTexts::entropyRatio, "X", "Entropy ratio, 0..1 (default 0.7)"},
    {"--shifts", &RunFieldTexts::shifts, "\"S ...\"",
     "Frequency shifts, up to nine, each above 0 and below W/2 (default \"19 31\")"},
    {"--time-shift", &RunFieldTexts::timeShift, "T",
     "Zero samples put before the input, 0..2048 and below W (default 0)"},
    {"--start", &RunFieldTexts::start, "FRAME", "First frame of a selection"},
    {"--length", &RunFieldTexts::length, "FRAMES", "Frames of a selection, clipped to the end of the data"},
};

// --sample-format's values.
const std::pair<const char*, OutputSampleFormat> kSampleFormats[] = {{"same", OutputSampleFormat::same},
                                                                     {"16", OutputSampleFormat::int16},
                                                                     {"24", OutputSampleFormat::int24},
                                                                     {"32", OutputSampleFormat::int32},
                                                                     {"float", OutputSampleFormat::float32}};

// Every option's value as parsed.
struct Options {
    // json has a meaning only together with info; RunCommand refuses it alone.
    bool info = false, json = false;
    std::string outDir;
    std::vector<std::string> files;
    bool force = false;
    bool skipExisting = false, recursive = false, nulSeparated = false;
    std::string filesFrom, report, shard;
    bool quiet = false;
    RunFieldTexts texts;
    // One slot for each row of kFields, at the same index. The parser writes here first; main
    // copies a slot into texts only if its option was given.
    std::array<std::string, std::size(kFields)> fieldTexts;
    std::string noiseSample, noiseFrom;
    std::string noiseMode = "blind";
    std::string format = "same";
    std::string sampleFormat = "same";
    // 0 means not given: the option itself accepts 1 to 256, so 0 cannot come from the command
    // line.
    int threads = 0;
};

// Binds each option to a member of o by reference and reads nothing yet; the values appear when
// main calls parse. The object must therefore stay alive and in place until then. Rules that span
// several options, such as which ones need --out-dir, are left to RunCommand.
void AddFileOptions(CLI::App& app, Options& o)
{
    app.add_flag(
        "--info", o.info,
        "Print what each FILE holds, one 'name: value' line each (a WAV file's header record first): container, "
        "encoding, channels, rate, the frames its header declares and those its data holds, duration");
    app.add_flag("--json", o.json, "With --info, one JSON object a line per file");
    // Takes any number of paths, since a split needs three, a batch may have none when
    // --files-from is given, and --info wants at least one. RunCommand checks the count once the
    // mode is known.
    app.add_option("FILE", o.files,
                   "INPUT COHERENT NOISE: the recording to denoise (only read; - reads standard input) and the two "
                   "outputs (created or replaced; a COHERENT of - writes a WAV stream to standard output); with "
                   "--out-dir, the recordings to denoise")
        ->type_name("");
    app.add_option("--out-dir", o.outDir,
                   "Split every FILE into DIR/NAME.coherent.wav and DIR/NAME.noise.wav, NAME the file's name "
                   "without its extension; a file that fails is reported and the others are still done")
        ->type_name("DIR");
    app.add_flag("--force", o.force, "With --out-dir, replace outputs that exist (by default that file fails)");
    app.add_flag("--skip-existing", o.skipExisting,
                 "With --out-dir, count a file whose two outputs exist and are complete as done and leave them; "
                 "incomplete ones are replaced (run a batch again to finish it)");
    app.add_flag("-r,--recursive", o.recursive,
                 "With --out-dir, split the recordings in folders given as FILE and below them, their outputs in "
                 "the same subfolders under DIR");
    app.add_option("--files-from", o.filesFrom,
                   "With --out-dir, also split the files listed in LIST, one path a line "
                   "(- reads standard input)")
        ->type_name("LIST");
    app.add_flag("-0,--null", o.nulSeparated, "The paths of --files-from end with NUL, not a newline (find -print0)");
    app.add_option("--report", o.report,
                   "With --out-dir, write one JSON object a line for each input to REPORT: "
                   "input, outputs, format, frames, seconds of audio, wall time, status, error (- for standard output)")
        ->type_name("REPORT");
    app.add_option("--shard", o.shard,
                   "With --out-dir, split only the inputs at positions I, I + N, I + 2N ... "
                   "of their sorted list (from 0), for array jobs of a cluster scheduler")
        ->type_name("I/N");
    app.add_option("--format", o.format,
                   "The outputs' container: same keeps a lossless input's container and sample format (FLAC, AIFF, "
                   "W64, RF64, CAF, WAV) and gives a float WAV for a lossy one (Ogg, MP3); wav; flac (integer samples "
                   "of up to 24 bits). Default: with --out-dir same; otherwise each output's name says (.wav, .flac; "
                   "any other name as same)")
        ->type_name("same|wav|flac")
        ->check([](const std::string& value) {
            // A check returns an empty string to accept the value and a message to refuse it. The
            // parser puts the option's name before the message and throws it as a ValidationError,
            // which OptionErrorText ends with a full stop.
            return value == "same" || value == "wav" || value == "flac"
                       ? std::string()
                       : "expected same, wav or flac; got \"" + value + "\"";
        });
    app.add_option("--sample-format", o.sampleFormat,
                   "The outputs' sample format: same (the default) keeps the input's; 16, 24 or 32-bit integers; "
                   "float (32 bits). Coherent + noise stays the input exactly, so a format that cannot hold the "
                   "input's samples is refused; an 8-bit input split at 16 bits keeps its coherent part from being "
                   "rounded to 8 bits again. FLAC takes 16 and 24")
        ->type_name("same|16|24|32|float")
        ->check([](const std::string& value) {
            // Accepts the names in kSampleFormats, the table RunCommand later maps from, so an
            // accepted name has a value there. The refusal below and the help text spell the names
            // out by hand and must be kept in step with the table.
            for (const auto& entry : kSampleFormats)
                if (value == entry.first) return std::string();
            return "expected same, 16, 24, 32 or float; got \"" + value + "\"";
        });
}

// Registers one option per row of kFields and stores its name beside its text, so that a later
// refusal can name the option. The returned pointers belong to app and keep the order of the
// table, which main needs to pair them with their rows.
std::vector<CLI::Option*> AddRunFields(CLI::App& app, Options& o)
{
    std::vector<CLI::Option*> options;
    for (size_t i = 0; i < std::size(kFields); ++i) {
        options.push_back(
            app.add_option(kFields[i].name, o.fieldTexts[i], kFields[i].help)->type_name(kFields[i].type));
        (o.texts.*kFields[i].given).name = kFields[i].name;
    }
    // The indexes are rows of kFields counted from 0; a row inserted before them shifts both, and
    // the dependency would then silently join two other options. It works one way: --length may be
    // given without --start.
    options[8]->needs(options[9]);  // --start needs --length
    return options;
}

void AddOtherOptions(CLI::App& app, Options& o)
{
    app.add_flag("-q,--quiet", o.quiet, "No progress bar and no summary");
    app.add_option("--noise-sample", o.noiseSample,
                   "A WAV file of the noise alone (the input's rate and channels; a fraction of a second will do, "
                   "longer is steadier): the noise's "
                   "level is taken from it per frequency instead of estimated, for hum and other coloured noise")
        ->type_name("FILE");
    // excludes looks its argument up by name at once and throws if no such option exists yet, so
    // --noise-sample has to be added before this option, and both before --noise.
    app.add_option("--noise-from", o.noiseFrom,
                   "Frames of the input itself that hold the noise alone (a pause, the room before the take), "
                   "as --noise-sample takes a file")
        ->type_name("START:LENGTH")
        ->excludes("--noise-sample");
    // The exclusions go by whether the option was given, not by its value: an explicit --noise
    // blind beside --noise-sample is refused, while the default blind is not.
    app.add_option("--noise", o.noiseMode,
                   "blind (the default): one noise level per window, estimated from it; adaptive: the noise's level "
                   "followed through the recording per frequency band, for coloured noise and noise that changes")
        ->type_name("blind|adaptive")
        ->check(CLI::IsMember({"blind", "adaptive"}))
        ->excludes("--noise-sample")
        ->excludes("--noise-from");
    app.add_option("--threads", o.threads,
                   "Threads the denoising library uses (default: QWCORE_THREADS, else every core); with --out-dir, "
                   "the threads of the whole batch")
        ->type_name("N")
        ->check(CLI::Range(1, 256));
    // The parser reports a version request by throwing a CLI::Success, which main catches apart
    // from the errors.
    app.set_version_flag("--version", std::string(kProgram) + " (Quellwave) " WAVEDESK_VERSION);
}

// What the parsed options ask for, checked, then done; the process's exit status.
int RunCommand(const CLI::App& app, const Options& o)
{
    // Handled first because describing files needs none of the run's fields; the checks below
    // apply to splitting only.
    if (o.info) {
        if (o.files.empty() || !o.outDir.empty()) {
            Complain("--info takes the files to describe and no --out-dir.");
            return kExitBadArguments;
        }
        return InfoCommand(o.files, o.json);
    }
    if (o.json) {
        Complain("--json goes with --info.");
        return kExitBadArguments;
    }
    // Asks whether the option was given rather than looking at its text, so the mode does not
    // depend on what the folder is called.
    const bool batch = app.count("--out-dir") > 0;
    // The long name also counts the short form, so -r and -0 are caught here too. The first option
    // in this list that was given is the one named in the complaint.
    for (const char* option : {"--skip-existing", "--recursive", "--files-from", "--null", "--report", "--shard"})
        if (!batch && app.count(option) > 0) {
            Complain(std::string(option) + " goes with --out-dir.");
            return kExitBadArguments;
        }
    // The condition reads as two cases: a batch is refused when it has neither FILE nor
    // --files-from, a single split when it has other than three paths. So --out-dir out
    // --files-from list passes with no FILE, while two paths without --out-dir do not.
    if (batch ? o.files.empty() && o.filesFrom.empty() : o.files.size() != 3) {
        Complain("expected INPUT COHERENT NOISE, --out-dir DIR FILE... or --info FILE...; run with --help for more "
                 "information.");
        return kExitBadArguments;
    }
    if (o.force && !batch) {
        Complain("--force goes with --out-dir: INPUT COHERENT NOISE always replaces its outputs.");
        return kExitBadArguments;
    }
    RunChoice choice;
    // Turns the typed texts into values in choice, or gives back the sentence that says why not.
    // main must have copied the given texts before this point.
    if (auto refusal = ReadRunFields(o.texts, choice)) {
        Complain(*refusal);
        return kExitBadArguments;
    }
    RunRequest request;
    request.settings = EngineSettings(choice.params, choice.windowWidth);
    request.start = choice.start;
    request.nFrames = choice.nFrames;
    request.noiseSample = o.noiseSample;
    // Set after the assignment from EngineSettings, which replaces the whole of settings and would
    // undo it.
    request.settings.bFollowNoise = o.noiseMode == "adaptive";
    // Without --format one split writes what its outputs' names say; a batch names them after the format.
    request.format = o.format == "wav"                    ? OutputFormat::wav
                     : o.format == "flac"                 ? OutputFormat::flac
                     : app.count("--format") > 0 || batch ? OutputFormat::same
                                                          : OutputFormat::byName;
    // Exactly one entry matches: the option's check let through only names of this table, and the
    // default "same" is one of them.
    for (const auto& [name, sampleFormat] : kSampleFormats)
        if (o.sampleFormat == name) request.sampleFormat = sampleFormat;
    // Tested by count, so a text that does not parse is refused instead of passing for an absent
    // option. For example 48000:24000 means the frames 48000 to 71999.
    if (app.count("--noise-from") > 0) {
        const std::optional<std::pair<int64_t, int64_t>> range = ReadFrameRange(o.noiseFrom);
        if (!range) {
            Complain("--noise-from: expected START:LENGTH, two whole numbers of frames, the length above 0; got \"" +
                     o.noiseFrom + "\".");
            return kExitBadArguments;
        }
        request.noiseFromStart = range->first;
        request.noiseFromLength = range->second;
    }
    if (batch) {
        InputSelection selection{o.files, o.filesFrom, o.nulSeparated, o.recursive, o.outDir};
        if (!o.shard.empty()) {
            const auto shard = ReadShard(o.shard);
            if (!shard) {
                Complain("--shard: expected I/N, two whole numbers with I from 0 to N - 1; got \"" + o.shard + "\".");
                return kExitBadArguments;
            }
            // Without --shard the two members keep the values InputSelection starts with. With 2/8
            // the index is 2 and the count 8, which picks the inputs at positions 2, 10, 18 and so
            // on.
            std::tie(selection.shardIndex, selection.shardCount) = *shard;
        }
        // Built only now that request is complete. The empty braces are the list of inputs, which
        // GatherInputs fills next; if it refuses, the batch never starts.
        BatchRequest batchRequest{request, o.outDir, {}, o.force, o.skipExisting, o.threads};
        if (auto refusal = GatherInputs(selection, batchRequest.inputs)) {
            Complain(*refusal);
            return kExitBadArguments;
        }
        return BatchCommand(batchRequest, o.report, o.quiet);
    }
    // Only a single split sets the count here; a batch hands o.threads on in its request. At 0 the
    // call is skipped and the library's own default holds.
    if (o.threads > 0) qwSetThreadCount(o.threads);
    return SplitCommand(request, o.files[0], o.files[1], o.files[2], o.quiet);
}

// A parse error in the tool's own words: the parser's texts speak of its own counts and types.
std::string OptionErrorText(const CLI::ParseError& e)
{
    const std::string what = e.what();
    // The parser's messages about one option begin with its name and a colon, so "--window: ..."
    // gives "--window". Without a colon find returns npos and the whole text is kept.
    const std::string option = what.substr(0, what.find(':'));
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        // The exception type is the same for too many values and too few, so the wording of the
        // message has to tell them apart. This ties the branch to the parser's English text.
        if (what.find("At Most") != std::string::npos) return option + " takes one value; it was given more than one.";
        return option + " needs a value.";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
        // Keeps what follows the marker: "The following argument was not expected: --foo" becomes
        // "unknown option: --foo." If the marker is not found, the whole message is used. The
        // first character alone decides between the two wordings.
        const std::string marker = "not expected: ";
        const size_t at = what.find(marker);
        const std::string extras = at == std::string::npos ? what : what.substr(at + marker.size());
        return (extras.front() == '-' ? "unknown option: " : "unexpected arguments: ") + extras + ".";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) || dynamic_cast<const CLI::ValidationError*>(&e))
        return what.back() == '.' ? what : what + ".";
    // Other errors pass unchanged, such as --start without --length or two options that exclude
    // each other.
    return what;
}

}  // namespace

// Registers the options, parses, copies the given field texts, runs the command and leaves with
// its status. The registration order matters, as the later groups refer to options by name or
// index.
int main(int argc, char** argv)
{
    CLI::App app{
        "Splits a recording (WAV of 8-, 16-, 24- or 32-bit integers or 32-bit floats, FLAC, AIFF, W64, RF64, "
        "CAF, Ogg, MP3 ...) into a coherent file and a noise file, the input minus the coherent part. Both "
        "outputs have the input's length and, unless --format or --sample-format say otherwise, its container and "
        "sample format where that is lossless.",
        kProgram};
    app.get_formatter()->column_width(34);
    Options options;
    AddFileOptions(app, options);
    const std::vector<CLI::Option*> fields = AddRunFields(app, options);
    AddOtherOptions(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {  // --help or --version
        // Success derives from ParseError, so its handler has to stand before the general one, or
        // a request for help would be reported as an error. exit prints the requested text and
        // returns 0.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // The parser has exit codes of its own for its errors; they are all replaced by
        // kExitBadArguments, the status RunCommand gives for its own refusals.
        Complain(OptionErrorText(e));
        std::fprintf(stderr, "Run with --help for more information.\n");
        return kExitBadArguments;
    }
    // Runs between parse and RunCommand, since count is known only after the first and the texts
    // are read in the second. Copying every slot would hand ReadRunFields empty texts for options
    // nobody typed.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i]->count() > 0) (options.texts.*kFields[i].given).text = options.fieldTexts[i];
    const int status = RunCommand(app, options);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return status;  // the checkers see every object freed
#else
    // The outputs are in place and closed: the process's memory goes back with it. Freeing the
    // library's plans and workspaces piece by piece was a fifteenth of a short file's run.
    std::fflush(nullptr);
    // _Exit runs no destructors and no atexit handlers and need not flush stdio, hence the flush
    // just before it. Whatever must be closed, renamed or removed has to be finished by the time
    // RunCommand returns; an object still alive in main is not destroyed here.
    std::_Exit(status);
#endif
}
