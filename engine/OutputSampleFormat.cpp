/*
 * Decides whether an output format can hold an input's samples exactly, and wraps a source so that
 * a run reads its samples already widened. Control is meant to pass first through the refusal,
 * then through the test for "already in that format", and only then to the wrapper, which checks
 * neither itself. The wrapper rewrites the header record once, when it is built, and converts the
 * samples in place on every read, so header and samples describe the same format.
 */
#include "OutputSampleFormat.h"

#include "wave/SampleConversion.h"

#include <bit>
#include <cmath>

namespace {

// The width of format's samples (float32: 32; same: 0, no width of its own).
int FormatBits(OutputSampleFormat format)
{
    switch (format) {
    case OutputSampleFormat::int16: return 16;
    case OutputSampleFormat::int24: return 24;
    case OutputSampleFormat::same: return 0;
    case OutputSampleFormat::int32:
    case OutputSampleFormat::float32: return 32;
    }
    return 32;
}

const char* FormatName(OutputSampleFormat format)
{
    switch (format) {
    case OutputSampleFormat::same: return "same";
    case OutputSampleFormat::int16: return "16";
    case OutputSampleFormat::int24: return "24";
    case OutputSampleFormat::int32: return "32";
    case OutputSampleFormat::float32: return "float";
    }
    return "";
}

}  // namespace

// Integers fit up to the target's width, or up to 24 bits for float, whose significand has 24
// bits. So 16-bit input fits 24 (16 <= 24), while 32-bit integers fail for float (32 > 24). Float
// input fits float only at 32 bits; at 64 bits only "same" is left to suggest.
std::optional<std::string> SampleFormatRefusal(int bitsPerSample, bool isFloat, OutputSampleFormat format)
{
    if (format == OutputSampleFormat::same) return std::nullopt;
    const bool toFloat = format == OutputSampleFormat::float32;
    const bool fits = isFloat ? toFloat && bitsPerSample == 32 : bitsPerSample <= (toFloat ? 24 : FormatBits(format));
    if (fits) return std::nullopt;
    const char* holding = isFloat               ? (bitsPerSample == 32 ? "float or same" : "same")
                          : bitsPerSample <= 24 ? "24, 32, float or same"
                                                : "32 or same";
    return std::string("--sample-format ") + FormatName(format) + " cannot hold this input's " +
           std::to_string(bitsPerSample) + (isFloat ? "-bit float" : "-bit integer") +
           " samples exactly, and coherent + noise would no longer be the input; give " + holding + ".";
}

bool IsSampleFormatOf(const ISampleSource& input, OutputSampleFormat format)
{
    const bool isFloat = input.SampleFormat() == kWaveFormatFloat;
    return format == OutputSampleFormat::same ||
           (isFloat == (format == OutputSampleFormat::float32) && input.Info().wBitsPerSample == FormatBits(format));
}

// The members are initialised in their declared order, so m_info is read through m_input after the
// move, not through the emptied parameter.
CPromotedSource::CPromotedSource(std::unique_ptr<ISampleSource> input, OutputSampleFormat format)
    : m_input(std::move(input)), m_info(m_input->Info()), m_inputBits(m_info.wBitsPerSample)
{
    // Samples per frame from the frame size, as the engine counts them: a header may say 0 channels.
    const int samplesPerFrame = m_info.nBlockAlign / SampleBytes(m_inputBits);
    // With 16-bit stereo (4-byte frames, 2-byte samples) there are 2 samples per frame; at 24 bits
    // the frame becomes 2 * 3 = 6 bytes.
    const int bits = FormatBits(format);
    m_info.wFormatTag = format == OutputSampleFormat::float32 ? kWaveFormatFloat : kWaveFormatPcm;
    m_info.wBitsPerSample = static_cast<WORD>(bits);
    m_info.nBlockAlign = static_cast<WORD>(samplesPerFrame * SampleBytes(bits));
    m_info.nAvgBytesPerSec = m_info.nSamplesPerSec * m_info.nBlockAlign;
}

int32_t CPromotedSource::ReadSamples(int32_t* destination, int32_t count)
{
    const int32_t got = m_input->ReadSamples(destination, count);
    // Each float travels as its bit pattern in the int32_t slot. The scale 2^(1 - bits) maps full
    // scale to 1: a 16-bit 16384 becomes 16384 * 2^-15 = 0.5.
    if (m_info.wFormatTag == kWaveFormatFloat) {
        // Exact: the integers have at most 24 bits.
        for (int32_t k = 0; k < got; ++k)
            destination[k] = std::bit_cast<int32_t>(std::ldexp(static_cast<float>(destination[k]), 1 - m_inputBits));
    } else {
        // Widening 8 to 16 bits shifts by 8, so 100 becomes 25600 and -1 becomes -256; the low
        // bits are zero.
        const int shift = m_info.wBitsPerSample - m_inputBits;
        for (int32_t k = 0; k < got; ++k)
            destination[k] = static_cast<int32_t>(static_cast<uint32_t>(destination[k]) << shift);
    }
    return got;
}
