#include "qwcore/NoiseProfile.h"

#include "qwcore/Kernels.h"

#include <algorithm>
#include <cmath>

namespace qw {

NoiseProfile::NoiseProfile(int n, int bellReachLog2)
    : g_(n, bellReachLog2), reachLog2_(bellReachLog2), offsets_(g_.levels + 1),
      tree_(static_cast<size_t>(g_.levels) * n), folded_(n), histogram_(kSelectHistogram), scratch_(n) {
    for (int j = 0; j < g_.levels; ++j) offsets_[j + 1] = offsets_[j] + g_.segmentLength(j);
    power_.assign(offsets_[g_.levels], 0.0);
    shape(g_);
}

void NoiseProfile::add(const float* window) {
    const float median = selectRank(window, g_.n, g_.n / 2, histogram_.data(), folded_.data());
    levelPower_ += static_cast<double>(median) * median;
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

// Each deviation is the mean power of the coefficients within a band around it: at least L/2048 on each
// side (about 11 Hz of a 44.1 kHz recording; a segment of L samples has L coefficients over half the
// rate), more where a short sample measures a coefficient fewer than kMinMeasurements times (the coarse
// levels see one segment a window), and an eighth of the coefficient's frequency where that is wider,
// so that the band is narrow where pink and brown noise fall steeply (low frequencies) and wide where
// the spectrum is flat across many coefficients. Fixed bands of 20-30 Hz lost up to 1.4 dB on white noise on the
// shared bench (the scatter of coefficients measured a few hundred times); fixed wide bands lost on
// pink and brown noise, whose power changes across them.
//
// Where a band's mean is within kFlatDeviations standard errors of the level's median band, the
// spectrum there is not told apart from flat and that median is taken. The narrow bands at low
// frequencies scatter by up to a third in power on a sample of half a second (the windows overlap by
// 7/8: a stretch of the sample seen by eight windows is measured once, not eight times), and on white
// noise that scatter cost up to 0.3 dB against the blind run. Coloured noise is far from flat at low
// frequencies and keeps its bands there; a hum's lines stand out and keep theirs.
bool NoiseProfile::finish() {
    if (windows_ < kMinNoiseWindows) return false;
    constexpr int kMinMeasurements = 128;
    constexpr double kBandPerFrequency = 0.125;
    constexpr double kFlatDeviations = 3.0;
    // One level's running sums of power (for the bands), its band means and their widths.
    std::vector<double> prefix, means, sorted;
    std::vector<int> bands;
    for (int j = 0; j < g_.levels; ++j) {
        const int len = g_.segmentLength(j);
        const int measured = windows_ * g_.segments(j);
        const int minReach = std::max(len / 2048, (kMinMeasurements / measured) / 2);
        const double* power = power_.data() + offsets_[j];
        float* deviation = deviations(j);
        const double perCoefficient = 1.0 / (static_cast<double>(windows_) * g_.segments(j));
        prefix.assign(len + 1, 0.0);
        for (int k = 0; k < len; ++k) prefix[k + 1] = prefix[k] + power[k];
        bands.resize(len);
        means.resize(len);
        for (int k = 0; k < len; ++k) {
            const int reach = std::max(minReach, static_cast<int>(kBandPerFrequency * k));
            const int from = std::max(0, k - reach);
            const int to = std::min(len - 1, k + reach);
            bands[k] = to - from + 1;
            means[k] = (prefix[to + 1] - prefix[from]) * perCoefficient / bands[k];
        }
        // The level's flat value: the median band, which a hum's lines do not move.
        sorted.assign(means.begin(), means.end());
        std::nth_element(sorted.begin(), sorted.begin() + len / 2, sorted.end());
        const double flat = sorted[len / 2];
        // Segments of this length in the stretch the windows cover, each a measurement of its own.
        const double independent = std::max(1.0, (windows_ - 1 + 8.0) * (g_.n / 8.0) / len);
        for (int k = 0; k < len; ++k) {
            // A mean of c^2 over m Gaussian measurements has a relative standard error of sqrt(2 / m).
            const double standardError = flat * std::sqrt(2.0 / (independent * bands[k]));
            const bool flatHere = std::fabs(means[k] - flat) <= kFlatDeviations * standardError;
            deviation[k] = static_cast<float>(std::sqrt(flatHere ? flat : means[k]));
        }
    }
    sumWindowEnergy(g_.n);
    setLevelDeviation(static_cast<float>(std::sqrt(levelPower_ / windows_)));
    finished_ = true;
    return true;
}

}  // namespace qw
