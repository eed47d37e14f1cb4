/*
 * Checks the arithmetic between pixel columns, frames, seconds and selections with fixed numbers
 * and no window. The column functions are tested as a pair at the same origin and zoom. The table
 * tests print the failing input after the comparison, so a broken row can be told from its
 * neighbours.
 */
#include "view/ViewGeometry.h"

#include <gtest/gtest.h>

TEST(ViewGeometry, ColumnToFrameAndBack)
{
    // 4 frames per pixel from frame 1000.
    EXPECT_EQ(FrameAtColumn(1000, 4, 10), 1040);
    EXPECT_EQ(FrameAtColumn(1000, 4, -3), 988);
    EXPECT_EQ(ColumnOfFrame(1000, 4, 1040), 10);
    EXPECT_EQ(ColumnOfFrame(1000, 4, 1003), 0);
    EXPECT_EQ(ColumnOfFrame(1000, 4, 997), 0);  // toward zero, not floor
    EXPECT_EQ(ColumnOfFrame(1000, 4, 995), -1);
    // A far origin at the widest zoom stays exact.
    EXPECT_EQ(FrameAtColumn(2'000'000'000, 16384, 8), 2'000'131'072);
    // 16384 * 100000 is 1638400000, and adding the origin passes the 32-bit int maximum, so the
    // sum needs a wider type.
    EXPECT_EQ(FrameAtColumn(2'000'000'000, 16384, 100'000), 3'638'400'000) << "a captured mouse far right";
    // The distance is 4000000000 frames, again beyond int; divided by 16384 it gives 244140.625,
    // cut to 244140.
    EXPECT_EQ(ColumnOfFrame(-2'000'000'000, 16384, 2'000'000'000), 244'140);
}

TEST(ViewGeometry, Seconds)
{
    EXPECT_DOUBLE_EQ(SecondsOfFrame(33075, 22050), 1.5);
    EXPECT_DOUBLE_EQ(SecondsOfFrame(96, 0), 96.0);  // no rate: seconds read as frames
}

TEST(ViewGeometry, SelectionBetweenTwoFrames)
{
    struct Case {
        int anchor, current;
        Selection expected;
    };
    const Case cases[] = {
        {5, 9, {5, 4}},  // forward: current excluded
        {9, 5, {5, 5}},  // backward: both ends
        {5, 5, {5, 1}},  // equal: one frame
        {1000, 3600, {1000, 2600}},
        {3600, 1000, {1000, 2601}},
        {0, 0, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionBetween(c.anchor, c.current), c.expected) << c.anchor << " -> " << c.current;
}

TEST(ViewGeometry, WindowLog2IsFloor)
{
    struct Case {
        int n, log2;
    };
    const Case cases[] = {{-5, 0}, {0, 0},    {1, 0},     {2, 1},     {3, 1},
                          {8, 3},  {1000, 9}, {1024, 10}, {4096, 12}, {5000, 12}};
    for (const Case& c : cases) EXPECT_EQ(WindowLog2(c.n), c.log2) << c.n;
}

TEST(ViewGeometry, BellReachIsOnlyLowered)
{
    // The cap is the window's log2 plus 2: 8 frames give 3 + 2 = 5, while a reach of 2 under a cap
    // of 14 stays 2.
    EXPECT_EQ(CappedBellReachLog2(12, WindowLog2(8)), 5);
    EXPECT_EQ(CappedBellReachLog2(14, WindowLog2(4096)), 14);
    EXPECT_EQ(CappedBellReachLog2(15, WindowLog2(4096)), 14);
    EXPECT_EQ(CappedBellReachLog2(12, WindowLog2(64)), 8);
    EXPECT_EQ(CappedBellReachLog2(2, WindowLog2(4096)), 2);
}
