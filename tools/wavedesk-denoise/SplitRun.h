// One denoising run of the tool: an input split into a coherent and a noise file. Both outputs are
// written to temporaries and replace their targets only when the whole run succeeded; a failed or
// stopped run leaves the targets as they were.
#pragma once

#include "engine/DenoiseEngine.h"
#include "engine/OutputSampleFormat.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

inline constexpr int kExitOk = 0;
inline constexpr int kExitFileError = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr UINT kInputMode = CFile::modeRead | CFile::shareDenyNone;

// The container and encoding of the outputs: the input's where it is lossless (a float WAV for a lossy
// one), always WAV, FLAC at the input's width, or for each output what its name ends with (.wav, .flac;
// any other name as same).
enum class OutputFormat { same, wav, flac, byName };

struct RunRequest {
    DenoiseSettings settings;
    OutputFormat format = OutputFormat::same;
    OutputSampleFormat sampleFormat = OutputSampleFormat::same;
    uint32_t start = 0;
    uint32_t nFrames = 0;     // 0: the whole file
    std::string noiseSample;  // a WAV file of the noise alone; empty: the blind estimate
    // Frames of the input that hold the noise alone (start, length), in place of a file; length 0: none.
    int64_t noiseFromStart = 0;
    int64_t noiseFromLength = 0;
};

struct SplitOutcome {
    int exitStatus = kExitOk;
    std::string message;      // why it failed; empty on success
    uint32_t frames = 0;      // frames in each output
    double audioSeconds = 0;  // those frames at the input's rate
    int format = 0;           // the outputs' SoundFormat (SoundFile.h) for a split that succeeded, else 0
    double seconds = 0;       // the engine's time
    bool stopped = false;     // the running flag was cleared: nothing replaced
};

// Why the file at path cannot be an input, or nothing: it exists and is not a regular file (opening a
// FIFO would wait for a writer).
std::optional<std::string> CheckInputFile(const std::string& path);

// Refuses outputs that name the input, each other or no regular file before anything is opened;
// then runs the engine. running is the stop flag the engine reads before every block.
SplitOutcome SplitFile(const RunRequest& request, const std::string& inputPath, const std::string& coherentPath,
                       const std::string& noisePath, IDenoiseProgress& progress, const std::atomic<bool>& running);
