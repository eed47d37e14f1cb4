// Control bars of a frame: tool bar, status bar with its panes, and dialog bar.
#pragma once

#include "platform/framework/Wnd.h"

#include <QImage>

#include <vector>

class CFrameWnd;
class QAction;
class QLabel;
class QToolBar;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    // CBRS_ALIGN_... sides the bar may dock on.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetBarStyle() const { return m_dwBarStyle; }
    void SetBarStyle(DWORD dwStyle);
    BOOL IsVisible() const;
    // Brings the bar's buttons or controls up to date through pTarget's update handlers.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

protected:
    friend class CFrameWnd;
    DWORD m_dwBarStyle = 0;
    DWORD m_dwDockStyle = 0;
    QToolBar* m_pDock = nullptr;
};

// Buttons from a strip of pictures; each button's tool tip is the text after "\n" in its
// command's prompt string, and with CBRS_FLYBY the text before it shows in the status bar
// while the mouse is over the button. Clicks go to the frame as commands.
class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // Buttons and pictures of a ToolBarResource.
    BOOL LoadToolBar(UINT nIDResource);
    // Pictures: a strip of cx by cy images; buttons: ids with ID_SEPARATOR for gaps.
    BOOL SetBitmap(const QImage& strip, int cx, int cy);
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    int GetCount() const { return int(m_buttons.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    // The button's action (tests, screenshots); null for a separator.
    QAction* GetButtonAction(int nIndex) const;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    void Rebuild();
    std::vector<UINT> m_buttons;
    std::vector<QAction*> m_actions;
    QImage m_strip;
    int m_cx = 16;
    int m_cy = 15;
};

// Pane 0 (ID_SEPARATOR) holds the message: command prompts while a menu item or button is
// under the mouse, the idle text "Ready" otherwise. Indicator panes show their string
// (ID_INDICATOR_CAPS "CAP"...), dimmed while the key state is off or unknown.
class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    int GetCount() const { return int(m_ids.size()); }
    // Pane 0 reads the message shown now.
    CString GetPaneText(int nIndex) const;
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    // The idle text again.
    void ShowIdleMessage();
    // Makes text the idle text, shown now and whenever no prompt is up; empty restores "Ready".
    void SetIdleMessage(const CString& text);

private:
    std::vector<UINT> m_ids;
    std::vector<QLabel*> m_panes;
};

// A bar made from a dialog template; its controls' commands and notifications go to the
// owner frame's OnCommand and OnNotify.
class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
public:
    BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CSize m_sizeDefault;
    CSize GetBaseUnits() const { return m_sizeBaseUnits; }

private:
    CSize m_sizeBaseUnits;
};
