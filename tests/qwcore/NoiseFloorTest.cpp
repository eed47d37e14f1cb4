// The run-wide floor taken in two halves (recorded in window order, each window's quantile later, on
// any thread) gives every window what one call after another gives it.
#include "qwcore/NoiseFloor.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(NoiseFloorHistory, EachWindowSeesWhatOneCallAfterAnotherSees)
{
    // Past the ring's length, with windows that give no estimate, and a work buffer too short for the
    // whole history.
    for (int work1Length : {64, 256}) {
        SCOPED_TRACE(testing::Message() << "work1 of " << work1Length);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> level(0.5f, 2.0f);
        std::vector<float> estimates(400);
        for (size_t i = 0; i < estimates.size(); ++i) estimates[i] = i % 9 == 4 ? 0.0f : level(rng);

        std::vector<float> oneByOne(work1Length, 0.0f), batched(work1Length, 0.0f);
        std::vector<float> expected;
        for (float e : estimates) expected.push_back(qw::updateNoiseFloor(oneByOne.data(), work1Length, e));

        // Batches of 150 windows, each with a history made from what the batches before left in work1.
        for (size_t first = 0; first < estimates.size(); first += 150) {
            qw::NoiseFloorHistory history(batched.data(), work1Length);
            std::vector<qw::NoiseFloorHistory::View> views;
            for (size_t i = first; i < std::min(estimates.size(), first + 150); ++i)
                views.push_back(history.record(estimates[i]));
            for (size_t k = views.size(); k-- > 0;)  // backwards: the order of the quantiles is free
                EXPECT_EQ(history.floor(views[k]), expected[first + k]) << "window " << first + k;
        }
        EXPECT_EQ(batched, oneByOne);
    }
}

TEST(NoiseFloorHistory, NothingKnownYetGivesZero)
{
    std::vector<float> work1(64, 0.0f);
    EXPECT_EQ(qw::updateNoiseFloor(work1.data(), 64, 0.0f), 0.0f);
    EXPECT_EQ(qw::updateNoiseFloor(work1.data(), 64, 3.0f), 3.0f);
    EXPECT_EQ(qw::updateNoiseFloor(work1.data(), 64, 0.0f), 3.0f);  // a window with none takes the floor
}

}  // namespace
