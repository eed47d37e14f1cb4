// The View menu's scrolling and zoom commands and the first fit of a file to the window; the wheel,
// the keys and the scroll bar (Navigation.cpp) go through the same rules.
#include "WaveDeskView.h"

#include "ScrollRules.h"

namespace {

// The whole client area, erased and drawn at once.
void Repaint(CWnd& view)
{
    view.Invalidate(TRUE);
    view.UpdateWindow();
}

}  // namespace

int64_t CWaveDeskView::FrameCount() const
{
    const CWaveDeskDoc* pDoc = GetDocument();
    return pDoc ? pDoc->FrameCount() : 0;
}

int CWaveDeskView::ClientWidth() const
{
    CRect client;
    GetClientRect(&client);
    return client.Width();
}

int CWaveDeskView::ScreenInch()
{
    CDC* pDC = GetDC();
    const int pixels = pDC->GetDeviceCaps(LOGPIXELSX);
    ReleaseDC(pDC);
    return pixels;
}

void CWaveDeskView::OnInitialUpdate()
{
    ReportNoPicture();
    const int64_t frames = FrameCount();
    if (frames == 0) return;
    CRect client;
    GetClientRect(&client);
    m_nFramesPerPixel = FittingFramesPerPixel(*this, frames, client.right);
    CView::OnInitialUpdate();
}

void CWaveDeskView::OnForwardScreen()
{
    if (const std::optional<int> frame = ForwardScreen(*this, ClientWidth(), FrameCount())) {
        m_nFirstFrame = *frame;
        Repaint(*this);
        NavigationChanged();
    }
}

void CWaveDeskView::OnForwardInch()
{
    const int inch = ScreenInch();
    if (const std::optional<int> frame = ForwardInch(*this, inch, FrameCount())) {
        m_nFirstFrame = *frame;
        // The picture moves one inch left; only the strip it uncovers on the right is drawn.
        ScrollWindow(-inch, 0);
        UpdateWindow();
        NavigationChanged();
    }
}

void CWaveDeskView::OnBackScreen()
{
    m_nFirstFrame = BackScreen(*this, ClientWidth());
    Repaint(*this);
    NavigationChanged();
}

void CWaveDeskView::OnBackInch()
{
    if (const std::optional<int> frame = BackInch(*this, ScreenInch())) {
        m_nFirstFrame = *frame;
        Repaint(*this);
        NavigationChanged();
    }
}

void CWaveDeskView::OnZoomInHoriz() { Zoom(m_nFramesPerPixel, ZoomInHoriz(*this)); }
void CWaveDeskView::OnZoomOutHoriz() { Zoom(m_nFramesPerPixel, ZoomOutHoriz(*this)); }
void CWaveDeskView::OnZoomInVert() { Zoom(m_nVertZoom, ZoomInVert(*this)); }
void CWaveDeskView::OnZoomOutVert() { Zoom(m_nVertZoom, ZoomOutVert(*this)); }

void CWaveDeskView::Zoom(int& field, std::optional<int> value)
{
    if (!value) return;
    field = *value;
    Repaint(*this);
    NavigationChanged();
}

void CWaveDeskView::ScrollTo(int frame)
{
    if (frame == m_nFirstFrame) return;
    m_nFirstFrame = frame;
    Repaint(*this);
    NavigationChanged();
}

void CWaveDeskView::ZoomTo(int framesPerPixel, int firstFrame)
{
    m_nFramesPerPixel = framesPerPixel;
    m_nFirstFrame = firstFrame;
    Repaint(*this);
    NavigationChanged();
}
