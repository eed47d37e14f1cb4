// The level of a recording's noise per coefficient of each tree level, measured from windows of noise
// alone with the same folding and transforms as the windows it is used on, so that the leakage of each
// segment's transform is measured with it. Coloured noise (pink, brown, hum) has a level that changes
// across frequency, which one deviation per window cannot follow.
#pragma once

#include "qwcore/LocalCosine.h"
#include "qwcore/NoiseLevels.h"

#include <vector>

namespace qw {

// Windows of noise a profile needs at least (the engine takes them an eighth of a window apart, so a
// sample of about two windows' length): each coefficient of the coarsest level is measured once a
// window, and smoothing across frequency averages more where a sample is short.
inline constexpr int kMinNoiseWindows = 8;

class NoiseProfile : public NoiseLevels {
public:
    NoiseProfile(int n, int bellReachLog2);

    int n() const { return g_.n; }
    int bellReachLog2() const { return reachLog2_; }
    bool finished() const { return finished_; }

    // Adds one window of n samples of noise alone; only before finish().
    void add(const float* window);
    // Turns the sums into deviations, smoothed across frequency; false when fewer than
    // kMinNoiseWindows windows were added.
    bool finish();

private:
    TreeGeometry g_;
    int reachLog2_;
    std::vector<size_t> offsets_;  // of each level's entries
    std::vector<double> power_;    // sums of c^2 per level and coefficient
    std::vector<float> tree_, folded_;
    std::vector<int> histogram_;
    Dct4Scratch scratch_;
    int windows_ = 0;
    double levelPower_ = 0.0;  // sum of the windows' squared medians
    bool finished_ = false;
};

}  // namespace qw
