// Mouse selection: a drag of the left button selects frames, the rubber band follows the mouse by
// inversion and the position bar shows the selection live; the release snaps the length to whole
// signal windows. Nothing is repainted through the paint path during the drag.
#include "WaveDeskView.h"

#include "PositionDisplay.h"
#include "SelectionRules.h"
#include "WaveformDrawing.h"
#include "platform/framework/App.h"

namespace {

// One drag for the whole process: the mouse is captured while it lasts. A view owns the drag only
// while it holds the capture, so a drag whose view closed midway is never continued elsewhere.
SelectionDrag g_drag;

bool IsDraggingIn(const CWnd* pView) { return g_drag.IsDragging() && GetCapture() == pView; }

// Inverts the columns of strip between the ruler strips, as the selection band is drawn.
void InvertColumns(CDC& dc, const CRect& client, SelectionDrag::Strip strip)
{
    const CRect area = DrawingArea(dc, client);
    const CRect band(strip.left, area.top, strip.right, area.bottom);
    dc.InvertRect(&band);
}

}  // namespace

void CWaveDeskView::OnLButtonDown(UINT nFlags, CPoint point)
{
    const CWaveDeskDoc* pDoc = GetDocument();
    const std::optional<int> frame =
        pDoc && pDoc->m_bLoaded ? g_drag.Begin(*this, point.x, pDoc->m_waveInfo.dwFrameCount) : std::nullopt;
    if (!frame) {
        CView::OnLButtonDown(nFlags, point);
        return;
    }
    SetCapture();
    CClientDC dc(this);
    DrawSelection(&dc);  // the old selection goes; the rubber band starts empty
    SetSelection(*frame, *frame);
    ShowPosition(FALSE);
}

void CWaveDeskView::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!IsDraggingIn(this)) {
        CView::OnMouseMove(nFlags, point);
        return;
    }
    const std::optional<SelectionDrag::Move> move = g_drag.MoveTo(*this, point.x);
    if (!move) return;
    SetSelection(move->selection);
    ShowPosition(FALSE);
    if (!HasPicture(Samples())) return;  // no picture (stereo), so no band: the screen stays what a repaint draws
    CClientDC dc(this);
    OnPrepareDC(&dc);
    CRect client;
    GetClientRect(&client);
    InvertColumns(dc, client, move->strip);
}

void CWaveDeskView::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (!IsDraggingIn(this)) {
        CView::OnLButtonUp(nFlags, point);
        return;
    }
    ReleaseCapture();
    const SelectionDrag::Strip band = g_drag.RubberBand();
    const std::optional<Selection> snapped = g_drag.End(*this, nFlags);
    // The screen ends up showing the selection's own band, as a repaint or the next erase draws
    // it; with a key or another button held the selection keeps its dragged extent.
    CClientDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (HasPicture(Samples())) InvertColumns(dc, client, band);
    if (snapped) SetSelection(*snapped);
    DrawSelection(&dc);
    if (snapped) ShowPosition(FALSE);
    NavigationChanged();
}
