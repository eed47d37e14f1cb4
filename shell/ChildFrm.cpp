/*
 * Places each new document window in half of the main window's client area and puts the navigation
 * panes around its view; the count of living frames, changed in the constructor and destructor,
 * picks the half.
 */
#include "ChildFrm.h"

#include "PositionRules.h"
#include "platform/framework/App.h"
#include "view/WaveDeskView.h"

int CChildFrame::s_nFrameCount = 0;

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
END_MESSAGE_MAP()

CChildFrame::CChildFrame() { ++s_nFrameCount; }

CChildFrame::~CChildFrame() { --s_nFrameCount; }

BOOL CChildFrame::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const CRect& rect,
                         CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    CRect placement = rect;
    auto* pMainFrame = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    CWnd* pClient = pMainFrame ? pMainFrame->GetMDIClient() : nullptr;
    // Without a main frame or its client window, the caller's rect is used as given.
    if (pClient && pClient->GetSafeHwnd()) {
        CRect client;
        pClient->GetClientRect(&client);
        const PlacementRect half =
            ChildPlacement({client.left, client.top, client.right, client.bottom}, s_nFrameCount);
        placement = CRect(half.left, half.top, half.right, half.bottom);
    }
    return CMDIChildWnd::Create(lpszClassName, lpszWindowName, dwStyle, placement, pParentWnd, pContext);
}

BOOL CChildFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    // The base call makes the view, so it must come before the panes are added around it.
    if (!CMDIChildWnd::OnCreateClient(lpcs, pContext)) return FALSE;
    if (auto* pView = dynamic_cast<CWaveDeskView*>(GetActiveView())) pView->CreateNavigationPanes(this);
    return TRUE;
}
