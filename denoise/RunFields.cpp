/*
 * Turns the texts of a run's parameters into a RunChoice and stops at the first one refused.
 * ReadRunFields sends the single numbers through one FieldReader, whose stored refusal turns later
 * reads into fallbacks, so no check is needed after each. The frequency shifts, and the time shift
 * against the window, are checked after that, once the width is known to be good. ReadFrameRange
 * works apart from this and gives no reason when it fails.
 */
#include "RunFields.h"

#include "DenoiseRules.h"
#include "engine/WindowGeometry.h"

#include <variant>

namespace {

// Reads fields one after another until the first refusal, after which every read gives its fallback.
class FieldReader {
public:
    int64_t Integer(const TypedField& field, IntegerBounds bounds, int64_t fallback)
    {
        return Read<int64_t>(field, fallback,
                             [bounds](const std::string& text) { return ReadIntegerField(text, bounds); });
    }
    double Fraction(const TypedField& field, double fallback)
    {
        return Read<double>(field, fallback, [](const std::string& text) { return ReadFractionField(text); });
    }
    void Refuse(const std::string& name, const std::string& message)
    {
        if (!m_refusal) m_refusal = name + ": " + message;
    }
    const std::optional<std::string>& Refusal() const { return m_refusal; }

private:
    template <typename T, typename Parse> T Read(const TypedField& field, T fallback, Parse parse)
    {
        // The parser is not called for a field not given, nor after a refusal, so the message kept
        // is about the first bad field.
        if (m_refusal || !field.text) return fallback;
        const FieldValue<T> value = parse(*field.text);
        if (auto* message = std::get_if<std::string>(&value)) {
            Refuse(field.name, *message);
            return fallback;
        }
        return std::get<T>(value);
    }

    std::optional<std::string> m_refusal;
};

}  // namespace

std::optional<std::string> ReadRunFields(const RunFieldTexts& t, RunChoice& choice)
{
    FieldReader read;
    const int64_t presetNumber = read.Integer(t.preset, {1, 2}, 0);
    // Everything but 2 means kDefault1, including the 0 that stands for a preset not given or
    // refused.
    const DenoisePreset& preset = presetNumber == 2 ? kDefault2 : kDefault1;

    DenoiseParams& p = choice.params;
    // Values are stored as they are read, so a later refusal leaves choice partly changed.
    p.dEnergyThreshold = read.Fraction(t.energyThreshold, preset.dEnergyThreshold);
    p.dEntropyRatio = read.Fraction(t.entropyRatio, preset.dEntropyRatio);
    p.dEntropy = read.Fraction(t.entropy, preset.dEntropy);
    choice.start = static_cast<uint32_t>(read.Integer(t.start, kSelectionFrames, 0));
    // A selection of no frames would select nothing: the dialog's "Denoise selection" is disabled then.
    choice.nFrames = static_cast<uint32_t>(read.Integer(t.length, {1, kSelectionFrames.high}, 0));
    // The bounds only make sure the cast to int below loses nothing; the rule for widths comes
    // from CheckRunWindowWidth.
    const int64_t width = read.Integer(t.window, {INT32_MIN, INT32_MAX}, choice.windowWidth);
    if (!read.Refusal())
        if (auto message = CheckRunWindowWidth(width)) read.Refuse(t.window.name, *message);
    choice.windowWidth = static_cast<int>(width);
    p.nBellReachLog2 = static_cast<int32_t>(read.Integer(t.bellReach, kBellReachLog2, p.nBellReachLog2));
    const int64_t timeShift = read.Integer(t.timeShift, kTimeShift, preset.nTimeShift);
    // The reach again, given or not, against the window: the dialog's second exchange of it.
    read.Integer({t.bellReach.name, t.bellReach.text ? t.bellReach.text : std::to_string(p.nBellReachLog2)},
                 BellReachLog2ForWindow(WindowLog2(choice.windowWidth)), 0);
    if (read.Refusal()) return read.Refusal();

    int16_t block[kShiftBlockWords];
    // The preset's shifts are formatted and read back, so they pass the same checks as typed ones.
    // They wait in block, and p.nFreqShifts changes only when nothing can be refused any more.
    if (auto message = ReadFreqShifts(t.shifts.text ? *t.shifts.text : FormatFreqShifts(preset.nFreqShifts), block))
        return t.shifts.name + ": " + *message;
    if (auto message = CheckFreqShifts(block, choice.windowWidth)) return t.shifts.name + ": " + *message;
    if (auto message = CheckBounds(timeShift, RunTimeShift(choice.windowWidth)))
        return t.timeShift.name + ": " + *message;
    for (int i = 0; i < kFreqShiftEntries; ++i) p.nFreqShifts[i] = block[i];
    p.nTimeShift = static_cast<int32_t>(timeShift);
    return std::nullopt;
}

std::optional<std::pair<int64_t, int64_t>> ReadFrameRange(const std::string& text)
{
    // "100:50" is cut at the first colon into "100" and "50" and gives {100, 50}; "100:0" gives
    // nothing, as a length starts at 1.
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const FieldValue<int64_t> start = ReadIntegerField(text.substr(0, colon), kSelectionFrames);
    const FieldValue<int64_t> length = ReadIntegerField(text.substr(colon + 1), {1, kSelectionFrames.high});
    if (!std::holds_alternative<int64_t>(start) || !std::holds_alternative<int64_t>(length)) return std::nullopt;
    return std::make_pair(std::get<int64_t>(start), std::get<int64_t>(length));
}
