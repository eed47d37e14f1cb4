// Where document windows go in the MDI area: the cascade, and the move that keeps a window
// inside the area when the area shrinks. Rectangles in the area's coordinates.
#pragma once

#include "platform/framework/AfxTypes.h"

#include <algorithm>
#include <vector>

// count windows staggered by step (a title bar's height) from the area's top left corner. Each
// is as large as the stagger leaves, and never under two thirds of the area each way: when the
// stagger would go further, the next window starts again at the corner.
inline std::vector<CRect> CascadeRects(int count, CSize area, int step)
{
    step = std::max(step, 1);
    const int cx = std::max(area.cx, 1), cy = std::max(area.cy, 1);
    const int fit = 1 + std::min((cx - cx * 2 / 3) / step, (cy - cy * 2 / 3) / step);
    const int run = std::clamp(count, 1, fit);
    const int width = cx - (run - 1) * step, height = cy - (run - 1) * step;
    std::vector<CRect> rects;
    for (int i = 0; i < count; ++i) {
        const int offset = (i % run) * step;
        rects.emplace_back(offset, offset, offset + width, offset + height);
    }
    return rects;
}

// One edge of KeptInside: a window that fits is moved in whole; one larger than the area keeps
// its offset while that leaves it two thirds of the area (a cascade stays staggered), else it is
// moved in as far as that.
inline void KeepSpanInside(int& low, int& high, int area)
{
    area = std::max(area, 1);
    int size = high - low;
    low = std::max(low, 0);
    if (size > area) size = std::max(area - low, area * 2 / 3);
    low = std::min(low, area - size);
    high = low + size;
}

// The window moved, and if it must narrowed, so that it lies inside the area; unchanged when it
// already does.
inline CRect KeptInside(CRect window, CSize area)
{
    KeepSpanInside(window.left, window.right, area.cx);
    KeepSpanInside(window.top, window.bottom, area.cy);
    return window;
}
