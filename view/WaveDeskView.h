// The waveform view's state: scroll origin, zooms, selection, signal window width and denoising
// parameters of one document window, and what it tells the main window when it becomes active.
#pragma once

#include "ViewGeometry.h"
#include "denoise/DenoiseParams.h"
#include "platform/framework/DocView.h"
#include "wave/WaveDeskDoc.h"

class CWaveDeskView : public CView {
    DECLARE_DYNCREATE(CWaveDeskView)
public:
    CWaveDeskView();
    ~CWaveDeskView() override;

    CWaveDeskDoc* GetDocument() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Activation shows this view's selection and width in the position bar and makes it the
    // target of width changes; deactivation gives that role up.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // Leaves the backing image blank (the layer erases it to white).
    void OnDraw(CDC* pDC) override;

    // The selection between two frames, the anchor and where the mouse is now (see SelectionBetween).
    // Repaints nothing and tells no one.
    void SetSelection(int nAnchor, int nCurrent);
    // Sets the signal window width (a power of two, 8..4096, from the position bar) and lowers the
    // bell reach exponent to at most log2(width) + 2. Repaints nothing.
    void SetWindowWidth(int n);

    // The frames per second the position bar shows seconds with: the file's rate, 1 with no file.
    int PositionSampleRate() const;

    WORD m_nPlayState = 0;         // 0 no device open, 1 opened, 3 playing
    int m_nFirstFrame = 0;         // frame at column 0
    int m_nVertZoom = 1;           // 1..10
    int m_nFramesPerPixel = 1;     // a power of two, 1..16384
    int m_nSelStart = 0;
    int m_nSelLength = 0;          // 0: no selection
    int m_nWindowWidth = kDefaultWindowWidth;
    int m_nWindowLog2 = WindowLog2(kDefaultWindowWidth);
    DenoiseParams m_params;

protected:
    DECLARE_MESSAGE_MAP()
};

// The active waveform view, or null; the position bar's spin sends width changes to it.
extern CWaveDeskView* g_pActiveView;
