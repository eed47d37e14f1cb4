// A recording of the noise alone (a pause, the room before the take), measured by the library into a
// profile of the noise's level per coefficient. A run given it thresholds each coefficient against its
// own frequency's noise, which follows coloured noise (hum, pink, brown) where the blind estimate of one
// level per window cannot.
#pragma once

#include "DenoiseEngine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CNoiseSample {
public:
    explicit CNoiseSample(const QwEntryPoints& library);

    // Measures the WAV file at path for runs with these settings on an input with the header record
    // input. Nothing, or the sentence that says why it cannot be used: not readable or not a WAV file,
    // a format the engine does not take, another rate or channel count than the input's, shorter than
    // the library needs at this window width, or a library that takes no noise sample. Samples of
    // another width are scaled to the input's.
    std::optional<std::string> Load(const std::string& path, const WaveFileInfo& input,
                                    const DenoiseSettings& settings);
    // The same from frames firstFrame .. firstFrame + frames - 1 of the WAV file at path (clipped to its
    // data): a pause or the room before the take, in the recording itself. The same frames written to a
    // file of their own and given to Load make the same profile.
    std::optional<std::string> LoadFrames(const std::string& path, const WaveFileInfo& input,
                                          const DenoiseSettings& settings, int64_t firstFrame, int64_t frames);
    // The fewest frames of noise a sample needs for these settings.
    int64_t MinimumFrames(const DenoiseSettings& settings, int channels) const;

    // Follows the noise through a run's own samples, blind: read gives the run's samples in order (up to
    // count into destination; fewer where the input ends), totalSamples of them, cut into the run's
    // windows with these settings. Nothing when a profile was made; "silent" when no window held more
    // than digital silence (the run is then blind); else why not (no memory, no batch library). Read
    // errors propagate as CFileException.
    using SampleReader = std::function<int32_t(int32_t* destination, int32_t count)>;
    std::optional<std::string> Follow(const SampleReader& read, int64_t totalSamples, const DenoiseSettings& settings);
    static constexpr const char* kSilent = "silent";

    // The profile for the settings Load or Follow was given; null before one that succeeded.
    const QwNoiseProfile* Profile() const { return m_profile.get(); }
    // Whether the profile was made for runs with these settings (window width and bell reach).
    bool Fits(const DenoiseSettings& settings) const;

private:
    // frames < 0: to the end of the data; name begins the sentences that say what is wrong.
    std::optional<std::string> Measure(const std::string& path, const WaveFileInfo& input,
                                       const DenoiseSettings& settings, int64_t firstFrame, int64_t frames,
                                       const std::string& name);
    using OwnedProfile = std::unique_ptr<QwNoiseProfile, void (*)(QwNoiseProfile*)>;
    // Makes profile the one Profile() gives, for runs with these settings.
    void Keep(OwnedProfile profile, const DenoiseSettings& settings);
    const QwEntryPoints& m_library;
    OwnedProfile m_profile{nullptr, nullptr};
    int32_t m_windowWidth = 0;
    int32_t m_bellReachLog2 = 0;
};
