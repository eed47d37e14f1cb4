// The command route (view, frame, main frame, application) and the refresh of the bars' states.
#include "platform/framework/AfxImpl.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CView* v = GetActiveView(); v && v->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    // A document window hands on to its main frame before the application.
    if (auto* child = dynamic_cast<CMDIChildWnd*>(this); child && child->GetMDIFrame())
        if (child->GetMDIFrame()->CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return FALSE;
}

BOOL CFrameWnd::IsCommandEnabled(UINT nID)
{
    CCmdUI state;
    state.m_nID = nID;
    state.DoUpdate(this, TRUE);
    return state.m_bEnabled;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    UINT nCode = HIWORD(wParam);
    // From a menu, key or button: a command that has become disabled is dropped.
    bool fromUser = lParam == 0 && (nCode == 0 || nCode == 1);
    if (fromUser && !IsCommandEnabled(nID)) return TRUE;
    // The command may close this frame (File > Exit): take the handle before, touch no member after.
    const QPointer<QWidget> self = m_hWnd;
    BOOL handled = OnCmdMsg(nID, fromUser ? CN_COMMAND : int(nCode), nullptr, nullptr);
    if (self) {
        QMetaObject::invokeMethod(
            self,
            [self] {
                if (auto* f = dynamic_cast<CFrameWnd*>(FromHandle(self))) f->OnIdleUpdateCmdUI();
            },
            Qt::QueuedConnection);
    }
    return handled;
}

BOOL CFrameWnd::SendCommand(UINT nID)
{
    if (!IsCommandEnabled(nID)) return FALSE;
    return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    for (CControlBar* b : m_bars)
        if (b->m_hWnd) b->OnUpdateCmdUI(this, TRUE);
}

void AfxCommandStatesChanged()
{
    if (!qApp) return;
    // One zero-time timer per application; calls while it waits join the update it will make.
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(qApp);
        timer->setSingleShot(true);
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [] {
            if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) frame->OnIdleUpdateCmdUI();
        });
    }
    if (!timer->isActive()) timer->start();
}
