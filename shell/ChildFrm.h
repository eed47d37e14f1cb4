// A document window: it places itself across the upper or the lower half of the main window's
// client area, alternating, so two files show one above the other, and holds the waveform view
// between its overview strip and its scroll bar.
#pragma once

#include "platform/framework/Frame.h"

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();
    ~CChildFrame() override;

    // Upper half while an odd number of child frames exists, lower half otherwise; the halves are
    // taken when the window is made and do not follow later resizing.
    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const CRect& rect,
                CMDIFrameWnd* pParentWnd, CCreateContext* pContext) override;

    // The view, then the overview strip above it and the scroll bar below it.
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

    // Child frames alive (constructed and not yet destroyed).
    static int s_nFrameCount;

protected:
    DECLARE_MESSAGE_MAP()
};
