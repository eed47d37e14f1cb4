// The rule for one window of n samples taken as periodic: spin cycling over the shifts; per shift, a pilot
// by coherent extraction in best local cosine bases, then a Wiener stage in the pilot's best basis.
#pragma once

#include "qwcore/BestBasis.h"
#include "qwcore/Kernels.h"
#include "qwcore/LocalCosine.h"
#include "qwcore/NoiseLevels.h"
#include "qwcore/ThreadPool.h"

#include <memory>
#include <vector>

namespace qw {

inline constexpr int kMaxShifts = 10;
inline constexpr int kMaxPasses = 8;
// The theoretical dimension of white Gaussian noise in a best basis, as a fraction of n.
inline constexpr double kNoiseDimension = 0.49;
// Coefficients above this many noise deviations go into the pilot. With the pilot averaged over the
// shifts, 3.5 beat 3 by 0.5 dB on the audio bench (3 by itself: 0.14 dB less than 3.5 on speech).
inline constexpr float kExtractionDeviations = 3.5f;

// The shifts' residuals mostly agree: where the lead shift's residual, in its best basis, reaches this
// many times the stopping dimension, another shift whose residual reaches kOwnMargin times it in the
// basis it was extracted in (free: its coefficients there are the tree's with the extracted ones taken
// out) stops without a tree of its own. Its best basis is what finds clicks beside a tone, so the lead's
// is made in full. A noise residual reaches about 1.29 in its best basis (Default 1) and 1.34 in one
// level; with the lead alone at 1.2, a smooth signal under the adaptive estimate lost 0.07 dB.
inline constexpr double kLeadMargin = 1.1;
inline constexpr double kOwnMargin = 1.2;

// A window holding more than this many times the energy of noise alone is never taken for noise whole:
// its first extraction is made whatever its dimension. Without it a low entropy ratio (Default 2) blanks
// dense windows at 0 dB (speech 0 dB: +5.8 against +8.5 dB, chord 0 dB: +4.2 against +10.1 dB).
inline constexpr double kLoudWindow = 1.5;

// The window's level is its median; a window holding kZeroRun exact zeros in a row (the engine's lead-in,
// digital silence) keeps level 0, as silence shifted by a level would no longer be silent.
inline constexpr int kZeroRun = 32;
// With a noise profile, a window's level is taken out only beyond this many of the noise's own window
// level deviations.
inline constexpr float kNoiseLevelDeviations = 3.0f;

struct DenoiseSettings {
    float energyThreshold = 0.0001f;
    float entropyRatio = 0.7f;
    CostParams cost{nullptr, 0.5f, 0.0001f};
    int shifts[kMaxShifts] = {0};
    int shiftCount = 1;
};

// The workspace and rule for one window size and reach; everything is allocated when it is made, apart
// from one set of buffers per shift, made the first time that many shifts are asked for.
class WindowDenoiser {
public:
    WindowDenoiser(int n, int bellReachLog2);
    ~WindowDenoiser();

    const TreeGeometry& geometry() const { return g_; }

    // The blind noise deviation of the window's core: median |c| / 0.6745 over the upper half of the
    // frequencies of the finest-level segments that meet the core, leaving out segments that are
    // exactly zero. 0 when every such segment is zero.
    float coreNoise(const float* window);

    // What denoise needs to know of a window before the run-wide floor is updated: its core noise (as
    // coreNoise) and its level, made side by side on the pool when there is one.
    struct Survey {
        float noise = 0.0f;
        float level = 0.0f;
    };
    Survey survey(const float* window, ThreadPool* pool);

    // Replaces the window by its estimate, given the survey of the same window: for noise of deviation
    // sigma at every coefficient (sigma 0 leaves the window unchanged), or, with a profile, for noise of
    // the profile's level at each coefficient, where the extraction cuts at no less than sigma.
    void denoise(float* window, const DenoiseSettings& settings, float sigma, const Survey& survey,
                 const NoiseLevels* profile, ThreadPool* pool);

private:
    struct Slot;
    float windowLevel(const float* window);
    int partStart(int part) const;
    // One part (a range of levels) of the tree of a slot's source, with the costs of its segments.
    void analysePart(Slot& slot, int part, const CostParams& cost);
    // A level of the window's own tree at the group levels, group by group, from the ring where a group
    // repeats (see Slot::raw), with the window's level taken out; and the sums of its segments.
    void analyseGroupLevel(Slot& slot, int level, int part, float* sqrtSums);
    bool groupRepeats(int group, int shift) const;
    // One pass of a shift's extraction, on the tree the last round made; marks the slot pending when
    // the residual needs its tree for another pass.
    void extractionStep(Slot& slot, const DenoiseSettings& settings);
    // The test at the top of a pass, on the tree the last round made: whether the extraction goes on
    // or stops; for the lead shift, also whether it stops well above the threshold.
    enum class Test { kUntested, kGoOn, kStop, kStopWellAbove };
    Test stoppingTest(Slot& slot, const DenoiseSettings& settings, bool lead);
    // The samples of a window that the engine uses: its core.
    int coreStart() const { return 3 * g_.n / 8; }
    int coreLength() const { return g_.n / 4; }
    // The dimension at which a residual is taken for noise: the entropy ratio's share of white noise's.
    double stopDimension(const DenoiseSettings& settings) const {
        return settings.entropyRatio * kNoiseDimension * g_.n;
    }
    // A shift's Wiener stage on the averaged pilot, rolled by the shift: in the window's best basis (the
    // basis of the first extraction), into the slot's output.
    void wienerStep(Slot& slot);
    // The noise and the level of the window under way.
    float sigma_ = 0.0f;
    float level_ = 0.0f;
    const NoiseLevels* profile_ = nullptr;

    TreeGeometry g_;
    int maxParts_;   // parts a tree is made in on a pool, each with its own scratch
    int parts_ = 1;  // in this call: one on a single thread, which saves a copy and the part's folds
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<float> noiseFolded_;
    std::vector<float> noiseCoefs_;
    std::vector<float> noiseMagnitudes_;
    std::unique_ptr<Dct4Scratch> noiseScratch_;
    std::vector<float> pilot_;                    // the pilot averaged over the shifts
    bool pilotLive_ = false;                      // not all zero
    SlidingMedian levelMedian_;                   // of the windows' samples, for their level
    std::vector<float> rawWindow_;                // the window under way as it came, then the last one
    bool rawWindowLive_ = false;                  // the slots' rings were made from rawWindow_
    std::vector<std::vector<float>> levelCoefs_;  // a constant 1's coefficients per group level
};

// Lends a workspace of the right size for one window; workspaces are kept for the life of the process and
// a second one of a size is made only when two windows of that size are worked on at once.
class WorkspaceLease {
public:
    WorkspaceLease(int n, int bellReachLog2);
    ~WorkspaceLease();
    WorkspaceLease(const WorkspaceLease&) = delete;
    WorkspaceLease& operator=(const WorkspaceLease&) = delete;
    WindowDenoiser& operator*() { return *denoiser_; }
    WindowDenoiser* operator->() { return denoiser_.get(); }

private:
    int key_;
    std::unique_ptr<WindowDenoiser> denoiser_;
};

}  // namespace qw
