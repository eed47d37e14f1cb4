// Frames: the main window with menus, accelerators, bars and the MDI area; document windows;
// the command route and the update of menus and bars.
#include "platform/framework/AfxImpl.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include <map>

Qt::ToolBarArea AfxAreaFor(DWORD style);

// Keeps the top-level popups of the menu resources built so far, keyed by resource id. The
// pointers are plain because the QMenus are Qt children of the main window, which deletes them.
struct AfxFrameMenus {
    std::map<UINT, std::vector<QMenu*>> byId;
};

namespace {

// Holds an action's command id. UpdateMenu asks for the command's state by it and skips actions
// without it, such as separators and submenus.
const char* kIdProperty = "afxCommandId";
// Marks entries added while a menu is about to open, which the next UpdateMenu takes out again.
// RebuildWindowMenu spells the same string out, so the two must stay equal.
const char* kDynamicProperty = "afxDynamic";

// Commands run once the event that asked for them is over, as the window system posts them.
void PostCommand(QWidget* frameWidget, UINT nID, UINT nCode)
{
    // The frame may be destroyed before the queued call runs. Qt then drops calls queued to it,
    // and the QPointer turns null instead of dangling.
    QPointer<QWidget> target = frameWidget;
    QMetaObject::invokeMethod(frameWidget, [target, nID, nCode] {
        // The zero lParam with code 0 (menu) or 1 (accelerator) is what OnCommand recognises as a
        // command from the user.
        if (CWnd* w = CWnd::FromHandle(target)) w->SendMessage(WM_COMMAND, MAKEWPARAM(nID, nCode), 0);
    }, Qt::QueuedConnection);
}

// Letters, digits and function keys run in unbroken order on both sides, so an offset is enough:
// 'C' is 'A' + 2 and becomes Qt::Key_A + 2. A key not listed gives 0, which InstallAccelerators
// takes as "no shortcut".
int QtKeyFor(UINT vk)
{
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + int(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + int(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + int(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

void ApplyState(QAction* a, const CCmdUI& state)
{
    // An update handler may set just some of the properties. Those it left alone keep the value
    // the action already has.
    if (state.m_bEnableChanged) a->setEnabled(state.m_bEnabled);
    if (state.m_bCheckChanged) {
        // Must come before setChecked, which Qt ignores on an action that is not checkable. A
        // check value of 2 shows the same as 1.
        a->setCheckable(true);
        a->setChecked(state.m_nCheck != 0);
    }
    if (state.m_bTextChanged) a->setText(ToQ(state.m_strText));
}

// The status bar text is the part of the command's string before the first line break: "Opens a
// file\nOpen" gives "Opens a file". A string without a break is used whole.
CString Prompt(UINT nID)
{
    CString s = AfxLoadString(nID);
    size_t nl = s.find('\n');
    return nl == CString::npos ? s : s.substr(0, nl);
}

// Doubles each ampersand so that Qt draws it instead of underlining the next letter: "R&D.wav"
// goes in as "R&&D.wav" and reads "R&D.wav" in the menu.
QString MenuEscape(const CString& s) { return ToQ(s).replace('&', QStringLiteral("&&")); }

}  // namespace

AfxMainWindow::AfxMainWindow(CFrameWnd* frame) : m_pFrame(frame) {}

void AfxMainWindow::closeEvent(QCloseEvent* e)
{
    // Refusing the event keeps Qt from hiding the window. Whether it closes is left to the
    // WM_CLOSE handler, which can still stop when the user cancels saving; it runs from the queue,
    // after this event has returned.
    e->ignore();
    QPointer<QWidget> self = this;
    QMetaObject::invokeMethod(this, [self] {
        if (CWnd* w = CWnd::FromHandle(self)) w->SendMessage(WM_CLOSE);
    }, Qt::QueuedConnection);
}

bool AfxMainWindow::event(QEvent* e)
{
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(this));
    if (e->type() == QEvent::StatusTip && frame) {
        // Status tips of menus and tool bars go to the first pane of the framework's own bar.
        // Returning true without calling QMainWindow keeps Qt from showing them a second time.
        if (auto* bar = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR)))
            bar->SetPaneText(0, FromQ(static_cast<QStatusTipEvent*>(e)->tip()).c_str());
        return true;
    }
    // With no active document window GetActiveFrame gives this very frame, and nothing is sent.
    // The event goes on to QMainWindow in either case.
    if (e->type() == QEvent::WindowActivate && frame) {
        // The framework tells the active view again when its main window comes back.
        if (CView* v = frame->GetActiveFrame()->GetActiveView(); v && frame->GetActiveFrame() != frame) v->OnActivateView(TRUE, v, v);
    }
    return QMainWindow::event(e);
}

AfxMdiSubWindow::AfxMdiSubWindow(CMDIChildWnd* frame) : m_pFrame(frame) {}

void AfxMdiSubWindow::closeEvent(QCloseEvent* e)
{
    // As with the main window, the document window stays in place until its WM_CLOSE handler
    // decides to destroy it.
    e->ignore();
    QPointer<QWidget> self = this;
    QMetaObject::invokeMethod(this, [self] {
        if (CWnd* w = CWnd::FromHandle(self)) w->SendMessage(WM_CLOSE);
    }, Qt::QueuedConnection);
}

// Marks "no position asked for". CMDIChildWnd::Create compares its rectangle with this one and
// then sizes the window from the MDI area.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

IMPLEMENT_DYNAMIC(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNAMIC(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_COMMAND_EX_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_pMenus(std::make_shared<AfxFrameMenus>()) {}
CFrameWnd::~CFrameWnd()
{
    // Views still listed here must not keep a pointer to a frame that is going away.
    for (CView* v : m_views) v->m_pFrame = nullptr;
}

// A derived frame can change the style, title or size here before the widget exists. FALSE
// abandons the creation with nothing to undo.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

// The order matters: PreCreateWindow has its say first, then the widget is made and bound, because
// the menus and shortcuts hang on it. WM_CREATE follows, where the client area is made, and the
// title comes last, when a document may be there to name.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd*, CCreateContext* pContext)
{
    if (!qApp) return FALSE;
    m_nIDResource = nIDResource;
    CString title = AfxLoadString(nIDResource);
    // The title is the first line of the resource string. Without a line break find returns npos,
    // and substr keeps the whole text.
    title = title.substr(0, title.find('\n'));
    CREATESTRUCT cs;
    cs.style = dwDefaultStyle;
    cs.lpszName = title;
    cs.lpCreateParams = pContext;
    if (!PreCreateWindow(cs)) return FALSE;
    // Style and title are read back from cs, not from the arguments, so that changes made by
    // PreCreateWindow count.
    m_dwStyle = cs.style;
    m_strTitle = cs.lpszName;
    auto* mw = new AfxMainWindow(this);
    m_pMainWindow = mw;
    BindWidget(mw);
    mw->setWindowTitle(ToQ(m_strTitle));
    if (QImage icon = AfxLoadIcon(nIDResource); !icon.isNull()) mw->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    // Width and height fall back separately: 1200 by 0 opens as 1200 by 650.
    mw->resize(cs.cx > 0 && cs.cx != CW_USEDEFAULT ? cs.cx : 900, cs.cy > 0 && cs.cy != CW_USEDEFAULT ? cs.cy : 650);
    BuildMenus(nIDResource);
    ShowMenu(nIDResource);
    InstallAccelerators(nIDResource);
    if (SendMessage(WM_CREATE, 0, LPARAM(&cs)) == -1) {
        // PostNcDestroy deletes the frame, so no member may be touched between this call and the
        // return.
        DestroyWindow();
        return FALSE;
    }
    // Bars follow the commands' state as the framework's idle time does.
    auto* idle = new QTimer(mw);
    // Four times a second. The timer is a child of the main window and ends with it. The
    // application's main frame goes through the application's OnIdle, while another frame updates
    // its own bars directly.
    idle->setInterval(250);
    QPointer<QWidget> self = mw;
    QObject::connect(idle, &QTimer::timeout, mw, [self] {
        if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandle(self))) {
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
    // Turns success or failure into the results WM_CREATE expects: 0 goes on, and -1 makes
    // LoadFrame or Create destroy the window.
    return OnCreateClient(lpcs, lpcs ? lpcs->lpCreateParams : nullptr) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // Having no context or no view class is not an error. The frame is then created without a
    // view.
    if (pContext && pContext->m_pNewViewClass) return CreateView(pContext) != nullptr;
    return TRUE;
}

// The class named in the context makes the object, which must be a CView; anything else is deleted
// and the call fails. The view is tied to its frame and document before its window is created, so
// that code run during creation can reach both.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* obj = pContext->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CView*>(obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    view->m_pFrame = this;
    m_views.push_back(view);
    if (pContext->m_pCurrentDoc) pContext->m_pCurrentDoc->AddView(view);
    CRect client;
    GetClientRect(&client);
    if (!view->CreateChild(this, client, nID, WS_CHILD | WS_VISIBLE)) return nullptr;  // PostNcDestroy deleted it
    // In a document window the view becomes the content of the MDI sub window and fills it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_hWnd)) sub->setWidget(view->m_hWnd);
    // The first view becomes the active one without an OnActivateView call; later views leave the
    // choice as it is.
    if (!m_pViewActive) m_pViewActive = view;
    return view;
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew) return;
    // Set before the notifications, so a handler that asks for the active view already gets the
    // new one. The old view is told first, then the new one; either may be null.
    m_pViewActive = pViewNew;
    if (bNotify) {
        if (old) old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    // On an MDI main frame this leads to the active document window, so its document is the answer
    // there. A missing frame or view gives null.
    CFrameWnd* f = GetActiveFrame();
    CView* v = f ? f->GetActiveView() : nullptr;
    return v ? v->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL bMakeVisible)
{
    if (m_hWnd) {
        // Views may sit at any depth below the frame, for instance inside splitter panes, so the
        // whole widget tree is searched. They get their first update before the frame is shown,
        // which saves showing them without content.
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
    // Gives "Editor - Take 1" for a frame titled "Editor" with the document "Take 1". Without
    // FWS_ADDTOTITLE or a document the frame's title stands alone.
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) && doc) title += " - " + doc->GetTitle();
    m_pMainWindow->setWindowTitle(ToQ(title));
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText)
{
    // Without a status bar the text is dropped silently.
    if (auto* bar = dynamic_cast<CStatusBar*>(GetControlBar(AFX_IDW_STATUS_BAR))) bar->SetPaneText(0, lpszText);
}

void CFrameWnd::SetMessageText(UINT nID) { SetMessageText(Prompt(nID).c_str()); }

void CFrameWnd::EnableDocking(DWORD dwDockStyle) { m_dwDockStyle = dwDockStyle; }

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, const CRect*)
{
    if (!m_pMainWindow || !pBar || !pBar->m_pDock) return;
    // With no dock bar named, the side comes from the bar's own alignment bits, and a bar without
    // those goes to the top.
    DWORD side = nDockBarID ? nDockBarID : (pBar->m_dwBarStyle & CBRS_ALIGN_ANY);
    if (!side) side = CBRS_ALIGN_TOP;
    m_pMainWindow->addToolBar(AfxAreaFor(side), pBar->m_pDock);
    pBar->m_pDock->show();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (!pBar) return;
    // A bar held by a QToolBar is shown or hidden through it; hiding just the inner window would
    // leave an empty strip in the frame.
    QWidget* w = pBar->m_pDock ? static_cast<QWidget*>(pBar->m_pDock) : pBar->m_hWnd;
    if (w) w->setVisible(bShow);
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) const
{
    // A bar whose window has been destroyed does not count, so callers that get null must treat
    // the bar as absent.
    for (CControlBar* b : m_bars)
        if (UINT(b->GetDlgCtrlID()) == nID && b->m_hWnd) return b;
    return nullptr;
}

void CFrameWnd::RecalcLayout(BOOL) {}

// Offers the command to the active view, this frame, the MDI main frame and then the application,
// ending at the first that takes it. The main frame is called through CCmdTarget's version on
// purpose: its own override would hand the command back to the active document window, and the two
// would call each other without end.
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
    // Asks the update handlers afresh with a throwaway state, so the answer does not depend on
    // when a menu or bar was last refreshed.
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
    // TRUE reports the command as dealt with although nothing ran.
    if (fromUser && !IsCommandEnabled(nID)) return TRUE;
    // The command may close this frame (File > Exit): take the handle before, touch no member after.
    const QPointer<QWidget> self = m_hWnd;
    // Codes 0 and 1 both arrive as CN_COMMAND, so a handler cannot tell a menu from a key.
    // Notifications from controls keep their own code.
    BOOL handled = OnCmdMsg(nID, fromUser ? CN_COMMAND : int(nCode), nullptr, nullptr);
    // Null when the command destroyed the window. Otherwise the bars are refreshed from the queue,
    // to show what the command changed without waiting for the idle timer.
    if (self) {
        QMetaObject::invokeMethod(self, [self] {
            if (auto* f = dynamic_cast<CFrameWnd*>(FromHandle(self))) f->OnIdleUpdateCmdUI();
        }, Qt::QueuedConnection);
    }
    return handled;
}

// Runs the command at once, without WM_COMMAND or the queue. FALSE means that it is disabled or
// that nothing on the route took it.
BOOL CFrameWnd::SendCommand(UINT nID)
{
    if (!IsCommandEnabled(nID)) return FALSE;
    return OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
}

void CFrameWnd::OnIdleUpdateCmdUI()
{
    // Covers the bars alone; menus are brought up to date by UpdateMenu as they open.
    for (CControlBar* b : m_bars)
        if (b->m_hWnd) b->OnUpdateCmdUI(this, TRUE);
}

void AfxCommandStatesChanged()
{
    if (!qApp) return;
    // One zero-time timer per application; calls while it waits join the update it will make.
    static QPointer<QTimer> timer;
    // The timer belongs to the application object, and the QPointer turns null when that goes, so
    // a later application in the same process gets a new timer.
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

BOOL CFrameWnd::TranslateAccelerator(UINT vk, BYTE flags)
{
    if (!m_pAccel) return FALSE;
    // The modifiers must match exactly: Ctrl+Shift+S does not trigger an entry for Ctrl+S. Other
    // flag bits are ignored on both sides.
    BYTE want = flags & (FCONTROL | FSHIFT | FALT);
    for (const AccelEntry& e : m_pAccel->entries)
        if (e.key == vk && (e.flags & (FCONTROL | FSHIFT | FALT)) == want) {
            SendMessage(WM_COMMAND, MAKEWPARAM(e.nCmd, 1), 0);
            return TRUE;
        }
    return FALSE;
}

void CFrameWnd::OnClose()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // Saving is asked about before anything is closed, so a refusal leaves all documents and
        // windows as they were.
        if (!app->SaveAllModified()) return;
        app->CloseAllDocuments(FALSE);
    } else if (CDocument* doc = GetActiveDocument()) {
        if (!doc->CanCloseFrame(this)) return;
        bool other = false;
        // Looks for a view of this document in another frame. If there is one, this frame alone
        // goes and the document stays open.
        for (CView* v : doc->GetViews())
            if (v->GetParentFrame() != this) other = true;
        if (!other && doc->m_bAutoDelete) {
            // This was the document's last frame, so closing is left to the document. This frame
            // may be gone afterwards, hence the immediate return.
            doc->OnCloseDocument();
            return;
        }
    }
    DestroyWindow();
}

// The last step of a frame's life. Since the frame deletes itself, it must have been created with
// new, and nobody may use it after this. The application forgets its main window before the event
// loop is told to end.
void CFrameWnd::PostNcDestroy()
{
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        QCoreApplication::quit();
    }
    delete this;
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* bar = GetControlBar(nID);
    if (!bar) return FALSE;
    // The command id equals the bar's control id, so one handler toggles the tool bar and the
    // status bar alike. Where the bar is missing, FALSE lets the command travel on.
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    CControlBar* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) {
        // Leaves the item to others on the route, instead of answering for a bar this frame does
        // not have.
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(bar->IsVisible() ? 1 : 0);
}

void CFrameWnd::BuildMenus(UINT nIDResource)
{
    // A resource is built once per frame; later calls find it in the map and keep the existing
    // popups.
    if (!m_pMainWindow || m_pMenus->byId.count(nIDResource)) return;
    const MenuResource* res = AfxFindMenu(nIDResource);
    if (!res) return;
    std::vector<QMenu*>& tops = m_pMenus->byId[nIDResource];
    // The resource is a flat list, and the stack holds the popups still open. Popup File, Item
    // Open, Popup Recent, EndPopup, EndPopup puts Recent inside File and leaves the stack empty.
    std::vector<QMenu*> stack;
    QPointer<QWidget> self = m_pMainWindow;
    for (const MenuEntry& e : res->entries) {
        switch (e.kind) {
        case MenuEntry::Popup: {
            auto* menu = new QMenu(ToQ(e.text), stack.empty() ? static_cast<QWidget*>(m_pMainWindow) : stack.back());
            if (stack.empty())
                tops.push_back(menu);
            else
                stack.back()->addMenu(menu);
            QMenu* m = menu;
            // States are worked out at the moment of opening, so a menu that stays closed costs
            // nothing.
            QObject::connect(menu, &QMenu::aboutToShow, menu, [self, m] {
                if (auto* f = dynamic_cast<CFrameWnd*>(FromHandle(self))) f->UpdateMenu(m);
            });
            stack.push_back(menu);
            break;
        }
        case MenuEntry::EndPopup:
            if (!stack.empty()) stack.pop_back();
            break;
        case MenuEntry::Separator:
            if (!stack.empty()) stack.back()->addSeparator();
            break;
        case MenuEntry::Item: {
            // An item outside a popup has no menu to go into and is skipped, just as a surplus
            // EndPopup is.
            if (stack.empty()) break;
            QAction* a = stack.back()->addAction(ToQ(e.text));
            UINT id = e.nID;
            a->setProperty(kIdProperty, id);
            a->setStatusTip(ToQ(Prompt(id)));
            QObject::connect(a, &QAction::triggered, m_pMainWindow, [self, id] {
                if (self) PostCommand(self, id, 0);
            });
            break;
        }
        }
    }
}

void CFrameWnd::ShowMenu(UINT nIDMenu)
{
    if (!m_pMainWindow) return;
    BuildMenus(nIDMenu);
    auto it = m_pMenus->byId.find(nIDMenu);
    // An id without a menu resource leaves the current menu bar standing, and a menu already shown
    // is not set up again.
    if (it == m_pMenus->byId.end() || m_nIDMenuShown == nIDMenu) return;
    m_nIDMenuShown = nIDMenu;
    QMenuBar* bar = m_pMainWindow->menuBar();
    // Takes the popups off the bar without deleting them, so switching back to another document
    // type's menu reuses them.
    bar->clear();
    for (QMenu* m : it->second) bar->addMenu(m);
}

void CFrameWnd::InstallAccelerators(UINT nIDResource)
{
    // Stored even when no shortcuts can be made, because TranslateAccelerator works from the table
    // itself.
    m_pAccel = AfxFindAccelerators(nIDResource);
    if (!m_pAccel || !m_pMainWindow) return;
    QPointer<QWidget> self = m_pMainWindow;
    for (const AccelEntry& e : m_pAccel->entries) {
        int key = QtKeyFor(e.key);
        if (!key) continue;
        int mods = 0;
        if (e.flags & FCONTROL) mods |= Qt::ControlModifier;
        if (e.flags & FSHIFT) mods |= Qt::ShiftModifier;
        if (e.flags & FALT) mods |= Qt::AltModifier;
        // An entry with key 'S' and FCONTROL becomes Ctrl+S. The shortcut posts the command with
        // code 1, the mark of an accelerator.
        auto* sc = new QShortcut(QKeySequence(key | mods), m_pMainWindow);
        sc->setContext(Qt::WindowShortcut);
        UINT cmd = e.nCmd;
        QObject::connect(sc, &QShortcut::activated, m_pMainWindow, [self, cmd] {
            if (self) PostCommand(self, cmd, 1);
        });
    }
}

// Runs each time a popup is about to open: it removes the entries added last time, fills in the
// recent files and the window list, and then asks for the state of the commands. The states come
// last so that the new recent-file entries get theirs too.
void CFrameWnd::UpdateMenu(QMenu* menu)
{
    CWinApp* app = AfxGetApp();
    // The recent-file place holder becomes the list.
    const auto actions = menu->actions();
    for (QAction* a : actions)
        if (a->property(kDynamicProperty).toBool()) {
            // The entry leaves the menu at once but is deleted later from the event loop, since Qt
            // may still be working with it.
            menu->removeAction(a);
            a->deleteLater();
        }
    for (QAction* a : menu->actions()) {
        if (a->property(kIdProperty).toUInt() != ID_FILE_MRU_FILE1) continue;
        CRecentFileList* list = app ? app->m_pRecentFileList : nullptr;
        int count = list ? list->GetCount() : 0;
        // The place holder shows, greyed, just while there are no recent files; otherwise it stays
        // hidden and marks where they go.
        a->setVisible(count == 0);
        a->setEnabled(false);
        // The files go before the action that follows the place holder. If it is the last one this
        // stays null, and insertAction then appends.
        QAction* before = nullptr;
        const auto all = menu->actions();
        for (int i = 0; i + 1 < all.size(); ++i)
            if (all[i] == a) before = all[i + 1];
        QPointer<QWidget> self = m_pMainWindow;
        for (int i = 0; i < count; ++i) {
            CString name;
            list->GetDisplayName(name, i);
            auto* mru = new QAction(QStringLiteral("&%1 ").arg(i + 1) + MenuEscape(name), menu);
            // The ids run on from the list's first: the third file (i = 2) gets m_nStart + 2.
            UINT id = list->m_nStart + UINT(i);
            mru->setProperty(kIdProperty, id);
            mru->setProperty(kDynamicProperty, true);
            mru->setStatusTip(ToQ(Prompt(id)));
            QObject::connect(mru, &QAction::triggered, menu, [self, id] {
                if (self) PostCommand(self, id, 0);
            });
            menu->insertAction(before, mru);
        }
        break;
    }
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(this)) {
        bool isWindowMenu = false;
        for (QAction* a : menu->actions())
            if (a->property(kIdProperty).toUInt() == ID_WINDOW_NEW || a->property(kIdProperty).toUInt() == ID_WINDOW_CASCADE) isWindowMenu = true;
        // The Window menu is known by its New Window or Cascade item, not by its title or
        // position.
        if (isWindowMenu) mdi->RebuildWindowMenu(menu);
    }
    for (QAction* a : menu->actions()) {
        QVariant id = a->property(kIdProperty);
        if (!id.isValid() || !a->isVisible()) continue;
        // The empty-list place holder must stay greyed. A real recent file may carry the same id,
        // but it is marked dynamic and gets its state.
        if (id.toUInt() == ID_FILE_MRU_FILE1 && !a->property(kDynamicProperty).toBool()) continue;
        CCmdUI state;
        state.m_nID = id.toUInt();
        state.DoUpdate(this, TRUE);
        ApplyState(a, state);
    }
}

// MDI main frame.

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

// Runs during WM_CREATE and puts the MDI area in the middle of the main window. Document windows
// cannot be created before this, as CMDIChildWnd::Create refuses without the area.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    if (!m_pMainWindow) return FALSE;
    m_pMdiArea = new QMdiArea(m_pMainWindow);
    // As the window system does: closing a child (or a refused open) activates the one active before.
    m_pMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMainWindow->setCentralWidget(m_pMdiArea);
    m_wndMDIClient.Attach(m_pMdiArea);
    QPointer<QWidget> self = m_pMainWindow;
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, m_pMainWindow, [self](QMdiSubWindow* sub) {
        // Activation by mouse, key or the area itself arrives here, which keeps m_pActiveChild in
        // step with Qt.
        if (auto* f = dynamic_cast<CMDIFrameWnd*>(FromHandle(self))) f->ChildActivated(dynamic_cast<CMDIChildWnd*>(FromHandle(sub)));
    });
    // Run once the key's event is over: closing a window under its own shortcut is not safe.
    for (auto [vk, flags] : {std::pair<UINT, BYTE>{VK_F6, FCONTROL}, {VK_F6, FCONTROL | FSHIFT}, {VK_F4, FCONTROL}}) {
        auto* shortcut = new QShortcut(QKeySequence(QtKeyFor(vk) | ((flags & FSHIFT) ? Qt::ShiftModifier : Qt::NoModifier) | Qt::ControlModifier), m_pMainWindow);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, m_pMainWindow, [self, vk, flags] {
            QMetaObject::invokeMethod(self, [self, vk, flags] {
                if (auto* f = dynamic_cast<CMDIFrameWnd*>(FromHandle(self))) f->TranslateMDISysAccel(vk, flags);
            }, Qt::QueuedConnection);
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
    // May already lead to ChildActivated through the area's signal. The direct call below covers
    // the case where Qt sends none, and a repeat for the same window does no harm.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->m_hWnd)) m_pMdiArea->setActiveSubWindow(sub);
    ChildActivated(child);
}

void CMDIFrameWnd::MDICascade()
{
    if (m_pMdiArea) m_pMdiArea->cascadeSubWindows();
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
            // Goes through the window's own close handling, so unsaved changes are still asked
            // about. With no document window open the key is used up all the same.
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

// Falls back to the main frame itself, so callers do not get null here.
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
    // Gives for instance "Editor - Take 1:2" when the active window is the second on its document.
    if (bAddToTitle && (m_dwStyle & FWS_ADDTOTITLE) && MDIGetActive(&bMaximized) && !bMaximized && m_pActiveChild->GetActiveDocument())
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
    // Opens a further window on the same document, not a copy of it, so both show the same data.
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
        if (m_pActiveChild && std::find(m_children.begin(), m_children.end(), m_pActiveChild) != m_children.end()) return;
    }
    if (pChild == m_pActiveChild) {
        // Both sides are null after the last document window has closed: the main frame's own menu
        // comes back.
        if (!pChild) ShowMenu(m_nIDResource);
        return;
    }
    CMDIChildWnd* old = m_pActiveChild;
    // Changed before the views are told, so commands and queries made in their handlers already
    // reach the new window.
    m_pActiveChild = pChild;
    CView* oldView = old ? old->GetActiveView() : nullptr;
    CView* newView = pChild ? pChild->GetActiveView() : nullptr;
    if (oldView) oldView->OnActivateView(FALSE, newView, oldView);
    if (newView) newView->OnActivateView(TRUE, newView, oldView);
    // A document type with a menu of its own replaces the main menu while its window is active;
    // one without leaves the main frame's menu in place.
    ShowMenu(pChild && pChild->m_nIDMenu ? pChild->m_nIDMenu : m_nIDResource);
    OnUpdateFrameTitle(TRUE);
    OnIdleUpdateCmdUI();
}

// Called by the document window before its widget is destroyed, while its view can still be told.
// Taking it off the list first keeps ChildActivated from holding on to a window that is leaving.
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

void CMDIFrameWnd::RebuildWindowMenu(QMenu* menu)
{
    // Dynamic entries were removed by UpdateMenu; add the list of document windows.
    if (m_children.empty()) return;
    QAction* sep = menu->addSeparator();
    // The separator is marked as well; otherwise one more would pile up each time the menu opens.
    sep->setProperty("afxDynamic", true);
    QPointer<QWidget> self = m_pMainWindow;
    int n = 0;
    for (CMDIChildWnd* c : m_children) {
        auto* a = new QAction(QStringLiteral("&%1 ").arg(++n) + MenuEscape(c->GetWindowText()), menu);
        a->setProperty("afxDynamic", true);
        a->setCheckable(true);
        a->setChecked(c == m_pActiveChild);
        // The window may close before its entry is used. The QPointer then turns null, where a
        // plain pointer would dangle.
        QPointer<QWidget> target = c->m_hWnd;
        QObject::connect(a, &QAction::triggered, menu, [self, target] {
            auto* f = dynamic_cast<CMDIFrameWnd*>(FromHandle(self));
            if (f) f->MDIActivate(FromHandle(target));
        });
        menu->addAction(a);
    }
}

// Document windows.

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

// Loads the title alone and leaves the rest to Create. Without an MDI parent the application's
// main window is used, if it is an MDI frame.
BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDResource = nIDResource;
    CString title = AfxLoadString(nIDResource);
    title = title.substr(0, title.find('\n'));
    auto* parent = dynamic_cast<CMDIFrameWnd*>(pParentWnd);
    if (!parent) parent = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    return Create(nullptr, title.c_str(), dwDefaultStyle | WS_CHILD, rectDefault, parent, pContext);
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const CRect& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    m_pMDIFrame = pParentWnd ? pParentWnd : dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
    if (!m_pMDIFrame || !m_pMDIFrame->m_pMdiArea) return FALSE;
    CREATESTRUCT cs;
    cs.lpszClass = lpszClassName ? lpszClassName : "";
    cs.lpszName = lpszWindowName ? lpszWindowName : "";
    cs.style = dwStyle;
    cs.lpCreateParams = pContext;
    cs.hwndParent = m_pMDIFrame->GetMDIClient();
    if (!(rect == rectDefault)) {
        cs.x = rect.left;
        cs.y = rect.top;
        cs.cx = rect.Width();
        cs.cy = rect.Height();
    }
    if (!PreCreateWindow(cs)) return FALSE;
    m_dwStyle = cs.style;
    m_strTitle = cs.lpszName;
    auto* sub = new AfxMdiSubWindow(this);
    // Qt must not delete the widget on close, because DestroyWindow decides when it ends.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    BindWidget(sub);
    sub->setWindowTitle(ToQ(m_strTitle));
    QImage icon = AfxLoadIcon(m_nIDResource);
    sub->setWindowIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon)));
    m_pMDIFrame->m_pMdiArea->addSubWindow(sub);
    // Maximizing and restoring change who names the window in the main title; the area's own
    // title change comes first.
    QPointer<QWidget> mainWindow = m_pMDIFrame->m_pMainWindow;
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [mainWindow] {
        QMetaObject::invokeMethod(mainWindow, [mainWindow] {
            if (auto* f = dynamic_cast<CMDIFrameWnd*>(FromHandle(mainWindow))) f->OnUpdateFrameTitle(TRUE);
        }, Qt::QueuedConnection);
    });
    // Ctrl+F4 is the main frame's key for the active window (TranslateMDISysAccel); the same key on
    // every window's own Close item would leave it ambiguous, so the item only names it.
    for (QAction* a : sub->systemMenu()->actions())
        if (a->shortcuts().contains(QKeySequence(Qt::ControlModifier | Qt::Key_F4))) {
            // Qt shows the text after a tab in the shortcut column, so the item still names the
            // key after losing it.
            a->setText(a->text() + '\t' + a->shortcut().toString(QKeySequence::NativeText));
            a->setShortcuts({});
        }
    // Kept hidden until ActivateFrame shows it, so the user does not see a window whose view is
    // not ready.
    sub->hide();
    if (cs.x != CW_USEDEFAULT) {
        sub->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    } else {
        QSize area = m_pMDIFrame->m_pMdiArea->viewport()->size();
        // Two thirds of the visible area, but at least 200 by 150: an area of 900 by 600 gives 600
        // by 400, one of 240 by 180 gives 200 by 150.
        sub->resize(std::max(area.width() * 2 / 3, 200), std::max(area.height() * 2 / 3, 150));
    }
    // Listed before WM_CREATE, so that the main frame already knows the window if it is activated
    // or destroyed while being created.
    m_pMDIFrame->m_children.push_back(this);
    if (SendMessage(WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pMDIFrame) m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy() { DestroyWindow(); }

void CMDIChildWnd::MDIMaximize()
{
    if (m_hWnd) m_hWnd->showMaximized();
}

void CMDIChildWnd::MDIRestore()
{
    if (m_hWnd) m_hWnd->showNormal();
}

void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    if (!m_hWnd) return;
    if (nCmdShow == SW_SHOWMAXIMIZED)
        m_hWnd->showMaximized();
    else if (nCmdShow == SW_HIDE)
        m_hWnd->hide();
    else
        m_hWnd->show();
    // Also makes this the main frame's active window, which switches menus, title and bars.
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    if (bAddToTitle && doc) {
        title = doc->GetTitle();
        // With a window number of 2 the document "Take 1" reads "Take 1:2"; number 0 adds nothing.
        if (m_nWindow > 0) title += ":" + std::to_string(m_nWindow);
    }
    if (m_hWnd) m_hWnd->setWindowTitle(ToQ(title));
    // Comes after the window's own title is set, because the main frame builds its title from that
    // text.
    if (m_pMDIFrame) m_pMDIFrame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnClose() { CFrameWnd::OnClose(); }

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // Must run while the widget and the view still exist, because the main frame tells the view
    // that it is no longer active.
    if (m_pMDIFrame) m_pMDIFrame->ChildClosing(this);
    // The other windows of the document renumber as its view leaves it.
    return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::GetFrameRect(CRect* lpRect) const
{
    *lpRect = m_hWnd ? FromQRect(m_hWnd->geometry()) : CRect();
}
