// The mouse selection as a value: where a drag may start, which moves count and which strip of
// columns the rubber band toggles, and the snapping of the length to whole signal windows on release.
#pragma once

#include "ViewState.h"

#include <climits>
#include <cstdint>
#include <optional>

// The length a released selection takes: one window at least, otherwise the nearest whole number
// of windows, a remainder of exactly half a window adding none. Never beyond INT_MAX.
constexpr int SnappedSelectionLength(int length, int windowWidth)
{
    if (length < windowWidth) return windowWidth;
    int64_t windows = length / windowWidth;
    if (length - windows * windowWidth > windowWidth / 2) ++windows;
    const int64_t snapped = windows * windowWidth;
    return snapped > INT_MAX ? INT_MAX : static_cast<int>(snapped);
}

// One drag of the left button, from button-down to button-up. The view applies what each step
// returns (selection, inversion, position bar); this keeps only the drag's own state.
class SelectionDrag {
public:
    // The columns whose pixels toggle, left included, right excluded; empty when they are equal.
    struct Strip {
        int left;
        int right;
    };
    // What an accepted move changes: the frame under the mouse, the selection between the anchor
    // and it, and the strip between the previous and the new mouse column.
    struct Move {
        int frame;
        Selection selection;
        Strip strip;
    };

    constexpr bool IsDragging() const { return m_bDragging; }
    constexpr int Anchor() const { return m_nAnchor; }
    // The columns the rubber band covers now: from the anchor's column to the last accepted mouse
    // column. A backward drag's selection also holds the anchor frame, one column more at one
    // frame per pixel, so taking the band off the screen inverts this, not the selection's band.
    constexpr Strip RubberBand() const
    {
        return {m_nAnchorColumn < m_nLastColumn ? m_nAnchorColumn : m_nLastColumn,
                m_nAnchorColumn < m_nLastColumn ? m_nLastColumn : m_nAnchorColumn};
    }

    // Button down at column x over a view of frameLimit data frames. A drag starts, anchored at
    // the frame under the mouse, when that frame is not beyond frameLimit (frameLimit itself is
    // accepted); otherwise nothing starts and the click is the window's to handle.
    constexpr std::optional<int> Begin(const ViewState& view, int x, int64_t frameLimit)
    {
        const int64_t frame = FrameAtColumn(view.m_nFirstFrame, view.m_nFramesPerPixel, x);
        if (frame > frameLimit || frame < 0) return std::nullopt;
        m_bDragging = true;
        m_nAnchor = static_cast<int>(frame);
        m_nAnchorColumn = x;
        m_nLastColumn = x;
        m_nFrameLimit = frameLimit;
        return m_nAnchor;
    }

    // A move to column x while dragging (x may lie outside the window: the mouse is captured).
    // A frame before 0 or beyond the limit is ignored and leaves the last column as it was.
    constexpr std::optional<Move> MoveTo(const ViewState& view, int x)
    {
        const int64_t frame = FrameAtColumn(view.m_nFirstFrame, view.m_nFramesPerPixel, x);
        if (!m_bDragging || frame < 0 || frame > m_nFrameLimit) return std::nullopt;
        const Move move{static_cast<int>(frame),
                        SelectionBetween(m_nAnchor, static_cast<int>(frame)),
                        {m_nLastColumn < x ? m_nLastColumn : x, m_nLastColumn < x ? x : m_nLastColumn}};
        m_nLastColumn = x;
        return move;
    }

    // Button up: the drag ends. With no key or other button held (nFlags 0) the selection's
    // length snaps to whole windows of view.m_nWindowWidth from the same start; with any held
    // it keeps its dragged extent and nothing is returned.
    constexpr std::optional<Selection> End(const ViewState& view, UINT nFlags)
    {
        const bool wasDragging = m_bDragging;
        m_bDragging = false;
        if (!wasDragging || nFlags != 0) return std::nullopt;
        int length = SnappedSelectionLength(view.m_nSelLength, view.m_nWindowWidth);
        if (length > INT_MAX - view.m_nSelStart) length = INT_MAX - view.m_nSelStart;
        return Selection{view.m_nSelStart, length};
    }

private:
    bool m_bDragging = false;
    int m_nAnchor = 0;
    int m_nAnchorColumn = 0;
    int m_nLastColumn = 0;
    int64_t m_nFrameLimit = 0;
};
