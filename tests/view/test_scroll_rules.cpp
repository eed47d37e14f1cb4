// The scrolling and zoom steps at and between their limits, and the first fit of a file.
#include "view/ScrollRules.h"

#include <gtest/gtest.h>

namespace {

ViewState At(int firstFrame, int framesPerPixel = 1, int vertZoom = 1)
{
    ViewState view;
    view.m_nFirstFrame = firstFrame;
    view.m_nFramesPerPixel = framesPerPixel;
    view.m_nVertZoom = vertZoom;
    return view;
}

TEST(ScrollRules, ForwardMovesOnlyToAFrameBeforeTheEnd)
{
    // 100000 frames, a client 800 pixels wide at 96 pixels per inch.
    EXPECT_EQ(ForwardScreen(At(0), 800, 100000), 800);
    EXPECT_EQ(ForwardInch(At(800), 96, 100000), 896);
    EXPECT_EQ(ForwardScreen(At(99500), 800, 100000), std::nullopt) << "100300 is past the end";
    EXPECT_EQ(ForwardInch(At(99500), 96, 100000), 99596);
    EXPECT_EQ(ForwardInch(At(99904), 96, 100000), std::nullopt) << "exactly the end is not a frame";
    EXPECT_EQ(ForwardScreen(At(0, 16384), 800, 100000), std::nullopt);
    EXPECT_EQ(ForwardScreen(At(0), 800, 0), std::nullopt) << "a document without a file";
    // Far out at the widest zoom the step is formed without overflow, and an origin beyond the
    // int range of frames is not taken even where the data goes on.
    EXPECT_EQ(ForwardScreen(At(2'000'000'000, 16384), 1000, 4'000'000'000), 2'016'384'000);
    EXPECT_EQ(ForwardScreen(At(2'140'000'000, 16384), 1000, 4'000'000'000), std::nullopt);
}

TEST(ScrollRules, BackScreenStopsAtZeroWhileBackInchNeedsAWholeInch)
{
    EXPECT_EQ(BackScreen(At(50), 800), 0);
    EXPECT_EQ(BackScreen(At(0), 800), 0);
    EXPECT_EQ(BackScreen(At(2000, 2), 800), 400);
    EXPECT_EQ(BackInch(At(50), 96), std::nullopt);
    EXPECT_EQ(BackInch(At(96), 96), 0);
    EXPECT_EQ(BackInch(At(1000, 4), 96), 616);
}

TEST(ScrollRules, ZoomsStepWithinTheirLimitsAndDoNothingAtThem)
{
    struct Case {
        const char* name;
        std::optional<int> (*step)(const ViewState&);
        ViewState view;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"in horizontally", ZoomInHoriz, At(0, 8), 4},
        {"in horizontally at 1", ZoomInHoriz, At(0, 1), std::nullopt},
        {"out horizontally", ZoomOutHoriz, At(0, 8192), 16384},
        {"out horizontally at 16384", ZoomOutHoriz, At(0, 16384), std::nullopt},
        {"in vertically", ZoomInVert, At(0, 1, 9), 10},
        {"in vertically at 10", ZoomInVert, At(0, 1, 10), std::nullopt},
        {"out vertically", ZoomOutVert, At(0, 1, 2), 1},
        {"out vertically at 1", ZoomOutVert, At(0, 1, 1), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.step(c.view), c.expected) << c.name;
}

TEST(ScrollRules, TheFirstFitIsTheSmallestPowerOfTwoThatFitsUpTo128)
{
    struct Case {
        int64_t frames;
        int right;
        int fit;
    };
    const Case cases[] = {
        {5000, 700, 8},  // 5000 / 4 = 1250 > 700, 5000 / 8 = 625
        {700, 700, 1},
        {701, 700, 2},
        {1'000'000, 700, 128},  // wider than the window even so
        {4'000'000'000, 700, 128},
        {5000, 0, 128},  // a window with no width yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(FittingFramesPerPixel(At(0), c.frames, c.right), c.fit) << c.frames << " frames in " << c.right;
}

}  // namespace
