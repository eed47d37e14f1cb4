// A horizontal scroll bar control. What the user does with it reaches the owner (else the parent)
// as WM_HSCROLL: SB_LINELEFT/RIGHT for the arrows, SB_PAGELEFT/RIGHT for a click beside the thumb,
// SB_LEFT/RIGHT for the ends, SB_THUMBTRACK while the thumb is dragged (then SB_THUMBPOSITION), and
// SB_ENDSCROLL. The position in the message is 16 bits, as the window system sends it; read the
// whole one with GetScrollInfo (SIF_TRACKPOS). The owner decides where the bar goes: the bar's own
// position changes only through SetScrollInfo.
#pragma once

#include "platform/framework/Wnd.h"

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    // A horizontal bar at rect in the parent's client coordinates.
    BOOL Create(DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID);
    // The fields fMask names; the position is kept within the range.
    BOOL SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    // The height the bar wants (the style's).
    int GetNaturalHeight() const;

private:
    // The owner's answer to one user action, then the bar put where the owner left it.
    void Notify(UINT nSBCode, int nPos);
    SCROLLINFO m_info;
    int m_nTrackPos = 0;
};
