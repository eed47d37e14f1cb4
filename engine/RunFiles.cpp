#include "RunFiles.h"

#include "wave/SampleConversion.h"
#include "wave/SampleFormat.h"

#include <utility>

std::optional<CWaveSource> CWaveSource::Open(CFile& file)
{
    WaveFileInfo info{};
    WORD sampleFormat = 0;
    std::optional<WaveDataReader> data = WaveDataReader::Open(file, &info, &sampleFormat);
    if (!data)
        return std::nullopt;
    return CWaveSource(info, sampleFormat, std::move(*data));
}

CWaveSource::CWaveSource(const WaveFileInfo& info, WORD sampleFormat, WaveDataReader data)
    : m_info(info), m_sampleFormat(sampleFormat), m_data(std::move(data))
{
}

std::optional<std::string> CWaveSource::Refusal(int64_t firstFrame, uint32_t nFrames) const
{
    if (auto why = CheckDenoiseFormat(m_info, m_sampleFormat))
        return why;
    if (auto why = CheckDenoiseData(FrameCount(), firstFrame))
        return why;
    return CheckDenoiseLength(DenoiseFrameCount(FrameCount() - firstFrame, nFrames, m_info.nBlockAlign),
                              m_info.nBlockAlign);
}

int32_t CWaveSource::ReadSamples(int32_t* destination, int32_t count)
{
    return ::ReadSamples(m_data, destination, count, static_cast<int16_t>(m_info.wBitsPerSample));
}

CRunOutput::CRunOutput(CFile& file, const WaveFileInfo& format) : m_file(file), m_format(format)
{
    WriteOutputHeader(m_file, 0, m_format);
}

void CRunOutput::Complete()
{
    WriteOutputHeader(m_file, m_dataBytes, m_format);
    m_file.SetLength(int64_t{kWrittenHeaderBytes} + m_dataBytes);
}

DenoiseResult RunFiles(CDenoiseEngine& engine, ISampleSource& input, int64_t firstFrame, uint32_t nFrames,
                       CRunOutput& coherent, CRunOutput& noise)
{
    const DenoiseResult result = engine.Denoise(input, firstFrame, nFrames, &coherent.File(), &noise.File(),
                                                &coherent.DataBytes(), &noise.DataBytes());
    try {
        coherent.Complete();
        noise.Complete();
    } catch (const CFileException&) {
        if (result.Succeeded())
            throw;
        // The run's own failure came first and is the one to tell.
    }
    return result;
}
