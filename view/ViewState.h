// The state of one waveform view as a value: scroll origin, zooms, selection, signal window width,
// playback state and denoising parameters. The view derives from it; the drawing routine and the
// selection, scrolling and zoom rules take it, so they are tested with no window.
#pragma once

#include "ViewGeometry.h"
#include "denoise/DenoiseParams.h"
#include "platform/base/WinTypes.h"

struct ViewState {
    WORD m_nPlayState = 0;         // 0 no device open, 1 opened, 3 playing
    int m_nFirstFrame = 0;         // frame at column 0; never negative
    int m_nVertZoom = 1;           // 1..10
    int m_nFramesPerPixel = 1;     // a power of two, 1..16384
    int m_nSelStart = 0;
    int m_nSelLength = 0;          // 0: no selection; never negative
    int m_nWindowWidth = kDefaultWindowWidth;
    int m_nWindowLog2 = WindowLog2(kDefaultWindowWidth);
    DenoiseParams m_params;
};
