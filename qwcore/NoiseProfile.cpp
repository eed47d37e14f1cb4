#include "qwcore/NoiseProfile.h"

#include <algorithm>
#include <cmath>

namespace qw {

NoiseProfile::NoiseProfile(int n, int bellReachLog2)
    : g_(n, bellReachLog2), reachLog2_(bellReachLog2), offsets_(g_.levels + 1),
      tree_(static_cast<size_t>(g_.levels) * n), folded_(n), scratch_(n) {
    for (int j = 0; j < g_.levels; ++j) offsets_[j + 1] = offsets_[j] + g_.segmentLength(j);
    power_.assign(offsets_[g_.levels], 0.0);
    deviations_.assign(offsets_[g_.levels], 0.0f);
}

void NoiseProfile::add(const float* window) {
    analyse(g_, window, tree_.data(), folded_.data(), scratch_);
    for (int j = 0; j < g_.levels; ++j) {
        const int len = g_.segmentLength(j);
        const float* level = tree_.data() + static_cast<size_t>(j) * g_.n;
        double* power = power_.data() + offsets_[j];
        for (int m = 0; m < g_.segments(j); ++m) {
            for (int k = 0; k < len; ++k) power[k] += static_cast<double>(level[m * len + k]) * level[m * len + k];
        }
    }
    ++windows_;
}

// Each deviation is smoothed across frequency over at least about 20-30 Hz of a 44.1 kHz recording (a
// segment of L samples has L coefficients over half the rate), and wider where a short sample measures a
// coefficient fewer than kMinMeasurements times (the coarse levels see one segment a window): narrow
// enough to keep hum's harmonics apart, where 344 Hz bands lost most of the gain on coloured noise.
bool NoiseProfile::finish() {
    if (windows_ < kMinNoiseWindows) return false;
    constexpr int kMinMeasurements = 128;
    windowEnergy_ = 0.0;
    for (int j = 0; j < g_.levels; ++j) {
        const int len = g_.segmentLength(j);
        const int measured = windows_ * g_.segments(j);
        const int reach = std::max(len / 2048, (kMinMeasurements / measured) / 2);
        const double* power = power_.data() + offsets_[j];
        float* deviation = deviations_.data() + offsets_[j];
        const double perCoefficient = 1.0 / (static_cast<double>(windows_) * g_.segments(j));
        for (int k = 0; k < len; ++k) {
            const int from = std::max(0, k - reach);
            const int to = std::min(len - 1, k + reach);
            double sum = 0.0;
            for (int i = from; i <= to; ++i) sum += power[i];
            deviation[k] = static_cast<float>(std::sqrt(sum * perCoefficient / (to - from + 1)));
        }
        if (j == 0) {
            for (int k = 0; k < len; ++k) windowEnergy_ += static_cast<double>(deviation[k]) * deviation[k];
        }
    }
    finished_ = true;
    return true;
}

}  // namespace qw
