#include "SplitRun.h"

#include "denoise/OutputPaths.h"
#include "denoise/StagedOutput.h"
#include "StopSignals.h"

#include "engine/NoiseSample.h"
#include "engine/RunFiles.h"

#include <chrono>
#include <optional>

namespace {

class NoMessages : public IMessagePump {
public:
    void DispatchOne() override {}
};

SplitOutcome Failure(int exitStatus, std::string message) { return {exitStatus, std::move(message)}; }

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
        std::optional<CWaveSource> source = CWaveSource::Open(input);
        if (!source)
            return Failure(kExitFileError, kMsgNotWave);
        if (auto why = source->Refusal(request.start, request.nFrames))
            return Failure(kExitFileError, *why);
        const WaveFileInfo& info = source->Info();

        CNoiseSample noiseSample(*qwEntryPoints());
        if (!request.noiseSample.empty())
            if (auto why = noiseSample.Load(request.noiseSample, info, request.settings))
                return Failure(kExitFileError, *why);
        if (request.noiseFromLength > 0)
            if (auto why = noiseSample.LoadFrames(inputPath, info, request.settings, request.noiseFromStart,
                                                  request.noiseFromLength))
                return Failure(kExitFileError, *why);

        StagedOutput coherentFile(coherentPath);
        CRunOutput coherent(coherentFile.File(), info);
        StagedOutput noiseFile(noisePath);
        CRunOutput noise(noiseFile.File(), info);

        NoMessages pump;
        CDenoiseEngine engine(*qwEntryPoints(), request.settings, progress, pump, running);
        if (noiseSample.Profile())
            engine.UseNoiseSample(&noiseSample);
        const auto started = std::chrono::steady_clock::now();
        const DenoiseResult result = RunFiles(engine, *source, request.start, request.nFrames, coherent, noise);
        SplitOutcome outcome;
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A stop that came after the last block still stops: the user asked for nothing to change.
        if (result.status == DenoiseStatus::stopped || !running) {
            outcome.stopped = true;
            return outcome;
        }
        if (!result.Succeeded())
            return Failure(kExitFileError, result.Cause() + kMsgNothingReplaced);

        // Both renames or neither: a stop from here on waits for them, and one that came before them
        // leaves both outputs as they were.
        CommitHold hold;
        if (!hold.Allowed() || !running) {
            outcome.stopped = true;
            return outcome;
        }
        if (auto why = CommitBoth(noiseFile, coherentFile))
            return Failure(kExitFileError, *why);
        hold.Committed();
        input.Close();
        outcome.frames = coherent.DataBytes() / info.nBlockAlign;
        return outcome;
    } catch (const CFileException& e) {
        return Failure(kExitFileError, e.GetErrorMessage() + kMsgNothingReplaced);
    }
}
