// The entry points as the engine drives them: the cross-fade of ordinal 3 and the run's first window.
#include "engine/Bell.h"
#include "qwcore/qwcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The engine's own bell table.
std::vector<float> makeBell(int b)
{
    std::vector<float> bell(2 * b);
    MakeBell(bell.data(), static_cast<int16_t>(b));
    return bell;
}

// Drives ordinal 1 with the engine's arguments on a silent window (which it leaves silent but marks),
// fills the core with `value`, then runs ordinal 3.
struct CrossFadeRun {
    int w;
    std::vector<float> work1, work2, work3, work4;
    explicit CrossFadeRun(int width) : w(width), work1(4 * w), work2(8 * w), work3(4 * w), work4(4 * w) {}
    std::vector<float> finishedCore(float value, int step, const std::vector<float>& bell)
    {
        std::vector<float> window(4 * w, 0.0f);
        const int16_t shifts[11] = {
            0, static_cast<int16_t>(19 % (w / 2)), static_cast<int16_t>(31 % (w / 2)), 0, 0, 0, 0, 0, 0, 0, 3};
        qwDenoiseWindow(window.data(), static_cast<int32_t>(std::log2(w)) + 2, 0.0001f, 0.7f, 4, 0.5f, qwCost, step,
                        shifts, 1, work1.data(), work2.data(), work3.data(), work4.data());
        std::fill(window.begin() + 3 * w / 2, window.begin() + 5 * w / 2, value);
        qwFinishWindow(window.data() + 3 * w / 2, w / 8, bell.data() + w / 8);
        return {window.begin() + 3 * w / 2, window.begin() + 5 * w / 2};
    }
};

TEST(FinishWindow, CoresHalfAWindowApartSumToOneAndTheFirstWindowLeadsAtFullWeight)
{
    for (int w : {16, 64, 1024}) {
        SCOPED_TRACE(w);
        const int h = w / 2;
        const auto bell = makeBell(w / 8);
        CrossFadeRun run(w);
        const auto first = run.finishedCore(1.0f, 0, bell);
        const auto second = run.finishedCore(1.0f, 0, bell);
        const auto third = run.finishedCore(1.0f, 1, bell);
        for (int k = 0; k < h; ++k) EXPECT_NEAR(first[k], 1.0f, 1e-6f) << k;  // nothing precedes the first
        for (int k = 0; k < h; ++k) {
            EXPECT_NEAR(first[h + k] + second[k], 1.0f, 1e-6f) << k;
            EXPECT_NEAR(second[h + k] + third[k], 1.0f, 1e-6f) << k;
        }
        // The later windows fade in: zero over the first quarter hop, the squared bell after it.
        EXPECT_EQ(second[0], 0.0f);
        EXPECT_NEAR(second[h / 4], bell[0] * bell[0], 1e-7f);
        EXPECT_EQ(third[2 * h - 1], 0.0f);
    }
}

}  // namespace
