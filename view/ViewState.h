// The state of one waveform view as a value: scroll origin, zooms, playback state, and what a run
// takes of it (selection, signal window width, denoising parameters). The view derives from it; the
// drawing routine and the selection, scrolling and zoom rules take it, so they are tested with no
// window.
#pragma once

#include "ViewGeometry.h"
#include "denoise/ViewRunState.h"
#include "platform/base/WinTypes.h"

struct ViewState : ViewRunState {
    WORD m_nPlayState = 0;      // 0 no device open, 1 opened, 3 playing
    int m_nFirstFrame = 0;      // frame at column 0; never negative
    int m_nVertZoom = 1;        // 1..10
    int m_nFramesPerPixel = 1;  // a power of two, 1..16384
};
