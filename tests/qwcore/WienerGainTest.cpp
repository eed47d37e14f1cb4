// The Wiener stage's two-step gain on segments small enough to follow by hand.
#include "qwcore/WienerGain.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Segment {
    std::vector<float> c, power;
    std::vector<float> deviation;  // empty: blind
    float blind;
};

std::vector<float> weighed(Segment s)
{
    const int len = static_cast<int>(s.c.size());
    std::vector<float> estimate(len), estimatePower(len), out(len);
    qw::weighSegment(s.c.data(), s.deviation.empty() ? nullptr : s.deviation.data(), s.blind, len, s.power.data(),
                     estimate.data(), estimatePower.data(), out.data());
    return out;
}

TEST(WienerGain, WeighsInTwoStepsWithAHundredthOfTheCoefficientsOwnPowerAboveTheNoise)
{
    struct Case {
        const char* name;
        Segment segment;
        std::vector<float> expected;
    };
    const Case cases[] = {
        // P1 = 0.99 * 1e4 + 0.01 * (1e4 - 4); the estimate is c * P1 / (P1 + 1), its power the second P.
        {"a coefficient the pilot holds passes nearly whole", {{100}, {1e4f}, {}, 1}, {99.99f}},
        // P1 = 0.01 * (16 - 4) at the outlier: the first estimate 4 * 0.12 / 1.12 = 0.429, its power a
        // fifth of 0.184 at each of the five, P2 = 0.25 * 0.12 + 0.75 * 0.0367 = 0.0576 there, giving
        // 4 * 0.0576 / 1.0576. One step would leave it at 0.43, the pilot's smoothed power alone at 0.
        {"an outlier the pilot misses keeps little", {{0, 0, 4, 0, 0}, {0, 0, 0, 0, 0}, {}, 1}, {0, 0, 0.2177f, 0, 0}},
        // A sample at a quarter of the blind deviation: the own power counts above 4 times the blind level,
        // and the first step weighs with it (P1 = 0.05, estimate 0.143); P2 = 0.25 * 0.05 + 0.75 * 0.143^2 =
        // 0.0278 gives 3 * 0.0278 / (0.0278 + 0.0625). Against the sample's level alone it would keep 2.92.
        {"a sample quieter than the noise does not let the noise through", {{3}, {0}, {0.25f}, 1}, {0.9237f}},
        {"no noise keeps the coefficient", {{3}, {0}, {}, 0}, {3}},
        {"nothing at all stays 0", {{0, 0}, {0, 0}, {0, 0}, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        const std::vector<float> out = weighed(c.segment);
        for (size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(out[k], c.expected[k], 1e-3f) << c.name << " " << k;
    }
}

}  // namespace
