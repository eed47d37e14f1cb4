// CWnd over Qt widgets: binding, message dispatch, texts, geometry, focus, capture and painting.
#include "platform/framework/AfxImpl.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace {

// Ties CWnd objects to Qt widgets through a registry keyed by widget and guarded by a mutex. Sent
// messages go straight into WindowProc, which calls the virtual handlers; posted ones travel as Qt
// events to the window's proxy. Either side may end first: the CWnd destructor unbinds and deletes
// its widget, while a widget destroyed by Qt removes its entry and then reports to the CWnd. The
// remaining methods translate window calls into Qt calls and mostly do nothing, or return an empty
// result, without a widget.
struct Binding {
    CWnd* wnd = nullptr;
    // The receiver of posted events; null once Qt has destroyed it, which makes PostMessage fail
    // instead of using it.
    AfxWndProxy* proxy = nullptr;
};

// Guards the registry, since PostMessage may come from any thread. The mutex is not recursive, so
// it must not be held while window code runs that could look up a widget again.
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

std::unordered_map<QWidget*, Binding>& Registry()
{
    static std::unordered_map<QWidget*, Binding> map;
    return map;
}

struct CurrentMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The message being dispatched on this thread, for Default(). It lives outside the window object
// so that it can be restored on every way out of WindowProc, also once a handler has destroyed
// the window and with it the object.
thread_local const CurrentMessage* t_pCurrentMsg = nullptr;

// Saves the outer message and restores it on exit, so that after a nested SendMessage the outer
// handler's Default() still sees its own message. Scopes must end in reverse order, as stack
// objects do.
class CurrentMessageScope {
public:
    explicit CurrentMessageScope(const CurrentMessage* message) : m_saved(std::exchange(t_pCurrentMsg, message)) {}
    ~CurrentMessageScope() { t_pCurrentMsg = m_saved; }
    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

private:
    const CurrentMessage* m_saved;
};

// The window holding the mouse, not owned. The destructor and WidgetDestroyed clear it so that it
// does not outlive its window.
CWnd* g_pCapture = nullptr;

// Runs the event loop until the top-level window is on screen (or, with no window manager or
// display to answer, for at most a second), then lays it out.
void AwaitExposure(QWidget* widget)
{
    QElapsedTimer waited;
    waited.start();
    while (widget->windowHandle() && !widget->windowHandle()->isExposed() && waited.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Delivers pending layout requests now, so child sizes are settled when the caller goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

short GetKeyState(int nVirtKey)
{
    // Asks for the present state of the keyboard, not the one recorded with the last event. Keys
    // other than the three modifiers report as up.
    const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (nVirtKey) {
    case VK_SHIFT: down = mods & Qt::ShiftModifier; break;
    case VK_CONTROL: down = mods & Qt::ControlModifier; break;
    case VK_MENU: down = mods & Qt::AltModifier; break;
    default: break;
    }
    // The top bit of the 16-bit result means held, which makes the value negative.
    return down ? short(-0x8000) : short(0);
}

CWnd* GetCapture() { return g_pCapture; }

BOOL ReleaseCapture()
{
    if (g_pCapture && g_pCapture->m_hWnd) g_pCapture->m_hWnd->releaseMouse();
    g_pCapture = nullptr;
    return TRUE;
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

CWnd::CWnd() = default;

// Detach removes the registry entry before the delete, so the widget's destroyed signal finds
// nothing and does not call PostNcDestroy on an object already being destroyed. The capture is
// released first because ReleaseCapture needs m_hWnd.
CWnd::~CWnd()
{
    if (g_pCapture == this) ReleaseCapture();
    if (m_hWnd) {
        QWidget* w = Detach();
        delete w;
    }
}

CWnd* CWnd::FromHandle(QWidget* widget)
{
    if (!widget) return nullptr;
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(widget);
    return it == Registry().end() ? nullptr : it->second.wnd;
}

void CWnd::BindWidget(QWidget* widget)
{
    m_hWnd = widget;
    auto* proxy = new AfxWndProxy(widget, this);
    {
        std::lock_guard lock(RegistryMutex());
        // Replaces an earlier binding of the same widget; from here on FromHandle returns this
        // object.
        Registry()[widget] = Binding{this, proxy};
    }
    // The entry is looked up again because it may have gone before the proxy.
    QObject::connect(proxy, &QObject::destroyed, [widget] {
        std::lock_guard lock(RegistryMutex());
        auto it = Registry().find(widget);
        if (it != Registry().end()) it->second.proxy = nullptr;
    });
    // The CWnd is found through the registry rather than captured, so a widget bound anew reports
    // to its latest object and a detached one to none. The lock ends before Destroyed is called,
    // as PostNcDestroy may delete the object or use the registry.
    QObject::connect(widget, &QObject::destroyed, [widget] {
        CWnd* wnd = nullptr;
        {
            std::lock_guard lock(RegistryMutex());
            auto it = Registry().find(widget);
            if (it == Registry().end()) return;
            wnd = it->second.wnd;
            Registry().erase(it);
        }
        if (wnd) AfxWidgetBridge::Destroyed(wnd);
    });
}

void CWnd::Attach(QWidget* widget) { BindWidget(widget); }

// The caller takes over the widget, which is not deleted. The signal connections stay but find no
// entry and do nothing.
QWidget* CWnd::Detach()
{
    QWidget* w = m_hWnd;
    if (!w) return nullptr;
    {
        std::lock_guard lock(RegistryMutex());
        Registry().erase(w);
    }
    m_hWnd = nullptr;
    return w;
}

// m_hWnd is cleared before PostNcDestroy, which may delete this: the destructor then sees no
// widget and does not delete it a second time. Nothing may touch the object after that call.
void CWnd::WidgetDestroyed()
{
    m_hWnd = nullptr;
    if (g_pCapture == this) g_pCapture = nullptr;
    PostNcDestroy();
}

BOOL CWnd::CreateChild(CWnd* pParent, const CRect& rect, UINT nID, DWORD dwStyle)
{
    auto* w = new AfxWidget(this, pParent ? pParent->m_hWnd : nullptr);
    m_nID = nID;
    m_dwStyle = dwStyle;
    // Bound before WM_CREATE is sent, so OnCreate can already use m_hWnd and create children in
    // it.
    BindWidget(w);
    w->setGeometry(ToQRect(rect));
    CREATESTRUCT cs;
    cs.hwndParent = pParent;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.style = dwStyle;
    // A result of -1 from OnCreate cancels the window. DestroyWindow can lead to the object
    // deleting itself, so no member is used afterwards.
    if (SendMessage(WM_CREATE, 0, LPARAM(&cs)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    if (dwStyle & WS_VISIBLE) w->show();
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    SendMessage(WM_DESTROY);
    // The WM_DESTROY handler may have given up the widget itself, for example through Detach; then
    // nothing is left to delete.
    if (!m_hWnd) return TRUE;
    QWidget* w = m_hWnd;
    // The destroyed signal ends the binding and calls PostNcDestroy (which may delete this).
    delete w;
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CurrentMessage cur{message, wParam, lParam};
    const CurrentMessageScope scope(&cur);
    // A handler may destroy the window and with it this object (File > Exit, a closed child).
    const bool hadWindow = m_hWnd != nullptr;
    // QPointer becomes null when the widget is destroyed, so this local can be tested without
    // touching the object. hadWindow tells that case from a message sent to an object that never
    // had a widget.
    const QPointer<QWidget> alive = m_hWnd;
    LRESULT result = 0;
    bool handled = true;
    // The words are read as signed, since a captured mouse can be left of or above the window:
    // 0xFFFB is -5, not 65531.
    auto point = [lParam] { return CPoint(int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))); };
    switch (message) {
    case WM_COMMAND: handled = OnCommand(wParam, lParam); break;
    case WM_NOTIFY: {
        LRESULT r = 0;
        handled = OnNotify(wParam, lParam, &r);
        result = r;
        break;
    }
    case WM_CREATE: result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); break;
    case WM_CLOSE: OnClose(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), point()); break;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), point()); break;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), point()); break;
    // The high word is a signed distance: 0xFF88 is -120, one notch towards the user.
    case WM_MOUSEWHEEL: result = OnMouseWheel(LOWORD(wParam), short(HIWORD(wParam)), point()); break;
    case WM_MOUSEHWHEEL: result = OnMouseHWheel(LOWORD(wParam), short(HIWORD(wParam)), point()); break;
    case WM_TIMER: OnTimer(UINT(wParam)); break;
    case WM_KEYDOWN: OnKeyDown(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); break;
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CWnd*>(lParam)); break;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CWnd*>(lParam)); break;
    case WM_SETTEXT:
        SetWindowText(reinterpret_cast<LPCTSTR>(lParam));
        result = TRUE;
        break;
    default: handled = false; break;
    }
    // If the widget went during the handler, the object may be gone too, so the virtual
    // DefWindowProc call must be skipped.
    if (hadWindow && !alive) return result;
    if (!handled) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

// Passes on the arguments the message arrived with, not values the handler has changed since. It
// calls DefWindowProc rather than WindowProc, so a handler can use it without being entered again.
LRESULT CWnd::Default()
{
    if (!t_pCurrentMsg) return 0;
    return DefWindowProc(t_pCurrentMsg->msg, t_pCurrentMsg->wParam, t_pCurrentMsg->lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return WindowProc(message, wParam, lParam); }

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Searches by object instead of reading m_hWnd, which the UI thread may be changing. The lock
    // is held through postEvent: the proxy's destroyed handler needs the same lock, so the proxy
    // cannot finish going away in between.
    std::lock_guard lock(RegistryMutex());
    for (auto& [widget, binding] : Registry())
        if (binding.wnd == this && binding.proxy) {
            QCoreApplication::postEvent(binding.proxy, new AfxMessageEvent(message, wParam, lParam));
            return TRUE;
        }
    return FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr); }

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* h = reinterpret_cast<NMHDR*>(lParam);
    // The control id comes from the header, not from wParam; a null header counts as not handled.
    return h ? DispatchNotify(h->idFrom, h->code, h, pResult) : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CWnd::OnDestroy() {}
void CWnd::PostNcDestroy() {}
// WindowProc counts WM_SIZE as handled, so the default processing runs only through this Default()
// call. An override that does not call the base handler leaves it out; the mouse button, key,
// timer and scroll handlers work the same way.
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return FALSE; }
BOOL CWnd::OnMouseHWheel(UINT, short, CPoint) { return FALSE; }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnTimer(UINT) { Default(); }

namespace {

// The object name by which SetTimer and KillTimer find a timer again: id 7 gives "afx-timer-7".
QString TimerName(UINT nIDEvent) { return QStringLiteral("afx-timer-%1").arg(nIDEvent); }

}  // namespace

UINT CWnd::SetTimer(UINT nIDEvent, UINT nElapse)
{
    if (!m_hWnd) return 0;
    auto* timer = m_hWnd->findChild<QTimer*>(TimerName(nIDEvent), Qt::FindDirectChildrenOnly);
    if (!timer) {
        // Owned by the widget, so the timer ends with the window.
        timer = new QTimer(m_hWnd);
        timer->setObjectName(TimerName(nIDEvent));
        QObject::connect(timer, &QTimer::timeout, m_hWnd, [this, nIDEvent] { SendMessage(WM_TIMER, nIDEvent, 0); });
    }
    // Starting a running QTimer restarts it with the new interval, so a repeated id does not add a
    // second timer.
    timer->start(int(nElapse));
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT nIDEvent)
{
    QTimer* timer = m_hWnd ? m_hWnd->findChild<QTimer*>(TimerName(nIDEvent), Qt::FindDirectChildrenOnly) : nullptr;
    if (!timer) return FALSE;
    delete timer;
    return TRUE;
}
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnPaint() {}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    if (!m_hWnd) return;
    QString t = ToQ(lpszString);
    // The Qt class decides which property counts as the window's text, with the window title for
    // other types. GetWindowText tests the same classes and must be kept in step.
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd))
        e->setText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(m_hWnd))
        p->setPlainText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd))
        b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(m_hWnd))
        l->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(m_hWnd))
        g->setTitle(t);
    else
        m_hWnd->setWindowTitle(t);
}

CString CWnd::GetWindowText() const
{
    if (!m_hWnd) return {};
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd)) return FromQ(e->text());
    if (auto* p = qobject_cast<QPlainTextEdit*>(m_hWnd)) return FromQ(p->toPlainText());
    if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd)) return FromQ(b->text());
    if (auto* l = qobject_cast<QLabel*>(m_hWnd)) return FromQ(l->text());
    if (auto* g = qobject_cast<QGroupBox*>(m_hWnd)) return FromQ(g->title());
    return FromQ(m_hWnd->windowTitle());
}

void CWnd::GetWindowText(CString& rString) const { rString = GetWindowText(); }

CWnd* CWnd::GetDlgItem(int nID) const
{
    if (!m_hWnd) return nullptr;
    // The search covers all descendants and takes the first match, so ids should be unique below
    // the window. Widgets without a CWnd are passed over.
    const auto children = m_hWnd->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (CWnd* w = FromHandle(child); w && w->m_nID == UINT(nID)) return w;
    return nullptr;
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
    if (CWnd* w = GetDlgItem(nID)) w->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    CWnd* w = GetDlgItem(nID);
    // A missing control gives an empty string and length 0, the same as an empty control.
    rString = w ? w->GetWindowText() : CString();
    return int(rString.size());
}

CWnd* CWnd::GetParent() const
{
    if (!m_hWnd) return nullptr;
    // Skips Qt widgets that have no CWnd, such as a scroll area's viewport, to reach the nearest
    // bound ancestor.
    for (QWidget* p = m_hWnd->parentWidget(); p; p = p->parentWidget())
        if (CWnd* w = FromHandle(p)) return w;
    return nullptr;
}

CWnd* CWnd::GetOwner() const { return m_pOwner ? m_pOwner : GetParent(); }

CFrameWnd* CWnd::GetParentFrame() const
{
    // Starts at the parent, so a frame gets the frame around it and not itself.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p)) return f;
    return nullptr;
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_hWnd) return FALSE;
    // The result is the earlier state, not success: TRUE if the window was disabled. Qt also
    // reports a widget as disabled when an ancestor is.
    BOOL wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(bEnable);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const
{
    if (!m_hWnd) return FALSE;
    // Modal loops leave the main window usable-looking but take its input away.
    if (this == AfxGetMainWnd() && AfxModalDisableCount() > 0) return FALSE;
    return m_hWnd->isEnabled();
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    if (!m_hWnd) return FALSE;
    BOOL was = m_hWnd->isVisible();
    // An MDI subwindow is a child widget to Qt, yet it is maximized and restored like a top-level
    // window.
    bool top = m_hWnd->isWindow() || qobject_cast<QMdiSubWindow*>(m_hWnd);
    switch (nCmdShow) {
    case SW_HIDE: m_hWnd->hide(); break;
    case SW_SHOWMAXIMIZED:
        m_hWnd->showMaximized();
        // Maximized when it returns, as on Windows: a window manager sizes the window only once
        // it maps it, and what opens next (files named on the command line) takes its size.
        if (top) AwaitExposure(m_hWnd);
        break;
    case SW_SHOWMINIMIZED: m_hWnd->showMinimized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (top)
            m_hWnd->showNormal();
        else
            m_hWnd->show();
        break;
    default: m_hWnd->show(); break;
    }
    // Tells whether the window was visible before the call, not whether the call worked.
    return was;
}

BOOL CWnd::IsWindowVisible() const { return m_hWnd && m_hWnd->isVisible(); }

void CWnd::GetClientRect(CRect* lpRect) const
{
    if (!m_hWnd) {
        *lpRect = CRect();
        return;
    }
    QRect r = m_hWnd->rect();
    // A scroll area's client area is its viewport, which leaves out the frame and the scroll bars.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_hWnd)) r = area->viewport()->rect();
    *lpRect = CRect(0, 0, r.width(), r.height());
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL)
{
    if (m_hWnd) m_hWnd->setGeometry(x, y, nWidth, nHeight);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    if (!m_hWnd) return;
    // Centres on the alternate owner's top-level window if given, else on the parent widget, else
    // on the screen's available area.
    QWidget* owner =
        pAlternateOwner && pAlternateOwner->m_hWnd ? pAlternateOwner->m_hWnd->window() : m_hWnd->parentWidget();
    QRect area = owner ? owner->frameGeometry() : (m_hWnd->screen() ? m_hWnd->screen()->availableGeometry() : QRect());
    QRect g = m_hWnd->frameGeometry();
    g.moveCenter(area.center());
    // Kept on the screen, as the window system keeps a centred window in the work area: a dialog
    // centred on a small main window near the screen's edge would otherwise be cut there.
    if (const QScreen* screen = owner ? owner->screen() : m_hWnd->screen()) {
        const QRect work = screen->availableGeometry();
        // QRect's right is inclusive, hence the +1: on a work area of 0..1919 a dialog 400 wide
        // may start at 0 to 1520, so 1700 becomes 1520. The max keeps the bounds in order, as
        // std::clamp requires, and aligns a dialog wider than the screen to the left edge.
        g.moveLeft(std::clamp(g.left(), work.left(), std::max(work.left(), work.right() + 1 - g.width())));
        g.moveTop(std::clamp(g.top(), work.top(), std::max(work.top(), work.bottom() + 1 - g.height())));
    }
    m_hWnd->move(g.topLeft());
}

CWnd* CWnd::SetFocus()
{
    // Read before the focus moves; null if the focused widget has no CWnd of its own.
    CWnd* old = GetFocus();
    if (m_hWnd) m_hWnd->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() { return qApp ? FromHandle(QApplication::focusWidget()) : nullptr; }

CWnd* CWnd::SetCapture()
{
    CWnd* old = g_pCapture;
    g_pCapture = this;
    if (m_hWnd) m_hWnd->grabMouse();
    return old;
}

void CWnd::Invalidate(BOOL)
{
    if (m_hWnd) m_hWnd->update();
}

void CWnd::InvalidateRect(const CRect* lpRect, BOOL)
{
    if (!m_hWnd) return;
    if (lpRect)
        m_hWnd->update(ToQRect(*lpRect));
    else
        m_hWnd->update();
}

void CWnd::UpdateWindow()
{
    // repaint() paints before it returns, whereas update() in Invalidate only schedules a paint.
    if (m_hWnd) m_hWnd->repaint();
}

void CWnd::ScrollWindow(int xAmount, int yAmount, const CRect* lpRect, const CRect*)
{
    if (!m_hWnd) return;
    // With a rectangle Qt moves just the pixels in it; without one it moves the child widgets as
    // well. The clip rectangle is not used here, unlike in CView.
    if (lpRect)
        m_hWnd->scroll(xAmount, yAmount, ToQRect(*lpRect));
    else
        m_hWnd->scroll(xAmount, yAmount);
}

// Allocates a new context for each call; the caller must hand it to ReleaseDC, which deletes it.
CDC* CWnd::GetDC() { return new CClientDC(this); }

int CWnd::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}
