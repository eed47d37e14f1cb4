// The frame window: the main window with its bars, views, title and closing.
#include "platform/framework/AfxImpl.h"

#include <QApplication>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

// Joins the framework's frame objects to Qt's main window. LoadFrame creates the widget, binds it,
// builds menus and accelerators, then sends WM_CREATE, from which OnCreate, OnCreateClient and
// CreateView make the view and tie it to the document. From then on a timer refreshes the command
// state, and the title is put together from the frame's own text and the active document. OnClose
// settles modified documents before anything is destroyed, and PostNcDestroy ends the frame's life
// by deleting it.
AfxMainWindow::AfxMainWindow(CFrameWnd* frame) : m_pFrame(frame) {}

void AfxMainWindow::closeEvent(QCloseEvent* e) { AfxCloseByMessage(this, e); }

bool AfxMainWindow::event(QEvent* e)
{
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(this));
    if (e->type() == QEvent::StatusTip && frame) {
        if (auto* bar = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR)))
            bar->SetPaneText(0, FromQ(static_cast<QStatusTipEvent*>(e)->tip()).c_str());
        // Consumed even when no status bar is found, so QMainWindow does not handle the tip as
        // well.
        return true;
    }
    // Only a view inside a child frame is told; a frame that is its own active frame makes no
    // call. The event still goes on to QMainWindow.
    if (e->type() == QEvent::WindowActivate && frame) {
        // The framework tells the active view again when its main window comes back.
        if (CView* v = frame->GetActiveFrame()->GetActiveView(); v && frame->GetActiveFrame() != frame)
            v->OnActivateView(TRUE, v, v);
    }
    return QMainWindow::event(e);
}

AfxMdiSubWindow::AfxMdiSubWindow(CMDIChildWnd* frame) : m_pFrame(frame) {}

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_COMMAND_EX_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_pMenus(std::make_shared<AfxFrameMenus>()) {}
CFrameWnd::~CFrameWnd()
{
    // Views still listed must not keep a pointer to a dead frame, since
    // CDocument::UpdateFrameCounts follows it.
    for (CView* v : m_views) v->m_pFrame = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd*, CCreateContext* pContext)
{
    // Qt cannot make a widget without an application object.
    if (!qApp) return FALSE;
    m_nIDResource = nIDResource;
    CString title = AfxLoadString(nIDResource);
    // Keeps the first field of the string: "Wave\nDoc" gives "Wave". Without a line break find
    // returns npos and the whole string stays.
    title = title.substr(0, title.find('\n'));
    CREATESTRUCT cs;
    cs.style = dwDefaultStyle;
    cs.lpszName = title;
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs)) return FALSE;
    // Style, name and size are read back from cs, not from the arguments, because PreCreateWindow
    // may have changed them.
    m_dwStyle = cs.style;
    m_strTitle = cs.lpszName;
    auto* mw = new AfxMainWindow(this);
    m_pMainWindow = mw;
    BindWidget(mw);
    mw->setWindowTitle(ToQ(m_strTitle));
    if (QImage icon = AfxLoadIcon(nIDResource); !icon.isNull()) mw->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // Each extent falls back on its own: cx 1200 with cy CW_USEDEFAULT gives 1200 by 650.
    mw->resize(cs.cx > 0 && cs.cx != CW_USEDEFAULT ? cs.cx : 900, cs.cy > 0 && cs.cy != CW_USEDEFAULT ? cs.cy : 650);
    BuildMenus(nIDResource);
    ShowMenu(nIDResource);
    InstallAccelerators(nIDResource);
    // OnCreate answers -1 when the client view could not be made. DestroyWindow then ends in
    // PostNcDestroy, which deletes the frame, so the caller must not use it after this FALSE.
    if (SendMessage(WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    // Bars follow the commands' state as the framework's idle time does.
    auto* idle = new QTimer(mw);
    idle->setInterval(250);
    QPointer<QWidget> self = mw;
    QObject::connect(idle, &QTimer::timeout, mw, [self] {
        if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self))) {
            // Only the main window's timer runs the application's OnIdle; other frames refresh
            // just their own commands, so it is not run once per frame.
            if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == f)
                app->OnIdle(0);
            else
                f->OnIdleUpdateCmdUI();
        }
    });
    idle->start();
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    return OnCreateClient(lpcs, lpcs ? lpcs->lpCreateParams : nullptr) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // A frame without a context or a view class is still a success; it simply starts with no view.
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* obj = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    // Needed before AddView, which renumbers the document's windows through each view's m_pFrame.
    view->m_pFrame = this;
    m_views.push_back(view);
    if (pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(view);
    CRect client;
    GetClientRect(&client);
    if (!view->CreateChild(this, client, nID, WS_CHILD | WS_VISIBLE)) return nullptr;  // PostNcDestroy deleted it
    // A QMdiSubWindow has to be given the widget that fills it; other frames skip this.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_hWnd)) sub->setWidget(view->m_hWnd);
    // The first view made becomes the active one, and later ones do not displace it.
    if (!m_pViewActive) m_pViewActive = view;
    return view;
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CFrameWnd* f = GetActiveFrame();
    CView* v = f ? f->GetActiveView() : nullptr;
    return v ? v->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    if (m_hWnd) {
        // The search takes in nested widgets, so views that are not direct children are updated
        // too, all before the frame is activated.
        const auto kids = m_hWnd->findChildren<QWidget*>();
        for (QWidget* k : kids)
            if (auto* v = dynamic_cast<CView*>(FromHandle(k))) v->OnInitialUpdate();
    }
    if (bMakeVisible) ActivateFrame();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    ShowWindow(nCmdShow == -1 ? SW_SHOW : nCmdShow);
    if (m_hWnd) {
        m_hWnd->raise();
        m_hWnd->activateWindow();
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!m_pMainWindow) return;
    CString title = m_strTitle;
    CDocument* doc = GetActiveDocument();
    // With FWS_ADDTOTITLE, "Wave" and a document titled "a.wav" give "Wave - a.wav"; without an
    // active document the frame's text stands alone.
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) && doc) title += " - " + doc->GetTitle();
    m_pMainWindow->setWindowTitle(ToQ(title));
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) bar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetIdleMessageText(const CString& text)
{
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) bar->SetIdleMessage(text);
}

void CFrameWnd::SetMessageText(UINT nID) { SetMessageText(AfxPromptPart(nID, false).c_str()); }

void CFrameWnd::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, const CRect*)
{
    if (!m_pMainWindow || !pBar || !pBar->m_pDock) return;
    // An explicit side wins, then the bar's own alignment bits, then the top.
    DWORD side = nDockBarID ? nDockBarID : (pBar->m_dwBarStyle & CBRS_ALIGN_ANY);
    if (!side) side = CBRS_ALIGN_TOP;
    m_pMainWindow->addToolBar(AfxAreaFor(side), pBar->m_pDock);
    pBar->m_pDock->show();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (!pBar) return;
    // A docked bar is switched through its dock; hiding only the inner window would leave the dock
    // showing.
    QWidget* w = pBar->m_pDock ? static_cast<QWidget*>(pBar->m_pDock) : pBar->m_hWnd;
    if (w) w->setVisible(bShow);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    for (CControlBar* b : m_bars)
        if (UINT(b->GetDlgCtrlID()) == nID && b->m_hWnd) return b;
    return nullptr;
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // FALSE keeps the main window and its documents open.
        if (!app->SaveAllModified()) return;
        app->CloseAllDocuments(FALSE);
    } else if (CDocument* doc = GetActiveDocument()) {
        if (!doc->CanCloseFrame(this)) return;
        bool other = false;
        for (CView* v : doc->GetViews())
            if (v->GetParentFrame() != this) other = true;
        // With no other frame on the document, closing it destroys this frame too, through its
        // views. Hence the return: neither object may be used afterwards.
        if (!other && doc->m_bAutoDelete) {
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Cleared before quitting so that later code does not reach the frame through the
        // application.
        app->m_pMainWnd = nullptr;
        QCoreApplication::quit();
    }
    // The frame owns itself, so it must come from new and nothing else may delete it.
    delete this;
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    // FALSE leaves the command unhandled, so it can be offered to another target; the update
    // handler below does the same with ContinueRouting.
    if (!bar) return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
}
