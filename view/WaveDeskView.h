// The waveform view's state: scroll origin, zooms, selection, signal window width and denoising
// parameters of one document window, and what it tells the main window when it becomes active.
#pragma once

#include "ViewState.h"
#include "platform/framework/DocView.h"
#include "wave/WaveDeskDoc.h"

class CWaveDeskView : public CView, public ViewState {
    DECLARE_DYNCREATE(CWaveDeskView)
public:
    CWaveDeskView();
    ~CWaveDeskView() override;

    CWaveDeskDoc* GetDocument() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Activation shows this view's selection and width in the position bar and makes it the
    // target of width changes; deactivation gives that role up.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // The waveform picture (see DrawWaveform), on the screen, a printed page and the preview alike.
    void OnDraw(CDC* pDC) override;
    // Inverts the selection's band over the client area; twice restores the pixels.
    void DrawSelection(CDC* pDC);
    // The Print dialog (none for a print from the command line); one page, as the framework
    // prints when no page count is set.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;

    // The selection between two frames, the anchor and where the mouse is now (see SelectionBetween).
    // Repaints nothing and tells no one.
    void SetSelection(int nAnchor, int nCurrent);
    // Sets the signal window width (a power of two, 8..4096, from the position bar) and lowers the
    // bell reach exponent to at most log2(width) + 2. Repaints nothing.
    void SetWindowWidth(int n);

    // The frames per second the position bar shows seconds with: the file's rate, 1 with no file.
    int PositionSampleRate() const;

protected:
    DECLARE_MESSAGE_MAP()
};

// The active waveform view, or null; the position bar's spin sends width changes to it.
extern CWaveDeskView* g_pActiveView;
