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

// The window moved (and if it must, narrowed) so that it lies inside the area; unchanged when it
// already does.
inline CRect KeptInside(const CRect& window, CSize area)
{
    const int width = std::min(window.Width(), std::max(area.cx, 1));
    const int height = std::min(window.Height(), std::max(area.cy, 1));
    const int left = std::clamp(window.left, 0, std::max(area.cx - width, 0));
    const int top = std::clamp(window.top, 0, std::max(area.cy - height, 0));
    return CRect(left, top, left + width, top + height);
}
