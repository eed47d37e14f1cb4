// The noise of a recording followed through the recording itself, blind, per band of coefficients of
// every tree level: minimum statistics (the least power of a band within some seconds around a window,
// corrected for the bias of a minimum), so coloured noise and noise that changes are followed where
// one deviation per window is not. Finer levels are measured segment by segment, so a pause shorter
// than a window (between words) counts; the coarsest levels, measured whole, are held to the finer
// level's level at the same frequency. A per-band floor alone took a sustained tone or a smooth
// low-frequency signal for noise and removed it; here a band whose power is steadier from one window
// to the next disjoint one than noise alone would leave it takes the level of its level's nearest
// bands that fluctuate as noise does. Sustained harmonic music and smooth signals still hold some
// bands up (qwcore/README.md has the figures), so it is a choice, not the default.
#pragma once

#include "qwcore/LocalCosine.h"
#include "qwcore/NoiseLevels.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qw {

class AdaptiveNoise {
public:
    AdaptiveNoise(int n, int bellReachLog2);

    int n() const { return g_.n; }
    int bellReachLog2() const { return reachLog2_; }
    bool finished() const { return finished_; }
    const TreeGeometry& geometry() const { return g_; }

    // Adds the run's next window, every window in the order and framing the run hands them to the
    // denoiser; only every kStride-th is measured, and not one with kZeroRun exact zeros in a row (the
    // engine's lead-in and end, digital silence). Only before finish().
    void add(const float* window);
    // Makes each measured window's estimate from its neighbours; false when no window was measured.
    bool finish();

    // The noise levels for the run's window `index` (0-based, the call count); `levels` shaped for
    // geometry(). Pure, so windows may ask on any thread in any order.
    void levelsFor(int64_t index, NoiseLevels& levels) const;

    // Every kStride-th window is measured: windows half a window apart, each half new.
    static constexpr int kStride = 4;

    // What noise alone makes of a band measuring `dof` squared coefficients a window, found by running
    // the estimator on simulated chi-square powers: the bias of a minimum over c measurements (bias[c]),
    // the mean squared log ratio of two disjoint windows' powers, and the relative spread of the
    // corrected estimate over a whole span.
    struct BandStatistics {
        std::vector<float> bias;
        float fluctuation;
        float spread;
    };
    // segments: measured segment by segment, the least mean of `mean` neighbouring ones of that many;
    // 0: the band's power over the whole window through the taper.
    static BandStatistics bandStatistics(int dof, int segments, int mean);

private:
    struct Band {
        int level;
        int from, to;  // coefficients from .. to - 1 of every segment of the level
        BandStatistics noise;
    };
    // One window's scratch for its measurement.
    struct Scratch {
        explicit Scratch(const TreeGeometry& g);
        std::vector<float> tapered, tree, folded;
        std::vector<int> histogram;
        Dct4Scratch dct;
    };
    // Windows held until this many are measured at once: 64 at a time left the workers three quarters
    // idle while the next ones were read (256: 0.96 of the run's wall time on all cores, 1024 no less).
    static constexpr int kPending = 256;
    void measurePending();
    // Its bands' powers into power (bands_.size() of them) and its median.
    void measure(const float* window, Scratch& scratch, float* power, float& median) const;
    struct Span {
        int segments;  // measured one by one: the window's middle half; 0: the whole window at once
        int mean;      // neighbouring segments averaged
    };
    Span centralSpan(int level) const;
    // Measured window m's estimate from its bands' bias-corrected minima (row) and which are steady.
    void estimateWindow(int m, const float* row, const char* still, std::vector<float>& sorted);
    float windowLevelDeviation(int m, std::vector<float>& changes) const;
    // The deviation at coefficient k of `level`, interpolated between the bands' deviations as
    // levelsFor does.
    float deviationAt(const float* bandDeviations, int level, int k) const;

    TreeGeometry g_;
    int reachLog2_;
    std::vector<Band> bands_;
    std::vector<int> levelBands_;  // bands of level j: levelBands_[j] .. levelBands_[j + 1] - 1
    // Per coefficient of each level (NoiseLevels' order): the band whose centre is at or below it, and
    // the weight of the next band's deviation.
    std::vector<int> leftBand_;
    std::vector<float> rightWeight_;
    std::vector<float> power_;           // per measured window, per band: mean c^2; 0 for none
    std::vector<float> median_;          // per measured window; NaN for none
    std::vector<float> estimate_;        // per measured window, per band: the deviation, after finish()
    std::vector<float> levelDeviation_;  // per measured window, after finish()
    std::vector<float> taper_;
    std::vector<float> pending_;  // windows added and not yet measured
    std::vector<std::unique_ptr<Scratch>> scratches_;
    int64_t added_ = 0;
    bool finished_ = false;
};

}  // namespace qw
