// The cascade's rectangles and the move that keeps a document window inside a shrunk area.
#include "platform/framework/MdiArrangement.h"

#include <gtest/gtest.h>

namespace {

TEST(MdiArrangement, CascadeLeavesEveryWindowTwoThirdsOfTheAreaInsideIt)
{
    struct Case {
        int count;
        CSize area;
        int step;
    };
    for (const Case& c : {Case{1, {900, 600}, 24}, Case{2, {900, 600}, 24}, Case{5, {900, 600}, 24},
                          Case{40, {900, 600}, 24}, Case{3, {120, 60}, 24}, Case{3, {2, 1}, 0}}) {
        const std::vector<CRect> rects = CascadeRects(c.count, c.area, c.step);
        ASSERT_EQ(int(rects.size()), c.count);
        for (size_t i = 0; i < rects.size(); ++i) {
            const CRect& r = rects[i];
            EXPECT_GE(r.Width(), c.area.cx * 2 / 3) << c.count << " windows, #" << i;
            EXPECT_GE(r.Height(), c.area.cy * 2 / 3) << c.count << " windows, #" << i;
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= std::max(c.area.cx, 1) &&
                        r.bottom <= std::max(c.area.cy, 1))
                << c.count << " windows, #" << i;
        }
    }
    // Two windows: the second one title bar lower and to the right, both as large as that leaves.
    EXPECT_EQ(CascadeRects(2, {900, 600}, 24), (std::vector<CRect>{{0, 0, 876, 576}, {24, 24, 900, 600}}));
    // Past what two thirds allow (200 / 24: 8 steps), the stagger starts again at the corner.
    const std::vector<CRect> many = CascadeRects(10, {900, 600}, 24);
    EXPECT_EQ(many[8].left, 8 * 24);
    EXPECT_EQ(many[9].left, 0);
}

TEST(MdiArrangement, AWindowIsMovedInOrNarrowedKeepingItsPlaceInACascade)
{
    struct Case {
        CRect window;
        CSize area;
        CRect kept;
    };
    for (const Case& c : {
             Case{{10, 10, 210, 110}, {800, 600}, {10, 10, 210, 110}},      // inside: unchanged
             Case{{500, 300, 900, 500}, {800, 600}, {400, 300, 800, 500}},  // moved left
             Case{{0, 300, 900, 700}, {800, 600}, {0, 200, 800, 600}},      // narrowed and moved up
             Case{{48, 48, 1278, 608}, {850, 330}, {48, 48, 850, 330}},     // a cascaded one keeps its offset
             Case{{700, 0, 1700, 100}, {800, 600}, {267, 0, 800, 100}},     // but keeps two thirds of the area
             Case{{-50, -20, 150, 80}, {800, 600}, {0, 0, 200, 100}},       // dragged past the corner
             Case{{0, 0, 400, 300}, {0, 0}, {0, 0, 1, 1}},                  // no area at all
         })
        EXPECT_EQ(KeptInside(c.window, c.area), c.kept) << c.window.left << "," << c.window.top;
}

}  // namespace
