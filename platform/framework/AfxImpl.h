// Private to the layer: the Qt widgets that stand for windows, and the glue between them and
// their CWnd objects.
#pragma once

#include "platform/framework/Afx.h"

#include <QEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QAction;
class QCloseEvent;
class QMenu;

inline QString ToQ(const CString& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline QString ToQ(const char* s) { return QString::fromUtf8(s ? s : ""); }
inline CString FromQ(const QString& s) { return s.toUtf8().toStdString(); }
inline QRect ToQRect(const CRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline CRect FromQRect(const QRect& r) { return CRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height()); }

// A message posted to a window; delivered to its WindowProc on the UI thread.
class AfxMessageEvent : public QEvent {
public:
    static QEvent::Type type();
    AfxMessageEvent(UINT m, WPARAM w, LPARAM l) : QEvent(type()), msg(m), wParam(w), lParam(l) {}
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Lives as a child of the bound widget: receives posted messages, reports the widget's end.
class AfxWndProxy : public QObject {
public:
    AfxWndProxy(QWidget* widget, CWnd* wnd);
    bool event(QEvent* e) override;
    CWnd* m_pWnd;
};

// Calls into CWnd's protected parts for the widgets below.
class AfxWidgetBridge {
public:
    static void Destroyed(CWnd* wnd) { wnd->WidgetDestroyed(); }
    static void Bind(CWnd* wnd, QWidget* w) { wnd->BindWidget(w); }
    static UINT& Id(CWnd* wnd) { return wnd->m_nID; }
    static DWORD& Style(CWnd* wnd) { return wnd->m_dwStyle; }
    static DWORD& ExStyle(CWnd* wnd) { return wnd->m_dwExStyle; }
};

// Sends message to the CWnd bound to widget once the current event is over, as the window system
// posts it (nothing when the window is gone by then): a command or a close may destroy the window
// whose event asked for it.
void AfxSendLater(QWidget* widget, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// A close asked of a frame's widget (title bar, window manager, Qt) is refused and becomes WM_CLOSE
// to its CWnd, so the frame's own handler decides whether it closes.
void AfxCloseByMessage(QWidget* widget, QCloseEvent* e);
// Shows a command's state, as an update handler set it, on a menu item's or tool bar button's action.
void AfxApplyCommandState(QAction* action, const CCmdUI& state);

// Lets assistive technology ask a plain window's CWnd for its name and description; once.
void AfxInstallAccessibleWindows();

// Mouse flags of a Qt mouse event in the window system's form.
UINT AfxMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);

// A plain window (views, containers): paint, size, mouse, wheel and keys reach the CWnd.
class AfxWidget : public QWidget {
public:
    AfxWidget(CWnd* wnd, QWidget* parent);
    CWnd* m_pWnd;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class AfxMainWindow : public QMainWindow {
public:
    explicit AfxMainWindow(CFrameWnd* frame);
    CFrameWnd* m_pFrame;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
};

class AfxMdiSubWindow : public QMdiSubWindow {
public:
    explicit AfxMdiSubWindow(CMDIChildWnd* frame);
    CMDIChildWnd* m_pFrame;

protected:
    void closeEvent(QCloseEvent* e) override;
};

// A frame's menu bars, built once per menu resource.
struct AfxFrameMenus {
    std::map<UINT, std::vector<QMenu*>> byId;
};

// The dock side for a bar style's alignment.
Qt::ToolBarArea AfxAreaFor(DWORD style);
// Qt's key for a virtual key code; 0 for a key without one.
int AfxQtKey(UINT vk);
// A command's string split at "\n": the status prompt before it, the tool tip after it.
CString AfxPromptPart(UINT nID, bool tip);

// The framework's own strings (prompts, messages, indicator texts).
const char* AfxFrameworkString(UINT nID);

// The widget the next message box or dialog belongs to: the active modal window, else the
// main window.
QWidget* AfxGetSafeOwnerWidget(CWnd* pParent);
// Shows a message box modally; caption and icon from the arguments; returns IDOK etc. While
// nobody is there to answer (AfxUnattended), writes the text to stderr instead and returns the
// box's cancelling choice (Cancel, No), else its first.
int AfxShowMessageBox(QWidget* owner, const CString& text, const CString& caption, UINT nType);
// True while the program runs for a command line that nobody answers (a print from it).
bool& AfxUnattended();

// TRUE while Qt's paint event of a window is being handled (drawing on the widget is allowed).
bool& AfxInPaintEvent();

// Frames that are main windows count modal dialogs here so IsWindowEnabled reports FALSE.
int& AfxModalDisableCount();
