// The MDI main frame: the area of document windows, their activation and arrangement.
#include "platform/framework/AfxImpl.h"
#include "platform/framework/MdiArrangement.h"

#include <QMdiArea>
#include <QMetaObject>
#include <QResizeEvent>
#include <QShortcut>
#include <QStyle>

namespace {

// The document windows that are neither minimized nor maximized nor hidden: those that have a
// place of their own in the area.
QList<QMdiSubWindow*> PlacedWindows(QMdiArea* area)
{
    QList<QMdiSubWindow*> placed;
    for (QMdiSubWindow* sub : area->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized() && !sub->isMaximized()) placed << sub;
    return placed;
}

// Document windows stay inside the area when it shrinks; those that fit stay where they are.
class AfxMdiArea : public QMdiArea {
public:
    using QMdiArea::QMdiArea;

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QMdiArea::resizeEvent(e);
        const CSize area(viewport()->width(), viewport()->height());
        for (QMdiSubWindow* sub : PlacedWindows(this)) {
            const QRect inside = ToQRect(KeptInside(FromQRect(sub->geometry()), area));
            if (inside != sub->geometry()) sub->setGeometry(inside);
        }
    }
};

}  // namespace

IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
    ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
    ON_COMMAND_EX_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
    ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_NEW, ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
END_MESSAGE_MAP()

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    return CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext);
}

BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    if (!m_pMainWindow) return FALSE;
    m_pMdiArea = new AfxMdiArea(m_pMainWindow);
    // As the window system does: closing a child (or a refused open) activates the one active before.
    m_pMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMainWindow->setCentralWidget(m_pMdiArea);
    m_wndMDIClient.Attach(m_pMdiArea);
    QPointer<QWidget> self = m_pMainWindow;
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, m_pMainWindow, [self](QMdiSubWindow* sub) {
        if (auto* f = dynamic_cast<CMDIFrameWnd*>(FromHandle(self)))
            f->ChildActivated(dynamic_cast<CMDIChildWnd*>(FromHandle(sub)));
    });
    // Run once the key's event is over: closing a window under its own shortcut is not safe.
    for (auto [vk, flags] : {std::pair<UINT, BYTE>{VK_F6, FCONTROL}, {VK_F6, FCONTROL | FSHIFT}, {VK_F4, FCONTROL}}) {
        auto* shortcut = new QShortcut(
            QKeySequence(AfxQtKey(vk) | ((flags & FSHIFT) ? Qt::ShiftModifier : Qt::NoModifier) | Qt::ControlModifier),
            m_pMainWindow);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, m_pMainWindow, [self, vk, flags] {
            QMetaObject::invokeMethod(
                self,
                [self, vk, flags] {
                    if (auto* f = dynamic_cast<CMDIFrameWnd*>(FromHandle(self))) f->TranslateMDISysAccel(vk, flags);
                },
                Qt::QueuedConnection);
        });
    }
    return TRUE;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const
{
    if (pbMaximized) *pbMaximized = m_pActiveChild && m_pActiveChild->m_hWnd && m_pActiveChild->m_hWnd->isMaximized();
    return m_pActiveChild;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate)
{
    auto* child = dynamic_cast<CMDIChildWnd*>(pWndActivate);
    if (!child || !m_pMdiArea) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->m_hWnd)) m_pMdiArea->setActiveSubWindow(sub);
    ChildActivated(child);
}

void CMDIFrameWnd::MDICascade()
{
    if (!m_pMdiArea) return;
    // Maximized windows are restored first, as the window system's cascade does; the top window
    // ends in front, at the stagger's far end.
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList())
        if (sub->isMaximized()) sub->showNormal();
    const QList<QMdiSubWindow*> windows = PlacedWindows(m_pMdiArea);
    if (windows.isEmpty()) return;
    const int step = windows.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, windows.front());
    const QSize area = m_pMdiArea->viewport()->size();
    const std::vector<CRect> rects = CascadeRects(int(windows.size()), CSize(area.width(), area.height()), step);
    for (qsizetype i = 0; i < windows.size(); ++i) windows[i]->setGeometry(ToQRect(rects[size_t(i)]));
}

void CMDIFrameWnd::MDITile(int)
{
    if (m_pMdiArea) m_pMdiArea->tileSubWindows();
}

void CMDIFrameWnd::MDIIconArrange() {}

void CMDIFrameWnd::MDINext()
{
    if (m_pMdiArea) m_pMdiArea->activateNextSubWindow();
}

void CMDIFrameWnd::MDIPrev()
{
    if (m_pMdiArea) m_pMdiArea->activatePreviousSubWindow();
}

BOOL CMDIFrameWnd::TranslateMDISysAccel(UINT vk, BYTE flags)
{
    switch (flags & (FCONTROL | FSHIFT | FALT)) {
    case FCONTROL:
        if (vk == VK_F6) {
            MDINext();
            return TRUE;
        }
        if (vk == VK_F4) {
            if (m_pActiveChild) m_pActiveChild->SendMessage(WM_CLOSE);
            return TRUE;
        }
        return FALSE;
    case FCONTROL | FSHIFT:
        if (vk != VK_F6) return FALSE;
        MDIPrev();
        return TRUE;
    default: return FALSE;
    }
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::GetChildFrames() const { return m_children; }

CFrameWnd* CMDIFrameWnd::GetActiveFrame() { return m_pActiveChild ? static_cast<CFrameWnd*>(m_pActiveChild) : this; }

BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active document window's route already ends with this frame and the application.
    if (m_pActiveChild) return m_pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The active document window's title, with its number when its document has several. A
    // maximized one is named by the area itself, as "title - [name]".
    if (!m_pMainWindow) return;
    CString title = m_strTitle;
    BOOL bMaximized = FALSE;
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) && MDIGetActive(&bMaximized) && !bMaximized &&
        m_pActiveChild->GetActiveDocument())
        title += " - " + m_pActiveChild->GetWindowText();
    m_pMainWindow->setWindowTitle(ToQ(title));
}

void CMDIFrameWnd::OnClose() { CFrameWnd::OnClose(); }

void CMDIFrameWnd::OnWindowNew()
{
    CMDIChildWnd* active = m_pActiveChild;
    CDocument* doc = active ? active->GetActiveDocument() : nullptr;
    CDocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    if (!tmpl) return;
    CFrameWnd* frame = tmpl->CreateNewFrame(doc, active);
    if (frame) tmpl->InitialUpdateFrame(frame, doc, TRUE);
}

BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID)
{
    switch (nID) {
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ:
    case ID_WINDOW_TILE_VERT: MDITile(); return TRUE;
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return TRUE;
    default: return FALSE;
    }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pActiveChild != nullptr); }

void CMDIFrameWnd::ChildActivated(CMDIChildWnd* pChild)
{
    if (!pChild) {
        // Qt also reports no active window while the main window is inactive: the framework
        // keeps its active document window then.
        if (m_pActiveChild && std::find(m_children.begin(), m_children.end(), m_pActiveChild) != m_children.end())
            return;
    }
    if (pChild == m_pActiveChild) {
        if (!pChild) ShowMenu(m_nIDResource);
        return;
    }
    CMDIChildWnd* old = m_pActiveChild;
    m_pActiveChild = pChild;
    CView* oldView = old ? old->GetActiveView() : nullptr;
    CView* newView = pChild ? pChild->GetActiveView() : nullptr;
    if (oldView) oldView->OnActivateView(FALSE, newView, oldView);
    if (newView) newView->OnActivateView(TRUE, newView, oldView);
    ShowMenu(pChild && pChild->m_nIDMenu ? pChild->m_nIDMenu : m_nIDResource);
    OnUpdateFrameTitle(TRUE);
    OnIdleUpdateCmdUI();
}

void CMDIFrameWnd::ChildClosing(CMDIChildWnd* pChild)
{
    std::erase(m_children, pChild);
    if (m_pActiveChild != pChild) return;
    m_pActiveChild = nullptr;
    if (CView* v = pChild->GetActiveView()) v->OnActivateView(FALSE, nullptr, v);
    // The next window, if any, is activated by the area once this one is gone.
    if (m_children.empty()) {
        ShowMenu(m_nIDResource);
        OnUpdateFrameTitle(TRUE);
    }
}
