// Ordinal 1 on synthetic windows: noise is removed, silence stays silence, and neither the thread count
// nor what a workspace kept of the window before changes a result.
#include "qwcore/qwcore.h"

#include "qwcore/Denoiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

const int16_t kDefaultShifts[11] = {0, 19, 31, 0, 0, 0, 0, 0, 0, 0, 3};

// A run of ordinal 1 calls with the engine's arguments and work buffers, at the default parameters.
class LibraryRun {
public:
    explicit LibraryRun(int w) : w_(w), work1_(4 * w), work2_(8 * w), work3_(4 * w), work4_(4 * w) {}
    void denoise(std::vector<float>& window, float entropy = 0.5f, float ratio = 0.7f, float energyThreshold = 0.0001f)
    {
        qwDenoiseWindow(window.data(), static_cast<int>(std::log2(4 * w_)), energyThreshold, ratio, 4, entropy, qwCost,
                        calls_ / 2, kDefaultShifts, 1, work1_.data(), work2_.data(), work3_.data(), work4_.data());
        ++calls_;
    }

private:
    int w_;
    int calls_ = 0;
    std::vector<float> work1_, work2_, work3_, work4_;
};

// Two tones with a slow swell, and white noise of deviation sigma; windows of 4W taken every W/2.
struct NoisyTones {
    std::vector<float> clean, noisy;
    NoisyTones(int samples, float sigma, unsigned seed) : clean(samples), noisy(samples)
    {
        std::mt19937 rng(seed);
        std::normal_distribution<float> d(0.0f, sigma);
        for (int i = 0; i < samples; ++i) {
            clean[i] = static_cast<float>(3000 * std::sin(0.031 * i) * (1 + 0.5 * std::sin(0.0007 * i)) +
                                          1500 * std::sin(0.2 * i + 1));
            noisy[i] = clean[i] + d(rng);
        }
    }
};

double coreError(const std::vector<float>& window, const std::vector<float>& clean, int start, int w)
{
    double e = 0;
    for (int k = 3 * w / 2; k < 5 * w / 2; ++k) e += std::pow(window[k] - clean[start + k], 2);
    return e;
}

TEST(DenoiseWindow, RemovesMostOfTheNoiseFromTones)
{
    const int w = 1024;
    const float sigma = 800.0f;
    NoisyTones s(40 * w, sigma, 3);
    LibraryRun run(w);
    double before = 0, after = 0;
    for (int start = 0; start + 4 * w <= static_cast<int>(s.noisy.size()); start += w / 2) {
        std::vector<float> window(s.noisy.begin() + start, s.noisy.begin() + start + 4 * w);
        before += coreError(window, s.clean, start, w);
        run.denoise(window);
        after += coreError(window, s.clean, start, w);
    }
    const double gainDb = 10 * std::log10(before / after);
    EXPECT_GT(gainDb, 10.0);
}

// A lower entropy ratio stops the extraction sooner, so the pilot is smaller and more is removed; at
// about -4 dB, where the windows are not loud enough to be extracted from whatever their dimension.
TEST(DenoiseWindow, ALowerEntropyRatioRemovesMore)
{
    const int w = 256;
    NoisyTones s(64 * w, 4000.0f, 4);
    for (float entropy : {0.5f, 0.0f}) {
        SCOPED_TRACE(entropy);
        LibraryRun normal(w), strong(w);
        double removedNormal = 0, removedStrong = 0;
        for (int start = 0; start + 4 * w <= static_cast<int>(s.noisy.size()); start += w / 2) {
            std::vector<float> a(s.noisy.begin() + start, s.noisy.begin() + start + 4 * w), b = a;
            normal.denoise(a, entropy, 0.7f);
            strong.denoise(b, entropy, 0.1f);
            for (int k = 3 * w / 2; k < 5 * w / 2; ++k) {
                removedNormal += std::pow(s.noisy[start + k] - a[k], 2);
                removedStrong += std::pow(s.noisy[start + k] - b[k], 2);
            }
        }
        EXPECT_GT(removedStrong, removedNormal);
    }
}

// A tone and clicks in noise: the first extraction, in the tone's basis, leaves the clicks, which a later
// pass takes in a basis of its own. An energy threshold of a half (more than the residual of any window
// holds once its tone is taken) ends each extraction after its first pass, and what the later passes
// keep is lost.
TEST(DenoiseWindow, TheExtractionGoesOnWhileTheResidualHoldsMoreThanTheEnergyThreshold)
{
    const int w = 1024, samples = 40 * w, period = 1500, click = 24;
    std::mt19937 rng(7);
    std::normal_distribution<float> d(0.0f, 600.0f);
    std::vector<float> clean(samples), noisy(samples);
    for (int i = 0; i < samples; ++i) {
        const int t = i % period;
        clean[i] = static_cast<float>(3000 * std::sin(0.031 * i) +
                                      (t < click ? 9000 * std::exp(-t / 6.0) * std::sin(1.3 * t) : 0.0));
        noisy[i] = clean[i] + d(rng);
    }
    auto gainDb = [&](float energyThreshold) {
        LibraryRun run(w);
        double before = 0, after = 0;
        for (int start = 0; start + 4 * w <= samples; start += w / 2) {
            std::vector<float> window(noisy.begin() + start, noisy.begin() + start + 4 * w);
            before += coreError(window, clean, start, w);
            run.denoise(window, 0.5f, 0.7f, energyThreshold);
            after += coreError(window, clean, start, w);
        }
        return 10 * std::log10(before / after);
    };
    EXPECT_GT(gainDb(0.0001f), gainDb(0.5f) + 0.25);  // measured: 7.03 and 6.65 dB
}

bool allFinite(const std::vector<float>& v, int from, int to)
{
    for (int i = from; i < to; ++i) {
        if (!std::isfinite(v[i])) return false;
    }
    return true;
}

TEST(DenoiseWindow, SilenceStaysSilenceAndNothingTurnsIntoNaN)
{
    const int w = 64;
    struct Case {
        const char* name;
        std::vector<float> window;
    };
    std::vector<float> impulse(4 * w, 0.0f);
    impulse[2 * w] = 32767.0f;
    std::vector<float> tiny(4 * w);
    for (int i = 0; i < 4 * w; ++i) tiny[i] = (i % 3 == 0) ? 1e-30f : -1e-30f;
    std::vector<float> leadIn(4 * w, 0.0f);  // the engine's first window: zeros, then the signal
    for (int i = 3 * w / 2; i < 4 * w; ++i) leadIn[i] = static_cast<float>((i * 7919) % 200 - 100);
    const std::vector<Case> table = {
        {"digital silence", std::vector<float>(4 * w, 0.0f)},
        {"constant", std::vector<float>(4 * w, -128.0f)},
        {"one impulse", impulse},
        {"denormal-sized values", tiny},
        {"lead-in then signal", leadIn},
        {"full-scale square",
         [&] {
             std::vector<float> v(4 * w);
             for (int i = 0; i < 4 * w; ++i) v[i] = (i / 8) % 2 ? 32767.0f : -32768.0f;
             return v;
         }()},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.name);
        LibraryRun run(w);
        for (int call = 0; call < 4; ++call) {  // the first call and later ones keep different state
            auto window = c.window;
            run.denoise(window);
            ASSERT_TRUE(allFinite(window, 3 * w / 2, 5 * w / 2));
        }
    }
    LibraryRun run(w);
    std::vector<float> silence(4 * w, 0.0f);
    run.denoise(silence);
    run.denoise(silence);
    for (int k = 3 * w / 2; k < 5 * w / 2; ++k) EXPECT_EQ(silence[k], 0.0f);
}

TEST(DenoiseWindow, ResultsDoNotDependOnTheThreadCount)
{
    const int w = 512;
    NoisyTones s(24 * w, 600.0f, 5);
    std::vector<std::vector<float>> results[2];
    const int threads[2] = {1, 4};
    for (int t = 0; t < 2; ++t) {
        qwSetThreadCount(threads[t]);
        LibraryRun run(w);
        for (int start = 0; start + 4 * w <= static_cast<int>(s.noisy.size()); start += w / 2) {
            std::vector<float> window(s.noisy.begin() + start, s.noisy.begin() + start + 4 * w);
            run.denoise(window);
            results[t].push_back(window);
        }
    }
    qwSetThreadCount(0);
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t i = 0; i < results[0].size(); ++i) {
        for (int k = 3 * w / 2; k < 5 * w / 2; ++k) ASSERT_EQ(results[0][i][k], results[1][i][k]) << i << " " << k;
    }
}

// A window an eighth after the last one takes the groups of its tree the two share; every window must
// come out as it does from a workspace that saw nothing before it. The run has a level to take out, a
// window that is left alone (silence), a jump, and noise alone (whose windows the lead shift takes for
// noise, so the other shifts make no groups there), at shifts on both sides of the groups' edges.
TEST(DenoiseWindow, AWindowComesOutTheSameWhateverTheWorkspaceSawBefore)
{
    const int n = 1024;
    NoisyTones s(40 * n / 8 + n, 600.0f, 9);
    for (int i = 22 * n / 8; i < 33 * n / 8; ++i) s.noisy[i] -= s.clean[i];
    for (float& v : s.noisy) v += 1000.0f;
    std::fill(s.noisy.begin() + 12 * n / 8, s.noisy.begin() + 12 * n / 8 + n, 0.0f);
    qw::DenoiseSettings set;
    set.cost = {qwCost, 0.5f, 0.0001f};
    const int shifts[] = {0, 3, 19, 31, 127, 128, 129, 1000};
    set.shiftCount = 8;
    std::copy(std::begin(shifts), std::end(shifts), set.shifts);
    qw::WindowDenoiser kept(n, 4);
    int compared = 0;
    for (int at : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24, 25, 26, 27, 28, 29,
                   30, 31, 32, 33, 34}) {
        std::vector<float> window(s.noisy.begin() + at * n / 8, s.noisy.begin() + at * n / 8 + n);
        std::vector<float> fresh = window;
        const auto survey = kept.survey(window.data(), nullptr);
        kept.denoise(window.data(), set, 600.0f, survey, nullptr, nullptr);
        qw::WindowDenoiser alone(n, 4);
        alone.denoise(fresh.data(), set, 600.0f, alone.survey(fresh.data(), nullptr), nullptr, nullptr);
        ASSERT_EQ(std::memcmp(window.data(), fresh.data(), sizeof(float) * n), 0) << "window " << at;
        compared += survey.level != 0.0f;
    }
    EXPECT_GE(compared, 8) << "the windows away from the silence were to have a level to take out";
}

// The window's level comes out of its tree (the fine levels take it out of the coefficients), so an
// offset added to every sample comes back added to the estimate and changes little else. Clicks, so
// that the best bases use the fine levels.
TEST(DenoiseWindow, AnOffsetComesBackWholeAndChangesLittleElse)
{
    const int w = 256;
    std::mt19937 rng(7);
    std::normal_distribution<float> gauss(0.0f, 300.0f);
    std::vector<float> noisy(24 * w);
    for (size_t i = 0; i < noisy.size(); ++i) {
        noisy[i] =
            static_cast<float>(3000 * std::exp(-static_cast<double>(i % 300) / 8) * std::sin(0.9 * i)) + gauss(rng);
    }
    LibraryRun plain(w), offset(w);
    double error = 0, signal = 0;
    for (int start = 0; start + 4 * w <= static_cast<int>(noisy.size()); start += w / 2) {
        std::vector<float> a(noisy.begin() + start, noisy.begin() + start + 4 * w), b = a;
        for (float& v : b) v += 1000.0f;
        plain.denoise(a);
        offset.denoise(b);
        for (int k = 3 * w / 2; k < 5 * w / 2; ++k) {
            error += std::pow(b[k] - 1000.0f - a[k], 2);
            signal += std::pow(a[k], 2);
        }
    }
    // 1.3e-4 here (rounding moves a few cuts); with the level left in the fine levels' coefficients, 0.42.
    EXPECT_LT(error, 1e-2 * signal);
}

TEST(Cost, IsTheLpCostOfTheNormalisedCoefficients)
{
    const float c[] = {3.0f, -4.0f, 0.0f, 0.5f, -0.01f, 2.0f, 1.0f, -1.0f, 7.0f};
    const int n = 9;
    double energy = 0;
    for (float v : c) energy += v * v;
    for (float p : {0.5f, 1.0f, 1.5f}) {
        double expected = 0;
        for (float v : c) expected += std::pow(v * v / energy, p / 2);
        EXPECT_NEAR(qwCost(c, n, static_cast<float>(energy), p, 0.0001f), expected, 1e-4 * expected) << p;
    }
    // p = 0 counts the coefficients holding more than the threshold's share of the energy.
    EXPECT_EQ(qwCost(c, n, static_cast<float>(energy), 0.0f, 0.01f), 6.0f);
    EXPECT_EQ(qwCost(c, n, 0.0f, 0.5f, 0.01f), 0.0f);
}

}  // namespace
