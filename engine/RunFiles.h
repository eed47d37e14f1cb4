// The files of one run: the input, its header read once, and the two outputs in its format, created
// with a provisional header and completed from the bytes the engine counted. The settings dialog, the
// command-line tool, the tests and the fuzz target all run the engine through these.
#pragma once

#include "DenoiseEngine.h"
#include "SampleSource.h"
#include "wave/WaveData.h"

#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kMsgNotWave = "This file cannot be loaded. Maybe not a .WAV file.";

// A WAV file's samples: the bodies of its data chunks in file order (WaveData.h).
class CWaveSource final : public ISampleSource {
public:
    // Reads the header of file (open for reading, at any position); nothing when it is not a WAV
    // file. The source borrows the file: nothing else may move its position while it reads. File
    // errors propagate.
    static std::optional<CWaveSource> Open(CFile& file);

    // Why a run of nFrames frames (0: to the end) from firstFrame cannot split this file (its format,
    // its data, then more frames than an output can hold), or nothing. Callers ask before creating
    // any output.
    std::optional<std::string> Refusal(int64_t firstFrame, uint32_t nFrames) const;
    // The frame that holds the file byte at filePosition (WaveDataReader::FrameAt).
    int64_t FrameAt(int64_t filePosition) const { return m_data.FrameAt(filePosition); }

    const WaveFileInfo& Info() const override { return m_info; }
    WORD SampleFormat() const override { return m_sampleFormat; }
    int64_t FrameCount() const override { return m_data.FrameCount(); }
    // The whole frames the file holds (WaveDataReader::HeldFrameCount).
    int64_t HeldFrameCount() const { return m_data.HeldFrameCount(); }
    void SeekFrame(int64_t frame) override { m_data.SeekFrame(frame); }
    int32_t ReadSamples(int32_t* destination, int32_t count) override;

private:
    CWaveSource(const WaveFileInfo& info, WORD sampleFormat, WaveDataReader data);

    WaveFileInfo m_info;
    WORD m_sampleFormat;
    WaveDataReader m_data;
};

// Why a run of nFrames frames (0: to the end) from firstFrame cannot split input (its format, its data,
// then more frames than an output can hold), or nothing. Callers ask before creating any output.
std::optional<std::string> RunRefusal(const ISampleSource& input, int64_t firstFrame, uint32_t nFrames);

// The input of a run in file (open for reading): a WAV file through CWaveSource, any other container
// libsndfile reads through CSoundFileSource (SoundFile.h). Nothing, and what was found in why, when it
// is neither. File errors propagate.
std::unique_ptr<ISampleSource> OpenRunInput(CFile& file, std::string* why);

// One output of a run: a WAV file in the input's format whose header counts what the run wrote.
class CRunOutput {
public:
    // Writes the provisional header (no samples yet) at the start of file; the samples follow it.
    // sampleFormat is the input's (ISampleSource::SampleFormat). File errors propagate.
    CRunOutput(CFile& file, const WaveFileInfo& format, WORD sampleFormat);

    CFile& File() const { return m_file; }
    // The sample bytes the engine counted; 0 until a run sets it.
    DWORD& DataBytes() { return m_dataBytes; }
    // The final header for the counted bytes, and the file cut after them: a write that failed
    // part-way may have left bytes the count leaves out. File errors propagate.
    void Complete();

private:
    CFile& m_file;
    const WaveFileInfo& m_format;
    WORD m_sampleFormat;
    DWORD m_dataBytes = 0;
};

// The engine from firstFrame (nFrames 0: to the end of the data) into both outputs, each completed
// afterwards whatever the outcome, so both hold valid headers for what was written. A file error of
// the completion propagates after a run that succeeded; after one that failed, the run's own failure
// is returned.
DenoiseResult RunFiles(CDenoiseEngine& engine, ISampleSource& input, int64_t firstFrame, uint32_t nFrames,
                       CRunOutput& coherent, CRunOutput& noise);
