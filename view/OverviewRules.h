// The overview strip's mapping between its columns and the whole recording: what a click or drag
// at a column moves the view to, and which columns frame the part the view shows.
#pragma once

#include "ScrollRules.h"

#include <cstdint>

// The first frame of the stretch column x of a strip `width` columns wide stands for; columns
// outside the strip count as its edges.
constexpr int64_t OverviewFrameAt(int x, int width, int64_t frameCount)
{
    if (width <= 0 || frameCount <= 0) return 0;
    const int64_t column = x < 0 ? 0 : (x >= width ? width - 1 : x);
    return column * frameCount / width;
}

// The origin a click at column x gives: the view centred on that column's frame, kept between the
// start and the last screenful (see EndOrigin), so both ends are one click away.
constexpr int OverviewOrigin(const ViewState& view, int clientWidth, int x, int width, int64_t frameCount)
{
    if (width > 0 && x >= width - 1) return EndOrigin(view, clientWidth, frameCount);
    const int64_t origin = OverviewFrameAt(x, width, frameCount) - int64_t{clientWidth} * view.m_nFramesPerPixel / 2;
    const int end = EndOrigin(view, clientWidth, frameCount);
    return origin <= 0 ? 0 : static_cast<int>(origin < end ? origin : end);
}

struct ColumnSpan {
    int left;
    int right;  // excluded
    friend bool operator==(const ColumnSpan&, const ColumnSpan&) = default;
};

// The columns covering frames first .. first + count - 1, at least kMinSpan wide so that a short
// stretch of a long file stays visible, and within the strip.
inline constexpr int kMinOverviewSpan = 3;

constexpr ColumnSpan OverviewSpan(int64_t first, int64_t count, int width, int64_t frameCount)
{
    if (width <= 0 || frameCount <= 0) return {0, 0};
    const auto column = [&](int64_t frame, int64_t roundUp) {
        const int64_t c = ((frame < 0 ? 0 : frame) * width + roundUp) / frameCount;
        return static_cast<int>(c < width ? c : width);
    };
    int left = column(first, 0);
    int right = column(first + count, frameCount - 1);
    if (right - left < kMinOverviewSpan) {
        right = left + kMinOverviewSpan;
        if (right > width) {
            right = width;
            left = width - kMinOverviewSpan > 0 ? width - kMinOverviewSpan : 0;
        }
    }
    return {left, right};
}
