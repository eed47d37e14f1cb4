#include "BatchRun.h"

#include "denoise/OutputPaths.h"
#include "engine/RunFiles.h"
#include "engine/SoundFile.h"
#include "qwcore/qwcore.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "wavedesk-denoise";

// Only the last extension goes: "a/take.1.wav" gives "take.1". Inputs that differ only in folder
// or extension therefore share a stem, which CheckBatch refuses.
std::string Stem(const std::string& input) { return fs::path(input).stem().string(); }

// The outputs' extension: the input's own where the outputs keep its container, else the format's.
std::string OutputExtension(const BatchRequest& request, const std::string& input)
{
    if (request.run.format == OutputFormat::flac) return ".flac";
    if (request.run.format == OutputFormat::same) {
        std::string extension = fs::path(input).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* kept : {".flac", ".aif", ".aiff", ".aifc", ".w64", ".rf64", ".caf"})
            if (extension == kept) return extension;
    }
    return ".wav";
}

// The frames of each output when both hold a finished split of input, each a sound file of the
// frames a run writes; else nothing. Outputs are put in place only when complete, so this finds those
// of another tool or a changed selection.
std::optional<int64_t> CompleteOutputs(const RunRequest& run, const std::string& input, const std::string& coherent,
                                       const std::string& noise)
{
    auto frames = [](const std::string& path) -> int64_t {
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return -1;
        try {
            CFile file(path, kInputMode);
            std::unique_ptr<ISampleSource> source = OpenRunInput(file, nullptr);
            if (const auto* wave = dynamic_cast<const CWaveSource*>(source.get()))
                return wave->HeldFrameCount();  // a WAV file cut short still declares all its frames
            return source ? source->FrameCount() : -1;
        } catch (const CFileException&) {
            return -1;
        }
    };
    const int64_t inputFrames = frames(input);
    if (inputFrames <= run.start) return std::nullopt;
    const int64_t expected = std::min<int64_t>(inputFrames - run.start, run.nFrames ? run.nFrames : INT64_MAX);
    if (frames(coherent) != expected || frames(noise) != expected) return std::nullopt;
    return expected;
}

// One file of the batch, its record filled in; stopped when the run was.
void SplitOne(const BatchRequest& request, const BatchInput& input, IDenoiseProgress& progress,
              const std::atomic<bool>& running, FileRecord& record, bool& stopped)
{
    record.coherent = BatchOutputPath(request, input, "coherent");
    record.noise = BatchOutputPath(request, input, "noise");
    if (request.skipExisting)
        if (const auto frames = CompleteOutputs(request.run, input.path, record.coherent, record.noise)) {
            record.frames = *frames;
            record.status = "skipped";
            return;
        }
    if (!request.force && !request.skipExisting)
        for (const std::string* output : {&record.coherent, &record.noise})
            if (std::error_code ec; fs::exists(fs::symlink_status(*output, ec))) {
                record.status = "failed";
                record.error = *output + " exists; --force replaces it, --skip-existing keeps it when complete.";
                return;
            }
    if (!input.subfolder.empty()) {
        std::error_code ec;
        fs::create_directories(fs::path(request.outDir) / input.subfolder, ec);
    }
    const SplitOutcome outcome = SplitFile(request.run, input.path, record.coherent, record.noise, progress, running);
    stopped = outcome.stopped;
    // Named here, not by the split: naming loads libsndfile, which a single WAV split does without.
    if (outcome.format != 0) record.format = DescribeSoundFormat(outcome.format);
    record.frames = outcome.frames;
    record.audioSeconds = outcome.audioSeconds;
    record.status = outcome.stopped ? "stopped" : outcome.exitStatus == kExitOk ? "done" : "failed";
    record.error = outcome.stopped ? std::string() : outcome.message;
}

}  // namespace

std::string BatchOutputPath(const BatchRequest& request, const BatchInput& input, const char* kind)
{
    const std::string name = Stem(input.path) + "." + kind + OutputExtension(request, input.path);
    return (fs::path(request.outDir) / input.subfolder / name).string();
}

std::optional<std::string> CheckBatch(const BatchRequest& request)
{
    std::error_code ec;
    const bool missing = !fs::exists(fs::symlink_status(request.outDir, ec));
    if (!missing && !fs::is_directory(request.outDir, ec)) return "--out-dir: " + request.outDir + " is not a folder.";
    std::map<std::string, const std::string*> byOutput;
    std::set<std::pair<dev_t, ino_t>> inputFiles;
    struct stat st {};
    for (const BatchInput& input : request.inputs) {
        if (Stem(input.path).empty()) return input.path + " names no file.";
        if (input.path == "-") return "- (standard input) cannot be part of a batch; give the recording as a file.";
        const auto [first, added] = byOutput.emplace(BatchOutputPath(request, input, "coherent"), &input.path);
        if (!added)
            return *first->second + " and " + input.path + " would write the same outputs in " + request.outDir + ".";
        if (::stat(input.path.c_str(), &st) == 0) inputFiles.emplace(st.st_dev, st.st_ino);
    }
    for (const BatchInput& input : request.inputs)
        for (const char* kind : {"coherent", "noise"}) {
            const std::string output = BatchOutputPath(request, input, kind);
            if (::stat(output.c_str(), &st) == 0 && inputFiles.count({st.st_dev, st.st_ino}))
                return output + " is an input of this batch; it cannot be an output.";
        }
    // Made only for a batch that is going to run.
    if (missing && !fs::create_directories(request.outDir, ec) && ec)
        return "--out-dir: " + request.outDir + " could not be created: " + ec.message() + ".";
    return std::nullopt;
}

std::vector<double> BatchWeights(const BatchRequest& request)
{
    std::vector<double> weights;
    for (const BatchInput& input : request.inputs) {
        struct stat st {};
        weights.push_back(::stat(input.path.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0);
    }
    return weights;
}

BatchOutcome RunBatch(const BatchRequest& request, BatchProgress& progress, BatchReport* report,
                      const std::atomic<bool>& running)
{
    // One file per core: eight files on eight cores split 1.6 times as fast as one after another with
    // the library's eight threads inside each (two files 1.1 times). With fewer files than cores, the
    // call that finds the library's pool free uses the threads left over.
    const int threads = request.threads > 0 ? request.threads : qwSetThreadCount(0);  // the library's default
    const int workers = static_cast<int>(std::min<size_t>(request.inputs.size(), static_cast<size_t>(threads)));
    qwSetThreadCount(std::max(1, threads - workers + 1));

    std::atomic<size_t> next{0}, done{0}, skipped{0}, failed{0};
    std::atomic<bool> stopped{false};
    std::vector<char> started(request.inputs.size(), 0);
    auto work = [&] {
        for (size_t i; running && (i = next++) < request.inputs.size();) {
            started[i] = 1;
            const BatchInput& input = request.inputs[i];
            BatchProgress::File fileProgress(progress, i);
            FileRecord record;
            record.input = input.path;
            bool fileStopped = false;
            const auto begun = std::chrono::steady_clock::now();
            try {
                SplitOne(request, input, fileProgress, running, record, fileStopped);
            } catch (const std::exception& e) {
                record.status = "failed";  // out of memory, say: this file fails, the others go on
                record.error = e.what();
            }
            record.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
            if (report) report->Write(record);
            if (fileStopped) {
                stopped = true;
                continue;
            }
            const std::string_view status = record.status;
            const bool failure = status == "failed";
            ++(failure ? failed : status == "skipped" ? skipped : done);
            if (failure) {
                // Said once: messages about the input itself already start with its name.
                const bool named = record.error.rfind(input.path + ": ", 0) == 0;
                progress.Say(std::string(kProgram) + ": " + (named ? "" : input.path + ": ") + record.error);
            }
            progress.FileFinished(i);
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    if (report)
        for (size_t i = 0; i < request.inputs.size(); ++i)
            if (!started[i]) {
                FileRecord record;
                record.input = request.inputs[i].path;
                record.status = "not run";
                report->Write(record);
            }
    return {done, skipped, failed, stopped || !running};
}
