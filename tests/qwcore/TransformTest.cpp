// The transforms: the DCT-IV against its definition (its FFTs planned from the library's wisdom, which
// this FFTW must read), and the local cosine tree as an orthonormal basis for every dyadic segmentation.
#include "qwcore/BestBasis.h"
#include "qwcore/Dct4.h"
#include "qwcore/FftWisdom.h"
#include "qwcore/LocalCosine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

std::vector<float> gaussian(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> d;
    std::vector<float> x(n);
    for (auto& v : x) v = d(rng);
    return x;
}

// FFTW refuses wisdom whole when its version or the set of codelets it runs differs (those for AVX are
// there only where the processor has it); the transforms would then be planned by guess.
TEST(Dct4, TheWisdomIsThisFftwsOwn)
{
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "the wisdom names codelets for AVX";
#endif
    EXPECT_NE(fftwf_import_wisdom_from_string(qw::fftWisdom()), 0);
}

// A tone that is DCT-IV basis function k0 lands in coefficient k0 with weight 1, and nowhere else.
TEST(Dct4, BasisToneLandsInItsCoefficient)
{
    for (int len : {4, 8, 32, 256, 4096}) {
        for (int k0 : {0, 1, len / 3, len - 1}) {
            SCOPED_TRACE(testing::Message() << "length " << len << " tone " << k0);
            std::vector<float> x(len), y(len);
            for (int n = 0; n < len; ++n) {
                x[n] = static_cast<float>(std::sqrt(2.0 / len) * std::cos(M_PI / len * (n + 0.5) * (k0 + 0.5)));
            }
            qw::Dct4Scratch scratch(len);
            scratch.run(qw::Dct4::get(len, 1), x.data(), y.data());
            for (int k = 0; k < len; ++k) EXPECT_NEAR(y[k], k == k0 ? 1.0f : 0.0f, 2e-5f) << k;
        }
    }
}

// Orthonormal and its own inverse, segment by segment, in place.
TEST(Dct4, BatchedSegmentsRoundTripInPlace)
{
    const int len = 64, count = 8;
    const auto x = gaussian(len * count, 1);
    auto y = x;
    qw::Dct4Scratch scratch(len * count);
    scratch.run(qw::Dct4::get(len, count), y.data(), y.data());
    double ex = 0, ey = 0;
    for (int i = 0; i < len * count; ++i) ex += x[i] * x[i], ey += y[i] * y[i];
    EXPECT_NEAR(ey / ex, 1.0, 1e-5);
    scratch.run(qw::Dct4::get(len, count), y.data(), y.data());
    for (int i = 0; i < len * count; ++i) EXPECT_NEAR(y[i], x[i], 1e-4f) << i;
}

// The sums of sqrt|c| a run gives beside its output are each segment's own, at every length the tree
// uses (the AVX2 post-twiddle makes them from its registers, the SSE2 one after each segment).
TEST(Dct4, SqrtSumsAreEachSegmentsOwn)
{
    for (int len : {4, 32, 64, 512, 4096}) {
        SCOPED_TRACE(testing::Message() << "length " << len);
        const int count = std::max(1, 4096 / len);
        const auto x = gaussian(len * count, 5);
        std::vector<float> y(x.size()), sums(count);
        qw::Dct4Scratch scratch(len * count);
        scratch.run(qw::Dct4::get(len, count), x.data(), y.data(), sums.data());
        for (int s = 0; s < count; ++s) {
            double expected = 0.0;
            for (int k = 0; k < len; ++k) expected += std::sqrt(std::fabs(y[s * len + k]));
            EXPECT_NEAR(sums[s], expected, 1e-5 * expected) << "segment " << s;
        }
    }
}

// Segmentations of a 256-sample window: the leaves of dyadic trees, levels 0 (256) to 3 (32).
struct Segmentation {
    const char* name;
    std::vector<qw::Leaf> leaves;
};

TEST(LocalCosineTree, EveryDyadicSegmentationReconstructsPerfectly)
{
    const std::vector<Segmentation> table = {
        {"whole window", {{0, 0}}},
        {"halves", {{1, 0}, {1, 1}}},
        {"finest", {{3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}}},
        {"mixed", {{2, 0}, {3, 2}, {3, 3}, {1, 1}}},
        {"mixed the other way", {{1, 0}, {3, 4}, {3, 5}, {2, 3}}},
    };
    for (int reachLog2 : {2, 4}) {
        qw::TreeGeometry g(256, reachLog2);
        ASSERT_EQ(g.levels, 4);
        const auto x = gaussian(g.n, 2);
        std::vector<float> tree(g.levels * g.n), folded(g.n), coefs(g.n), y(g.n);
        qw::Dct4Scratch scratch(g.n);
        qw::analyse(g, x.data(), tree.data(), folded.data(), scratch);
        for (const auto& s : table) {
            SCOPED_TRACE(testing::Message() << s.name << ", reach 2^" << reachLog2);
            for (const qw::Leaf& leaf : s.leaves) {
                const int len = g.segmentLength(leaf.level);
                std::copy_n(qw::leafCoefs(g, tree.data(), leaf), len, coefs.begin() + leaf.index * len);
            }
            double ec = 0, ex = 0;
            for (int i = 0; i < g.n; ++i) ec += coefs[i] * coefs[i], ex += x[i] * x[i];
            EXPECT_NEAR(ec / ex, 1.0, 1e-5);  // orthonormal: the basis keeps the energy
            qw::synthesise(g, s.leaves, coefs.data(), y.data(), scratch);
            for (int i = 0; i < g.n; ++i) ASSERT_NEAR(y[i], x[i], 1e-4f) << i;
            // Analysing in the segmentation alone gives the tree's coefficients of its leaves.
            qw::analyseBasis(g, s.leaves, x.data(), 0, y.data(), folded.data(), scratch);
            for (int i = 0; i < g.n; ++i) ASSERT_NEAR(y[i], coefs[i], 1e-4f) << i;
        }
    }
}

// The runs of a segmentation that meet a stretch of the window give that stretch's samples, and their
// leaves' coefficients, bit for bit as the whole segmentation does: the stretch inside, across the
// wrap, and next to runs of the same level that are left out (which must not be taken as one run).
TEST(LocalCosineTree, TheRunsMeetingAStretchGiveItsSamplesAsTheWholeSegmentationDoes)
{
    const qw::TreeGeometry g(4096, 4);
    std::vector<qw::Leaf> leaves;  // runs: 0-1023 at level 3, 1024-1535 at level 4, 1536-2047 at level 5,
    for (int m = 0; m < 2; ++m) leaves.push_back({3, m});
    for (int m = 4; m < 6; ++m) leaves.push_back({4, m});
    for (int m = 12; m < 16; ++m) leaves.push_back({5, m});
    for (int m = 4; m < 8; ++m) leaves.push_back({3, m});  // then 2048-4095 at level 3 again
    const auto x = gaussian(g.n, 11);
    const auto coefs = gaussian(g.n, 12);
    std::vector<float> folded(g.n), whole(g.n), part(g.n), wholeCoefs(g.n), partCoefs(g.n);
    qw::Dct4Scratch scratch(g.n);
    qw::synthesise(g, leaves, coefs.data(), whole.data(), scratch);
    const int shift = 19;
    qw::analyseBasis(g, leaves, x.data(), shift, wholeCoefs.data(), folded.data(), scratch);
    struct Stretch {
        int from, count;
        size_t runs;  // leaves of the runs that meet it
    };
    for (const Stretch& st : {Stretch{1536, 1024, 10}, Stretch{1100, 100, 2}, Stretch{4000, 200, 6},
                              Stretch{600, 2000, 12}, Stretch{0, 4096, 12}}) {
        SCOPED_TRACE(testing::Message() << "from " << st.from << ", " << st.count << " samples");
        std::vector<qw::Leaf> meeting;
        qw::runsMeeting(g, leaves, st.from, st.count, meeting);
        EXPECT_EQ(meeting.size(), st.runs);
        std::fill(part.begin(), part.end(), 7.0f);
        qw::synthesise(g, meeting, coefs.data(), part.data(), scratch);
        for (int k = 0; k < st.count; ++k) {
            const int i = (st.from + k) % g.n;
            ASSERT_EQ(part[i], whole[i]) << "sample " << i;
        }
        qw::analyseBasis(g, meeting, x.data(), shift, partCoefs.data(), folded.data(), scratch);
        for (const qw::Leaf& leaf : meeting) {
            const int len = g.segmentLength(leaf.level);
            for (int k = leaf.index * len; k < (leaf.index + 1) * len; ++k) ASSERT_EQ(partCoefs[k], wholeCoefs[k]) << k;
        }
    }
}

// A basis function of one segment, made by synthesis, analyses back to that single coefficient at its
// level: the levels of the tree are consistent with one another.
TEST(LocalCosineTree, ASegmentsBasisFunctionIsOneCoefficientOfItsLevel)
{
    qw::TreeGeometry g(512, 4);
    qw::Dct4Scratch scratch(g.n);
    std::vector<float> coefs(g.n, 0.0f), x(g.n), tree(g.levels * g.n), folded(g.n);
    std::vector<qw::Leaf> leaves = {{1, 0}, {2, 2}, {2, 3}};
    coefs[256 + 7] = 1.0f;  // segment 2 of level 2, frequency 7
    qw::synthesise(g, leaves, coefs.data(), x.data(), scratch);
    qw::analyse(g, x.data(), tree.data(), folded.data(), scratch);
    const float* level2 = tree.data() + 2 * g.n;
    for (int i = 0; i < g.n; ++i) EXPECT_NEAR(level2[i], i == 256 + 7 ? 1.0f : 0.0f, 1e-5f) << i;
}

// What the extraction relies on when its basis is one level: the residual's coefficients at that level
// are the window's with the extracted ones taken out, without a transform of the residual.
TEST(LocalCosineTree, AResidualInTheBasisOfOneLevelIsTheTreesRowWithTheExtractedTakenOut)
{
    const int n = 1024;
    const qw::TreeGeometry g(n, 4);
    qw::Dct4Scratch scratch(n);
    std::vector<float> x = gaussian(n, 21), folded(n);
    for (int i = 0; i < n; ++i) x[i] += 40.0f * std::sin(0.3f * i);
    std::vector<float> tree(static_cast<size_t>(g.levels) * n), residualTree(tree.size());
    qw::analyse(g, x.data(), tree.data(), folded.data(), scratch);
    for (int level : {0, 2, g.levels - 1}) {
        std::vector<qw::Leaf> leaves;
        for (int m = 0; m < g.segments(level); ++m) leaves.push_back({level, m});
        std::vector<float> extracted(n), e(n), r(n);
        for (int i = 0; i < n; ++i) {
            const float c = tree[static_cast<size_t>(level) * n + i];
            extracted[i] = std::fabs(c) > 3.0f ? c : 0.0f;
        }
        qw::synthesise(g, leaves, extracted.data(), e.data(), scratch);
        for (int i = 0; i < n; ++i) r[i] = x[i] - e[i];
        qw::analyse(g, r.data(), residualTree.data(), folded.data(), scratch);
        std::vector<float> given(tree.size());
        qw::residualLevel(g, tree.data(), level, extracted.data(), given.data());
        for (int i = 0; i < n; ++i) {
            const size_t at = static_cast<size_t>(level) * n + i;
            ASSERT_NEAR(given[at], residualTree[at], 1e-3f) << "level " << level << " coefficient " << i;
        }
    }
}

// A level's groups, each folded and transformed alone, are the level's row of the rolled window's tree,
// the groups that fold across the wrap included.
TEST(LocalCosineTree, AGroupAloneIsItsPartOfTheLevel)
{
    const int n = 1024;
    const qw::TreeGeometry g(n, 4);
    ASSERT_LT(g.firstGroupLevel, g.levels);
    qw::Dct4Scratch scratch(n);
    const std::vector<float> x = gaussian(n, 5);
    std::vector<float> rolled(n), folded(n), tree(static_cast<size_t>(g.levels) * n), group(g.groupLength());
    for (int shift : {0, 19, n - 5}) {
        for (int i = 0; i < n; ++i) rolled[i] = x[(i + shift) % n];
        qw::analyse(g, rolled.data(), tree.data(), folded.data(), scratch);
        for (int level = g.firstGroupLevel; level < g.levels; ++level) {
            for (int k = 0; k < qw::kGroups; ++k) {
                qw::analyseGroup(g, x.data(), shift, level, k, group.data(), folded.data(), scratch);
                for (int i = 0; i < g.groupLength(); ++i) {
                    ASSERT_NEAR(group[i], tree[static_cast<size_t>(level) * n + k * g.groupLength() + i], 1e-4f)
                        << "shift " << shift << " level " << level << " group " << k << " coefficient " << i;
                }
            }
        }
    }
}

TEST(LocalCosineTree, FinestSegmentIsTwiceTheReachAndAtLeast32)
{
    struct Case {
        int n, reachLog2, levels, reach;
    };
    for (const Case& c :
         {Case{4096, 4, 8, 16}, Case{4096, 2, 8, 4}, Case{4096, 6, 6, 64}, Case{64, 4, 2, 16}, Case{64, 8, 1, 32}}) {
        qw::TreeGeometry g(c.n, c.reachLog2);
        EXPECT_EQ(g.levels, c.levels) << c.n << " " << c.reachLog2;
        EXPECT_EQ(g.reach, c.reach) << c.n << " " << c.reachLog2;
    }
}

TEST(TheoreticalDimension, CountsEqualCoefficientsAndIgnoresScale)
{
    // One leaf of 64 coefficients, then the same coefficients as two leaves of 32 at the level below.
    const qw::TreeGeometry g(64, 4);
    ASSERT_EQ(g.levels, 2);
    std::vector<float> tree(2 * 64, 0.0f);
    for (int i = 0; i < 10; ++i) tree[i * 6] = tree[64 + i * 6] = 3.0f;
    const std::vector<qw::Leaf> whole = {{0, 0}}, halves = {{1, 0}, {1, 1}};
    EXPECT_NEAR(qw::theoreticalDimension(g, tree.data(), whole), 10.0, 1e-4);
    EXPECT_NEAR(qw::theoreticalDimension(g, tree.data(), halves), 10.0, 1e-4);
    for (auto& v : tree) v *= 1000.0f;
    EXPECT_NEAR(qw::theoreticalDimension(g, tree.data(), halves), 10.0, 1e-4);
    std::fill(tree.begin(), tree.end(), 0.0f);
    EXPECT_EQ(qw::theoreticalDimension(g, tree.data(), halves), 0.0);
}

// The stopping test decides from a rough entropy where it can: the same answer as the exact dimension
// for thresholds on both sides of it, down to the last bits, at every scale of the coefficients; and
// the same again from the leaves' coefficients laid out position-aligned, as an extraction leaves them.
TEST(TheoreticalDimension, ReachingAThresholdIsDecidedAsTheExactDimensionDecidesIt)
{
    const qw::TreeGeometry g(4096, 4);
    std::vector<qw::Leaf> leaves;  // two levels' worth of leaves, level 0's second half at level 3
    leaves.push_back({1, 0});
    for (int m = 4; m < 8; ++m) leaves.push_back({3, m});
    std::vector<float> tree(static_cast<size_t>(g.levels) * g.n, 0.0f);
    const std::vector<float> noise = gaussian(g.n, 5);
    for (float scale : {1e-12f, 1.0f, 3e4f}) {
        for (int i = 0; i < g.n; ++i) {
            // Sparse in the first half (a few large values on noise), dense in the second.
            const float sparse = i % 97 == 0 ? 6.0f : 1.0f;
            tree[1 * g.n + i] = scale * sparse * noise[i];
            tree[3 * g.n + i] = scale * noise[(i * 7) % g.n];
        }
        std::vector<float> aligned(g.n);
        for (const qw::Leaf& leaf : leaves) {
            const int len = g.segmentLength(leaf.level);
            std::copy_n(qw::leafCoefs(g, tree.data(), leaf), len, aligned.begin() + leaf.index * len);
        }
        const double exact = qw::theoreticalDimension(g, tree.data(), leaves);
        ASSERT_GT(exact, 100.0);
        for (double ratio : {0.5, 1.0 / 1.1, 0.95, 0.99, 0.999, 0.9998, 0.9999, 1.0, 1.0001, 1.0002, 1.001, 1.01, 1.05, 2.0}) {
            const double threshold = exact * ratio;
            EXPECT_EQ(qw::dimensionReaches(g, tree.data(), leaves, threshold), exact >= threshold)
                << "scale " << scale << ", threshold " << ratio << " of the dimension";
            EXPECT_EQ(qw::alignedDimensionReaches(aligned.data(), g.n, threshold), exact >= threshold)
                << "aligned, scale " << scale << ", threshold " << ratio << " of the dimension";
            // Both thresholds from one set of sums, the higher 1.1 times the lower as the lead's test has it.
            const int reached = (exact >= 1.1 * threshold) ? 2 : (exact >= threshold) ? 1 : 0;
            EXPECT_EQ(qw::thresholdsReached(g, tree.data(), leaves, threshold, 1.1 * threshold), reached)
                << "two thresholds, scale " << scale << ", the lower " << ratio << " of the dimension";
        }
        EXPECT_TRUE(qw::dimensionReaches(g, tree.data(), leaves, 0.0));
    }
    std::fill(tree.begin(), tree.end(), 0.0f);
    EXPECT_TRUE(qw::dimensionReaches(g, tree.data(), leaves, 0.0));
    EXPECT_FALSE(qw::dimensionReaches(g, tree.data(), leaves, 1.0));
}

}  // namespace
