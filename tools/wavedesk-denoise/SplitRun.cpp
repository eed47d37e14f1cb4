#include "SplitRun.h"

#include "denoise/OutputPaths.h"
#include "denoise/StagedOutput.h"
#include "StopSignals.h"

#include "ScratchFile.h"

#include "engine/NoiseSample.h"
#include "engine/RunFiles.h"
#include "engine/SoundFile.h"
#include "wave/SampleFormat.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

namespace {

class NoMessages : public IMessagePump {
public:
    void DispatchOne() override {}
};

SplitOutcome Failure(int exitStatus, std::string message) { return {exitStatus, std::move(message)}; }

// The libsndfile format the outputs of a split of source get (0: our own WAV), or the refusal.
std::optional<SoundFormat> OutputSoundFormat(const ISampleSource& source, OutputFormat choice, std::string* why)
{
    const auto* sound = dynamic_cast<const CSoundFileSource*>(&source);
    if (choice == OutputFormat::wav)
        return 0;
    if (choice == OutputFormat::same) {
        const SoundFormat same = sound ? SameOutputFormat(sound->Format()) : 0;
        return IsWaveContainer(same) ? 0 : same;
    }
    const WaveFileInfo& info = source.Info();
    const int bits = info.wBitsPerSample;
    const std::optional<SoundFormat> flac = FlacFormat(source.SampleFormat() == kWaveFormatPcm ? bits : 0);
    if (!flac) {
        *why = "--format flac: FLAC holds integer samples of 8, 16 or 24 bits; this input has " +
               std::to_string(bits) + (source.SampleFormat() == kWaveFormatPcm ? "-bit integer" : "-bit float") +
               " samples.";
        return std::nullopt;
    }
    return flac;
}

// One output: staged beside its target, the engine's WAV written straight into it or, for another
// container, into a scratch file that is copied over when the run is done.
class PlannedOutput {
public:
    PlannedOutput(const std::string& target, const ISampleSource& source, SoundFormat format)
        : m_staged(target), m_format(format)
    {
        if (format != 0)
            m_scratch = OpenScratchFile(std::filesystem::path(target).parent_path().string(), target);
        m_run.emplace(m_scratch ? *m_scratch : m_staged.File(), source.Info(), source.SampleFormat());
    }
    CRunOutput& Run() { return *m_run; }
    StagedOutput& Staged() { return m_staged; }
    // The scratch WAV into the staged file's container; nothing for a WAV output.
    void Convert()
    {
        if (m_scratch)
            CopyToSoundFile(*m_scratch, m_staged.File(), m_format);
    }

private:
    StagedOutput m_staged;
    SoundFormat m_format;
    std::unique_ptr<CFile> m_scratch;
    std::optional<CRunOutput> m_run;
};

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
    if (auto refusal = CheckOutputPaths(inputPath, coherentPath, noisePath))
        return Failure(kExitBadArguments, *refusal);
    if (auto refusal = CheckInputFile(inputPath))
        return Failure(kExitFileError, *refusal);
    for (const std::string* target : {&coherentPath, &noisePath})
        if (auto refusal = CheckOutputTarget(*target))
            return Failure(kExitFileError, *refusal);
    try {
        CFile input(inputPath, kInputMode);
        std::string why;
        std::unique_ptr<ISampleSource> source = OpenRunInput(input, &why);
        if (!source)
            return Failure(kExitFileError, inputPath + ": not an audio file that can be read (" + why + ")");
        if (auto refusal = RunRefusal(*source, request.start, request.nFrames))
            return Failure(kExitFileError, inputPath + ": " + *refusal);
        const std::optional<SoundFormat> format = OutputSoundFormat(*source, request.format, &why);
        if (!format)
            return Failure(kExitBadArguments, why);
        const WaveFileInfo& info = source->Info();

        CNoiseSample noiseSample(*qwEntryPoints());
        if (!request.noiseSample.empty())
            if (auto why = noiseSample.Load(request.noiseSample, info, request.settings))
                return Failure(kExitFileError, *why);
        if (request.noiseFromLength > 0)
            if (auto why = noiseSample.LoadFrames(inputPath, info, request.settings, request.noiseFromStart,
                                                  request.noiseFromLength))
                return Failure(kExitFileError, *why);

        PlannedOutput coherent(coherentPath, *source, *format);
        PlannedOutput noise(noisePath, *source, *format);

        NoMessages pump;
        CDenoiseEngine engine(*qwEntryPoints(), request.settings, progress, pump, running);
        if (noiseSample.Profile())
            engine.UseNoiseSample(&noiseSample);
        const auto started = std::chrono::steady_clock::now();
        const DenoiseResult result = RunFiles(engine, *source, request.start, request.nFrames, coherent.Run(),
                                                noise.Run());
        SplitOutcome outcome;
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A stop that came after the last block still stops: the user asked for nothing to change.
        if (result.status == DenoiseStatus::stopped || !running) {
            outcome.stopped = true;
            return outcome;
        }
        if (!result.Succeeded())
            return Failure(kExitFileError, result.Cause() + kMsgNothingReplaced);

        coherent.Convert();
        noise.Convert();
        // Both renames or neither: a stop from here on waits for them, and one that came before them
        // leaves both outputs as they were.
        CommitHold hold;
        if (!hold.Allowed() || !running) {
            outcome.stopped = true;
            return outcome;
        }
        if (auto why = CommitBoth(noise.Staged(), coherent.Staged()))
            return Failure(kExitFileError, *why);
        hold.Committed();
        input.Close();
        outcome.frames = coherent.Run().DataBytes() / info.nBlockAlign;
        return outcome;
    } catch (const CFileException& e) {
        return Failure(kExitFileError, e.GetErrorMessage() + kMsgNothingReplaced);
    }
}
