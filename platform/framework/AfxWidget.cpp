// The plain widget that stands for a window, and the proxy that delivers posted messages.
#include "platform/framework/AfxImpl.h"

#include <QMouseEvent>

QEvent::Type AfxMessageEvent::type()
{
    static const QEvent::Type t = QEvent::Type(QEvent::registerEventType());
    return t;
}

AfxWndProxy::AfxWndProxy(QWidget* widget, CWnd* wnd) : QObject(widget), m_pWnd(wnd) {}

bool AfxWndProxy::event(QEvent* e)
{
    if (e->type() == AfxMessageEvent::type()) {
        auto* m = static_cast<AfxMessageEvent*>(e);
        if (CWnd* wnd = CWnd::FromHandle(static_cast<QWidget*>(parent()))) wnd->WindowProc(m->msg, m->wParam, m->lParam);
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
