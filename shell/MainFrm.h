// The main window: MDI frame with the tool bar, the status bar and the position bar, which shows
// the active view's selection and carries the signal window width spin.
#pragma once

#include "PositionRules.h"
#include "platform/framework/ControlBars.h"
#include "platform/framework/Frame.h"
#include "view/PositionDisplay.h"

class CMainFrame : public CMDIFrameWnd, public CPositionDisplay {
    DECLARE_DYNAMIC(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Builds the status bar, the tool bar and the position bar; -1 when one cannot be made.
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void ShowPosition(int nStart, int nLength, int nWindowWidth, int nSampleRate, BOOL bForce) override;
    // The unit button switches frames and seconds.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The width spin doubles or halves within 8..4096 and tells the active view.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CDialogBar m_wndPositionBar;
    PositionReadout m_position;  // what the position bar shows, and in which unit

protected:
    void WriteBox(UINT nID, const std::optional<std::string>& text);
    void ShowWrites(const PositionWrites& writes);
    DECLARE_MESSAGE_MAP()
};
