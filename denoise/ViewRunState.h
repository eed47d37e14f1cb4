// What a denoising run takes of a view's state: the selection, the signal window width and the
// parameters. The view's state value extends it and the settings dialog takes it, so the dialog
// needs nothing of the view.
#pragma once

#include "DenoiseParams.h"
#include "engine/WindowGeometry.h"

struct ViewRunState {
    int m_nSelStart = 0;
    int m_nSelLength = 0;  // 0: no selection; never negative
    int m_nWindowWidth = DenoiseSettings{}.nWindowWidth;
    int m_nWindowLog2 = WindowLog2(DenoiseSettings{}.nWindowWidth);
    DenoiseParams m_params;
};
