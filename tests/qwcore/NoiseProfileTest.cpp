// The noise profile: white noise of deviation sigma measures sigma at every coefficient of every level,
// also from a short sample cut as the engine cuts it, where brown noise and a hum keep their shape; too
// few windows are refused.
#include "qwcore/NoiseProfile.h"

#include <gtest/gtest.h>

#include <cmath>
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

// Windows of n samples an eighth of a window apart over `samples` of noise, as the engine cuts a sample.
void measure(qw::NoiseProfile& profile, const std::vector<float>& samples) {
    const size_t n = profile.n();
    for (size_t at = 0; at + n <= samples.size(); at += n / 8) profile.add(samples.data() + at);
    ASSERT_TRUE(profile.finish());
}

TEST(NoiseProfile, AHalfSecondSampleIsFlatForWhiteNoiseAndKeepsTheShapeOfBrownNoiseAndHum) {
    const int n = 4096;
    const int length = 22050;  // half a second at 44.1 kHz: 36 windows
    const double sigma = 1000.0;
    std::mt19937 rng(11);
    std::normal_distribution<double> gauss(0.0, sigma);
    std::vector<float> white(length), brown(length), hum(length);
    double wander = 0.0;
    for (int i = 0; i < length; ++i) {
        white[i] = static_cast<float>(gauss(rng));
        wander = 0.995 * wander + gauss(rng);
        brown[i] = static_cast<float>(wander);
        // A line at the centre of coefficient 20 of the coarsest level, about 30 dB above the white noise.
        hum[i] = white[i] + static_cast<float>(30.0 * sigma * std::sin(M_PI * 20.5 * i / n));
    }
    const qw::TreeGeometry g(n, 4);
    qw::NoiseProfile flat(n, 4), steep(n, 4), line(n, 4);
    measure(flat, white);
    measure(steep, brown);
    measure(line, hum);

    // Each level's low coefficients are measured from few independent segments: left alone they
    // scattered by up to 30 % in power about sigma^2. A few may still stand out where the sample's own
    // noise has more power (a chance excess that several levels see at once).
    int off = 0;
    for (int j = 0; j < g.levels; ++j) {
        for (int k = 0; k < 16; ++k) off += std::fabs(flat.deviations(j)[k] / sigma - 1.0) > 0.05;
    }
    EXPECT_LE(off, 8) << "of " << 16 * g.levels;

    const float* coarse = steep.deviations(0);
    EXPECT_GT(coarse[2], 10.0f * coarse[200]);
    EXPECT_GT(coarse[200], 10.0f * coarse[3000]);

    EXPECT_GT(line.deviations(0)[20], 5.0f * line.deviations(0)[1000]);
}

}  // namespace
