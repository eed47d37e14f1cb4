// Outputs in a wider sample format than the input's: the run reads its input promoted to that format,
// and the engine, the outputs' headers and their encoding all follow the source they are given, so the
// format is chosen once, here. An 8-bit input split at 16 bits keeps its coherent part from being
// rounded to 8 bits again.
#pragma once

#include "SampleSource.h"

#include <memory>
#include <optional>
#include <string>

// The outputs' sample format: the input's, integers of 16, 24 or 32 bits, or 32-bit floats.
enum class OutputSampleFormat { same, int16, int24, int32, float32 };

// Why samples of this width (isFloat: floating point) cannot be written in format, or nothing: the
// format must hold every sample exactly, so integers only widen and floats take integers of up to 24
// bits. The sentence names the option, for the command line.
std::optional<std::string> SampleFormatRefusal(int bitsPerSample, bool isFloat, OutputSampleFormat format);

// Whether format is the one input's samples already have (nothing to promote).
bool IsSampleFormatOf(const ISampleSource& input, OutputSampleFormat format);

// A source's integer samples as a wider format holds them: shifted to the wider width, as a conversion
// scales them, or as floats of full scale 1, each a multiple of 2^-23 (OnIntegerGrid).
class CPromotedSource final : public ISampleSource {
public:
    // format must be accepted for input's samples (SampleFormatRefusal) and not be theirs already.
    CPromotedSource(std::unique_ptr<ISampleSource> input, OutputSampleFormat format);

    const WaveFileInfo& Info() const override { return m_info; }
    WORD SampleFormat() const override { return m_info.wFormatTag; }
    int64_t FrameCount() const override { return m_input->FrameCount(); }
    void SeekFrame(int64_t frame) override { m_input->SeekFrame(frame); }
    int32_t ReadSamples(int32_t* destination, int32_t count) override;
    bool OnIntegerGrid() const override { return m_info.wFormatTag == kWaveFormatFloat; }

private:
    std::unique_ptr<ISampleSource> m_input;
    WaveFileInfo m_info{};
    int m_inputBits = 0;
};
