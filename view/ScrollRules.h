// What the eight scrolling and zoom commands, the first fit, and the wheel and keys built on them do
// to a view's origin and zooms. Each step returns the new value, or nothing when it does nothing
// (and repaints nothing) at this position. Frame counts are 64-bit so that any header value
// compares correctly.
#pragma once

#include "ViewState.h"

#include <climits>
#include <cstdint>
#include <optional>

inline constexpr int kMaxFramesPerPixel = 16384;   // the widest horizontal zoom
inline constexpr int kMaxFitFramesPerPixel = 128;  // the first fit stops here even if the file is wider
inline constexpr int kMaxVertZoom = 10;

// One notch of a mouse wheel, as the window system counts it.
inline constexpr int kWheelDelta = 120;

namespace scroll_detail {

constexpr int64_t Ahead(const ViewState& view, int columns)
{
    return int64_t{view.m_nFirstFrame} + int64_t{columns} * view.m_nFramesPerPixel;
}

}  // namespace scroll_detail

// Forward by the client width: only to a frame before the end of the data (and, for data longer
// than the origin can hold, within the origin's range).
constexpr std::optional<int> ForwardScreen(const ViewState& view, int clientWidth, int64_t frameCount)
{
    const int64_t frame = scroll_detail::Ahead(view, clientWidth);
    return frame < frameCount && frame <= INT_MAX ? std::optional<int>(static_cast<int>(frame)) : std::nullopt;
}

// Forward by one screen inch (pixelsPerInch columns): only to a frame before the end of the data.
constexpr std::optional<int> ForwardInch(const ViewState& view, int pixelsPerInch, int64_t frameCount)
{
    return ForwardScreen(view, pixelsPerInch, frameCount);
}

// Back by the client width, stopping at frame 0; the view repaints even when it stays.
constexpr int BackScreen(const ViewState& view, int clientWidth)
{
    const int64_t frame = scroll_detail::Ahead(view, -clientWidth);
    return frame < 0 ? 0 : static_cast<int>(frame);
}

// Back by one screen inch, only when a whole inch lies before the origin (no stop at frame 0).
constexpr std::optional<int> BackInch(const ViewState& view, int pixelsPerInch)
{
    const int64_t frame = scroll_detail::Ahead(view, -pixelsPerInch);
    return frame >= 0 ? std::optional<int>(static_cast<int>(frame)) : std::nullopt;
}

// Zooms keep the origin: the frame at the left edge stays and the picture changes to its right.
constexpr std::optional<int> ZoomInHoriz(const ViewState& view)
{
    return view.m_nFramesPerPixel > 1 ? std::optional<int>(view.m_nFramesPerPixel / 2) : std::nullopt;
}

constexpr std::optional<int> ZoomOutHoriz(const ViewState& view)
{
    return view.m_nFramesPerPixel < kMaxFramesPerPixel ? std::optional<int>(view.m_nFramesPerPixel * 2) : std::nullopt;
}

constexpr std::optional<int> ZoomInVert(const ViewState& view)
{
    return view.m_nVertZoom < kMaxVertZoom ? std::optional<int>(view.m_nVertZoom + 1) : std::nullopt;
}

constexpr std::optional<int> ZoomOutVert(const ViewState& view)
{
    return view.m_nVertZoom > 1 ? std::optional<int>(view.m_nVertZoom - 1) : std::nullopt;
}

// The first fit: doubles the frames per pixel from the view's value while the file is wider than
// the client area (frameCount / framesPerPixel > clientRight), up to kMaxFitFramesPerPixel.
constexpr int FittingFramesPerPixel(const ViewState& view, int64_t frameCount, int clientRight)
{
    int framesPerPixel = view.m_nFramesPerPixel;
    while (frameCount / framesPerPixel > clientRight && framesPerPixel < kMaxFitFramesPerPixel) framesPerPixel *= 2;
    return framesPerPixel;
}

// The last origin the view may take: the last frame of the data (0 with none), within int.
constexpr int LastOrigin(int64_t frameCount)
{
    return frameCount <= 0 ? 0 : static_cast<int>(frameCount - 1 < INT_MAX ? frameCount - 1 : INT_MAX);
}

// Home: the start of the data.
constexpr std::optional<int> ScrollToStart(const ViewState& view)
{
    return view.m_nFirstFrame != 0 ? std::optional<int>(0) : std::nullopt;
}

// The origin that puts the end of the data at the right edge (0 when the data is narrower than the
// client area); never past the last frame.
constexpr int EndOrigin(const ViewState& view, int clientWidth, int64_t frameCount)
{
    const int64_t origin = frameCount - int64_t{clientWidth} * view.m_nFramesPerPixel;
    const int last = LastOrigin(frameCount);
    return origin <= 0 ? 0 : static_cast<int>(origin < last ? origin : last);
}

// End: the last screenful of the data.
constexpr std::optional<int> ScrollToEnd(const ViewState& view, int clientWidth, int64_t frameCount)
{
    const int origin = EndOrigin(view, clientWidth, frameCount);
    return origin != view.m_nFirstFrame ? std::optional<int>(origin) : std::nullopt;
}

// A plain wheel: each notch is Back one inch (notches > 0, the wheel turned away from the user) or
// Forward one inch (notches < 0), with those commands' limits; the steps a limit refuses are dropped.
inline std::optional<int> WheelScroll(const ViewState& view, int notches, int pixelsPerInch, int64_t frameCount)
{
    ViewState moved = view;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        const std::optional<int> frame =
            notches > 0 ? BackInch(moved, pixelsPerInch) : ForwardInch(moved, pixelsPerInch, frameCount);
        if (!frame) break;
        moved.m_nFirstFrame = *frame;
    }
    return moved.m_nFirstFrame != view.m_nFirstFrame ? std::optional<int>(moved.m_nFirstFrame) : std::nullopt;
}

struct ZoomedView {
    int framesPerPixel;
    int firstFrame;
    friend bool operator==(const ZoomedView&, const ZoomedView&) = default;
};

// Ctrl+wheel: each notch is Zoom in horizontally (notches > 0) or Zoom out horizontally (< 0),
// within those commands' limits, and the origin moves so that the frame under column x stays under
// it (a pointer right of the data's end keeps the end there). Where that would put the origin
// before frame 0 or after the last frame it stops there.
inline std::optional<ZoomedView> WheelZoom(const ViewState& view, int notches, int x, int64_t frameCount)
{
    ViewState zoomed = view;
    for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
        const std::optional<int> framesPerPixel = notches > 0 ? ZoomInHoriz(zoomed) : ZoomOutHoriz(zoomed);
        if (!framesPerPixel) break;
        zoomed.m_nFramesPerPixel = *framesPerPixel;
    }
    if (zoomed.m_nFramesPerPixel == view.m_nFramesPerPixel) return std::nullopt;
    const int64_t column = x < 0 ? 0 : x;
    const int64_t underPointer = scroll_detail::Ahead(view, static_cast<int>(column));
    const int64_t anchor = underPointer < frameCount ? underPointer : (frameCount > 0 ? frameCount : 0);
    const int64_t origin = anchor - column * zoomed.m_nFramesPerPixel;
    const int last = LastOrigin(frameCount);
    const int firstFrame = origin <= 0 ? 0 : static_cast<int>(origin < last ? origin : last);
    return ZoomedView{zoomed.m_nFramesPerPixel, firstFrame};
}
