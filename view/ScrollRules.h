// What the eight scrolling and zoom commands and the first fit do to a view's origin and zooms.
// Each step returns the new value, or nothing when the command does nothing (and repaints nothing)
// at this position. Frame counts are 64-bit so that any header value compares correctly.
#pragma once

#include "ViewState.h"

#include <climits>
#include <cstdint>
#include <optional>

inline constexpr int kMaxFramesPerPixel = 16384;   // the widest horizontal zoom
inline constexpr int kMaxFitFramesPerPixel = 128;  // the first fit stops here even if the file is wider
inline constexpr int kMaxVertZoom = 10;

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
    while (frameCount / framesPerPixel > clientRight && framesPerPixel < kMaxFitFramesPerPixel)
        framesPerPixel *= 2;
    return framesPerPixel;
}
