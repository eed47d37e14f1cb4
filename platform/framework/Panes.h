// The panes of a document window: windows stacked top to bottom inside the frame, one of them
// taking whatever height the others leave (as the view fills the space between a frame's bars).
#pragma once

#include "platform/framework/Frame.h"

#include <initializer_list>

struct AfxPane {
    CWnd* pWnd;
    int nHeight;  // pixels; 0 for the pane that takes the rest
};

// Puts the windows, children of pFrame, into its client area in this order.
void AfxStackPanes(CFrameWnd* pFrame, std::initializer_list<AfxPane> panes);
