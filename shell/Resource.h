// Resource numbers of the application shell: frames, dialogs, bitmaps and the position bar's controls.
#pragma once

#include "platform/base/WinTypes.h"

enum : UINT {
    IDD_ABOUTBOX = 100,
    IDR_MAINFRAME = 128,  // title string, menu, accelerators, icon and tool bar of the main frame
    IDR_WAVEDTYPE = 129,  // document string, menu and icon of document windows
    IDD_POSITION_BAR = 136,
    IDB_POS_START = 136,
    IDB_POS_END = 137,
    IDB_POS_LENGTH = 138,
    IDB_POS_WIDTH = 139,

    IDC_POS_START = 1023,
    IDC_POS_END = 1024,
    IDC_POS_LENGTH = 1029,
    IDC_POS_WIDTH = 1040,
    IDC_POS_WIDTH_SPIN = 1041,
    IDC_POS_UNITS = 1046,
};
