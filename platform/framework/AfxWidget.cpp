// The plain widget that stands for a window, and the proxy that delivers posted messages.
#include "platform/framework/AfxImpl.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QWheelEvent>

QEvent::Type AfxMessageEvent::type()
{
    // Registered on the first call and kept, so that posting and receiving compare the same
    // number.
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

void AfxSendLater(QWidget* widget, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The guarded pointer turns null if the widget dies before the call runs. The CWnd is looked
    // up only then, so one unbound in the meantime gets nothing.
    QPointer<QWidget> target = widget;
    QMetaObject::invokeMethod(
        widget,
        [target, message, wParam, lParam] {
            if (CWnd* w = CWnd::FromHandle(target)) w->SendMessage(message, wParam, lParam);
        },
        Qt::QueuedConnection);
}

void AfxCloseByMessage(QWidget* widget, QCloseEvent* e)
{
    // Refusing the event keeps the widget open until the queued WM_CLOSE has been handled.
    e->ignore();
    AfxSendLater(widget, WM_CLOSE);
}

AfxWndProxy::AfxWndProxy(QWidget* widget, CWnd* wnd) : QObject(widget), m_pWnd(wnd) {}

bool AfxWndProxy::event(QEvent* e)
{
    if (e->type() == AfxMessageEvent::type()) {
        auto* m = static_cast<AfxMessageEvent*>(e);
        // Asks for the CWnd at delivery instead of using m_pWnd; a message for a window no longer
        // bound is dropped, yet still counts as handled.
        if (CWnd* wnd = CWnd::FromHandle(static_cast<QWidget*>(parent())))
            wnd->WindowProc(m->msg, m->wParam, m->lParam);
        return true;
    }
    return QObject::event(e);
}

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
    AfxInstallAccessibleWindows();
    // Without tracking, Qt reports moves only while a button is held.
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
    // The former value is restored, not simply cleared, so a paint nested in another leaves the
    // flag set for the outer one.
    bool saved = std::exchange(AfxInPaintEvent(), true);
    w->SendMessage(WM_PAINT);
    AfxInPaintEvent() = saved;
}

void AfxWidget::resizeEvent(QResizeEvent*)
{
    if (CWnd* w = CWnd::FromHandle(this)) w->SendMessage(WM_SIZE, 0, MAKELPARAM(unsigned(width()), unsigned(height())));
}

static void SendMouse(QWidget* widget, UINT msg, QMouseEvent* e)
{
    CWnd* w = CWnd::FromHandle(widget);
    if (!w) return;
    QPoint p = e->position().toPoint();
    // The point is relative to the widget and can be negative during a drag beyond its edge.
    w->SendMessage(msg, AfxMouseFlags(e->buttons(), e->modifiers()), MAKELPARAM(unsigned(p.x()), unsigned(p.y())));
}

void AfxWidget::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) SendMouse(this, WM_LBUTTONDOWN, e);
}

void AfxWidget::mouseReleaseEvent(QMouseEvent* e)
{
    // Qt has already taken the released button out of buttons(), so WM_LBUTTONUP arrives without
    // MK_LBUTTON.
    if (e->button() == Qt::LeftButton) SendMouse(this, WM_LBUTTONUP, e);
}

void AfxWidget::mouseMoveEvent(QMouseEvent* e) { SendMouse(this, WM_MOUSEMOVE, e); }

void AfxWidget::wheelEvent(QWheelEvent* e)
{
    CWnd* w = CWnd::FromHandle(this);
    const QPoint p = e->position().toPoint();
    const UINT flags = AfxMouseFlags(e->buttons(), e->modifiers());
    const LPARAM at = MAKELPARAM(unsigned(p.x()), unsigned(p.y()));
    bool taken = false;
    // Qt counts a tilt to the left as positive; the window system counts to the right.
    if (w && e->angleDelta().y() != 0)
        taken = w->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, unsigned(e->angleDelta().y())), at) != 0;
    // A diagonal movement sends both messages. The earlier result is joined last so that it cannot
    // short-circuit this send.
    if (w && e->angleDelta().x() != 0)
        taken = w->SendMessage(WM_MOUSEHWHEEL, MAKEWPARAM(flags, unsigned(-e->angleDelta().x())), at) != 0 || taken;
    // An event left unaccepted goes on to the parent widget.
    e->setAccepted(taken);
}

// The virtual key of a Qt key, 0 for keys the layer does not pass on.
static UINT VirtualKeyOf(int key)
{
    // Letters give their capital code whether or not Shift is held.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return UINT('0' + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    default: return 0;
    }
}

void AfxWidget::keyPressEvent(QKeyEvent* e)
{
    CWnd* w = CWnd::FromHandle(this);
    const UINT vk = VirtualKeyOf(e->key());
    if (!w || !vk) {
        // The base class ignores keys it has no use for, which lets the parent widget have them.
        QWidget::keyPressEvent(e);
        return;
    }
    // The low word is a repeat count of 1; 0x4000 in the high word is bit 30, the mark of a key
    // that was already down, so an auto-repeat carries 0x40000001.
    w->SendMessage(WM_KEYDOWN, vk, MAKELPARAM(1u, e->isAutoRepeat() ? 0x4000u : 0u));
}
