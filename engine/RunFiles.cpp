/*
 * Opens a run's input, says why a run cannot be done, and keeps the two output files valid around
 * the engine's work. The input is a WAV source or, failing that, a libsndfile one, and the rest
 * sees only the common sample interface. Each output starts with a header for zero bytes; the
 * engine writes the samples and sets the byte count through a reference, and completion rewrites
 * the header from that count.
 */
#include "RunFiles.h"

#include "SoundFile.h"
#include "wave/SampleConversion.h"
#include "wave/SampleFormat.h"

#include <cstring>
#include <utility>

std::optional<CWaveSource> CWaveSource::Open(CFile& file)
{
    WaveFileInfo info{};
    WORD sampleFormat = 0;
    std::optional<WaveDataReader> data = WaveDataReader::Open(file, &info, &sampleFormat);
    if (!data) return std::nullopt;
    return CWaveSource(info, sampleFormat, std::move(*data));
}

CWaveSource::CWaveSource(const WaveFileInfo& info, WORD sampleFormat, WaveDataReader data)
    : m_info(info), m_sampleFormat(sampleFormat), m_data(std::move(data))
{}

std::optional<std::string> CWaveSource::Refusal(int64_t firstFrame, uint32_t nFrames) const
{
    return RunRefusal(*this, firstFrame, nFrames);
}

// The first reason found is the one returned. The length check comes last because it relies on the
// frame size and on firstFrame, which the two checks before it have looked at.
std::optional<std::string> RunRefusal(const ISampleSource& input, int64_t firstFrame, uint32_t nFrames)
{
    const WaveFileInfo& info = input.Info();
    if (auto why = CheckDenoiseFormat(info, input.SampleFormat())) return why;
    if (auto why = CheckDenoiseData(input.FrameCount(), firstFrame)) return why;
    return CheckDenoiseLength(DenoiseFrameCount(input.FrameCount() - firstFrame, nFrames, info.nBlockAlign),
                              info.nBlockAlign);
}

std::unique_ptr<ISampleSource> OpenRunInput(CFile& file, std::string* why)
{
    if (std::optional<CWaveSource> wave = CWaveSource::Open(file)) {
        // 64-bit float: read through libsndfile at 32 bits, the outputs widened afterwards (WidenOutputs).
        const bool doubles = wave->SampleFormat() == kWaveFormatFloat && wave->Info().wBitsPerSample == 64;
        if (!doubles) return std::make_unique<CWaveSource>(std::move(*wave));
        return CSoundFileSource::Open(file, why);
    }
    // A RIFF WAVE file the WAV reader refuses stays refused: its rules are the WAV reader's.
    char start[12] = {};
    // The attempt to open the file as WAV may have moved the position. Bytes 4 to 7 hold the RIFF
    // size and are not compared; a file shorter than 12 bytes fails the first test and goes to
    // libsndfile.
    file.SeekToBegin();
    if (file.Read(start, sizeof start) == sizeof start && std::memcmp(start, "RIFF", 4) == 0 &&
        std::memcmp(start + 8, "WAVE", 4) == 0) {
        if (why) *why = kMsgNotWave;
        return nullptr;
    }
    return CSoundFileSource::Open(file, why);
}

int32_t CWaveSource::ReadSamples(int32_t* destination, int32_t count)
{
    return ::ReadSamples(m_data, destination, count, static_cast<int16_t>(m_info.wBitsPerSample));
}

// format is kept by reference, so the record must outlive this object: Complete reads it again.
CRunOutput::CRunOutput(CFile& file, const WaveFileInfo& format, WORD sampleFormat)
    : m_file(file), m_format(format), m_sampleFormat(sampleFormat)
{
    WriteOutputHeader(m_file, 0, m_format, m_sampleFormat);
}

void CRunOutput::Complete()
{
    // Same format and sample encoding as in the constructor; only the byte count differs, so this
    // header replaces the provisional one.
    WriteOutputHeader(m_file, m_dataBytes, m_format, m_sampleFormat);
    m_file.SetLength(static_cast<int64_t>(OutputHeaderBytes(m_format, m_sampleFormat)) + m_dataBytes);
}

DenoiseResult RunFiles(CDenoiseEngine& engine, ISampleSource& input, int64_t firstFrame, uint32_t nFrames,
                       CRunOutput& coherent, CRunOutput& noise)
{
    const DenoiseResult result = engine.Denoise(input, firstFrame, nFrames, &coherent.File(), &noise.File(),
                                                &coherent.DataBytes(), &noise.DataBytes());
    // Completion also runs after a failed run, so that the samples counted up to then stay
    // readable. A file error here is thrown only if the engine succeeded.
    try {
        coherent.Complete();
        noise.Complete();
    } catch (const CFileException&) {
        if (result.Succeeded()) throw;
        // The run's own failure came first and is the one to tell.
    }
    return result;
}
