// The wheel, the keys, the overview strip and the scroll bar at and between their limits, on short
// files and on files as long as a frame count goes.
#include "view/OverviewRules.h"
#include "view/ScrollBarRules.h"

#include <gtest/gtest.h>

namespace {

// The fields not set here keep whatever ViewState starts with, so a case depends only on the
// origin and the zoom it names.
ViewState At(int firstFrame, int framesPerPixel = 1)
{
    ViewState view;
    view.m_nFirstFrame = firstFrame;
    view.m_nFramesPerPixel = framesPerPixel;
    return view;
}

constexpr int64_t kOneMinute = 60 * 44100;          // 2'646'000 frames
constexpr int64_t kTenHours = 10 * 3600 * 44100LL;  // 1'587'600'000 frames
// Held in 64 bits, so that kLongest + 1 and the products with kLongest in the cases below are
// formed without int overflow.
constexpr int64_t kLongest = INT_MAX;               // 2^31 - 1 frames

TEST(NavigationRules, TheWheelStepsAnInchPerNotchWithTheInchCommandsLimits)
{
    struct Case {
        const char* name;
        ViewState view;
        int notches;
        int64_t frames;
        // std::nullopt stands for a refused step, which is different from a step that yields the
        // present origin.
        std::optional<int> expected;
    };
    // An inch is 96 pixels times the frames per pixel, and a turn of several notches ends at the
    // last inch that still fits. From 99800 three notches reach 99896 and 99992, and the third
    // would give 100088, past 100000, so 99992 stands. From 99904 one inch lands on 100000 itself,
    // which is not a frame, so nothing moves.
    const Case cases[] = {
        {"one notch toward the user goes forward an inch", At(0), -1, 100000, 96},
        {"three notches go three inches", At(0, 4), -3, 100000, 3 * 96 * 4},
        {"away from the user goes back", At(1000), 2, 100000, 1000 - 2 * 96},
        {"back stops at the last whole inch", At(150), 3, 100000, 54},
        {"less than an inch from the start: nothing", At(50), 1, 100000, std::nullopt},
        {"forward stops before the end", At(99800), -3, 100000, 99992},
        {"at the end: nothing", At(99904), -1, 100000, std::nullopt},
        {"no file: nothing", At(0), -1, 0, std::nullopt},
        {"far out at the widest zoom", At(2'000'000'000, 16384), -1, kLongest + 1, 2'001'572'864},
    };
    for (const Case& c : cases) EXPECT_EQ(WheelScroll(c.view, c.notches, 96, c.frames), c.expected) << c.name;
}

TEST(NavigationRules, CtrlWheelZoomsKeepingTheFrameUnderThePointer)
{
    struct Case {
        const char* name;
        ViewState view;
        int notches;
        int x;
        int64_t frames;
        std::optional<ZoomedView> expected;
    };
    // The new origin is the frame under the pointer minus x times the new zoom, held to the data.
    // Zooming out at column 400 gives 4200 - 6400 = -2200, hence 0. With the pointer at column 700
    // the frame would be 99000 + 5600 = 104600, so the end, 100000, is the frame kept in place.
    // Three notches in from 2 go only as far as 1.
    const Case cases[] = {
        // Frame 1000 + 400 * 8 = 4200 lies under column 400 before and after.
        {"in", At(1000, 8), 1, 400, 100000, ZoomedView{4, 4200 - 400 * 4}},
        {"out", At(1000, 8), -1, 400, 100000, ZoomedView{16, 0}},
        {"out far from the start", At(50000, 8), -1, 400, 100000, ZoomedView{16, 53200 - 400 * 16}},
        {"two notches in", At(0, 8), 2, 100, 100000, ZoomedView{2, 800 - 100 * 2}},
        {"in at 1: nothing", At(1000, 1), 1, 400, 100000, std::nullopt},
        {"out at 16384: nothing", At(0, 16384), -1, 400, 100000, std::nullopt},
        {"past the limit only as far as it", At(0, 2), 3, 10, 100000, ZoomedView{1, 10}},
        {"the pointer right of the end keeps the end", At(99000, 8), 1, 700, 100000, ZoomedView{4, 100000 - 700 * 4}},
        {"at column 0 the origin stays", At(123456, 64), 1, 0, 1'000'000, ZoomedView{32, 123456}},
        {"ten hours, at the widest zoom", At(1'500'000'000, 16384), 1, 800, kTenHours,
         ZoomedView{8192, 1'500'000'000 + 800 * 8192}},
        {"the longest file, near its end", At(kLongest - 100, 2), 1, 50, kLongest,
         ZoomedView{1, int(kLongest - 100 + 50)}},
    };
    for (const Case& c : cases) EXPECT_EQ(WheelZoom(c.view, c.notches, c.x, c.frames), c.expected) << c.name;
}

TEST(NavigationRules, HomeAndEndReachTheStartAndTheLastScreen)
{
    // Both Home and End return std::nullopt when the view is already where they lead.
    EXPECT_EQ(ScrollToStart(At(5000)), 0);
    EXPECT_EQ(ScrollToStart(At(0)), std::nullopt);
    // 100000 frames, 800 columns at 8 frames per pixel: the last screen starts at 93600.
    EXPECT_EQ(ScrollToEnd(At(0, 8), 800, 100000), 93600);
    EXPECT_EQ(ScrollToEnd(At(93600, 8), 800, 100000), std::nullopt);
    EXPECT_EQ(ScrollToEnd(At(99000, 8), 800, 100000), 93600) << "past the last screen comes back to it";
    EXPECT_EQ(ScrollToEnd(At(0, 8), 800, 5000), std::nullopt) << "a file narrower than the window";
    EXPECT_EQ(ScrollToEnd(At(0), 800, 0), std::nullopt);
    // 2^32 - 800 * 16384 is 4'281'860'096, more than an int origin can hold, so the result is
    // clamped.
    EXPECT_EQ(ScrollToEnd(At(0, 16384), 800, int64_t{1} << 32), INT_MAX) << "never beyond the int range";
    EXPECT_EQ(ScrollToEnd(At(0, 1), 800, kLongest), kLongest - 800);
    // After End, Forward one screen refuses and Back one screen comes back a screen: the commands agree.
    const ViewState atEnd = At(*ScrollToEnd(At(0, 8), 800, 100000), 8);
    // 93600 + 6400 is exactly 100000, which is not a frame, so the step forward has nowhere to go.
    EXPECT_EQ(ForwardScreen(atEnd, 800, 100000), std::nullopt);
    EXPECT_EQ(BackScreen(atEnd, 800), 93600 - 6400);
}

TEST(NavigationRules, AnOverviewClickCentresTheViewOnItsColumn)
{
    struct Case {
        const char* name;
        int64_t frames;
        int framesPerPixel;
        int x;
        int expected;
    };
    // An 800-column strip over an 800-column view.
    const Case cases[] = {
        {"1 minute, middle", kOneMinute, 128, 400, int(kOneMinute / 2 - 800 * 128 / 2)},
        {"1 minute, first column", kOneMinute, 128, 0, 0},
        {"1 minute, last column", kOneMinute, 128, 799, int(kOneMinute - 800 * 128)},
        {"1 minute, left of the strip", kOneMinute, 128, -20, 0},
        {"1 minute, near the end stops at the last screen", kOneMinute, 128, 790, int(kOneMinute - 800 * 128)},
        {"10 hours, middle", kTenHours, 128, 400, int(kTenHours / 2 - 800 * 128 / 2)},
        {"10 hours, a quarter in", kTenHours, 16384, 200, int(kTenHours / 4 - 400 * 16384)},
        {"10 hours, last column", kTenHours, 128, 799, int(kTenHours - 800 * 128)},
        {"10 hours, right of the strip", kTenHours, 128, 5000, int(kTenHours - 800 * 128)},
        {"the longest file, middle", kLongest, 1, 400, int(400 * kLongest / 800 - 400)},
        {"a file narrower than the window", 5000, 8, 400, 0},
    };
    // The clicked column maps to x * frames / 800, and half a screen is taken off before limiting
    // the origin to the first and last screens. The last column must reach the end even where that
    // sum falls short: over ten hours column 799 gives 1'585'564'300, yet the last screen starts
    // at 1'587'497'600.
    for (const Case& c : cases)
        EXPECT_EQ(OverviewOrigin(At(0, c.framesPerPixel), 800, c.x, 800, c.frames), c.expected) << c.name;
}

TEST(NavigationRules, TheOverviewFramesTheVisiblePartAtLeastThreeColumnsWide)
{
    // 1 minute over 600 columns: 4410 frames a column.
    EXPECT_EQ(OverviewSpan(0, 102400, 600, kOneMinute), (ColumnSpan{0, 24}));
    // One column's worth of frames at column 300 would be a single column wide, so the right edge
    // moves out to 303.
    EXPECT_EQ(OverviewSpan(kOneMinute / 2, 4410, 600, kOneMinute), (ColumnSpan{300, 303})) << "widened";
    // The left edge rounds down: 2'543'600 / 4410 is about 576.8.
    EXPECT_EQ(OverviewSpan(kOneMinute - 102400, 102400, 600, kOneMinute), (ColumnSpan{576, 600}));
    // 10 hours: one screen at 128 frames per pixel is far less than a column, and stays visible.
    EXPECT_EQ(OverviewSpan(kTenHours / 2, 102400, 600, kTenHours), (ColumnSpan{300, 303}));
    // The start falls in column 599, where three columns would run to 602, so the span shifts left
    // instead of being cut.
    EXPECT_EQ(OverviewSpan(kTenHours - 100, 102400, 600, kTenHours), (ColumnSpan{597, 600})) << "kept inside";
    // With no frames the three-column minimum doesn't apply and the span is empty.
    EXPECT_EQ(OverviewSpan(0, 1000, 600, 0), (ColumnSpan{0, 0})) << "no file";
}

TEST(NavigationRules, TheScrollBarMapsTheLongestFileWithinItsPositions)
{
    // 2^31 - 1 frames at 16384 frames per pixel in 800 columns.
    const ViewState start = At(0, 16384);
    const int end = EndOrigin(start, 800, kLongest);
    ASSERT_EQ(end, kLongest - 800 * 16384);
    // A unit is the number of frames one scroll position stands for.
    const int64_t unit = ScrollBarUnit(start, 800, kLongest);
    EXPECT_EQ(unit, 2048) << "the whole travel over 2^20 positions";

    const ScrollBarRange atStart = ScrollBarFor(start, 800, kLongest);
    EXPECT_EQ(atStart.nPos, 0);
    EXPECT_EQ(atStart.nPage, 800 * 16384 / 2048);
    EXPECT_LE(int64_t{atStart.nMax} + 1, kScrollBarPositions + 1)
        << "the thumb's travel and its page stay within the positions";
    // Windows lets a thumb of nPage positions travel no further than nMax - nPage + 1, so this is
    // the highest position a drag can reach.
    const int lastPos = atStart.nMax - atStart.nPage + 1;
    // The end lies 2047 frames past a multiple of 2048, so position times unit can't give it; the
    // last position has to be mapped to it directly.
    EXPECT_EQ(OriginAtScrollPos(start, 800, kLongest, lastPos), end) << "the last position is the end exactly";
    EXPECT_EQ(ScrollBarFor(At(end, 16384), 800, kLongest).nPos, lastPos);
    EXPECT_EQ(OriginAtScrollPos(start, 800, kLongest, 0), 0);
    // Positions past the last one are held to the end.
    EXPECT_EQ(OriginAtScrollPos(start, 800, kLongest, lastPos + 10), end);
    // Between the ends a position and its origin round-trip within one unit.
    for (const int origin : {1, 2047, 2048, 1'000'000'000, end - 1}) {
        // Positions round down between the ends: origin 2047 gives position 0 and comes back as 0,
        // while 2048 gives 1. The origin end - 1 must stay below the last position, which would
        // bring back end, a frame too far.
        const int pos = ScrollBarFor(At(origin, 16384), 800, kLongest).nPos;
        const int back = OriginAtScrollPos(start, 800, kLongest, pos);
        EXPECT_LE(back, origin) << origin;
        EXPECT_LT(origin - back, unit) << origin;
    }
    // One frame per pixel: the page is small but never 0.
    const ScrollBarRange fine = ScrollBarFor(At(0, 1), 800, kLongest);
    // The 800 visible frames are less than one unit here, so plain integer division would give a
    // page of 0.
    EXPECT_GE(fine.nPage, 1);
    EXPECT_EQ(OriginAtScrollPos(At(0, 1), 800, kLongest, fine.nMax - fine.nPage + 1), kLongest - 800);
}

TEST(NavigationRules, AShortFileScrollsFrameByFrame)
{
    // 100000 frames, 800 columns at 8: positions are frames, the thumb covers 6400 of 100000.
    const ScrollBarRange range = ScrollBarFor(At(1234, 8), 800, 100000);
    // The travel fits the positions, so the unit is 1. The highest reachable position is 99999 -
    // 6400 + 1 = 93600, the same origin that End goes to.
    EXPECT_EQ(range, (ScrollBarRange{0, 93600 + 6400 - 1, 6400, 1234}));
    EXPECT_EQ(OriginAtScrollPos(At(0, 8), 800, 100000, 1234), 1234);
    // A file narrower than the window: nothing to scroll.
    EXPECT_EQ(ScrollBarFor(At(0, 8), 800, 5000), (ScrollBarRange{0, 6399, 6400, 0}));
}

}  // namespace
