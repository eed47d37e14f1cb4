// The selection that finds a window's level, against nth_element.
#include "qwcore/Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

TEST(SelectRank, FindsWhatNthElementFinds) {
    std::mt19937 rng(9);
    std::normal_distribution<float> gauss(0.0f, 1000.0f);
    struct Case {
        const char* name;
        std::vector<float> x;
    };
    std::vector<Case> table = {{"gaussian", {}}, {"offset and narrow", {}}, {"few values", {}},
                               {"all equal", std::vector<float>(4096, -3.0f)}, {"signed zeros and tiny", {}}};
    for (int i = 0; i < 4096; ++i) {
        table[0].x.push_back(gauss(rng));
        table[1].x.push_back(20000.0f + gauss(rng) * 0.01f);
        table[2].x.push_back(static_cast<float>(i % 5) - 2.0f);
        table[4].x.push_back(i % 3 == 0 ? -0.0f : (i % 3 == 1 ? 0.0f : (i % 2 ? 1e-38f : -1e-38f)));
    }
    std::vector<int> histogram(2048);
    std::vector<float> scratch(4096);
    for (const auto& c : table) {
        for (int k : {0, 1, 2047, 2048, 4095}) {
            auto sorted = c.x;
            std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
            EXPECT_EQ(qw::selectRank(c.x.data(), 4096, k, histogram.data(), scratch.data()), sorted[k])
                << c.name << " rank " << k;
        }
    }
}

}  // namespace
