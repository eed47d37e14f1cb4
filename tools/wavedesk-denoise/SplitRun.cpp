#include "SplitRun.h"

#include "StopSignals.h"
#include "denoise/DenoiseRules.h"
#include "denoise/OutputPaths.h"
#include "denoise/StagedOutput.h"

#include "ScratchFile.h"
#include "StandardStreams.h"

#include "engine/NoiseSample.h"
#include "engine/RunFiles.h"
#include "engine/SoundFile.h"
#include "wave/SampleFormat.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace {

class NoMessages : public IMessagePump {
public:
    void DispatchOne() override {}
};

SplitOutcome Failure(int exitStatus, std::string message) { return {exitStatus, std::move(message)}; }

// The choice for the output at target: its name's for byName.
OutputFormat ChoiceFor(OutputFormat choice, const std::string& target)
{
    if (choice != OutputFormat::byName) return choice;
    std::string extension = std::filesystem::path(target).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (target == kStreamPath || extension == ".wav" || extension == ".wave") return OutputFormat::wav;
    return extension == ".flac" ? OutputFormat::flac : OutputFormat::same;
}

// The libsndfile format the output at target of a split gets (0: our own WAV), or the refusal. sound is
// the input where libsndfile reads it (null for WAV), source what the run reads: the input, or the input
// promoted to another sample format.
std::optional<SoundFormat> OutputSoundFormat(const CSoundFileSource* sound, const ISampleSource& source,
                                             OutputFormat request, const std::string& target, std::string* why)
{
    const OutputFormat choice = ChoiceFor(request, target);
    const bool promoted = dynamic_cast<const CPromotedSource*>(&source) != nullptr;
    if (choice == OutputFormat::wav || (choice == OutputFormat::same && !sound)) return 0;
    const bool integers = source.SampleFormat() == kWaveFormatPcm;
    const std::string samples =
        std::to_string(source.Info().wBitsPerSample) + (integers ? "-bit integer" : "-bit float") + " samples";
    const std::string asked = promoted ? "; --sample-format asks for " + samples : "; this input has " + samples;
    if (choice == OutputFormat::same) {
        if (!promoted) {
            const SoundFormat same = SameOutputFormat(sound->Format());
            return IsWaveContainer(same) ? 0 : same;
        }
        const std::optional<SoundFormat> same =
            SameContainerFormat(sound->Format(), source.Info(), source.SampleFormat());
        if (!same)
            *why = target + ": the input's container (" + DescribeSoundFormat(sound->Format()) + ") cannot hold " +
                   samples + ", which --sample-format asks for; give --format wav.";
        if (same && IsWaveContainer(*same)) return 0;
        return same;
    }
    const std::optional<SoundFormat> flac = FlacFormat(integers ? source.Info().wBitsPerSample : 0);
    if (!flac) *why = target + ": FLAC holds integer samples of 8, 16 or 24 bits" + asked + ".";
    return flac;
}

// One output: staged beside its target, the engine's WAV written straight into it or, for another
// container, into a scratch file that is copied over when the run is done. The coherent output "-"
// is a scratch WAV that goes to standard output.
class PlannedOutput {
public:
    PlannedOutput(const std::string& target, const std::string& scratchFolder, const ISampleSource& source,
                  SoundFormat format)
        : m_format(target == kStreamPath ? 0 : format)
    {
        if (target == kStreamPath) {
            m_scratch = OpenScratchFile(scratchFolder, "standard output");
        } else {
            m_staged.emplace(target);
            if (m_format != 0)
                m_scratch = OpenScratchFile(std::filesystem::path(target).parent_path().string(), target);
        }
        m_run.emplace(m_scratch ? *m_scratch : m_staged->File(), source.Info(), source.SampleFormat());
    }
    CRunOutput& Run() { return *m_run; }
    // The WAV the engine wrote, where it is not the staged file itself.
    CFile* Scratch() const { return m_scratch.get(); }
    SoundFormat Format() const { return m_format; }
    // Null for standard output.
    StagedOutput* Staged() { return m_staged ? &*m_staged : nullptr; }
    // Whether Convert has work: not for a WAV output or a widened one.
    bool Converts() const { return m_staged && m_scratch && !IsDoubleEncoding(m_format); }
    // The scratch WAV into the staged file's container.
    void Convert()
    {
        if (Converts()) CopyToSoundFile(*m_scratch, m_staged->File(), m_format);
    }
    // The WAV stream onto standard output, for "-"; nothing, or why it failed.
    std::optional<std::string> Deliver() { return m_staged ? std::nullopt : CopyToStandardOutput(*m_scratch); }

private:
    std::optional<StagedOutput> m_staged;
    SoundFormat m_format;
    std::unique_ptr<CFile> m_scratch;
    std::optional<CRunOutput> m_run;
};

// The run's paths checked before anything is opened: "-" is a stream, never a file of that name.
std::optional<SplitOutcome> CheckPaths(const std::string& inputPath, const std::string& coherentPath,
                                       const std::string& noisePath, bool noiseFromInput)
{
    const bool fromStream = inputPath == kStreamPath, toStream = coherentPath == kStreamPath;
    if (noisePath == kStreamPath)
        return Failure(kExitBadArguments, "the noise output must be a file; only COHERENT can be - (standard output).");
    if (fromStream && noiseFromInput)
        return Failure(kExitBadArguments, "--noise-from reads the input again; give the input as a file, not -.");
    if (toStream)
        if (auto refusal = CheckStandardOutput()) return Failure(kExitBadArguments, *refusal);
    // A stream clashes with no file; the paths that are files are checked as always.
    if (!fromStream && !toStream) {
        if (auto refusal = CheckOutputPaths(inputPath, coherentPath, noisePath))
            return Failure(kExitBadArguments, *refusal);
    } else if (!toStream && NameSameFile(noisePath, coherentPath)) {
        return Failure(kExitBadArguments, kMsgNoiseIsCoherent);
    } else if (!fromStream && NameSameFile(noisePath, inputPath)) {
        return Failure(kExitBadArguments, kMsgNoiseIsInput);
    }
    if (!fromStream)
        if (auto refusal = CheckInputFile(inputPath))
            return Failure(kExitFileError, *refusal + " Give - to read standard input.");
    for (const std::string* target : {&coherentPath, &noisePath}) {
        if (*target == kStreamPath) continue;
        // Said as what it is: the temporary beside a target in a missing folder would be "not found".
        const std::filesystem::path folder = std::filesystem::path(*target).parent_path();
        if (std::error_code ec; !folder.empty() && !std::filesystem::exists(folder, ec))
            return Failure(kExitFileError, *target + ": the folder " + folder.string() + " does not exist.");
        if (auto refusal = CheckOutputTarget(*target)) return Failure(kExitFileError, *refusal);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckInputFile(const std::string& path)
{
    if (const std::string what = NotRegularFile(path); !what.empty())
        return path + " is " + what + "; only a regular file can be read.";
    return std::nullopt;
}

// The run's sequence: the input opened read-only, each output's temporary created only after its path
// was found to be neither the input nor the other output, the run's files (RunFiles.h), then both
// renamed into place.
SplitOutcome SplitFile(const RunRequest& request, const std::string& inputPath, const std::string& coherentPath,
                       const std::string& noisePath, IDenoiseProgress& progress, const std::atomic<bool>& running)
{
    if (auto refusal = CheckPaths(inputPath, coherentPath, noisePath, request.noiseFromLength > 0)) return *refusal;
    // Scratch files go where the noise output goes: a file system with room for a recording.
    const std::string scratchFolder = std::filesystem::path(noisePath).parent_path().string();
    try {
        std::unique_ptr<CFile> input;
        if (inputPath == kStreamPath) {
            input = SpoolStandardInput(scratchFolder, running);
            if (!input) {
                SplitOutcome outcome;
                outcome.stopped = true;
                return outcome;
            }
        } else {
            input = std::make_unique<CFile>(inputPath, kInputMode);
        }
        const std::string inputName = inputPath == kStreamPath ? "standard input" : inputPath;
        std::string why;
        std::unique_ptr<ISampleSource> source = OpenRunInput(*input, &why);
        if (!source) return Failure(kExitFileError, inputName + ": not an audio file that can be read (" + why + ")");
        if (auto refusal = RunRefusal(*source, request.start, request.nFrames))
            return Failure(kExitFileError, inputName + ": " + *refusal);
        const auto* sound = dynamic_cast<const CSoundFileSource*>(source.get());
        // 64-bit floats run at 32 bits; their files get their width back after the run.
        const bool widened = sound && IsDoubleEncoding(sound->Format());
        if (auto refusal = SampleFormatRefusal(widened ? 64 : source->Info().wBitsPerSample,
                                               source->SampleFormat() == kWaveFormatFloat, request.sampleFormat))
            return Failure(kExitBadArguments, inputName + ": " + *refusal);
        if (!IsSampleFormatOf(*source, request.sampleFormat)) {
            source = std::make_unique<CPromotedSource>(std::move(source), request.sampleFormat);
            // Wider frames: the outputs may pass what a WAV file holds.
            if (auto refusal = RunRefusal(*source, request.start, request.nFrames))
                return Failure(kExitFileError, inputName + ": " + *refusal);
        }
        std::optional<SoundFormat> coherentFormat =
            OutputSoundFormat(sound, *source, request.format, coherentPath, &why);
        std::optional<SoundFormat> noiseFormat = OutputSoundFormat(sound, *source, request.format, noisePath, &why);
        if (!coherentFormat || !noiseFormat) return Failure(kExitBadArguments, why);
        if (widened) {
            coherentFormat = DoubleFormat(*coherentFormat);
            noiseFormat = DoubleFormat(*noiseFormat);
        }
        const WaveFileInfo& info = source->Info();
        // The noise output is always a file; the coherent one may be a stream, always WAV.
        const SoundFormat outputFormat =
            *noiseFormat != 0 ? *noiseFormat : WaveSoundFormat(info, source->SampleFormat());

        CNoiseSample noiseSample(*qwEntryPoints());
        if (!request.noiseSample.empty())
            if (auto why = noiseSample.Load(request.noiseSample, info, request.settings))
                return Failure(kExitFileError, *why);
        if (request.noiseFromLength > 0)
            if (auto why = noiseSample.LoadFrames(inputPath, info, request.settings, request.noiseFromStart,
                                                  request.noiseFromLength))
                return Failure(kExitFileError, *why);

        PlannedOutput coherent(coherentPath, scratchFolder, *source, *coherentFormat);
        PlannedOutput noise(noisePath, scratchFolder, *source, *noiseFormat);

        NoMessages pump;
        CDenoiseEngine engine(*qwEntryPoints(), request.settings, progress, pump, running);
        if (noiseSample.Profile()) engine.UseNoiseSample(&noiseSample);
        const auto started = std::chrono::steady_clock::now();
        const DenoiseResult result =
            RunFiles(engine, *source, request.start, request.nFrames, coherent.Run(), noise.Run());
        SplitOutcome outcome;
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A stop that came after the last block still stops: the user asked for nothing to change.
        if (result.status == DenoiseStatus::stopped || !running) {
            outcome.stopped = true;
            return outcome;
        }
        if (!result.Succeeded()) return Failure(kExitFileError, result.Cause() + kMsgNothingReplaced);

        if (widened) {
            StagedOutput* staged = coherent.Staged();
            WidenOutputs(*input, request.start, *coherent.Scratch(), staged ? &staged->File() : nullptr,
                         coherent.Format(), noise.Staged()->File(), noise.Format());
        }
        // The two encodings side by side: encoding was a third of a FLAC run's time, the run's own cores
        // idle. No thread where the coherent output has none: starting one costs a short WAV run.
        std::optional<CFileException> coherentError;
        std::thread coherentEncoding;
        if (coherent.Converts()) {
            coherentEncoding = std::thread([&] {
                try {
                    coherent.Convert();
                } catch (const CFileException& e) {
                    coherentError = e;
                }
            });
        }
        try {
            noise.Convert();
        } catch (const CFileException&) {
            if (coherentEncoding.joinable()) coherentEncoding.join();
            throw;
        }
        if (coherentEncoding.joinable()) coherentEncoding.join();
        if (coherentError) throw *coherentError;
        // Both renames or neither: a stop from here on waits for them, and one that came before them
        // leaves both outputs as they were.
        CommitHold hold;
        if (!hold.Allowed() || !running) {
            outcome.stopped = true;
            return outcome;
        }
        // The stream first: a reader that goes away leaves the noise file as it was.
        if (auto why = coherent.Deliver()) return Failure(kExitFileError, *why + kMsgNothingReplaced);
        const std::optional<std::string> committed =
            coherent.Staged() ? CommitBoth(*noise.Staged(), *coherent.Staged()) : CommitOne(*noise.Staged());
        if (committed) return Failure(kExitFileError, *committed);
        hold.Committed();
        input->Close();
        outcome.frames = coherent.Run().DataBytes() / info.nBlockAlign;
        outcome.audioSeconds = static_cast<double>(outcome.frames) / std::max<DWORD>(info.nSamplesPerSec, 1);
        outcome.format = outputFormat;
        return outcome;
    } catch (const CFileException& e) {
        return Failure(kExitFileError, e.GetErrorMessage() + kMsgNothingReplaced);
    }
}
