/*
 * Judges from header fields alone whether samples can be decoded, and words the refusal when they
 * cannot. PlayableEncoding settles the sample width first, then checks channel count and frame
 * size against it. UnplayableReason repeats those tests one at a time and ends by calling
 * PlayableEncoding, so a condition added only there would be reported as a bad frame size.
 */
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
    // A frame may be larger than its samples but not smaller: two 24-bit channels need 6 bytes, so
    // 8 passes and 4 is refused.
    if (!encoding || info.nChannels < 1 || info.nChannels > kMaxPlayableChannels ||
        info.nBlockAlign < info.nChannels * encoding->bytes)
        return std::nullopt;
    return encoding;
}

std::string UnplayableReason(const WaveFileInfo& info, WORD formatCode)
{
    const std::string bits = std::to_string(info.wBitsPerSample);
    if (formatCode == kWaveFormatFloat && info.wBitsPerSample != 32) return bits + "-bit float samples";
    if (formatCode == kWaveFormatPcm && SampleBytes(info.wBitsPerSample) == 0) return bits + "-bit samples";
    if (formatCode != kWaveFormatPcm && formatCode != kWaveFormatFloat)
        return "samples in format " + std::to_string(formatCode) + " (neither PCM nor float)";
    if (info.nChannels < 1) return "recordings without channels";
    if (info.nChannels > kMaxPlayableChannels)
        return std::to_string(info.nChannels) + " channels (" + std::to_string(kMaxPlayableChannels) + " at most)";
    if (!PlayableEncoding(info, formatCode))
        return "frames of " + std::to_string(info.nBlockAlign) + " bytes for " + std::to_string(info.nChannels) +
               " samples of " + bits + " bits";
    return {};
}
