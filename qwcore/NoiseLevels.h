// The noise's deviation at every coefficient of every tree level, as the rule reads it in place of one
// blind deviation per window: measured from a recording of the noise alone (NoiseProfile) or followed
// through the recording itself (AdaptiveNoise).
#pragma once

#include "qwcore/LocalCosine.h"

#include <cstddef>
#include <vector>

namespace qw {

class NoiseLevels {
public:
    // Zero deviations for trees of this geometry.
    void shape(const TreeGeometry& g);

    // The deviation of coefficient k of any segment of `level`: segmentLength(level) entries.
    const float* deviations(int level) const { return deviations_.data() + offsets_[level]; }
    float* deviations(int level) { return deviations_.data() + offsets_[level]; }
    // The noise energy expected in a window: the sum of the squared deviations over the n coefficients
    // of any segmentation.
    double windowEnergy() const { return windowEnergy_; }
    // The deviation of a window's median over noise alone: small for white noise, large for noise whose
    // power rises towards 0 Hz (brown), whose slow wander moves a whole window.
    float levelDeviation() const { return levelDeviation_; }

    // Sets windowEnergy from level 0's deviations.
    void sumWindowEnergy(int n);
    void setWindowEnergy(double energy) { windowEnergy_ = energy; }
    void setLevelDeviation(float deviation) { levelDeviation_ = deviation; }

private:
    std::vector<size_t> offsets_;  // of each level's entries
    std::vector<float> deviations_;
    double windowEnergy_ = 0.0;
    float levelDeviation_ = 0.0f;
};

}  // namespace qw
