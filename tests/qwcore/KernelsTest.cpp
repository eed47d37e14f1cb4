// The selections that find a window's level and its noise, against nth_element, the sum of squares,
// the zero runs that keep a level at 0, the level taken out of a tree's coefficients, and the rough
// entropy's logarithm.
#include "qwcore/Kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The value nth_element puts at rank k of x[from .. from + n), which each selection must find.
float rankOf(const std::vector<float>& x, int from, int n, int k)
{
    std::vector<float> sorted(x.begin() + from, x.begin() + from + n);
    std::nth_element(sorted.begin(), sorted.begin() + k, sorted.end());
    return sorted[k];
}

struct SelectionCase {
    const char* name;
    std::vector<float> x;
};

TEST(SelectRank, FindsWhatNthElementFinds)
{
    std::mt19937 rng(9);
    std::normal_distribution<float> gauss(0.0f, 1000.0f);
    std::vector<SelectionCase> table = {{"gaussian", {}},
                                        {"offset and narrow", {}},
                                        {"few values", {}},
                                        {"all equal", std::vector<float>(4096, -3.0f)},
                                        {"signed zeros and tiny", {}}};
    for (int i = 0; i < 4096; ++i) {
        table[0].x.push_back(gauss(rng));
        table[1].x.push_back(20000.0f + gauss(rng) * 0.01f);
        table[2].x.push_back(static_cast<float>(i % 5) - 2.0f);
        table[4].x.push_back(i % 3 == 0 ? -0.0f : (i % 3 == 1 ? 0.0f : (i % 2 ? 1e-38f : -1e-38f)));
    }
    std::vector<int> histogram(qw::kSelectHistogram);
    std::vector<float> scratch(4096);
    for (const auto& c : table) {
        for (int n : {4096, 4093}) {  // and a length the vector loops leave a tail of
            for (int k : {0, 1, 2047, 2048, n - 1}) {
                EXPECT_EQ(qw::selectRank(c.x.data(), n, k, histogram.data(), scratch.data()), rankOf(c.x, 0, n, k))
                    << c.name << " n " << n << " rank " << k;
            }
        }
    }
}

// Windows an eighth apart, as a run hands them over, then windows that do not follow (a jump, the same
// window again, one forgotten): each median is nth_element's, also where the median's bucket moves (a
// ramp) and where most samples are equal or zero.
TEST(SlidingMedian, FindsEachWindowsMedian)
{
    for (int n : {64, 256}) {
        const int hop = n / 8;
        std::mt19937 rng(11);
        std::normal_distribution<float> gauss(0.0f, 1.0f);
        std::vector<float> x(40 * n);
        for (size_t i = 0; i < x.size(); ++i) {
            const float ramp = static_cast<float>(i) / 64.0f;
            x[i] = i < x.size() / 2 ? gauss(rng) + ramp : ((i / 7) % 3 == 0 ? gauss(rng) : (i % 2 ? 0.0f : -0.0f));
        }
        std::vector<int> starts;
        for (int w = 0; w * hop + n <= static_cast<int>(x.size()); ++w) starts.push_back(w * hop);
        starts.insert(starts.end(), {5 * n, 5 * n, 7 * n + 3, 7 * n + 3 + hop});
        qw::SlidingMedian median(n, hop);
        for (size_t t = 0; t < starts.size(); ++t) {
            if (t == starts.size() - 1) median.forget();
            ASSERT_EQ(median(x.data() + starts[t]), rankOf(x, starts[t], n, n / 2)) << n << ", window at " << starts[t];
        }
    }
}

// The median of a window's noise magnitudes and the run-wide floor's quantile: odd and even counts,
// equal values, zeros, and values that share an exponent or even their mantissa's top bits.
TEST(SelectNonNegative, FindsWhatNthElementFinds)
{
    std::mt19937 rng(10);
    std::normal_distribution<float> gauss(0.0f, 0.01f);
    std::vector<SelectionCase> table = {{"magnitudes", {}},
                                        {"one octave", {}},
                                        {"close together", {}},
                                        {"all equal", std::vector<float>(528, 0.25f)},
                                        {"zeros and tiny", {}}};
    for (int i = 0; i < 528; ++i) {
        table[0].x.push_back(std::fabs(gauss(rng)));
        table[1].x.push_back(1.0f + std::fabs(gauss(rng)) * 10.0f);  // one exponent
        table[2].x.push_back(3.0f + std::fabs(gauss(rng)) * 1e-4f);  // one exponent, and mostly 8 mantissa bits
        table[4].x.push_back(i % 3 == 0 ? 0.0f : (i % 3 == 1 ? 1e-40f : 1e-38f));
    }
    for (const auto& c : table) {
        for (int n : {528, 527, 64, 33, 1}) {  // and counts that each value's rank is counted for
            for (int k : {0, n / 2, n - 1}) {
                std::vector<float> work(c.x.begin(), c.x.begin() + n);
                EXPECT_EQ(qw::selectNonNegative(work.data(), n, k), rankOf(c.x, 0, n, k))
                    << c.name << " n " << n << " rank " << k;
            }
        }
    }
}

// In double precision whatever the length: multiples of 16 (the four chains), of 8 alone (a last block
// of eight) and neither (the narrower form).
TEST(SumSquares, IsTheSumOfSquaresAtEveryLength)
{
    std::mt19937 rng(3);
    std::normal_distribution<float> gauss(0.0f, 1000.0f);
    std::vector<float> x(4096);
    for (float& v : x) v = gauss(rng);
    for (int n : {8, 24, 4096, 4093}) {
        double expected = 0.0;
        for (int i = 0; i < n; ++i) expected += static_cast<double>(x[i]) * x[i];
        EXPECT_NEAR(qw::sumSquares(x.data(), n), expected, 1e-12 * expected) << n;
    }
}

TEST(ZeroRun, FindsRunsOfTheLengthAnywhere)
{
    struct Case {
        const char* name;
        int start;
        int length;
        bool found;
    };
    const Case table[] = {{"at the start", 0, 32, true},
                          {"at the end", 4064, 32, true},
                          {"one short", 100, 31, false},
                          {"across two blocks", 7, 32, true},
                          {"one short, at the end", 4065, 31, false},
                          {"long", 1000, 700, true}};
    for (const Case& c : table) {
        std::vector<float> x(4096, 1.0f);
        for (int i = c.start; i < c.start + c.length; ++i) x[i] = i % 2 ? -0.0f : 0.0f;
        EXPECT_EQ(qw::hasZeroRun(x.data(), 4096, 32), c.found) << c.name;
    }
    std::vector<float> split(4096, 0.0f);
    for (int i = 31; i < 4096; i += 32) split[i] = 1e-38f;  // runs of 31 between tiny values
    EXPECT_FALSE(qw::hasZeroRun(split.data(), 4096, 32));
}

// Every segment of the table's counts and lengths (eight segments at once and a tail of them), with
// and without the sums, against the formula and sumSqrtAbs.
TEST(TakeOutLevel, SubtractsTheLevelsCoefficientsAndSumsEachSegment)
{
    std::mt19937 rng(13);
    std::normal_distribution<float> gauss(0.0f, 100.0f);
    for (int length : {32, 64}) {
        for (int count : {1, 9, 16}) {
            std::vector<float> raw(length * count), one(length), out(raw.size()), sums(count, -1.0f);
            for (float& v : raw) v = gauss(rng);
            for (float& v : one) v = gauss(rng) / 100.0f;
            for (float* to : {static_cast<float*>(nullptr), sums.data()}) {
                qw::takeOutLevel(raw.data(), one.data(), length, count, 37.5f, out.data(), to);
                for (int s = 0; s < count; ++s) {
                    for (int i = 0; i < length; ++i) {
                        ASSERT_NEAR(out[s * length + i], raw[s * length + i] - 37.5f * one[i], 1e-3f) << s << " " << i;
                    }
                    if (to) {
                        const float expected = qw::sumSqrtAbs(out.data() + s * length, length);
                        EXPECT_NEAR(sums[s], expected, 1e-5f * expected) << length << " x " << count << ", " << s;
                    }
                }
            }
        }
    }
}

// Eight equal values make sum x^2 ln x^2 / sum x^2 their own logarithm: the rough form's is within its
// bound of ln x^2 for every mantissa step of 2^-16 at exponents across the range.
TEST(EntropySums, TheRoughLogarithmIsWithinItsBound)
{
    qw::EntropySums probe(qw::EntropySums::kRough);
    if (probe.lnError() == 0.0) GTEST_SKIP() << "the rough form needs AVX2";
    double worst = 0.0;
    for (int exponent : {-60, -1, 0, 1, 40}) {
        for (int step = 0; step < (1 << 16); ++step) {
            const float s = std::ldexp(1.0f + step * 0x1p-16f, exponent);
            const std::vector<float> x(8, std::sqrt(s));
            qw::EntropySums sums(qw::EntropySums::kRough);
            sums.add(x.data(), 8);
            double energy = 0.0, weighted = 0.0;
            sums.totals(energy, weighted);
            worst = std::max(worst, std::fabs(weighted / energy - std::log(static_cast<double>(x[0]) * x[0])));
        }
    }
    EXPECT_LE(worst, qw::EntropySums::kRoughLnError);
    EXPECT_GT(worst, qw::EntropySums::kRoughLnError / 2);  // the bound is the form's, not a loose one
}

}  // namespace
