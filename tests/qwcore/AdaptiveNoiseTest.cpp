// The noise followed through the recording: white noise is measured at its deviation at every level,
// brown noise keeps its shape, a level that rises is followed, a sustained tone well above the noise is
// not taken for noise, and a run's output does not depend on the thread count.
#include "qwcore/AdaptiveNoise.h"

#include "qwcore/qwcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kN = 4096;  // windows of width 1024

// Every window of a run over `samples`, an eighth of a window apart, as the engine hands them on.
qw::NoiseLevels follow(qw::AdaptiveNoise& noise, const std::vector<float>& samples, int64_t index)
{
    for (size_t at = 0; at + kN <= samples.size(); at += kN / 8) noise.add(samples.data() + at);
    EXPECT_TRUE(noise.finish());
    qw::NoiseLevels levels;
    levels.shape(noise.geometry());
    noise.levelsFor(index, levels);
    return levels;
}

std::vector<float> gaussian(size_t length, double sigma, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> gauss(0.0, sigma);
    std::vector<float> v(length);
    for (float& x : v) x = static_cast<float>(gauss(rng));
    return v;
}

TEST(AdaptiveNoise, WhiteNoiseIsMeasuredAtItsDeviationAtEveryLevel)
{
    const double sigma = 500.0;
    const std::vector<float> white = gaussian(3 * 44100, sigma, 3);
    qw::AdaptiveNoise noise(kN, 4);
    const qw::NoiseLevels levels = follow(noise, white, 120);
    const qw::TreeGeometry& g = noise.geometry();
    // A minimum over few measurements scatters: the narrow bands of the coarse levels by up to a quarter.
    for (int j = 0; j < g.levels; ++j) {
        double mean = 0.0;
        for (int k = 0; k < g.segmentLength(j); ++k) {
            ASSERT_NEAR(levels.deviations(j)[k] / sigma, 1.0, 0.3) << "level " << j << " k " << k;
            mean += levels.deviations(j)[k] / sigma / g.segmentLength(j);
        }
        EXPECT_NEAR(mean, 1.0, 0.1) << "level " << j;
    }
    EXPECT_NEAR(levels.windowEnergy() / (kN * sigma * sigma), 1.0, 0.1);
}

TEST(AdaptiveNoise, BrownNoiseKeepsItsShapeAndARisingLevelIsFollowed)
{
    std::vector<float> brown = gaussian(4 * 44100, 1000.0, 5);
    double wander = 0.0;
    for (float& x : brown) x = static_cast<float>(wander = 0.995 * wander + x);
    qw::AdaptiveNoise steep(kN, 4);
    const qw::NoiseLevels shape = follow(steep, brown, 150);
    EXPECT_GT(shape.deviations(0)[2], 10.0f * shape.deviations(0)[200]);
    EXPECT_GT(shape.deviations(0)[200], 10.0f * shape.deviations(0)[3000]);

    // White noise whose deviation doubles after eight seconds: windows a second from either end.
    std::vector<float> rising = gaussian(16 * 44100, 300.0, 6);
    for (size_t i = rising.size() / 2; i < rising.size(); ++i) rising[i] *= 2.0f;
    qw::AdaptiveNoise before(kN, 4), after(kN, 4);
    const qw::NoiseLevels early = follow(before, rising, 86);
    const qw::NoiseLevels late = follow(after, rising, 15 * 86);
    EXPECT_NEAR(early.deviations(0)[1000], 300.0f, 40.0f);
    EXPECT_NEAR(late.deviations(0)[1000], 600.0f, 80.0f);
}

// A tone held for the whole recording sets its band's minimum: a per-band floor takes it for noise. Its
// power is steadier than noise's, so its band takes its neighbours' level.
TEST(AdaptiveNoise, ASustainedToneIsNotTakenForNoise)
{
    const double sigma = 200.0;
    std::vector<float> toned = gaussian(3 * 44100, sigma, 7);
    for (size_t i = 0; i < toned.size(); ++i)
        toned[i] += static_cast<float>(20 * sigma * std::sin(2 * M_PI * 440.0 * i / 44100));
    qw::AdaptiveNoise noise(kN, 4);
    const qw::NoiseLevels levels = follow(noise, toned, 120);
    // 440 Hz is coefficient 81.7 of the coarsest level (44100 / 2 / 4096 Hz each).
    for (int k = 76; k < 88; ++k) EXPECT_LT(levels.deviations(0)[k], 2.0f * sigma) << k;
}

TEST(AdaptiveNoise, ARunComesOutTheSameOnOneThreadAndOnSeveral)
{
    const QwBatchEntryPoints& batch = *qwEntryPoints()->batch;
    std::vector<float> noisy = gaussian(2 * 44100, 400.0, 9);
    double wander = 0.0;
    for (size_t i = 0; i < noisy.size(); ++i)
        noisy[i] += static_cast<float>(3000 * std::sin(0.02 * i) + (wander = 0.99 * wander + 0.1 * noisy[i]));
    std::unique_ptr<QwNoiseProfile, void (*)(QwNoiseProfile*)> noise(batch.createAdaptiveNoise(12, 4),
                                                                     batch.destroyNoiseProfile);
    std::vector<std::vector<float>> windows;
    for (size_t at = 0; at + kN <= noisy.size(); at += kN / 8) {
        windows.emplace_back(noisy.begin() + at, noisy.begin() + at + kN);
        ASSERT_EQ(batch.addNoiseWindow(noise.get(), windows.back().data()), 1);
    }
    ASSERT_EQ(batch.finishNoiseProfile(noise.get()), 1);
    auto run = [&](int threads) {
        qwSetThreadCount(threads);
        std::vector<std::vector<float>> out = windows;
        std::vector<float*> pointers;
        std::vector<int32_t> steps;
        for (auto& w : out) {
            pointers.push_back(w.data());
            steps.push_back(static_cast<int32_t>(steps.size() / 2));
        }
        std::vector<float> work1(kN);
        const int16_t shifts[11] = {0, 19, 31, 0, 0, 0, 0, 0, 0, 0, 3};
        // In batches of a size that depends on the thread count, as the engine calls it.
        const int size = 16 * threads;
        for (size_t first = 0; first < out.size(); first += size) {
            const int count = static_cast<int>(std::min<size_t>(size, out.size() - first));
            EXPECT_EQ(batch.denoiseWindows(pointers.data() + first, steps.data() + first, count, 12, 0.0001f, 0.7f, 4,
                                           0.5f, qwCost, shifts, noise.get(), work1.data()),
                      1);
        }
        return out;
    };
    const auto one = run(1);
    const auto several = run(5);
    qwSetThreadCount(0);
    ASSERT_EQ(one.size(), several.size());
    for (size_t w = 0; w < one.size(); ++w)
        ASSERT_EQ(0, std::memcmp(one[w].data(), several[w].data(), kN * sizeof(float))) << "window " << w;
    EXPECT_NE(0, std::memcmp(one[40].data(), windows[40].data(), kN * sizeof(float)));
}

}  // namespace
