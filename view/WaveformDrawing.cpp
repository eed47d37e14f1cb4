// The view's picture through a device context, in the target's device pixels and with its default
// pen: the ruler first, then each lane's centre line and trace clipped to the lane, the selection.
#include "WaveformDrawing.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kTickLength = 5;
constexpr int kLabelInset = 3;
constexpr int kLowerLabelRise = 12;  // the seconds labels' top, above the client's bottom edge
constexpr COLORREF kLabelColour = RGB(170, 0, 0);

// Frame numbers along the top edge and seconds along the bottom, one tick per logical inch.
void DrawRuler(CDC& dc, const CRect& client, const ViewState& state, DWORD samplesPerSec)
{
    CFont font;
    font.CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, "Arial");
    CFont* previous = dc.SelectObject(&font);
    dc.SetTextColor(kLabelColour);
    const int pitch = std::max(dc.GetDeviceCaps(LOGPIXELSX), 1);
    for (int x = 0; x < client.right; x += pitch) {
        const int frame = FrameAtColumn(state.m_nFirstFrame, state.m_nFramesPerPixel, x);
        dc.TextOut(x + kLabelInset, 0, FormatString("%d", frame));
        dc.MoveTo(x, 0);
        dc.LineTo(x, kTickLength);
        dc.TextOut(x + kLabelInset, client.bottom - kLowerLabelRise, FormatString("%f", SecondsOfFrame(frame, samplesPerSec)));
        dc.MoveTo(x, client.bottom);
        dc.LineTo(x, client.bottom - kTickLength);
    }
    dc.SelectObject(previous);
    font.DeleteObject();
}

// One channel's strip of the drawing area and how a sample maps to a row in it.
struct Lane {
    CRect rect;
    int y0;        // the centre line
    double scale;  // rows per sample unit: half the lane's height at full scale, times the zoom

    // y0 - trunc(v * scale); far beyond the lane it stops just outside, so that a line to it
    // costs only its visible part.
    int Row(float value) const
    {
        const double rise = std::clamp(value * scale, -1e6, 1e6);
        return y0 - static_cast<int>(rise);
    }
};

std::vector<Lane> LanesOf(const CRect& area, int channels, double fullScale, int vertZoom)
{
    std::vector<Lane> lanes;
    const int height = area.Height() / channels;
    for (int c = 0; c < channels; ++c) {
        const CRect rect(area.left, area.top + c * height, area.right, area.top + (c + 1) * height);
        lanes.push_back({rect, rect.top + height / 2, height * 0.5 / fullScale * vertZoom});
    }
    return lanes;
}

void ClipTo(CDC& dc, const CRect& rect)
{
    CRgn clip;
    clip.CreateRectRgnIndirect(&rect);
    dc.SelectClipRgn(&clip);
}

// The columns from..to of the area, counted from its left: at one frame per pixel a line through
// one sample per column, above that each column's span, joined to its neighbour's so that a steep
// rise shows no gap. Returns false where the data ended before column to.
void DrawTraces(CDC& dc, WaveSampleSource& source, const std::vector<Lane>& lanes, const ViewState& state, int from, int to)
{
    const int channels = source.Channels();
    const int64_t first = FrameAtColumn(state.m_nFirstFrame, state.m_nFramesPerPixel, from);
    const int columns = to - from;
    if (state.m_nFramesPerPixel == 1) {
        std::vector<float> frames(static_cast<size_t>(columns) * channels);
        const int64_t got = source.ReadFrames(first, columns, frames.data());
        for (int c = 0; c < channels; ++c) {
            const Lane& lane = lanes[c];
            ClipTo(dc, lane.rect);
            for (int64_t k = 0; k < got; ++k) {
                const int x = lane.rect.left + from + static_cast<int>(k);
                const int y = lane.Row(frames[static_cast<size_t>(k * channels + c)]);
                if (k == 0)
                    dc.MoveTo(x, y);
                else
                    dc.LineTo(x, y);
            }
        }
        return;
    }
    std::vector<SampleSpan> spans(static_cast<size_t>(columns) * channels);
    const int got = source.ReadColumnSpans(first, state.m_nFramesPerPixel, columns, spans.data());
    for (int c = 0; c < channels; ++c) {
        const Lane& lane = lanes[c];
        ClipTo(dc, lane.rect);
        int previousTop = 0, previousBottom = 0;
        for (int k = 0; k < got; ++k) {
            const SampleSpan& span = spans[static_cast<size_t>(k) * channels + c];
            int top = lane.Row(span.high), bottom = lane.Row(span.low);
            if (k > 0) {
                bottom = std::max(bottom, previousTop);
                top = std::min(top, previousBottom);
            }
            previousTop = lane.Row(span.high);
            previousBottom = lane.Row(span.low);
            const int x = lane.rect.left + from + k;
            // Only the part inside the lane is drawn, whatever the vertical zoom.
            dc.MoveTo(x, std::max(top, lane.rect.top - 1));
            dc.LineTo(x, std::min(bottom, lane.rect.bottom) + 1);
        }
    }
}

}  // namespace

bool HasPicture(const WaveSampleSource* source)
{
    return source && source->IsDrawable();
}

CRect DrawingArea(const CRect& client)
{
    return CRect(client.left, client.top + kRulerStrip, client.right, client.bottom - kRulerStrip);
}

void DrawWaveform(CDC& dc, const CRect& client, const ViewState& state, WaveSampleSource* source)
{
    if (!HasPicture(source))
        return;
    const CRect area = DrawingArea(client);
    DrawRuler(dc, client, state, source->Info().nSamplesPerSec);

    const std::vector<Lane> lanes = LanesOf(area, source->Channels(), source->FullScale(), state.m_nVertZoom);
    for (const Lane& lane : lanes) {
        dc.MoveTo(lane.rect.left, lane.y0);
        dc.LineTo(lane.rect.right, lane.y0);
    }

    // Only the columns a partial repaint shows, and one either side for the lines that reach them.
    CRect bounds;
    dc.GetClipBox(&bounds);
    const int from = std::clamp(bounds.left - area.left - 1, 0, std::max(area.Width(), 0));
    const int to = std::clamp(bounds.right - area.left + 1, from, std::max(area.Width(), 0));
    try {
        DrawTraces(dc, *source, lanes, state, from, to);
        ClipTo(dc, area);
        DrawSelection(dc, client, state);
    } catch (const CFileException&) {
        // The picture stays as far as it got; the next paint tries again.
        ClipTo(dc, area);
    }
}

void DrawSelection(CDC& dc, const CRect& client, const ViewState& state)
{
    if (state.m_nSelLength == 0)
        return;
    const int64_t selEnd = int64_t{state.m_nSelStart} + state.m_nSelLength;
    int64_t left = ColumnOfFrame(state.m_nFirstFrame, state.m_nFramesPerPixel, state.m_nSelStart);
    if (left >= client.right)
        return;
    if (state.m_nSelStart < state.m_nFirstFrame)
        left = client.left;
    const int64_t right = std::min<int64_t>((selEnd - state.m_nFirstFrame) / state.m_nFramesPerPixel, client.right);
    const CRect area = DrawingArea(client);
    const CRect band(static_cast<int>(left), area.top, static_cast<int>(right), area.bottom);
    dc.InvertRect(&band);
}
