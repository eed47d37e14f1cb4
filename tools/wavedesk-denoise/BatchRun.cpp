#include "BatchRun.h"

#include "denoise/OutputPaths.h"
#include "qwcore/qwcore.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "wavedesk-denoise";

std::string Stem(const std::string& input) { return fs::path(input).stem().string(); }

// The outputs' extension: the input's own where the outputs keep its container, else the format's.
std::string OutputExtension(const BatchRequest& request, const std::string& input)
{
    if (request.run.format == OutputFormat::flac)
        return ".flac";
    if (request.run.format == OutputFormat::same) {
        std::string extension = fs::path(input).extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        for (const char* kept : {".flac", ".aif", ".aiff", ".aifc", ".w64", ".rf64", ".caf"})
            if (extension == kept)
                return extension;
    }
    return ".wav";
}

// One file of the batch: its failure's message, or nothing when it was done or stopped.
std::optional<std::string> SplitOne(const BatchRequest& request, const std::string& input, IDenoiseProgress& progress,
                                    const std::atomic<bool>& running, bool& stopped)
{
    const std::string coherent = BatchOutputPath(request, input, "coherent");
    const std::string noise = BatchOutputPath(request, input, "noise");
    if (!request.force)
        for (const std::string* output : {&coherent, &noise})
            if (std::error_code ec; fs::exists(fs::symlink_status(*output, ec)))
                return *output + " exists; --force replaces it.";
    const SplitOutcome outcome = SplitFile(request.run, input, coherent, noise, progress, running);
    stopped = outcome.stopped;
    if (outcome.stopped || outcome.exitStatus == kExitOk)
        return std::nullopt;
    return outcome.message;
}

}  // namespace

std::string BatchOutputPath(const BatchRequest& request, const std::string& input, const char* kind)
{
    return (fs::path(request.outDir) / (Stem(input) + "." + kind + OutputExtension(request, input))).string();
}

std::optional<std::string> CheckBatch(const BatchRequest& request)
{
    struct stat st {};
    if (::stat(request.outDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return "--out-dir: " + request.outDir + " is not a folder.";
    std::map<std::string, const std::string*> byName;
    std::set<std::pair<dev_t, ino_t>> inputFiles;
    for (const std::string& input : request.inputs) {
        if (Stem(input).empty())
            return input + " names no file.";
        const auto [first, added] = byName.emplace(Stem(input), &input);
        if (!added)
            return *first->second + " and " + input + " would write the same outputs in " + request.outDir + ".";
        if (::stat(input.c_str(), &st) == 0)
            inputFiles.emplace(st.st_dev, st.st_ino);
    }
    for (const std::string& input : request.inputs)
        for (const char* kind : {"coherent", "noise"}) {
            const std::string output = BatchOutputPath(request, input, kind);
            if (::stat(output.c_str(), &st) == 0 && inputFiles.count({st.st_dev, st.st_ino}))
                return output + " is an input of this batch; it cannot be an output.";
        }
    return std::nullopt;
}

std::vector<double> BatchWeights(const BatchRequest& request)
{
    std::vector<double> weights;
    for (const std::string& input : request.inputs) {
        struct stat st {};
        weights.push_back(::stat(input.c_str(), &st) == 0 ? static_cast<double>(st.st_size) : 0.0);
    }
    return weights;
}

BatchOutcome RunBatch(const BatchRequest& request, BatchProgress& progress, const std::atomic<bool>& running)
{
    // One file per core: eight files on eight cores split 1.6 times as fast as one after another with
    // the library's eight threads inside each (two files 1.1 times). With fewer files than cores, the
    // call that finds the library's pool free uses the threads left over.
    const int threads = request.threads > 0 ? request.threads : qwSetThreadCount(0);  // the library's default
    const int workers = static_cast<int>(std::min<size_t>(request.inputs.size(), static_cast<size_t>(threads)));
    qwSetThreadCount(std::max(1, threads - workers + 1));

    std::atomic<size_t> next{0}, done{0}, failed{0};
    std::atomic<bool> stopped{false};
    auto work = [&] {
        for (size_t i; running && (i = next++) < request.inputs.size();) {
            const std::string& input = request.inputs[i];
            BatchProgress::File fileProgress(progress, i);
            bool fileStopped = false;
            std::optional<std::string> failure;
            try {
                failure = SplitOne(request, input, fileProgress, running, fileStopped);
            } catch (const std::exception& e) {
                failure = e.what();  // out of memory, say: this file fails, the others go on
            }
            if (fileStopped) {
                stopped = true;
                continue;
            }
            ++(failure ? failed : done);
            if (failure) {
                // Said once: messages about the input itself already start with its name.
                const bool named = failure->rfind(input + ": ", 0) == 0;
                progress.Say(std::string(kProgram) + ": " + (named ? "" : input + ": ") + *failure);
            }
            progress.FileFinished(i);
        }
    };
    std::vector<std::thread> pool;
    for (int w = 1; w < workers; ++w)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return {done, failed, stopped || !running};
}
