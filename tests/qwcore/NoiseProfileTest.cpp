// The noise profile: white noise of deviation sigma measures sigma at every coefficient of every level;
// too few windows are refused.
#include "qwcore/NoiseProfile.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(NoiseProfile, WhiteNoiseMeasuresItsDeviationAtEveryCoefficientOfEveryLevel) {
    const int n = 1024;
    qw::NoiseProfile profile(n, 4);
    std::mt19937 rng(4);
    std::normal_distribution<float> gauss(0.0f, 300.0f);
    std::vector<float> window(n);
    for (int w = 0; w < 64; ++w) {
        if (w < qw::kMinNoiseWindows) {
            EXPECT_FALSE(profile.finish()) << w;
        }
        for (float& v : window) v = gauss(rng);
        profile.add(window.data());
    }
    ASSERT_TRUE(profile.finish());
    EXPECT_NEAR(profile.windowEnergy(), n * 300.0 * 300.0, 0.05 * n * 300.0 * 300.0);
    qw::TreeGeometry g(n, 4);
    for (int j = 0; j < g.levels; ++j) {
        const float* d = profile.deviations(j);
        double mean = 0;
        for (int k = 0; k < g.segmentLength(j); ++k) mean += d[k] / g.segmentLength(j);
        EXPECT_NEAR(mean, 300.0, 6.0) << "level " << j;
        for (int k = 0; k < g.segmentLength(j); ++k) ASSERT_NEAR(d[k], 300.0f, 90.0f) << "level " << j << " k " << k;
    }
}

}  // namespace
