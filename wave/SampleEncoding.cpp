#include "SampleEncoding.h"

#include "SampleConversion.h"

std::optional<SampleEncoding> PlayableEncoding(const WaveFileInfo& info, WORD formatCode)
{
    std::optional<SampleEncoding> encoding;
    const int bytes = SampleBytes(info.wBitsPerSample);
    if (formatCode == kWaveFormatPcm && bytes != 0)
        encoding = SampleEncoding{bytes, false};
    else if (formatCode == kWaveFormatFloat && info.wBitsPerSample == 32)
        encoding = SampleEncoding{4, true};
    if (!encoding || info.nChannels < 1 || info.nChannels > kMaxPlayableChannels ||
        info.nBlockAlign < info.nChannels * encoding->bytes)
        return std::nullopt;
    return encoding;
}
