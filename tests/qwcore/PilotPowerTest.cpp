// The Wiener stage's signal power: each coefficient's pilot power averaged with two neighbours each
// side, the segment's ends repeating the coefficient's own; an isolated coefficient keeps a fifth.
#include "qwcore/PilotPower.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(PilotPower, IsTheMeanOfFiveSquaresWithTheEndsRepeatingTheCoefficientsOwn)
{
    const std::vector<float> pilot = {1, 2, 0, 0, 10, 0, 0, 3};
    std::vector<float> power(pilot.size());
    qw::smoothPilotPower(pilot.data(), static_cast<int>(pilot.size()), power.data());
    // k = 0: 1 1 [1] 4 0; k = 1: 4 1 [4] 0 0; the isolated 10 gives a fifth of its 100 to each of five.
    // k = 7: 0 0 [9] 9 9.
    const std::vector<float> expected = {7.0f / 5,   9.0f / 5,   105.0f / 5, 104.0f / 5,
                                         100.0f / 5, 109.0f / 5, 109.0f / 5, 27.0f / 5};
    for (size_t k = 0; k < pilot.size(); ++k) EXPECT_FLOAT_EQ(power[k], expected[k]) << k;

    const float flat[] = {3, 3, 3};
    float flatPower[3];
    qw::smoothPilotPower(flat, 3, flatPower);
    for (float p : flatPower) EXPECT_FLOAT_EQ(p, 9.0f);
    const float one[] = {-4};
    float onePower[1];
    qw::smoothPilotPower(one, 1, onePower);
    EXPECT_FLOAT_EQ(onePower[0], 16.0f);
}

}  // namespace
