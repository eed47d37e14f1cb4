// The noise profile: white noise of deviation sigma measures sigma at every coefficient of every level,
// also from a short sample cut as the engine cuts it, where brown noise and a hum keep their shape; too
// few windows are refused; a sample quieter than the recording's noise does not let that noise through.
#include "qwcore/NoiseProfile.h"

#include "qwcore/qwcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

TEST(NoiseProfile, WhiteNoiseMeasuresItsDeviationAtEveryCoefficientOfEveryLevel)
{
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
void measure(qw::NoiseProfile& profile, const std::vector<float>& samples)
{
    const size_t n = profile.n();
    for (size_t at = 0; at + n <= samples.size(); at += n / 8) profile.add(samples.data() + at);
    ASSERT_TRUE(profile.finish());
}

TEST(NoiseProfile, AHalfSecondSampleIsFlatForWhiteNoiseAndKeepsTheShapeOfBrownNoiseAndHum)
{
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

// A sample quieter than the recording's noise (recorded at another gain, or before the noise rose) must
// not let that noise through: the extraction still cuts at the window's own blind deviation.
TEST(NoiseProfile, ASampleQuieterThanTheNoiseDoesNotPassTheNoiseIntoTheEstimate)
{
    const int n = 1024;
    const double sigma = 300.0;
    std::mt19937 rng(5);
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<float> clean(16 * n), noisy(16 * n), quiet(4 * n), right(4 * n);
    for (size_t i = 0; i < clean.size(); ++i) {
        clean[i] = static_cast<float>(3000 * std::sin(0.031 * i) + 1500 * std::sin(0.2 * i + 1));
        noisy[i] = clean[i] + static_cast<float>(sigma * gauss(rng));
    }
    for (size_t i = 0; i < quiet.size(); ++i) {
        right[i] = static_cast<float>(sigma * gauss(rng));
        quiet[i] = 0.25f * right[i];
    }
    const QwBatchEntryPoints& batch = *qwEntryPoints()->batch;
    auto profileOf = [&](const std::vector<float>& noise) {
        QwNoiseProfile* profile = batch.createNoiseProfile(10, 4);
        for (size_t at = 0; at + n <= noise.size(); at += n / 8) batch.addNoiseWindow(profile, noise.data() + at);
        EXPECT_EQ(batch.finishNoiseProfile(profile), 1);
        return std::unique_ptr<QwNoiseProfile, void (*)(QwNoiseProfile*)>(profile, batch.destroyNoiseProfile);
    };
    // The engine's windows, every W/2 = n/8 samples, at the defaults; the error of their cores.
    auto error = [&](const QwNoiseProfile* profile) {
        std::vector<std::vector<float>> windows;
        std::vector<float*> pointers;
        std::vector<int32_t> steps;
        for (size_t at = 0; at + n <= noisy.size(); at += n / 8) {
            windows.emplace_back(noisy.begin() + at, noisy.begin() + at + n);
            steps.push_back(static_cast<int32_t>(steps.size()));
        }
        for (auto& w : windows) pointers.push_back(w.data());
        std::vector<float> work1(n);
        const int16_t shifts[11] = {0, 19, 31, 0, 0, 0, 0, 0, 0, 0, 3};
        EXPECT_EQ(batch.denoiseWindows(pointers.data(), steps.data(), static_cast<int32_t>(windows.size()), 10, 0.0001f,
                                       0.7f, 4, 0.5f, qwCost, shifts, profile, work1.data()),
                  1);
        double e = 0.0;
        for (size_t w = 0; w < windows.size(); ++w) {
            for (int k = 3 * n / 8; k < 5 * n / 8; ++k) e += std::pow(windows[w][k] - clean[w * n / 8 + k], 2);
        }
        return e;
    };
    const auto quieter = profileOf(quiet), measured = profileOf(right);
    const double withQuieter = error(quieter.get()), blind = error(nullptr);
    // Cut at the quieter sample's level, the pilot took in most of the noise: 7.8 times the blind error.
    EXPECT_LT(withQuieter, 2.0 * blind) << "blind " << blind;
    EXPECT_LT(error(measured.get()), blind);
}

}  // namespace
