/*
 * Draws the whole recording squeezed into a strip, with the selection, the stretch the waveform
 * window shows and the play position, and lets the mouse move that stretch. View state is read
 * afresh from m_target at each paint; clicks and drags go out through its moveTo, while wheel and
 * keys are handed to its window. The envelope is cached and built only from frames already
 * summarised. Until the summary is complete, each paint of a drawable source arms a timer whose
 * tick repaints, so the picture fills in from the left.
 */
#include "WaveOverview.h"

#include "OverviewRules.h"

#include <algorithm>
#include <utility>

namespace {

constexpr COLORREF kGround = RGB(238, 238, 238);
constexpr COLORREF kSelection = RGB(255, 236, 150);
constexpr COLORREF kCentreLine = RGB(190, 190, 190);
constexpr COLORREF kEnvelope = RGB(30, 96, 60);
constexpr COLORREF kShownFrame = RGB(0, 84, 210);
constexpr COLORREF kPlayMark = RGB(210, 0, 0);
constexpr COLORREF kEdge = RGB(150, 150, 150);
constexpr int kFrameLine = 2;
constexpr int kPlayMarkWidth = 2;
constexpr int64_t kSnapBlocks = 4;  // columns of at least this many summary blocks snap to them
constexpr UINT kSummaryTimer = 1;
constexpr UINT kSummaryPollMs = 250;

// The four bars lie inside r as long as r is at least thickness wide and high.
void FrameRect(CDC& dc, const CRect& r, int thickness, COLORREF colour)
{
    dc.FillSolidRect(r.left, r.top, r.Width(), thickness, colour);
    dc.FillSolidRect(r.left, r.bottom - thickness, r.Width(), thickness, colour);
    dc.FillSolidRect(r.left, r.top, thickness, r.Height(), colour);
    dc.FillSolidRect(r.right - thickness, r.top, thickness, r.Height(), colour);
}

}  // namespace

CWaveOverview::CWaveOverview(OverviewTarget target) : m_target(std::move(target)) {}

// The width of the waveform window, not of this strip; multiplied by frames per pixel it gives the
// stretch on show.
int CWaveOverview::ViewWidth() const
{
    CRect client;
    m_target.window.GetClientRect(&client);
    return client.Width();
}

// Rebuilds only when the source, the width or the summarised count differs from the last call. The
// reference returned is to the member cache, so the next rebuild overwrites it.
const std::vector<SampleSpan>& CWaveOverview::Envelope(WaveSampleSource& source, int width)
{
    const PeakSummary& summary = source.Summary();
    const int64_t frames = source.FrameCount();
    const int64_t summarised = summary.IsComplete() ? frames : summary.SummarisedFrames();
    if (&source == m_pEnvelopeSource && width == m_nEnvelopeWidth && summarised == m_nEnvelopeFrames) return m_envelope;
    m_pEnvelopeSource = &source;
    m_nEnvelopeWidth = width;
    m_nEnvelopeFrames = summarised;
    // Columns the loop does not reach stay empty spans, which OnDraw skips.
    m_envelope.assign(size_t(std::max(width, 0)), SampleSpan{});
    std::vector<SampleSpan> spans(size_t(std::max(source.Channels(), 1)));
    for (int x = 0; x < width; ++x) {
        int64_t first = OverviewFrameAt(x, width, frames);
        // A column ends where the next begins, and the last one ends at the final frame so that
        // rounding loses no tail.
        int64_t end = x + 1 < width ? OverviewFrameAt(x + 1, width, frames) : frames;
        // Columns of many blocks start and end on the summary's blocks, so no frame is read.
        if (end - first >= kSnapBlocks * PeakSummary::kBaseBlock) {
            // If a block were 256 frames, a column from 1000 to 3000 would become 768 to 2816. The
            // next column's start rounds the same way, so long neighbours still meet; the end of
            // the data is not rounded.
            first -= first % PeakSummary::kBaseBlock;
            if (end != frames) end -= end % PeakSummary::kBaseBlock;
        }
        if (end > summarised || end <= first) break;  // not summarised yet: the frames would be read on this thread
        std::fill(spans.begin(), spans.end(), SampleSpan{});
        if (source.ReadColumnSpans(first, end - first, 1, spans.data()) == 0) break;
        // The channels are merged into one span per column, so a stereo file still shows a single
        // trace.
        for (const SampleSpan& span : spans) m_envelope[size_t(x)].Add(span);
    }
    return m_envelope;
}

void CWaveOverview::OnTimer(UINT nIDEvent)
{
    if (nIDEvent != kSummaryTimer) {
        CView::OnTimer(nIDEvent);
        return;
    }
    // Makes the timer a single shot; OnDraw sets it again while the summary is incomplete, so
    // polling ends by itself.
    KillTimer(kSummaryTimer);
    Invalidate();
}

// The order of drawing is the stacking order: selection, centre line, envelope, then the shown
// stretch's frame and the play mark on top.
void CWaveOverview::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, kGround);
    pDC->FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, kEdge);
    const int64_t frames = FrameCount();
    // Also keeps the play mark's division by frames below from dividing by zero.
    if (frames <= 0) return;
    const int width = client.Width();
    const CRect band(client.left, client.top + kFrameLine, client.right, client.bottom - 1 - kFrameLine);
    const int mid = (band.top + band.bottom) / 2;
    const double half = band.Height() / 2.0;

    const ViewState& state = m_target.state;
    if (state.m_nSelLength > 0) {
        const ColumnSpan sel = OverviewSpan(state.m_nSelStart, state.m_nSelLength, width, frames);
        pDC->FillSolidRect(sel.left, band.top, sel.right - sel.left, band.Height(), kSelection);
    }
    pDC->FillSolidRect(client.left, mid, width, 1, kCentreLine);
    if (WaveSampleSource* source = m_target.document.GetSampleSource(); source && source->IsDrawable()) {
        // Per device pixel where the strip's image has a whole number of them per pixel, as the
        // waveform is drawn; else per pixel.
        const int whole = pDC->GetWholeDeviceScale();
        // A strip 300 pixels wide at a whole scale of 2 gets 600 columns, with mid and reach
        // doubled to match; without a whole scale it gets 300.
        const int units = std::max(whole, 1);
        const std::vector<SampleSpan>& envelope = Envelope(*source, width * units);
        const double reach = half * units;
        // Full scale maps to half the band's height; the tiny floor avoids dividing by a full
        // scale of 0.
        const double scale = reach / std::max(source->FullScale(), 1e-30);
        CPen pen(PS_SOLID, 1, kEnvelope);
        CPen* previous = pDC->SelectObject(&pen);
        for (int x = 0; x < width * units; ++x) {
            const SampleSpan& span = envelope[size_t(x)];
            if (span.IsEmpty()) continue;
            // Rows grow downward, so high values are subtracted: with reach 20, a peak at half of
            // full scale lands 10 rows above the middle. The clamp keeps louder samples inside the
            // band.
            const int top = mid * units - int(std::clamp(span.high * scale, -reach, reach));
            const int bottom = mid * units - int(std::clamp(span.low * scale, -reach, reach));
            if (whole) {
                pDC->MoveToDevice(x, top);
                pDC->LineToDevice(x, bottom + 1);
            } else {
                pDC->FillSolidRect(x, top, 1, bottom - top + 1, kEnvelope);
            }
        }
        // The pen must leave the device context before it is destroyed at the end of this block.
        pDC->SelectObject(previous);
        if (!source->Summary().IsComplete()) SetTimer(kSummaryTimer, kSummaryPollMs);
    }
    const int64_t shown = int64_t{ViewWidth()} * state.m_nFramesPerPixel;
    const ColumnSpan view = OverviewSpan(state.m_nFirstFrame, shown, width, frames);
    FrameRect(*pDC, CRect(view.left, client.top, view.right, client.bottom - 1), kFrameLine, kShownFrame);
    if (const std::optional<int64_t> playing = m_target.playPosition()) {
        // Frame 50000 of 200000 on a 400-pixel strip gives column 100; at the very end 400 is held
        // to 398 so the mark stays visible.
        const int x = std::min<int>(int(*playing * width / frames), width - kPlayMarkWidth);
        pDC->FillSolidRect(x, client.top, kPlayMarkWidth, client.Height() - 1, kPlayMark);
    }
}

void CWaveOverview::MoveViewTo(int x)
{
    CRect client;
    GetClientRect(&client);
    m_target.moveTo(OverviewOrigin(m_target.state, ViewWidth(), x, client.Width(), FrameCount()));
}

void CWaveOverview::OnLButtonDown(UINT, CPoint point)
{
    // With no data no drag starts, so the move and release handlers do nothing either.
    if (FrameCount() == 0) return;
    m_bDragging = true;
    SetCapture();
    MoveViewTo(point.x);
}

void CWaveOverview::OnMouseMove(UINT, CPoint point)
{
    // The capture test stops a drag whose capture was taken away, even if m_bDragging is still
    // set.
    if (m_bDragging && GetCapture() == this) MoveViewTo(point.x);
}

void CWaveOverview::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bDragging) return;
    m_bDragging = false;
    ReleaseCapture();
    MoveViewTo(point.x);
    m_target.window.SetFocus();  // the keys stay with the waveform
}

BOOL CWaveOverview::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    CRect client;
    GetClientRect(&client);
    const ViewState& state = m_target.state;
    const int64_t frame = OverviewFrameAt(pt.x, client.Width(), FrameCount());
    // The waveform zooms about a column of its own, so the frame under the pointer is converted:
    // frame 9000 with origin 1000 at 16 frames per pixel is column 500. Frames outside the shown
    // stretch use its nearest edge.
    const int64_t column = (frame - state.m_nFirstFrame) / state.m_nFramesPerPixel;
    const int x = int(std::clamp<int64_t>(column, 0, std::max(ViewWidth() - 1, 0)));
    return m_target.window.OnMouseWheel(nFlags, zDelta, CPoint(x, pt.y));
}

void CWaveOverview::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    m_target.window.OnKeyDown(nChar, nRepCnt, nFlags);
}

CString CWaveOverview::GetAccessibleName() const { return "Overview of " + m_target.document.GetTitle(); }

CString CWaveOverview::GetAccessibleDescription() const
{
    const int64_t frames = FrameCount();
    if (frames == 0) return "Nothing to show";
    const ViewState& state = m_target.state;
    // The window may reach past the data: origin 9000 plus 800 pixels at 4 frames each is 12200,
    // reported as 10000 in a recording of that length.
    const int64_t shown = int64_t{ViewWidth()} * state.m_nFramesPerPixel;
    return "Showing frames " + std::to_string(state.m_nFirstFrame) + " to " +
           std::to_string(std::min<int64_t>(state.m_nFirstFrame + shown, frames)) + " of " + std::to_string(frames);
}
