// What a view tells the main window about its selection, without knowing the main window's class.
#pragma once

#include "platform/base/WinTypes.h"

class CPositionDisplay {
public:
    // Shows start, end (start + length) and length in frames or seconds at nSampleRate, and the
    // window width in the width spin. bForce rewrites every box; without it start, end and width
    // are rewritten only when they changed.
    virtual void ShowPosition(int nStart, int nLength, int nWindowWidth, int nSampleRate, BOOL bForce) = 0;

protected:
    ~CPositionDisplay() = default;
};
