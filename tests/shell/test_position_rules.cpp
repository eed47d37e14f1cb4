#include "shell/PositionRules.h"

#include <gtest/gtest.h>

TEST(ChildPlacement, AlternatesHalvesByFramesAlive)
{
    struct Case {
        int height, frames;
        int top, bottom;
    };
    const Case cases[] = {
        {600, 1, 0, 300},                      // first window: upper half
        {600, 2, 300, 600},                    // second: lower half, no overlap
        {600, 3, 0, 300},   {601, 1, 0, 301},  // odd height: the halves share row 300
        {601, 2, 300, 601},
    };
    for (const Case& c : cases) {
        const PlacementRect r = ChildPlacement({0, 0, 800, c.height}, c.frames);
        EXPECT_EQ(r, (PlacementRect{0, c.top, 800, c.bottom})) << c.height << " / " << c.frames;
    }
}

TEST(ChildPlacement, ClosingTheUpperOfTwoPutsTheNextBelow)
{
    // Two alive, the upper closes: one left, and the new frame makes two again.
    int alive = 2;
    --alive;
    const PlacementRect r = ChildPlacement({0, 0, 800, 600}, alive + 1);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.bottom, 600);
}

TEST(PositionReadout, FormatsFramesAndSeconds)
{
    PositionReadout readout;
    readout.m_nSampleRate = 22050;
    EXPECT_EQ(readout.Format(33075), "33075");
    readout.m_bShowSamples = FALSE;
    EXPECT_EQ(readout.Format(33075), "1.500000");
    EXPECT_EQ(readout.Format(22050), "1.000000");
    readout.m_nSampleRate = 0;  // a header with no rate shows seconds as frames
    EXPECT_EQ(readout.Format(7), "7.000000");
}

TEST(PositionReadout, RewritesStartAndEndOnlyWhenChangedOrForced)
{
    PositionReadout readout;
    PositionWrites w = readout.Show(1000, 500, 1024, 44100, TRUE);
    EXPECT_EQ(w.start, "1000");
    EXPECT_EQ(w.end, "1500");
    EXPECT_EQ(w.length, "500");
    EXPECT_EQ(w.width, 1024);

    w = readout.Show(1000, 500, 1024, 44100, FALSE);  // nothing changed: only the length is rewritten
    EXPECT_FALSE(w.start);
    EXPECT_FALSE(w.end);
    EXPECT_EQ(w.length, "500");
    EXPECT_FALSE(w.width);

    w = readout.Show(1000, 700, 2048, 44100, FALSE);  // the end and the width moved
    EXPECT_FALSE(w.start);
    EXPECT_EQ(w.end, "1700");
    EXPECT_EQ(w.width, 2048);
    EXPECT_EQ(readout.m_nShownEnd, 1700);
    EXPECT_EQ(readout.m_nShownWidth, 2048);
}

TEST(PositionReadout, UnitToggleReshowsRememberedNumbers)
{
    PositionReadout readout;
    readout.Show(22050, 11025, 512, 22050, TRUE);
    PositionWrites w = readout.ToggleUnits();
    EXPECT_STREQ(readout.UnitLabel(), "Seconds:");
    EXPECT_EQ(w.start, "1.000000");
    EXPECT_EQ(w.end, "1.500000");
    EXPECT_EQ(w.length, "0.500000");
    EXPECT_EQ(w.width, 512);
    w = readout.ToggleUnits();
    EXPECT_STREQ(readout.UnitLabel(), "Samples:");
    EXPECT_EQ(w.start, "22050");
}

TEST(PositionReadout, UnitToggleBeforeAnyViewShowsZeros)
{
    PositionReadout readout;
    const PositionWrites w = readout.ToggleUnits();
    EXPECT_EQ(w.start, "0.000000");
    EXPECT_EQ(w.end, "0.000000");
    EXPECT_EQ(w.length, "0.000000");
    EXPECT_EQ(w.width, 1024);
}

TEST(WidthSpin, DoublesAndHalvesWithinRange)
{
    struct Case {
        int pos, delta, expected;
    };
    const Case cases[] = {
        {1024, 1, 1024},   // up: 2048
        {1024, -1, -512},  // down: 512
        {4096, 1, 0},      // would be 8192: refused
        {8, -1, 0},        // would be 4: refused
        {2048, 1, 2048},   // 4096 is allowed
        {16, -1, -8},      // 8 is allowed
        {1024, 3, 1024},   // any upward step doubles once
    };
    for (const Case& c : cases) EXPECT_EQ(WidthSpinDelta(c.pos, c.delta), c.expected) << c.pos << " " << c.delta;
}
