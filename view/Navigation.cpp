// The wheel, the keys and the scroll bar, each turned into the scrolling or zoom step it stands
// for; and the overview strip and the scroll bar kept in step with the view.
#include "WaveDeskView.h"

#include "ScrollBarRules.h"
#include "ScrollRules.h"
#include "WaveOverview.h"
#include "platform/framework/App.h"
#include "platform/framework/Panes.h"
#include "platform/framework/ScrollBar.h"

namespace {

// Whole notches of the wheel turns so far; the rest waits for the next turn.
int TakeNotches(int& pending, int delta)
{
    pending += delta;
    const int notches = pending / kWheelDelta;
    pending -= notches * kWheelDelta;
    return notches;
}

}  // namespace

void CWaveDeskView::CreateNavigationPanes(CFrameWnd* pFrame)
{
    const CWaveDeskDoc* pDoc = GetDocument();
    if (!pDoc) return;
    auto pOverview = std::make_unique<CWaveOverview>(
        OverviewTarget{*this, *pDoc, *this, [this] { return PlayPosition(); }, [this](int frame) { ScrollTo(frame); }});
    if (!pOverview->CreateChild(pFrame, CRect(0, 0, 1, kOverviewHeight), AFX_IDW_PANE_FIRST + 1)) return;
    m_pOverview = std::move(pOverview);
    m_pScrollBar = std::make_unique<CScrollBar>();
    m_pScrollBar->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 1, 1), pFrame, AFX_IDW_HSCROLL_FIRST);
    m_pScrollBar->SetOwner(this);
    AfxStackPanes(
        pFrame,
        {{m_pOverview.get(), kOverviewHeight}, {this, 0}, {m_pScrollBar.get(), m_pScrollBar->GetNaturalHeight()}});
    SyncScrollBar();
}

void CWaveDeskView::NavigationChanged()
{
    AfxCommandStatesChanged();
    SyncScrollBar();
    if (m_pOverview) m_pOverview->Invalidate();
}

void CWaveDeskView::SyncScrollBar()
{
    if (!m_pScrollBar) return;
    const ScrollBarRange range = ScrollBarFor(*this, ClientWidth(), FrameCount());
    SCROLLINFO info;
    info.fMask = SIF_ALL;
    info.nMin = range.nMin;
    info.nMax = range.nMax;
    info.nPage = UINT(range.nPage);
    info.nPos = range.nPos;
    m_pScrollBar->SetScrollInfo(&info);
}

void CWaveDeskView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    SyncScrollBar();  // the thumb is the visible part, which the width sets
    if (m_pOverview) m_pOverview->Invalidate();
}

BOOL CWaveDeskView::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    if (nFlags & MK_CONTROL) {
        if (const int notches = TakeNotches(m_nWheelZoom, zDelta))
            if (const std::optional<ZoomedView> zoomed = WheelZoom(*this, notches, pt.x, FrameCount()))
                ZoomTo(zoomed->framesPerPixel, zoomed->firstFrame);
        return TRUE;
    }
    if (const int notches = TakeNotches(m_nWheelScroll, zDelta))
        if (const std::optional<int> frame = WheelScroll(*this, notches, ScreenInch(), FrameCount())) ScrollTo(*frame);
    return TRUE;
}

BOOL CWaveDeskView::OnMouseHWheel(UINT, short zDelta, CPoint)
{
    // A tilt to the right goes forward, as a turn toward the user does.
    if (const int notches = TakeNotches(m_nWheelScroll, -zDelta))
        if (const std::optional<int> frame = WheelScroll(*this, notches, ScreenInch(), FrameCount())) ScrollTo(*frame);
    return TRUE;
}

void CWaveDeskView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Keys with Ctrl or Alt belong to the accelerators and menus.
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) {
        CView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    switch (nChar) {
    case VK_LEFT: OnBackInch(); break;
    case VK_RIGHT: OnForwardInch(); break;
    case VK_PRIOR: OnBackScreen(); break;
    case VK_NEXT: OnForwardScreen(); break;
    case VK_HOME:
        if (const std::optional<int> frame = ScrollToStart(*this)) ScrollTo(*frame);
        break;
    case VK_END:
        if (const std::optional<int> frame = ScrollToEnd(*this, ClientWidth(), FrameCount())) ScrollTo(*frame);
        break;
    case VK_SPACE: PlayOrStop(); break;
    default: CView::OnKeyDown(nChar, nRepCnt, nFlags); break;
    }
}

void CWaveDeskView::OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar)
{
    switch (nSBCode) {
    case SB_LINELEFT: OnBackInch(); break;
    case SB_LINERIGHT: OnForwardInch(); break;
    case SB_PAGELEFT: OnBackScreen(); break;
    case SB_PAGERIGHT: OnForwardScreen(); break;
    case SB_LEFT: ScrollTo(0); break;
    case SB_RIGHT: ScrollTo(EndOrigin(*this, ClientWidth(), FrameCount())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries 16 bits of the position; the bar keeps all of it.
        SCROLLINFO info;
        if (m_pScrollBar && m_pScrollBar->GetScrollInfo(&info, SIF_TRACKPOS))
            ScrollTo(OriginAtScrollPos(*this, ClientWidth(), FrameCount(), info.nTrackPos));
        break;
    }
    default: CView::OnHScroll(nSBCode, nPos, pScrollBar); return;
    }
    SyncScrollBar();  // also where nothing moved: the bar goes back to where the view stands
}
