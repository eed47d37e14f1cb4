// The windowed denoising loop around the library: reads the input stream, cuts it into overlapping
// windows, has the library denoise and finish each one, overlap-adds the cores into the coherent
// signal and writes it and the noise (input minus coherent). Knows nothing of windows on screen:
// the caller supplies a progress sink, a message pump and a stop flag.
#pragma once

#include "DenoiseSettings.h"
#include "SampleSource.h"
#include "platform/base/File.h"
#include "qwcore/qwcore.h"
#include "wave/WaveFileInfo.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// Where a run shows how far it is.
class IDenoiseProgress {
public:
    virtual ~IDenoiseProgress() = default;
    // Once, before the first step. windows is the "Windows:" figure (frames to produce / W);
    // steps is how many steps the run makes unless stopped, the last value ShowCurrent will get.
    virtual void ShowWindowTotal(int32_t windows, int32_t steps) = 0;
    // The "Current:" figure: 0 at the start, then the 1-based number of the step under way.
    virtual void ShowCurrent(int32_t step) = 0;
};

// Keeps the caller alive during a run: called once after every window the library denoises.
class IMessagePump {
public:
    virtual ~IMessagePump() = default;
    // Handles at most one pending message (a Stop click clears the stop flag from here).
    virtual void DispatchOne() = 0;
};

enum class DenoiseStatus {
    finished,           // every sample of the processed input written
    stopped,            // the running flag was found cleared before a block; whole steps written
    badSettings,        // width or time shift out of range; nothing read or written
    unsupportedFormat,  // not 8/16/24/32-bit integer samples; nothing read or written
    noMemory,           // the buffers could not be allocated; nothing read or written
    noData,             // no frame to process from the input's position on; nothing written
    readError,          // the input failed; what was written before is counted
    inputEnded,         // the input ended before the frames its header declares; those read are written
    writeError,         // an output failed; the counters hold the writes that completed
    tooLong,            // more frames than a WAV output can count; nothing read or written
};

struct DenoiseResult {
    DenoiseStatus status = DenoiseStatus::finished;
    std::optional<CFileException> error;  // the file error behind readError and writeError
    std::string detail;                   // what is wrong, for badSettings, unsupportedFormat, noData, inputEnded

    // A run that produced its whole output, or was stopped on request.
    bool Succeeded() const { return status == DenoiseStatus::finished || status == DenoiseStatus::stopped; }
    // One sentence for the user.
    std::string Message() const;
    // What failed, for a caller that kept no output: a file error's own message (Message() speaks of
    // outputs holding what was written before), else Message().
    std::string Cause() const;
};

// Why the engine cannot process a file of this format faithfully, or nothing when it can: the
// samples must be integer PCM of 8, 16, 24 or 32 bits or 32-bit float (sampleFormat as ReadWaveHeader
// finds it, so an extensible header counts by its sub-format) and frames whole samples. Callers check this before
// creating any output.
std::optional<std::string> CheckDenoiseFormat(const WaveFileInfo& info, WORD sampleFormat);

// Why a run from firstFrame of the data has nothing to split (no frame at all, or none from there
// on), or nothing when it has frames to split. Callers check this before creating any output.
std::optional<std::string> CheckDenoiseData(int64_t frameCount, int64_t firstFrame);

// Why these settings cannot run, or nothing when they can.
std::optional<std::string> CheckDenoiseSettings(const DenoiseSettings& settings);

// Why a run of frames frames of nBlockAlign bytes cannot be split, or nothing when it can: each
// output is a WAV file, whose 32-bit sizes count at most 4294967259 bytes of samples, and a run
// never writes part of what it was asked for. Callers check this before creating any output.
std::optional<std::string> CheckDenoiseLength(int64_t frames, WORD nBlockAlign);

// The frames a run of nFrames frames (0: to the end of the data) reads and writes when the data
// holds framesFromStart frames from its first one on: clipped to the selection.
int64_t DenoiseFrameCount(int64_t framesFromStart, uint32_t nFrames, WORD nBlockAlign);

// The steps a run over sampleCount samples makes: the first produces W - T samples, every later one W.
int32_t DenoiseStepCount(int64_t sampleCount, int32_t windowWidth, int32_t timeShift);

// destination[destinationIndex + k] = source[sourceIndex + k] + addend[k] for k < count.
void AddSamples(const float* source, const float* addend, float* destination, int32_t sourceIndex, int32_t count,
                int32_t destinationIndex);

class CNoiseSample;

class CDenoiseEngine {
public:
    // Every reference must outlive the engine. running is read before every block.
    CDenoiseEngine(const QwEntryPoints& library, const DenoiseSettings& settings, IDenoiseProgress& progress,
                   IMessagePump& pump, const std::atomic<bool>& running);

    // One run over input's frames from firstFrame on; nFrames limits the frames produced (0: all of
    // them). pCoherent and pNoise are positioned after their provisional headers (RunFiles.h makes and
    // completes them). The stream ends with the input's frames, or earlier where the input does
    // (inputEnded); both outputs receive exactly the processed input's whole frames, aligned with it.
    // The noise is the input's own integer sample minus the coherent sample as written, so coherent +
    // noise is the input exactly. The counters are set to 0 and then grow by the sample bytes each
    // completed write put in its file, and no output holds bytes beyond them, so headers completed
    // from them are valid in every outcome. The files are left open.
    DenoiseResult Denoise(ISampleSource& input, int64_t firstFrame, uint32_t nFrames, CFile* pCoherent, CFile* pNoise,
                          DWORD* pnCoherentBytes, DWORD* pnNoiseBytes);

    // Runs from now on take the noise's level from this sample (which must outlive them) instead of
    // estimating it; null: blind again. A run whose settings the sample was not measured for, or whose
    // library takes no sample, is refused as badSettings.
    void UseNoiseSample(const CNoiseSample* sample) { m_noiseSample = sample; }

private:
    const QwEntryPoints& m_library;
    const DenoiseSettings& m_settings;
    IDenoiseProgress& m_progress;
    IMessagePump& m_pump;
    const std::atomic<bool>& m_running;
    const CNoiseSample* m_noiseSample = nullptr;
};
