// Document windows: MDI children in the main frame's area.
#include "platform/framework/AfxImpl.h"

#include <QMdiArea>
#include <QMenu>
#include <QMetaObject>

// Puts document windows into the main frame's QMdiArea and reports their activation, title changes
// and closing to that frame. LoadFrame leads to Create, which finds the frame, lets
// PreCreateWindow adjust the parameters, binds a new sub-window, enters it in the frame's
// m_children and sends WM_CREATE last. The frame must already have its area, or Create fails.
// Destruction runs the other way: the frame drops the window from its list before the window
// itself goes.
void AfxMdiSubWindow::closeEvent(QCloseEvent* e) { AfxCloseByMessage(this, e); }

IMPLEMENT_DYNAMIC(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // Stored before Create runs, because Create loads the window's icon by this id.
    m_nIDResource = nIDResource;
    CString title = AfxLoadString(nIDResource);
    // Only the first line of the resource string is the title: "Editor\nDoc" gives "Editor".
    // Without a line break find returns npos and substr keeps the whole string.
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
    // Style, title and position are read back from cs, not from the arguments, so that what
    // PreCreateWindow changed takes effect.
    m_dwStyle = cs.style;
    m_strTitle = cs.lpszName;
    auto* sub = new AfxMdiSubWindow(this);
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
        QMetaObject::invokeMethod(
            mainWindow,
            [mainWindow] {
                // The frame is looked up when the queued call runs, not captured as a pointer,
                // since it may be gone by then.
                if (auto* f = dynamic_cast<CMDIFrameWnd*>(FromHandle(mainWindow))) f->OnUpdateFrameTitle(TRUE);
            },
            Qt::QueuedConnection);
    });
    // Ctrl+F4 is the main frame's key for the active window (TranslateMDISysAccel); on every
    // window's own Close item it would be ambiguous, so there it is live only in the open menu.
    for (QAction* a : sub->systemMenu()->actions())
        if (a->shortcuts().contains(QKeySequence(Qt::ControlModifier | Qt::Key_F4)))
            a->setShortcutContext(Qt::WidgetShortcut);
    // Stays hidden while it gets its size; ActivateFrame shows it.
    sub->hide();
    if (cs.x != CW_USEDEFAULT) {
        sub->setGeometry(cs.x, cs.y, cs.cx, cs.cy);
    } else {
        QSize area = m_pMDIFrame->m_pMdiArea->viewport()->size();
        // Two thirds of the area, but at least 200 by 150: an area of 900 by 600 gives 600 by 400,
        // one of 240 by 180 gives 200 by 150.
        sub->resize(std::max(area.width() * 2 / 3, 200), std::max(area.height() * 2 / 3, 150));
    }
    m_pMDIFrame->m_children.push_back(this);
    // The window is already in m_children here. When a handler refuses it with -1, DestroyWindow
    // takes it out again through ChildClosing.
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
    MDIActivate();
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    CDocument* doc = GetActiveDocument();
    CString title = m_strTitle;
    if (bAddToTitle && doc) {
        title = doc->GetTitle();
        if (m_nWindow > 0) title += ":" + std::to_string(m_nWindow);
    }
    // Set before the frame's update, because the frame builds its own title from this window's
    // text.
    if (m_hWnd) m_hWnd->setWindowTitle(ToQ(title));
    if (m_pMDIFrame) m_pMDIFrame->OnUpdateFrameTitle(TRUE);
}

void CMDIChildWnd::OnClose() { CFrameWnd::OnClose(); }

BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // Must come before the base class destroys the window: ChildClosing still asks it for its
    // active view, to deactivate that view.
    if (m_pMDIFrame) m_pMDIFrame->ChildClosing(this);
    // The other windows of the document renumber as its view leaves it.
    return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::GetFrameRect(CRect* lpRect) const { *lpRect = m_hWnd ? FromQRect(m_hWnd->geometry()) : CRect(); }
