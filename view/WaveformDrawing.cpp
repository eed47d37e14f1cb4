// The view's picture through a device context: the ruler first, then each lane's centre line and
// trace clipped to the lane, the selection. On a screen the band is inverted over the picture; a
// page cannot invert, so there the band is filled and what lies in it drawn in the inverted colour.
#include "WaveformDrawing.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr int kTickLength = 5;
constexpr int kLabelInset = 3;
constexpr int kScreenLabelHeight = 10;
constexpr int kLowerLabelRise = 12;  // the seconds labels' top on a screen, above the client's bottom edge
constexpr double kPrintedLabelPoints = 8;
constexpr double kPrintedLabelGapPoints = 4;  // keeps two printed labels from reading as one number
constexpr COLORREF kLabelColour = RGB(170, 0, 0);
constexpr COLORREF kTraceColour = RGB(0, 0, 0);
constexpr COLORREF kInvertedTraceColour = RGB(255, 255, 255);

// The labels' height and the ruler strips': on a screen the window's 10 pixels; on paper labels
// of 8 points, which the strips grow to hold.
struct RulerMetrics {
    int labelHeight;
    int strip;
    int lowerLabelTop;
};

RulerMetrics RulerOf(const CDC& dc, const CRect& client)
{
    if (!dc.IsPrinting()) return {kScreenLabelHeight, kRulerStrip, client.bottom - kLowerLabelRise};
    const int label = std::max(dc.PointsToLogical(kPrintedLabelPoints), kScreenLabelHeight);
    const int strip = std::max(label * 5 / 4, kRulerStrip);
    return {label, strip, client.bottom - strip};
}

// Frame numbers along the top edge and seconds along the bottom, one tick per logical inch.
void DrawRuler(CDC& dc, const CRect& client, const ViewState& state, DWORD samplesPerSec)
{
    const RulerMetrics ruler = RulerOf(dc, client);
    CFont font;
    font.CreateFont(-ruler.labelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, "Arial");
    CFont* previous = dc.SelectObject(&font);
    dc.SetTextColor(kLabelColour);
    const int pitch = std::max(dc.GetDeviceCaps(LOGPIXELSX), 1);
    // On paper a label that would come nearer the one before than the gap, or cross the printable
    // edge, is left out; on a screen the window's edge cuts the last one, as it scrolls in.
    const int gap = dc.IsPrinting() ? dc.PointsToLogical(kPrintedLabelGapPoints) : kLabelInset;
    int upperFree = 0, lowerFree = 0;
    auto label = [&](int x, int y, const CString& text, int& free) {
        const int end = x + dc.GetTextExtent(text).cx;
        if (dc.IsPrinting() && (x < free || end > client.right)) return;
        dc.TextOut(x, y, text);
        free = end + gap;
    };
    for (int x = 0; x < client.right; x += pitch) {
        const int64_t frame = FrameAtColumn(state.m_nFirstFrame, state.m_nFramesPerPixel, x);
        label(x + kLabelInset, 0, FormatString("%lld", static_cast<long long>(frame)), upperFree);
        dc.MoveTo(x, 0);
        dc.LineTo(x, kTickLength);
        label(x + kLabelInset, ruler.lowerLabelTop, FormatString("%f", SecondsOfFrame(frame, samplesPerSec)),
              lowerFree);
        dc.MoveTo(x, client.bottom);
        dc.LineTo(x, client.bottom - kTickLength);
    }
    dc.SelectObject(previous);
    font.DeleteObject();
}

// How finely the traces are drawn: in device pixels where the target has a whole number of them
// per logical pixel (at double scale twice the rows, and twice the columns above one frame per
// pixel), else in logical pixels.
struct Grain {
    int units;  // per logical pixel
    bool device;

    void MoveTo(CDC& dc, int x, int y) const { device ? dc.MoveToDevice(x, y) : (void)dc.MoveTo(x, y); }
    void LineTo(CDC& dc, int x, int y) const { device ? dc.LineToDevice(x, y) : dc.LineTo(x, y); }
};

Grain GrainOf(const CDC& dc)
{
    const int scale = dc.GetWholeDeviceScale();
    return scale > 1 ? Grain{scale, true} : Grain{1, false};
}

// One channel's strip of the drawing area and how a sample maps to a row in it.
struct Lane {
    CRect rect;
    int y0;        // the centre line
    double scale;  // rows per sample unit: half the lane's height at full scale, times the zoom

    // y0 - trunc(v * scale) in units of the grain; far beyond the lane it stops just outside, so
    // that a line to it costs only its visible part.
    int Row(float value, int units) const
    {
        const double rise = std::clamp(value * scale * units, -1e6, 1e6);
        return y0 * units - static_cast<int>(rise);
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

// What the columns from.. of the area show, in the grain's columns: at one frame per pixel a frame
// each, above that each column's span; fewer where the data ends.
struct Columns {
    int from;
    int step;  // grain units from one column to the next
    int count;
    std::vector<float> frames;
    std::vector<SampleSpan> spans;
};

Columns ReadColumns(WaveSampleSource& source, const ViewState& state, int from, int to, const Grain& grain)
{
    const int64_t first = FrameAtColumn(state.m_nFirstFrame, state.m_nFramesPerPixel, from);
    if (state.m_nFramesPerPixel == 1) {
        Columns columns{
            from, grain.units, 0, std::vector<float>(static_cast<size_t>(to - from) * source.Channels()), {}};
        columns.count = static_cast<int>(source.ReadFrames(first, to - from, columns.frames.data()));
        return columns;
    }
    const int split = state.m_nFramesPerPixel % grain.units == 0 ? grain.units : 1;
    const int count = (to - from) * split;
    Columns columns{
        from, grain.units / split, 0, {}, std::vector<SampleSpan>(static_cast<size_t>(count) * source.Channels())};
    columns.count = source.ReadColumnSpans(first, state.m_nFramesPerPixel / split, count, columns.spans.data());
    return columns;
}

// Lane c's centre line and trace within clip: at one frame per pixel a line through one sample per
// column, above that each column's span, joined to its neighbour's so that a steep rise shows no
// gap; only the part inside the lane is drawn, whatever the vertical zoom.
void DrawLane(CDC& dc, const Lane& lane, const Columns& columns, int c, int channels, const Grain& grain,
              const CRgn& clip)
{
    CRgn laneClip, rect;
    rect.CreateRectRgnIndirect(&lane.rect);
    laneClip.CombineRgn(&rect, &clip, RGN_AND);
    dc.SelectClipRgn(&laneClip);
    dc.MoveTo(lane.rect.left, lane.y0);
    dc.LineTo(lane.rect.right, lane.y0);
    const int u = grain.units;
    const int left = (lane.rect.left + columns.from) * u;
    if (!columns.frames.empty()) {
        for (int k = 0; k < columns.count; ++k) {
            const int y = lane.Row(columns.frames[static_cast<size_t>(k) * channels + c], u);
            if (k == 0)
                grain.MoveTo(dc, left, y);
            else
                grain.LineTo(dc, left + k * columns.step, y);
        }
        return;
    }
    int previousTop = 0, previousBottom = 0;
    for (int k = 0; k < columns.count; ++k) {
        const SampleSpan& span = columns.spans[static_cast<size_t>(k) * channels + c];
        const int high = lane.Row(span.high, u), low = lane.Row(span.low, u);
        const int top = k > 0 ? std::min(high, previousBottom) : high;
        const int bottom = k > 0 ? std::max(low, previousTop) : low;
        previousTop = high;
        previousBottom = low;
        // A column a logical pixel wide on a finer grain fills its device columns.
        for (int x = left + k * columns.step; x < left + (k + 1) * columns.step; ++x) {
            grain.MoveTo(dc, x, std::max(top, lane.rect.top * u - 1));
            grain.LineTo(dc, x, std::min(bottom, lane.rect.bottom * u) + 1);
        }
    }
}

// The selection's columns over the area, when any show.
std::optional<CRect> SelectionBand(const CRect& area, const CRect& client, const ViewState& state)
{
    if (state.m_nSelLength == 0) return std::nullopt;
    const int64_t selEnd = int64_t{state.m_nSelStart} + state.m_nSelLength;
    int64_t left = ColumnOfFrame(state.m_nFirstFrame, state.m_nFramesPerPixel, state.m_nSelStart);
    if (left >= client.right) return std::nullopt;
    if (state.m_nSelStart < state.m_nFirstFrame) left = client.left;
    const int64_t right = std::min<int64_t>((selEnd - state.m_nFirstFrame) / state.m_nFramesPerPixel, client.right);
    return CRect(static_cast<int>(left), area.top, static_cast<int>(right), area.bottom);
}

}  // namespace

bool HasPicture(const WaveSampleSource* source) { return source && source->IsDrawable(); }

CRect DrawingArea(const CDC& dc, const CRect& client)
{
    const int strip = RulerOf(dc, client).strip;
    return CRect(client.left, client.top + strip, client.right, client.bottom - strip);
}

void DrawWaveform(CDC& dc, const CRect& client, const ViewState& state, WaveSampleSource* source)
{
    if (!source) return;
    // The rulers whether or not there is a trace: they say what the window stands for.
    DrawRuler(dc, client, state, source->Info().nSamplesPerSec);
    if (!HasPicture(source)) return;
    const CRect area = DrawingArea(dc, client);
    const std::vector<Lane> lanes = LanesOf(area, source->Channels(), source->FullScale(), state.m_nVertZoom);

    // Only the columns a partial repaint shows, and one either side for the lines that reach them.
    CRect bounds;
    dc.GetClipBox(&bounds);
    const int width = std::max(area.Width(), 0);
    const int from = std::clamp(bounds.left - area.left - 1, 0, width);
    const int to = std::clamp(bounds.right - area.left + 1, from, width);
    CRgn whole, band, outside, inside;
    whole.CreateRectRgnIndirect(&area);
    const std::optional<CRect> selection = dc.IsPrinting() ? SelectionBand(area, client, state) : std::nullopt;
    if (selection) band.CreateRectRgnIndirect(&*selection);
    outside.CombineRgn(&whole, &band, RGN_DIFF);
    inside.CombineRgn(&whole, &band, RGN_AND);
    try {
        const Grain grain = GrainOf(dc);
        const Columns columns = ReadColumns(*source, state, from, to, grain);
        if (selection) {
            dc.SelectClipRgn(&inside);
            dc.FillSolidRect(&*selection, kTraceColour);
        }
        CPen inverted(PS_SOLID, 1, kInvertedTraceColour);
        for (int c = 0; c < source->Channels(); ++c) {
            DrawLane(dc, lanes[c], columns, c, source->Channels(), grain, outside);
            if (!selection) continue;
            CPen* previous = dc.SelectObject(&inverted);
            DrawLane(dc, lanes[c], columns, c, source->Channels(), grain, inside);
            dc.SelectObject(previous);
        }
        dc.SelectClipRgn(&whole);
        if (!dc.IsPrinting()) DrawSelection(dc, client, state);
    } catch (const CFileException&) {
        // The picture stays as far as it got; the next paint tries again.
        dc.SelectClipRgn(&whole);
    }
}

void DrawSelection(CDC& dc, const CRect& client, const ViewState& state)
{
    if (const std::optional<CRect> band = SelectionBand(DrawingArea(dc, client), client, state)) dc.InvertRect(&*band);
}
