// Views: the backing image, painting through OnDraw, scrolling the image.
#include "platform/framework/AfxImpl.h"

#include <QPainter>

#include <cmath>

// Keeps a view's picture in an off-screen image and copies it to the widget when Qt paints.
// Invalidation gathers logical coordinates in m_invalid; PaintBacking takes that region and has
// OnDraw render into the image, and OnPaint then shows the result. Scrolling shifts the pixels and
// the pending region together, leaving the uncovered strip to be redrawn. The image has to match
// the widget's size and pixel ratio, which OnSize and OnPaint ensure through ResizeImage.
IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
END_MESSAGE_MAP()

CView::CView() = default;

// The frame and the document keep plain pointers to the view, so both must drop theirs before the
// object goes.
CView::~CView()
{
    if (m_pFrame) {
        if (m_pFrame->m_pViewActive == this) m_pFrame->m_pViewActive = nullptr;
        std::erase(m_pFrame->m_views, this);
    }
    if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::PostNcDestroy() { delete this; }

int CView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (m_hWnd) m_hWnd->setFocusPolicy(Qt::StrongFocus);
    return CWnd::OnCreate(lpCreateStruct);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    // Activating a view in a hidden or background window leaves the keyboard focus where it is.
    if (bActivate && m_hWnd && m_hWnd->isVisible() && m_hWnd->window()->isActiveWindow())
        m_hWnd->setFocus(Qt::OtherFocusReason);
}

CString CView::GetAccessibleName() const { return m_pDocument ? m_pDocument->GetTitle() : CString(); }

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Without a page count the job stops after the first page.
    if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

int CView::GetScreenDpi() const { return m_hWnd ? m_hWnd->logicalDpiX() : 96; }

qreal CView::WindowPixelRatio() const { return m_hWnd ? m_hWnd->devicePixelRatioF() : 1.0; }

QRect CView::ImageRect() const
{
    const qreal ratio = m_image.devicePixelRatio();
    // Undoes the rounding up in ResizeImage: at ratio 1.5 a width of 101 is stored as 152 pixels,
    // and 152 / 1.5 = 101.33 gives 101 again.
    return QRect(0, 0, int(std::floor(m_image.width() / ratio)), int(std::floor(m_image.height() / ratio)));
}

void CView::ResizeImage(int cx, int cy)
{
    // A QImage with a zero side is null, so a collapsed window still gets one pixel.
    cx = std::max(cx, 1);
    cy = std::max(cy, 1);
    const qreal ratio = WindowPixelRatio();
    if (!m_image.isNull() && ImageRect().size() == QSize(cx, cy) && m_image.devicePixelRatio() == ratio) return;
    // Drawn at the device's pixels, so lines are one device pixel wide and labels sharp.
    m_image = QImage(int(std::ceil(cx * ratio)), int(std::ceil(cy * ratio)), QImage::Format_RGB32);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::white);
    m_invalid = QRegion(ImageRect());
}

void CView::OnSize(UINT, int cx, int cy)
{
    ResizeImage(cx, cy);
    if (m_hWnd) m_hWnd->update();
}

void CView::Invalidate(BOOL)
{
    if (m_image.isNull() && m_hWnd) ResizeImage(m_hWnd->width(), m_hWnd->height());
    m_invalid = QRegion(ImageRect());
    if (m_hWnd) m_hWnd->update();
}

void CView::InvalidateRect(const CRect* lpRect, BOOL bErase)
{
    if (!lpRect) {
        Invalidate(bErase);
        return;
    }
    m_invalid |= QRegion(ToQRect(*lpRect)) & QRegion(ImageRect());
    if (m_hWnd) m_hWnd->update();
}

void CView::PaintBacking()
{
    if (m_invalid.isEmpty() || m_image.isNull()) return;
    // Taken and emptied before OnDraw runs, so an invalidation made while drawing stays for the
    // next pass.
    QRegion region = m_invalid;
    m_invalid = QRegion();
    CDC dc;
    int dpi = GetScreenDpi();
    dc.Attach(&m_image, dpi, dpi, region);
    const CRect all = FromQRect(ImageRect());
    dc.FillSolidRect(&all, RGB(255, 255, 255));
    OnPrepareDC(&dc, nullptr);
    OnDraw(&dc);
}

void CView::UpdateWindow()
{
    PaintBacking();
    if (m_hWnd) m_hWnd->update();
}

void CView::OnPaint()
{
    if (!m_hWnd) return;
    // The pixel ratio can change without a resize, for example on a move to another screen, so it
    // is checked here too.
    ResizeImage(m_hWnd->width(), m_hWnd->height());
    PaintBacking();
    // Only a paint event may draw on the widget; elsewhere the next one shows the image.
    if (AfxInPaintEvent()) {
        QPainter p(m_hWnd);
        p.drawImage(0, 0, m_image);
    }
}

void CView::ScrollWindow(int xAmount, int yAmount, const CRect* lpRect, const CRect* lpClipRect)
{
    if (m_image.isNull()) return;
    QRect area = lpRect ? ToQRect(*lpRect) & ImageRect() : ImageRect();
    if (lpClipRect) area &= ToQRect(*lpClipRect);
    if (area.isEmpty()) return;
    // The pixels move in device pixels; the painter and the regions count logical ones.
    const qreal ratio = m_image.devicePixelRatio();
    // QRect's right and bottom are inclusive, hence the +1 and -1: logical 0..9 at ratio 1.5
    // becomes device 0..14.
    const QRect deviceArea(QPoint(int(area.left() * ratio), int(area.top() * ratio)),
                           QPoint(int((area.right() + 1) * ratio) - 1, int((area.bottom() + 1) * ratio) - 1));
    // A copy is needed because source and destination overlap in the same image.
    QImage before = m_image.copy(deviceArea);
    before.setDevicePixelRatio(ratio);
    {
        QPainter p(&m_image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(area);
        p.drawImage(area.topLeft() + QPoint(xAmount, yAmount), before);
    }
    // With an area of x 0..99 and xAmount -10, moved is 0..89 and uncovered is 90..99.
    QRegion moved = QRegion(area.translated(xAmount, yAmount)) & QRegion(area);
    QRegion uncovered = QRegion(area) - moved;
    // Whatever was waiting to be painted moves with the pixels.
    QRegion inside = m_invalid & QRegion(area);
    // Pending parts outside the area stay put; inside, x 50..59 scrolled by -10 becomes 40..49,
    // and what leaves the area is dropped.
    m_invalid = (m_invalid - QRegion(area)) | ((inside.translated(xAmount, yAmount)) & QRegion(area)) | uncovered;
    if (m_hWnd) m_hWnd->update();
}

CDC* CView::GetDC() { return new CClientDC(this); }

int CView::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}
