// CWnd and the controls: C++ objects bound to Qt widgets, receiving window messages through
// virtual handlers and WindowProc, sending commands and notifications to their parents.
#pragma once

#include "platform/framework/CmdTarget.h"

class QWidget;
class CDC;
class CFrameWnd;
struct CCreateContext;

inline constexpr int CW_USEDEFAULT = int(0x80000000);

struct CREATESTRUCT {
    CCreateContext* lpCreateParams = nullptr;
    class CWnd* hwndParent = nullptr;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    DWORD style = 0;
    DWORD dwExStyle = 0;
    CString lpszName;
    CString lpszClass;
};
using LPCREATESTRUCT = CREATESTRUCT*;

class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd();
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The Qt widget standing for the window; null before creation and after destruction.
    QWidget* m_hWnd = nullptr;
    QWidget* GetSafeHwnd() const { return m_hWnd; }
    // The CWnd bound to a widget, or null.
    static CWnd* FromHandle(QWidget* widget);

    // Creates a plain child window (a container) at rect in the parent's client coordinates.
    BOOL CreateChild(CWnd* pParent, const CRect& rect, UINT nID, DWORD dwStyle = WS_CHILD | WS_VISIBLE);
    // Binds an existing widget (the layer's controls, tests); the widget's lifetime follows the
    // Qt parent, the binding ends when either side goes.
    void Attach(QWidget* widget);
    QWidget* Detach();
    virtual BOOL DestroyWindow();

    // Message delivery: WindowProc dispatches WM_COMMAND to OnCommand, WM_NOTIFY to OnNotify and
    // the rest to DefWindowProc. Overrides see every message sent or posted to the window.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What the window system does with a message no handler took; 0 here.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the message being dispatched now; 0 outside any message.
    LRESULT Default();
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // Queued for the UI thread; dropped if the window is gone by then. Safe from any thread.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Command from a control (low word id, high word notification code) or from a menu,
    // accelerator (code 1) or tool bar. The default routes it through OnCmdMsg.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY from a child control; wParam the control id, lParam the NMHDR*. The default
    // looks for an ON_NOTIFY entry. *pResult is what the control receives back.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // Window message handlers, called whether or not the message map lists them.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // 0 to go on, -1 to abort the creation.
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    // Called once the widget is gone; frames and views delete themselves here.
    virtual void PostNcDestroy();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnClose();
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    // The wheel: zDelta in multiples of WHEEL_DELTA per notch, positive turned away from the user;
    // nFlags the MK_ keys held. Unlike the window system, pt is in client coordinates. FALSE (the
    // default) passes the wheel on to the parent.
    virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // The horizontal wheel (tilt): positive to the right.
    virtual BOOL OnMouseHWheel(UINT nFlags, short zDelta, CPoint pt);
    // A key pressed while this window has the focus: nChar a virtual key (VK_..., or the ASCII code
    // of a letter or digit), nRepCnt 1, or more when held. The default does nothing.
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    // WM_TIMER from SetTimer.
    virtual void OnTimer(UINT nIDEvent);
    // From up-down controls: nSBCode SB_THUMBPOSITION with the new position, then SB_ENDSCROLL.
    virtual void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    virtual void OnPaint();

    // Text, ids, relations.
    void SetWindowText(LPCTSTR lpszString);
    void SetWindowText(const CString& s) { SetWindowText(s.c_str()); }
    void GetWindowText(CString& rString) const;
    CString GetWindowText() const;
    int GetDlgCtrlID() const { return int(m_nID); }
    // The child with this id (searched through nested children), or null.
    CWnd* GetDlgItem(int nID) const;
    void SetDlgItemText(int nID, LPCTSTR lpszString);
    int GetDlgItemText(int nID, CString& rString) const;
    CWnd* GetParent() const;
    // Notifications go to the owner when one is set, else to the parent.
    CWnd* GetOwner() const;
    void SetOwner(CWnd* pOwner) { m_pOwner = pOwner; }
    CFrameWnd* GetParentFrame() const;
    BOOL IsWindow() const { return m_hWnd != nullptr; }

    // State and geometry (client coordinates of the parent; client rect starts at 0, 0).
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    // Local files dropped on the window (or any child that takes no drops) open through the
    // application's OpenDocumentFile, one window each.
    void DragAcceptFiles(BOOL bAccept = TRUE);
    BOOL IsWindowVisible() const;
    void GetClientRect(CRect* lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const CRect& rect, BOOL bRepaint = TRUE)
    {
        MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), bRepaint);
    }
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();

    // Painting: the window is repainted when the event loop next runs; UpdateWindow paints the
    // invalid part now.
    virtual void Invalidate(BOOL bErase = TRUE);
    virtual void InvalidateRect(const CRect* lpRect, BOOL bErase = TRUE);
    virtual void UpdateWindow();
    // Moves the window's pixels by dx, dy and invalidates what is uncovered.
    virtual void ScrollWindow(int xAmount, int yAmount, const CRect* lpRect = nullptr,
                              const CRect* lpClipRect = nullptr);
    // A device context on the client area, for drawing outside a paint; release it with ReleaseDC.
    virtual CDC* GetDC();
    virtual int ReleaseDC(CDC* pDC);

    // What assistive technology reads for the window, asked each time it looks; empty: what the
    // widget shows or its label says.
    virtual CString GetAccessibleName() const { return {}; }
    virtual CString GetAccessibleDescription() const { return {}; }

    // OnTimer(nIDEvent) every nElapse milliseconds on the UI thread until KillTimer or the window
    // goes; setting an id again restarts its timer. Returns nIDEvent, 0 without a window.
    UINT SetTimer(UINT nIDEvent, UINT nElapse);
    BOOL KillTimer(UINT nIDEvent);

    // A message box owned by this window: caption null gives "Error"; returns IDOK, IDYES...
    int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

protected:
    // Called by the layer's widget when Qt reports the event.
    friend class AfxWidgetBridge;
    void WidgetDestroyed();
    void BindWidget(QWidget* widget);

    UINT m_nID = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    CWnd* m_pOwner = nullptr;
};

// The state of a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU): negative while it is held.
short GetKeyState(int nVirtKey);

// The window that has the mouse capture, or null; release it.
CWnd* GetCapture();
BOOL ReleaseCapture();
// Tells assistive technology that a window's accessible name or description changed
// (EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE); the object ids are accepted as
// the window system takes them, for the window itself.
void NotifyWinEvent(DWORD event, QWidget* hwnd, LONG idObject, LONG idChild);
// A message box with no owner when pOwner is null; caption null gives "Error".
int MessageBox(CWnd* pOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType);

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    // Selects characters nStart to nEnd; -1 for nEnd selects to the end.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void LimitText(int nChars = 0);
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    int GetCheck() const;
    void SetCheck(int nCheck);
    // Presses it as a user would: toggles an automatic check box, sends BN_CLICKED.
    void Click();
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
};

// An up-down control. A click (or an arrow key in its buddy with UDS_ARROWKEYS) proposes a
// change: the parent gets WM_NOTIFY UDN_DELTAPOS with NMUPDOWN{iPos, iDelta}; it may alter
// iDelta, or refuse by a non-zero result. Then the new position (clamped to the range, or wrapped
// with UDS_WRAP) is set, the buddy gets the integer text with UDS_SETBUDDYINT (digit grouping
// unless UDS_NOTHOUSANDS) and the parent gets WM_VSCROLL (WM_HSCROLL with UDS_HORZ)
// SB_THUMBPOSITION and SB_ENDSCROLL.
class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    void SetRange(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // Returns the previous position; the buddy shows the new one with UDS_SETBUDDYINT.
    int SetPos(int nPos);
    // The position in its low 16 bits, as the control reports it.
    int GetPos() const;
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
    // One arrow click: +1 up (or right), -1 down (or left).
    void Step(int nDelta);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class AfxSpinAccess;
    void WriteBuddy();
    int m_nLower = 100;  // the control's own default range is 100..0
    int m_nUpper = 0;
    int m_nPos = 0;
    // Resolved through the widget so a buddy rebound by DDX_Control is still found.
    QWidget* m_pBuddyWidget = nullptr;
};
