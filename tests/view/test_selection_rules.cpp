// The mouse selection's rules: drags forward and backward, the snapping on release, the modifier
// rule, moves outside the data, and the strips that keep the rubber band from anchor to mouse.
#include "view/SelectionRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A view at 1 frame per pixel from frame 0 unless a case says otherwise, dragged as the view does.
struct Dragged {
    ViewState view;
    SelectionDrag drag;
    std::vector<Selection> during;

    bool Down(int x, int64_t frameLimit)
    {
        const std::optional<int> frame = drag.Begin(view, x, frameLimit);
        if (frame) {
            view.m_nSelStart = *frame;
            view.m_nSelLength = 1;
        }
        return frame.has_value();
    }
    void MoveTo(int x)
    {
        if (const auto move = drag.MoveTo(view, x)) {
            view.m_nSelStart = move->selection.nStart;
            view.m_nSelLength = move->selection.nLength;
            during.push_back(move->selection);
        }
    }
    Selection Up(UINT nFlags = 0)
    {
        if (const auto snapped = drag.End(view, nFlags)) {
            view.m_nSelStart = snapped->nStart;
            view.m_nSelLength = snapped->nLength;
        }
        return {view.m_nSelStart, view.m_nSelLength};
    }
};

TEST(SelectionRules, SnapsToWholeWindowsAndHalfAWindowAddsNone)
{
    struct Case {
        int length, width, snapped;
    };
    const Case cases[] = {
        {1, 1024, 1024},  // a click selects one window
        {1023, 1024, 1024}, {1024, 1024, 1024},
        {1536, 1024, 1024},  // exactly half a window over: rounds down
        {1537, 1024, 2048}, {2560, 1024, 2048},
        {2600, 1024, 3072},                            // remainder 552 > 512
        {2601, 1024, 3072}, {100, 8, 96},              // remainder 4 = 8 / 2
        {101, 8, 104},      {INT_MAX, 4096, INT_MAX},  // would round up past the int range
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnappedSelectionLength(c.length, c.width), c.snapped) << c.length << " in windows of " << c.width;
}

TEST(SelectionRules, DragsForwardAndBackwardSnapOnRelease)
{
    struct Case {
        const char* name;
        int firstFrame, framesPerPixel, width;
        int down, move;  // columns
        Selection during, after;
    };
    const Case cases[] = {
        {"click at 500", 0, 1, 1024, 500, 500, {500, 1}, {500, 1024}},
        {"forward 1000 to 3600", 0, 1, 1024, 1000, 3600, {1000, 2600}, {1000, 3072}},
        {"backward 3600 to 1000", 0, 1, 1024, 3600, 1000, {1000, 2601}, {1000, 3072}},
        {"ends on exactly half a window", 0, 1, 1024, 0, 2560, {0, 2560}, {0, 2048}},
        {"zoomed and scrolled", 800, 4, 1024, 50, 700, {1000, 2600}, {1000, 3072}},
        {"narrow windows", 0, 1, 8, 10, 31, {10, 21}, {10, 24}},
    };
    for (const Case& c : cases) {
        Dragged d;
        d.view.m_nFirstFrame = c.firstFrame;
        d.view.m_nFramesPerPixel = c.framesPerPixel;
        d.view.m_nWindowWidth = c.width;
        ASSERT_TRUE(d.Down(c.down, 1'000'000)) << c.name;
        d.MoveTo(c.move);
        ASSERT_FALSE(d.during.empty()) << c.name;
        EXPECT_EQ(d.during.back(), c.during) << c.name;
        EXPECT_EQ(d.Up(), c.after) << c.name;
        EXPECT_FALSE(d.drag.IsDragging()) << c.name;
    }
}

TEST(SelectionRules, AnyKeyOrButtonHeldOnReleaseKeepsTheDraggedLength)
{
    // The mouse message's key flags: MK_SHIFT, MK_CONTROL, MK_RBUTTON, MK_MBUTTON and two at once.
    for (UINT flags : {0x0004u, 0x0008u, 0x0002u, 0x0010u, 0x000Cu}) {
        Dragged d;
        ASSERT_TRUE(d.Down(1000, 100000));
        d.MoveTo(3600);
        EXPECT_EQ(d.Up(flags), (Selection{1000, 2600})) << flags;
        EXPECT_FALSE(d.drag.IsDragging());
    }
}

TEST(SelectionRules, TheWidthAtReleaseIsTheSnappingUnit)
{
    Dragged d;
    ASSERT_TRUE(d.Down(1000, 100000));
    d.MoveTo(3600);
    EXPECT_EQ(d.Up(), (Selection{1000, 3072}));
    d.view.m_nWindowWidth = 512;  // changed in the position bar between two drags
    ASSERT_TRUE(d.Down(1000, 100000));
    d.MoveTo(3600);
    EXPECT_EQ(d.Up(), (Selection{1000, 2560}));  // 5 windows of 512 + 40
}

TEST(SelectionRules, ClicksAndMovesOutsideTheDataAreNotTaken)
{
    Dragged d;
    EXPECT_FALSE(d.Down(5001, 5000)) << "right of the last frame";
    EXPECT_FALSE(d.drag.IsDragging());
    EXPECT_FALSE(d.drag.End(d.view, 0)) << "a release with no drag is not the selection's";

    ASSERT_TRUE(d.Down(5000, 5000)) << "the end of the data itself is accepted";
    d.MoveTo(4000);
    ASSERT_EQ(d.during.size(), 1u);
    EXPECT_FALSE(d.drag.MoveTo(d.view, -1)) << "left of frame 0";
    EXPECT_FALSE(d.drag.MoveTo(d.view, 5001)) << "beyond the end";
    // The ignored moves left the last column at 4000: the next strip starts there.
    const auto move = d.drag.MoveTo(d.view, 4100);
    ASSERT_TRUE(move);
    EXPECT_EQ(move->strip.left, 4000);
    EXPECT_EQ(move->strip.right, 4100);
}

TEST(SelectionRules, ASelectionSnappedNearTheEndMayReachPastIt)
{
    Dragged d;
    ASSERT_TRUE(d.Down(4900, 5000));
    d.MoveTo(5000);
    EXPECT_EQ(d.Up(), (Selection{4900, 1024}));
    EXPECT_GT(d.view.m_nSelStart + d.view.m_nSelLength, 5000);
}

TEST(SelectionRules, StripsKeepTheBandFromTheAnchorToTheMouse)
{
    // Toggling each strip in turn leaves exactly the columns between anchor and mouse inverted,
    // whichever way the mouse went, past the anchor included.
    Dragged d;
    ASSERT_TRUE(d.Down(50, 1000));
    std::vector<bool> inverted(200, false);
    for (int x : {80, 120, 60, 50, 20, 5, 70, 199}) {
        const auto move = d.drag.MoveTo(d.view, x);
        ASSERT_TRUE(move) << x;
        for (int column = move->strip.left; column < move->strip.right; ++column)
            inverted[size_t(column)] = !inverted[size_t(column)];
        for (int column = 0; column < 200; ++column)
            EXPECT_EQ(inverted[size_t(column)], column >= std::min(50, x) && column < std::max(50, x))
                << "mouse at " << x << ", column " << column;
        EXPECT_EQ(d.drag.RubberBand().left, std::min(50, x));
        EXPECT_EQ(d.drag.RubberBand().right, std::max(50, x));
    }
}

}  // namespace
