/*
 * Runs the main window's bars and keeps the position bar in step with the active view. A view's
 * report goes through ShowPosition to m_position, which returns the boxes to rewrite, and
 * ShowWrites puts those on screen; the unit button takes the same path through ToggleUnits. The
 * width spin works the other way: OnNotify turns its step into a new width, records it in
 * m_position and passes it to g_pActiveView.
 */
#include "MainFrm.h"

#include "Resource.h"
#include "view/WaveDeskView.h"

IMPLEMENT_DYNAMIC(CMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

constexpr UINT kIndicators[] = {
    ID_SEPARATOR,  // the message pane
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};

}  // namespace

// The global view pointer starts out null, and OnNotify tests it before use.
CMainFrame::CMainFrame() { g_pActiveView = nullptr; }

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) { return CMDIFrameWnd::PreCreateWindow(cs); }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;

    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, int(std::size(kIndicators))))
        return -1;

    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);

    if (!m_wndPositionBar.Create(this, IDD_POSITION_BAR, CBRS_BOTTOM, IDD_POSITION_BAR)) return -1;
    m_wndPositionBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    DockControlBar(&m_wndPositionBar);

    // The cast is unchecked, so the control with this id has to stay an UpDown in
    // kPositionBarItems.
    auto* pSpin = static_cast<CSpinButtonCtrl*>(m_wndPositionBar.GetDlgItem(IDC_POS_WIDTH_SPIN));
    if (!pSpin) return -1;
    pSpin->SetRange(kMinWindowWidth, kMaxWindowWidth);
    pSpin->SetPos(m_position.m_nShownWidth);
    return 0;
}

void CMainFrame::WriteBox(UINT nID, const std::optional<std::string>& text)
{
    // An unset text means the box keeps what it shows; an empty string would clear it.
    if (!text) return;
    if (CWnd* pBox = m_wndPositionBar.GetDlgItem(int(nID))) {
        pBox->SetWindowText(*text);
        pBox->UpdateWindow();  // follows a mouse drag without waiting for the next paint
    }
}

void CMainFrame::ShowWrites(const PositionWrites& writes)
{
    WriteBox(IDC_POS_START, writes.start);
    WriteBox(IDC_POS_END, writes.end);
    WriteBox(IDC_POS_LENGTH, writes.length);
    // The width goes to the spin, not to its box: the spin has UDS_SETBUDDYINT and writes the
    // number there itself. The range is set first, so the new position is measured against the
    // right limits.
    if (writes.width) {
        if (auto* pSpin = static_cast<CSpinButtonCtrl*>(m_wndPositionBar.GetDlgItem(IDC_POS_WIDTH_SPIN))) {
            pSpin->SetRange(kMinWindowWidth, kMaxWindowWidth);
            pSpin->SetPos(*writes.width);
        }
    }
}

void CMainFrame::ShowPosition(int nStart, int nLength, int nWindowWidth, int nSampleRate, BOOL bForce)
{
    ShowWrites(m_position.Show(nStart, nLength, nWindowWidth, nSampleRate, bForce));
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (wParam != MAKEWPARAM(IDC_POS_UNITS, BN_CLICKED)) return CMDIFrameWnd::OnCommand(wParam, lParam);
    ShowWrites(m_position.ToggleUnits());
    m_wndPositionBar.SetDlgItemText(IDC_POS_UNITS, m_position.UnitLabel());
    return TRUE;
}

BOOL CMainFrame::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
    if (wParam != IDC_POS_WIDTH_SPIN || !pHeader || pHeader->code != UDN_DELTAPOS)
        return CMDIFrameWnd::OnNotify(wParam, lParam, pResult);

    auto* pUpDown = reinterpret_cast<NMUPDOWN*>(pHeader);
    // The control adds iDelta to iPos itself after this call, so the step is replaced rather than
    // the position. Doubling 512 needs a delta of 512, halving it a delta of -256; a delta of 0
    // leaves the width and the view as they were.
    pUpDown->iDelta = WidthSpinDelta(pUpDown->iPos, pUpDown->iDelta);
    if (pUpDown->iDelta != 0) {
        // The spin now shows this width; a later forced rewrite (the unit button) must not put
        // back an older one while the view keeps the new.
        m_position.m_nShownWidth = pUpDown->iPos + pUpDown->iDelta;
        if (g_pActiveView) g_pActiveView->SetWindowWidth(pUpDown->iPos + pUpDown->iDelta);
    }
    return TRUE;
}
