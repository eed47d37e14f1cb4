// CWnd over Qt widgets: binding, message dispatch, geometry, controls and message boxes.
#include "platform/framework/AfxImpl.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <charconv>
#include <mutex>
#include <unordered_map>

namespace {

// Ties a CWnd to a Qt widget and turns Qt events into window messages. BindWidget enters the pair
// in a registry keyed by widget, and FromHandle reads it back. Widget events become SendMessage
// calls, which run WindowProc and its virtual handlers at once, while PostMessage queues an event
// for a proxy object. Either side can go first: deleting the widget erases the entry and tells the
// CWnd, and deleting the CWnd detaches the widget before deleting it. Message boxes, access to
// child controls, and the edit, button and up-down controls build on this.
struct Binding {
    CWnd* wnd = nullptr;
    AfxWndProxy* proxy = nullptr;
};

// Guards the registry. The mutex is not recursive, so code that holds it must not call FromHandle
// or Detach.
std::mutex& RegistryMutex()
{
    static std::mutex m;
    return m;
}

// The key is the widget's address, so an entry has to go when its widget does; otherwise a new
// widget at the same address would find the old window.
std::unordered_map<QWidget*, Binding>& Registry()
{
    static std::unordered_map<QWidget*, Binding> map;
    return map;
}

// Lives on the stack of WindowProc, so a pointer to it is good only while that call runs.
struct CurrentMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The message being dispatched on this thread, for Default(). It lives outside the window object
// so that it can be restored on every way out of WindowProc, also once a handler has destroyed
// the window and with it the object.
thread_local const CurrentMessage* t_pCurrentMsg = nullptr;

// Nested dispatch works like a stack: if a WM_SIZE handler sends WM_COMMAND, Default() sees
// WM_COMMAND until the inner call ends and WM_SIZE again afterwards. Copying is deleted because a
// second destructor would restore the pointer twice.
class CurrentMessageScope {
public:
    explicit CurrentMessageScope(const CurrentMessage* message) : m_saved(std::exchange(t_pCurrentMsg, message)) {}
    ~CurrentMessageScope() { t_pCurrentMsg = m_saved; }
    CurrentMessageScope(const CurrentMessageScope&) = delete;
    CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

private:
    const CurrentMessage* m_saved;
};

// The window that has the mouse capture, or null. The CWnd destructor and WidgetDestroyed both
// clear it, so it does not outlive its window.
CWnd* g_pCapture = nullptr;

}  // namespace

QEvent::Type AfxMessageEvent::type()
{
    // Registered once, on first use; a new number for each call would keep event() from
    // recognizing what PostMessage sent.
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

// The proxy is a child of the widget, so Qt deletes it with the widget, and event() can take its
// parent as the widget.
AfxWndProxy::AfxWndProxy(QWidget* widget, CWnd* wnd) : QObject(widget), m_pWnd(wnd) {}

bool AfxWndProxy::event(QEvent* e)
{
    if (e->type() == AfxMessageEvent::type()) {
        auto* m = static_cast<AfxMessageEvent*>(e);
        // The window is looked up again at delivery, so a message still queued when the window was
        // detached is dropped. The result of WindowProc is discarded, as the poster has long moved
        // on.
        if (CWnd* wnd = CWnd::FromHandle(static_cast<QWidget*>(parent()))) wnd->WindowProc(m->msg, m->wParam, m->lParam);
        return true;
    }
    return QObject::event(e);
}

// Left button with Shift held gives MK_LBUTTON | MK_SHIFT. For a release Qt reports the buttons
// still down, so WM_LBUTTONUP does not carry MK_LBUTTON.
UINT AfxMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

AfxWidget::AfxWidget(CWnd* wnd, QWidget* parent) : QWidget(parent), m_pWnd(wnd)
{
    // Without tracking, Qt reports mouse moves only while a button is held, and WM_MOUSEMOVE would
    // be missing for plain hovering.
    setMouseTracking(true);
}

bool& AfxInPaintEvent()
{
    static bool inPaint = false;
    return inPaint;
}

void AfxWidget::paintEvent(QPaintEvent*)
{
    CWnd* w = CWnd::FromHandle(this);
    if (!w) return;
    // The earlier value is put back rather than false, so a paint event nested in another does not
    // end the outer one's permission to draw.
    bool saved = std::exchange(AfxInPaintEvent(), true);
    w->SendMessage(WM_PAINT);
    AfxInPaintEvent() = saved;
}

void AfxWidget::resizeEvent(QResizeEvent*)
{
    // Width and height travel as two 16-bit halves of lParam, width in the low one.
    if (CWnd* w = CWnd::FromHandle(this)) w->SendMessage(WM_SIZE, 0, MAKELPARAM(unsigned(width()), unsigned(height())));
}

static void SendMouse(QWidget* widget, UINT msg, QMouseEvent* e)
{
    CWnd* w = CWnd::FromHandle(widget);
    if (!w) return;
    QPoint p = e->position().toPoint();
    // Coordinates can be negative while the mouse is captured. An x of -5 is packed as 0xFFFB, and
    // WindowProc reads it back through int16_t as -5.
    w->SendMessage(msg, AfxMouseFlags(e->buttons(), e->modifiers()), MAKELPARAM(unsigned(p.x()), unsigned(p.y())));
}

void AfxWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) SendMouse(this, WM_LBUTTONDOWN, e);
}

void AfxWidget::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) SendMouse(this, WM_LBUTTONUP, e);
}

void AfxWidget::mouseMoveEvent(QMouseEvent* e) { SendMouse(this, WM_MOUSEMOVE, e); }

// A count rather than a flag, because one message box can open over another and the main window
// must stay disabled until the last closes.
int& AfxModalDisableCount()
{
    static int count = 0;
    return count;
}

// An active modal widget comes first, even before the given parent, so that a new dialog opens
// above it and not behind it. Null when there is no window to own the dialog.
QWidget* AfxGetSafeOwnerWidget(CWnd* pParent)
{
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (pParent && pParent->m_hWnd) return pParent->m_hWnd->window();
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) return main->m_hWnd;
    return nullptr;
}

int AfxShowMessageBox(QWidget* owner, const CString& text, const CString& caption, UINT nType)
{
    // Without a QApplication no widget can be made, so the answer is the cancel result.
    if (!qApp) return IDCANCEL;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, ToQ(caption), ToQ(text), QMessageBox::NoButton, owner);
    // Pairs a Qt button with the id the caller expects, so the same list both builds the box and
    // translates its answer.
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE: choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}}; break;
    case MB_YESNOCANCEL: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    // The first choice listed is the default button, for example Yes for MB_YESNOCANCEL.
    box.setDefaultButton(choices.front().button);
    // While the box runs, IsWindowEnabled reports the main window as disabled, so code run from
    // the nested event loop can tell that it is blocked.
    ++AfxModalDisableCount();
    int r = box.exec();
    --AfxModalDisableCount();
    // exec() returns the value of the standard button pressed, which is mapped back to the ID code
    // here.
    for (const Choice& c : choices)
        if (c.button == r) return c.result;
    // Closed without a button: the cancel choice, else the only one.
    return choices.size() == 1 ? choices.front().result : IDCANCEL;
}

// Falls back to the active modal widget when the owner has no widget. Null text becomes an empty
// string and a null caption becomes "Error".
int MessageBox(CWnd* pOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    QWidget* owner = pOwner && pOwner->m_hWnd ? pOwner->m_hWnd->window() : nullptr;
    if (!owner) owner = QApplication::activeModalWidget();
    return AfxShowMessageBox(owner, lpszText ? lpszText : "", lpszCaption ? lpszCaption : "Error", nType);
}

CWnd* GetCapture() { return g_pCapture; }

// Qt's mouse grab is ended while the pointer is still known. Returns TRUE even when no window had
// the capture.
BOOL ReleaseCapture()
{
    if (g_pCapture && g_pCapture->m_hWnd) g_pCapture->m_hWnd->releaseMouse();
    g_pCapture = nullptr;
    return TRUE;
}

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Done while m_hWnd is still set, since ReleaseCapture needs the widget to end the grab.
    if (g_pCapture == this) ReleaseCapture();
    if (m_hWnd) {
        // Detaching first removes the registry entry, so the destroyed signal finds nothing and
        // does not call back into an object that is half destroyed.
        QWidget* w = Detach();
        delete w;
    }
}

// Null for a null widget and for a widget that no CWnd is bound to, such as the inner parts of a
// Qt control.
CWnd* CWnd::FromHandle(QWidget* widget)
{
    if (!widget) return nullptr;
    std::lock_guard lock(RegistryMutex());
    auto it = Registry().find(widget);
    return it == Registry().end() ? nullptr : it->second.wnd;
}

// Enters the pair in the registry and hooks the end of both the proxy and the widget. The lambdas
// capture the widget's address purely as a key and do not dereference it, because the widget is
// already being destroyed when they run.
void CWnd::BindWidget(QWidget* widget)
{
    m_hWnd = widget;
    auto* proxy = new AfxWndProxy(widget, this);
    {
        std::lock_guard lock(RegistryMutex());
        Registry()[widget] = Binding{this, proxy};
    }
    QObject::connect(proxy, &QObject::destroyed, [widget] {
        std::lock_guard lock(RegistryMutex());
        auto it = Registry().find(widget);
        // The proxy may be gone while the entry still stands. Clearing the pointer makes
        // PostMessage return FALSE instead of posting to a dead object.
        if (it != Registry().end()) it->second.proxy = nullptr;
    });
    QObject::connect(widget, &QObject::destroyed, [widget] {
        CWnd* wnd = nullptr;
        {
            std::lock_guard lock(RegistryMutex());
            auto it = Registry().find(widget);
            // After Detach there is no entry, and the window is not told.
            if (it == Registry().end()) return;
            wnd = it->second.wnd;
            Registry().erase(it);
        }
        // Called after the lock is released, because the window's cleanup may delete the object or
        // look up other windows, which would lock the mutex again.
        if (wnd) AfxWidgetBridge::Destroyed(wnd);
    });
}

void CWnd::Attach(QWidget* widget) { BindWidget(widget); }

// Ends the binding but leaves the widget alive; the caller takes charge of it. Null when nothing
// was bound.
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

void CWnd::WidgetDestroyed()
{
    // Cleared before PostNcDestroy, which may delete this object: its destructor would otherwise
    // delete the widget a second time.
    m_hWnd = nullptr;
    // The widget is already going, so the pointer is dropped without asking it to release the
    // mouse.
    if (g_pCapture == this) g_pCapture = nullptr;
    // Must stay last, as an override may have deleted the object when it returns.
    PostNcDestroy();
}

BOOL CWnd::CreateChild(CWnd* pParent, const CRect& rect, UINT nID, DWORD dwStyle)
{
    auto* w = new AfxWidget(this, pParent ? pParent->m_hWnd : nullptr);
    m_nID = nID;
    m_dwStyle = dwStyle;
    // Bound before WM_CREATE is sent, so that OnCreate can already use m_hWnd and create children
    // in it.
    BindWidget(w);
    w->setGeometry(ToQRect(rect));
    CREATESTRUCT cs;
    cs.hwndParent = pParent;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.Width();
    cs.cy = rect.Height();
    cs.style = dwStyle;
    // The structure is on the stack, so a handler must not keep the pointer. A result of -1
    // refuses the creation, and the widget is destroyed again.
    if (SendMessage(WM_CREATE, 0, LPARAM(&cs)) == -1) {
        // For a class whose PostNcDestroy deletes the object, such as CView, this call ends the
        // object too; the caller must not use it after FALSE.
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
    if (!m_hWnd) return TRUE;
    // A local copy, because the delete clears m_hWnd and may take this object with it. No member
    // may be touched after that.
    QWidget* w = m_hWnd;
    // The destroyed signal ends the binding and calls PostNcDestroy (which may delete this).
    delete w;
    return TRUE;
}

// Dispatches one message to its virtual handler. A message without a case, or one that OnCommand
// or OnNotify declines, goes on to DefWindowProc.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CurrentMessage cur{message, wParam, lParam};
    const CurrentMessageScope scope(&cur);
    // A handler may destroy the window and with it this object (File > Exit, a closed child).
    const bool hadWindow = m_hWnd != nullptr;
    // The QPointer turns null when the widget dies. hadWindow is needed beside it because an
    // object without a widget starts out with a null pointer and must still get its default
    // handling.
    const QPointer<QWidget> alive = m_hWnd;
    LRESULT result = 0;
    bool handled = true;
    // The int16_t casts restore the sign of coordinates left of or above the window.
    auto point = [lParam] { return CPoint(int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))); };
    switch (message) {
    case WM_COMMAND:
        handled = OnCommand(wParam, lParam);
        break;
    case WM_NOTIFY: {
        LRESULT r = 0;
        handled = OnNotify(wParam, lParam, &r);
        result = r;
        break;
    }
    case WM_CREATE: result = OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    // Sizes are read unsigned, unlike mouse positions, so a width of 40000 stays 40000.
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))); break;
    case WM_CLOSE: OnClose(); break;
    case WM_PAINT: OnPaint(); break;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), point()); break;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), point()); break;
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), point()); break;
    // The low word of wParam is the scroll code and the high word the position; lParam carries the
    // sending control as a CWnd pointer.
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CWnd*>(lParam)); break;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<CWnd*>(lParam)); break;
    case WM_SETTEXT: SetWindowText(reinterpret_cast<LPCTSTR>(lParam)); result = TRUE; break;
    default: handled = false; break;
    }
    // The object may be deleted by now, so even the virtual call to DefWindowProc has to be
    // skipped. Only locals are used from here on.
    if (hadWindow && !alive) return result;
    if (!handled) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT, WPARAM, LPARAM) { return 0; }

LRESULT CWnd::Default()
{
    if (!t_pCurrentMsg) return 0;
    // Passes on the message as it was dispatched; arguments a handler has changed are not seen.
    // Outside a dispatch there is nothing to pass on and the result is 0.
    return DefWindowProc(t_pCurrentMsg->msg, t_pCurrentMsg->wParam, t_pCurrentMsg->lParam);
}

// Runs the handler before returning, on the calling thread and without the event queue.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return WindowProc(message, wParam, lParam); }

// Queues the message for AfxWndProxy::event, so pointers in wParam or lParam must still be good
// when it is delivered. FALSE means that no widget with a live proxy is bound to this window.
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard lock(RegistryMutex());
    for (auto& [widget, binding] : Registry())
        if (binding.wnd == this && binding.proxy) {
            // Qt takes ownership of the event. Posting only queues it, so no handler runs while
            // the registry is locked.
            QCoreApplication::postEvent(binding.proxy, new AfxMessageEvent(message, wParam, lParam));
            return TRUE;
        }
    return FALSE;
}

// The low word is the command or control id, the high word the notification code.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM) { return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr); }

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* h = reinterpret_cast<NMHDR*>(lParam);
    // A notification without a header counts as unhandled and goes on to DefWindowProc.
    return h ? DispatchNotify(h->idFrom, h->code, h, pResult) : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }
int CWnd::OnCreate(LPCREATESTRUCT) { return 0; }
void CWnd::OnDestroy() {}
void CWnd::PostNcDestroy() {}
void CWnd::OnSize(UINT, int, int) { Default(); }
// Closing destroys the window unless a class overrides this, for instance to ask about unsaved
// changes first.
void CWnd::OnClose() { DestroyWindow(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnHScroll(UINT, UINT, CWnd*) { Default(); }
void CWnd::OnPaint() {}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    if (!m_hWnd) return;
    QString t = ToQ(lpszString);
    // Each kind of control keeps its text in a different property, so the class decides which one
    // is set; other widgets get a window title. GetWindowText has to test the same classes for the
    // text to read back.
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd)) e->setText(t);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(m_hWnd)) p->setPlainText(t);
    else if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd)) b->setText(t);
    else if (auto* l = qobject_cast<QLabel*>(m_hWnd)) l->setText(t);
    else if (auto* g = qobject_cast<QGroupBox*>(m_hWnd)) g->setTitle(t);
    else m_hWnd->setWindowTitle(t);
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
int CWnd::GetWindowTextLength() const { return int(GetWindowText().size()); }

CWnd* CWnd::GetDlgItem(int nID) const
{
    if (!m_hWnd) return nullptr;
    // Searches descendants at any depth, not just direct children. If an id occurs twice, the
    // first match in Qt's order is returned.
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

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
    SetDlgItemText(nID, bSigned ? FormatString("%d", int(nValue)).c_str() : FormatString("%u", nValue).c_str());
}

// Blanks around the number are allowed, but the rest must be digits with an optional minus: " 42 "
// gives 42, while "12a", "+5" and an empty text fail with 0. Since 0 is also a valid value, a
// caller who needs to tell them apart must pass lpTrans.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    // Wider than the result, so that 4294967295 and -1 both parse before the range test accepts or
    // refuses them.
    long long v = 0;
    bool ok = b != CString::npos;
    if (ok) {
        auto [ptr, ec] = std::from_chars(s.data() + b, s.data() + e + 1, v);
        // The whole text must have been consumed. With bSigned, -5 passes and is returned as its
        // UINT bit pattern; without it, -5 is refused.
        ok = ec == std::errc() && ptr == s.data() + e + 1 &&
             (bSigned ? v >= INT32_MIN && v <= INT32_MAX : v >= 0 && v <= UINT32_MAX);
    }
    if (lpTrans) *lpTrans = ok;
    return ok ? UINT(v) : 0;
}

CWnd* CWnd::GetParent() const
{
    if (!m_hWnd) return nullptr;
    // Widgets without a CWnd are passed over, so the result is the nearest ancestor that has one,
    // which need not be the direct Qt parent.
    for (QWidget* p = m_hWnd->parentWidget(); p; p = p->parentWidget())
        if (CWnd* w = FromHandle(p)) return w;
    return nullptr;
}

CWnd* CWnd::GetOwner() const { return m_pOwner ? m_pOwner : GetParent(); }

CFrameWnd* CWnd::GetParentFrame() const
{
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p)) return f;
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_hWnd) return nullptr;
    return FromHandle(m_hWnd->window());
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    if (!m_hWnd) return FALSE;
    // The return value tells whether the window was disabled before the call, not whether the call
    // succeeded.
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
    // Reports the earlier visibility, so a caller can restore it.
    BOOL was = m_hWnd->isVisible();
    // An MDI child is no top-level window to Qt, yet it can be maximized or minimized and needs
    // showNormal to come back.
    bool top = m_hWnd->isWindow() || qobject_cast<QMdiSubWindow*>(m_hWnd);
    switch (nCmdShow) {
    case SW_HIDE: m_hWnd->hide(); break;
    case SW_SHOWMAXIMIZED: m_hWnd->showMaximized(); break;
    case SW_SHOWMINIMIZED: m_hWnd->showMinimized(); break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (top) m_hWnd->showNormal();
        else m_hWnd->show();
        break;
    default: m_hWnd->show(); break;
    }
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
    // For a scroll area the client area is the viewport, which leaves out the scroll bars and the
    // frame.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_hWnd)) r = area->viewport()->rect();
    *lpRect = CRect(0, 0, r.width(), r.height());
}

void CWnd::GetWindowRect(CRect* lpRect) const
{
    if (!m_hWnd) {
        *lpRect = CRect();
        return;
    }
    QRect g = m_hWnd->frameGeometry();
    // A top-level frame is already in screen coordinates, while a child's is relative to its
    // parent and has to be mapped. Right and bottom are left plus width and top plus height: a
    // left of 10 and a width of 100 give 110, where QRect::right() would say 109.
    QPoint tl = m_hWnd->isWindow() ? g.topLeft() : m_hWnd->parentWidget()->mapToGlobal(g.topLeft());
    *lpRect = CRect(tl.x(), tl.y(), tl.x() + g.width(), tl.y() + g.height());
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL)
{
    if (m_hWnd) m_hWnd->setGeometry(x, y, nWidth, nHeight);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    if (!m_hWnd) return;
    // The alternate owner counts as its whole top-level window; without one the parent is used,
    // and without a parent the screen's free area.
    QWidget* owner = pAlternateOwner && pAlternateOwner->m_hWnd ? pAlternateOwner->m_hWnd->window() : m_hWnd->parentWidget();
    QRect area = owner ? owner->frameGeometry() : (m_hWnd->screen() ? m_hWnd->screen()->availableGeometry() : QRect());
    QRect g = m_hWnd->frameGeometry();
    // The rectangle includes the title bar and borders, and so does the position move() takes, so
    // the frame as a whole is centred.
    g.moveCenter(area.center());
    m_hWnd->move(g.topLeft());
}

CWnd* CWnd::SetFocus()
{
    // Read before the change. Null when the focus was nowhere or on a widget without a CWnd.
    CWnd* old = GetFocus();
    if (m_hWnd) m_hWnd->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() { return qApp ? FromHandle(QApplication::focusWidget()) : nullptr; }

CWnd* CWnd::SetCapture()
{
    CWnd* old = g_pCapture;
    g_pCapture = this;
    // Mouse events go to this widget until ReleaseCapture, even outside its bounds.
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
    if (lpRect) m_hWnd->update(ToQRect(*lpRect));
    else m_hWnd->update();
}

void CWnd::UpdateWindow()
{
    // repaint() paints before returning, while the update() in Invalidate waits for the event
    // loop.
    if (m_hWnd) m_hWnd->repaint();
}

void CWnd::ScrollWindow(int xAmount, int yAmount, const CRect* lpRect, const CRect*)
{
    if (!m_hWnd) return;
    if (lpRect) m_hWnd->scroll(xAmount, yAmount, ToQRect(*lpRect));
    else m_hWnd->scroll(xAmount, yAmount);
}

// Must be paired with ReleaseDC, which deletes the object.
CDC* CWnd::GetDC() { return new CClientDC(this); }

int CWnd::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    QWidget* owner = m_hWnd ? m_hWnd->window() : nullptr;
    return AfxShowMessageBox(owner, lpszText ? lpszText : "", lpszCaption ? lpszCaption : "Error", nType);
}

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    if (!m_hWnd) return;
    // Only plain push buttons are disabled for want of a handler; check boxes, edits and
    // up-down controls keep their state.
    const auto children = m_hWnd->findChildren<QPushButton*>();
    for (QPushButton* b : children) {
        CWnd* w = FromHandle(b);
        if (!w || b->isCheckable() || w->GetDlgCtrlID() == 0) continue;
        // A fresh state for each button, so a change made for one does not carry over to the next.
        CCmdUI state;
        state.m_nID = UINT(w->GetDlgCtrlID());
        state.DoUpdate(pTarget, bDisableIfNoHandler);
        // Applied only when the update set an enabled state; otherwise the button stays as it is.
        if (state.m_bEnableChanged) b->setEnabled(state.m_bEnabled);
    }
}

// Controls.

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd)) {
        int len = int(e->text().size());
        // A negative end means the end of the text: SetSel(0, -1) on "hello" selects characters 0
        // to 5. A negative start takes the value of end, which selects nothing and leaves the
        // cursor there.
        int end = nEndChar < 0 ? len : std::min(nEndChar, len);
        int start = nStartChar < 0 ? end : std::min(nStartChar, len);
        e->setSelection(start, end - start);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_hWnd)) {
        QTextCursor c = p->textCursor();
        int len = int(p->toPlainText().size());
        int end = nEndChar < 0 ? len : std::min(nEndChar, len);
        c.setPosition(std::clamp(nStartChar, 0, len));
        // KeepAnchor holds the start where the first call put it, so the second call spans a
        // selection instead of just moving the cursor.
        c.setPosition(end, QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const
{
    // Stays 0, 0 when there is no edit widget.
    nStartChar = nEndChar = 0;
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd)) {
        if (e->hasSelectedText()) {
            nStartChar = e->selectionStart();
            nEndChar = e->selectionEnd();
        } else {
            // Without a selection both ends are the cursor position, as the line edit has no
            // selection start to report.
            nStartChar = nEndChar = e->cursorPosition();
        }
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_hWnd)) {
        nStartChar = p->textCursor().selectionStart();
        nEndChar = p->textCursor().selectionEnd();
    }
}

BOOL CEdit::SetReadOnly(BOOL bReadOnly)
{
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd)) e->setReadOnly(bReadOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(m_hWnd)) p->setReadOnly(bReadOnly);
    else return FALSE;
    return TRUE;
}

void CEdit::LimitText(int nChars)
{
    // Zero or less restores 32767, the usual maximum of a QLineEdit. A multi-line edit is not
    // limited.
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd)) e->setMaxLength(nChars > 0 ? nChars : 32767);
}

BOOL CEdit::IsMultiLine() const { return qobject_cast<QPlainTextEdit*>(m_hWnd) != nullptr; }

int CButton::GetCheck() const
{
    auto* b = qobject_cast<QAbstractButton*>(m_hWnd);
    return b && b->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int nCheck)
{
    if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd)) b->setChecked(nCheck != 0);
}

void CButton::Click()
{
    // A disabled button ignores the call, as it would a real click.
    if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd); b && b->isEnabled()) b->click();
}

// nLower may be greater than nUpper, which reverses the arrows; the order is kept for Step. The
// current position is not adjusted until the next SetPos or Step.
void CSpinButtonCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const
{
    nLower = m_nLower;
    nUpper = m_nUpper;
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    int old = m_nPos;
    // Sorted first, because std::clamp requires its low bound not to exceed the high one and the
    // range may be reversed.
    int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
    m_nPos = std::clamp(nPos, lo, hi);
    WriteBuddy();
    return old;
}

// Only the low 16 bits are returned, so a position of -1 reads as 65535.
int CSpinButtonCtrl::GetPos() const { return m_nPos & 0xFFFF; }

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    CWnd* old = GetBuddy();
    // The widget is stored, not the CWnd, and GetBuddy looks the window up each time. A buddy that
    // has been detached is therefore no longer found.
    m_pBuddyWidget = pWndBuddy ? pWndBuddy->m_hWnd : nullptr;
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const { return FromHandle(m_pBuddyWidget); }

void CSpinButtonCtrl::WriteBuddy()
{
    CWnd* buddy = GetBuddy();
    // The buddy is written only with UDS_SETBUDDYINT; without it the control just keeps its
    // position.
    if (!(m_dwStyle & UDS_SETBUDDYINT) || !buddy) return;
    // Built by appending: GCC 12 takes string::insert here for an overlapping copy (-Wrestrict).
    const CString number = FormatString("%d", m_nPos);
    // The minus sign is set apart so that grouping starts at the first digit.
    const size_t first = number[0] == '-' ? 1 : 0;
    CString text = number.substr(0, first);
    for (size_t i = first; i < number.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three: 1234567 gets one
        // before the 2 and one before the 5. The test i > first prevents one in front of the
        // number, so -123 does not become -,123.
        if (i > first && !(m_dwStyle & UDS_NOTHOUSANDS) && (number.size() - i) % 3 == 0) text += ',';
        text += number[i];
    }
    buddy->SetWindowText(text.c_str());
}

// Moves by nDelta in the sequence the parent relies on: read the buddy, ask with UDN_DELTAPOS,
// store and show the new position, then report it with two scroll messages.
void CSpinButtonCtrl::Step(int nDelta)
{
    if (!IsWindowEnabled()) return;
    int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
    int pos = m_nPos;
    if (CWnd* buddy = GetBuddy(); (m_dwStyle & UDS_SETBUDDYINT) && buddy) {
        // The buddy's text is the position the user sees.
        CString text = buddy->GetWindowText();
        // Removes the separators WriteBuddy adds, so "1,234" reads as 1234.
        std::erase(text, ',');
        int v = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // Text that is empty, not a whole number or too large for an int is ignored, and the step
        // starts from the stored position.
        if (ec == std::errc() && ptr == text.data() + text.size() && !text.empty()) pos = std::clamp(v, lo, hi);
    }
    // A reversed range counts down on the up arrow.
    int delta = m_nLower > m_nUpper ? -nDelta : nDelta;
    NMUPDOWN nm;
    nm.hdr = NMHDR{this, m_nID, UDN_DELTAPOS};
    nm.iPos = pos;
    nm.iDelta = delta;
    CWnd* parent = GetParent();
    // A nonzero answer refuses the step, and nothing has changed yet at this point.
    if (parent && parent->SendMessage(WM_NOTIFY, m_nID, LPARAM(&nm)) != 0) return;
    // Computed from the structure, because the parent may have altered the position or the delta
    // in its handler.
    int next = nm.iPos + nm.iDelta;
    if (m_dwStyle & UDS_WRAP) {
        // With the range 0 to 10, 11 becomes 0 and -1 becomes 10, whatever the size of the
        // overshoot.
        if (next > hi) next = lo;
        if (next < lo) next = hi;
    }
    next = std::clamp(next, lo, hi);
    m_nPos = next;
    // The buddy is written before the parent hears of the change, so a scroll handler that reads
    // the text finds the new value.
    WriteBuddy();
    if (parent) {
        UINT msg = (m_dwStyle & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        // The position travels in the high word, so the parent receives its low 16 bits.
        parent->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, unsigned(m_nPos)), LPARAM(this));
        parent->SendMessage(msg, MAKEWPARAM(SB_ENDSCROLL, unsigned(m_nPos)), LPARAM(this));
    }
}

LRESULT CSpinButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The low word is the upper limit and the high word the lower one: MAKELONG(100, 0) sets 0 to
    // 100. The int16_t casts allow negative limits, and UDM_GETRANGE packs the two the same way.
    case UDM_SETRANGE: SetRange(int16_t(HIWORD(uintptr_t(lParam))), int16_t(LOWORD(uintptr_t(lParam)))); return 0;
    case UDM_GETRANGE: return MAKELONG(unsigned(m_nUpper), unsigned(m_nLower));
    case UDM_SETPOS: return SetPos(int16_t(LOWORD(uintptr_t(lParam))));
    case UDM_GETPOS: return MAKELONG(unsigned(m_nPos), 0);
    // The buddy is passed and returned as a CWnd pointer, not as a widget.
    case UDM_SETBUDDY: return LRESULT(SetBuddy(reinterpret_cast<CWnd*>(wParam)));
    case UDM_GETBUDDY: return LRESULT(GetBuddy());
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
