// The mapping between pixel columns and sample frames, and the selection and width rules of a view.
// Frames are signed 32-bit counts; products are formed in 64 bits so a far scroll origin cannot overflow.
#pragma once

#include "denoise/DenoiseRules.h"

#include <cstdint>

// The signal window width: a power of two that the position bar's spin keeps within these bounds.
inline constexpr int kMinWindowWidth = static_cast<int>(kViewWindowWidths.low);
inline constexpr int kMaxWindowWidth = static_cast<int>(kViewWindowWidths.high);

// Height of the ruler strip at the top and at the bottom of the client area, in pixels.
inline constexpr int kRulerStrip = 10;

// The frame shown at pixel column x, in 64 bits: a column far right of a far origin (a captured
// mouse) may lie beyond the frames a view can count.
constexpr int64_t FrameAtColumn(int firstFrame, int framesPerPixel, int x)
{
    return firstFrame + int64_t{x} * framesPerPixel;
}

// The pixel column of frame f, truncated toward zero (frames just left of the origin share column 0).
constexpr int ColumnOfFrame(int firstFrame, int framesPerPixel, int frame)
{
    return static_cast<int>((int64_t{frame} - firstFrame) / framesPerPixel);
}

// Seconds from the start of the data; a rate of 0 counts as 1 so seconds equal frames.
constexpr double SecondsOfFrame(int64_t frame, uint32_t samplesPerSec)
{
    return static_cast<double>(frame) / (samplesPerSec == 0 ? 1.0 : static_cast<double>(samplesPerSec));
}

struct Selection {
    int nStart;
    int nLength;  // 0 means none; never negative
    friend bool operator==(const Selection&, const Selection&) = default;
};

// A forward pair covers anchor up to, not including, current; a backward or equal pair covers both ends.
constexpr Selection SelectionBetween(int anchor, int current)
{
    if (current > anchor) return {anchor, current - anchor};
    return {current, anchor - current + 1};
}

// The bell may reach at most four windows: its exponent is capped at log2(width) + 2, never raised.
constexpr int CappedBellReachLog2(int bellReachLog2, int windowLog2)
{
    return bellReachLog2 > windowLog2 + 2 ? windowLog2 + 2 : bellReachLog2;
}
