// The horizontal scroll bar's mapping: its positions stand for the view's origins, 0 .. EndOrigin.
// A scroll bar counts in int and adds its page to its range, so for long files one position stands
// for several frames and the whole range stays within kScrollBarPositions.
#pragma once

#include "ScrollRules.h"

#include <cstdint>

inline constexpr int64_t kScrollBarPositions = int64_t{1} << 20;

// The bar's range as the window system takes it: positions nMin .. nMax, of which nPage are visible,
// so the thumb moves over 0 .. nMax - nPage + 1.
struct ScrollBarRange {
    int nMin;
    int nMax;
    int nPage;
    int nPos;
    friend bool operator==(const ScrollBarRange&, const ScrollBarRange&) = default;
};

// Frames per scroll bar position: the whole travel (last origin plus a screen) over the positions.
constexpr int64_t ScrollBarUnit(const ViewState& view, int clientWidth, int64_t frameCount)
{
    const int64_t screen = int64_t{clientWidth > 0 ? clientWidth : 0} * view.m_nFramesPerPixel;
    const int64_t travel = EndOrigin(view, clientWidth, frameCount) + screen;
    const int64_t unit = (travel + kScrollBarPositions - 1) / kScrollBarPositions;
    return unit < 1 ? 1 : unit;
}

constexpr ScrollBarRange ScrollBarFor(const ViewState& view, int clientWidth, int64_t frameCount)
{
    const int64_t unit = ScrollBarUnit(view, clientWidth, frameCount);
    const int64_t screen = int64_t{clientWidth > 0 ? clientWidth : 0} * view.m_nFramesPerPixel;
    const int end = EndOrigin(view, clientWidth, frameCount);
    const int64_t last = (end + unit - 1) / unit;  // the end origin is a position of its own
    const int64_t page = screen / unit < 1 ? 1 : screen / unit;
    const int64_t pos = view.m_nFirstFrame >= end ? last : view.m_nFirstFrame / unit;
    return {0, static_cast<int>(last + page - 1), static_cast<int>(page), static_cast<int>(pos)};
}

// The origin a thumb position stands for; the last position is exactly the end origin.
constexpr int OriginAtScrollPos(const ViewState& view, int clientWidth, int64_t frameCount, int pos)
{
    const int64_t unit = ScrollBarUnit(view, clientWidth, frameCount);
    const int end = EndOrigin(view, clientWidth, frameCount);
    const int64_t origin = int64_t{pos < 0 ? 0 : pos} * unit;
    return origin >= end || pos >= (end + unit - 1) / unit ? end : static_cast<int>(origin);
}
