// Views: the backing image, painting through OnDraw, scrolling the image.
#include "platform/framework/AfxImpl.h"

#include <QPainter>

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    if (m_pFrame) {
        if (m_pFrame->m_pViewActive == this) m_pFrame->m_pViewActive = nullptr;
        std::erase(m_pFrame->m_views, this);
    }
    if (m_pDocument) m_pDocument->RemoveView(this);
}

void CView::PostNcDestroy() { delete this; }

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }

void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    if (bActivate && m_hWnd && m_hWnd->isVisible() && m_hWnd->window()->isActiveWindow()) m_hWnd->setFocus(Qt::OtherFocusReason);
}

CString CView::GetAccessibleName() const { return m_pDocument ? m_pDocument->GetTitle() : CString(); }

void CView::OnPrepareDC(CDC*, CPrintInfo* pInfo)
{
    // Without a page count the job stops after the first page.
    if (pInfo) pInfo->m_bContinuePrinting = pInfo->GetMaxPage() != 0xFFFF || pInfo->m_nCurPage == 1;
}

int CView::GetScreenDpi() const { return m_hWnd ? m_hWnd->logicalDpiX() : 96; }

void CView::ResizeImage(int cx, int cy)
{
    cx = std::max(cx, 0);
    cy = std::max(cy, 0);
    if (m_image.width() == cx && m_image.height() == cy && !m_image.isNull()) return;
    m_image = QImage(std::max(cx, 1), std::max(cy, 1), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    m_invalid = QRegion(m_image.rect());
}

void CView::OnSize(UINT, int cx, int cy)
{
    ResizeImage(cx, cy);
    if (m_hWnd) m_hWnd->update();
}

void CView::Invalidate(BOOL)
{
    if (m_image.isNull() && m_hWnd) ResizeImage(m_hWnd->width(), m_hWnd->height());
    m_invalid = QRegion(m_image.rect());
    if (m_hWnd) m_hWnd->update();
}

void CView::InvalidateRect(const CRect* lpRect, BOOL bErase)
{
    if (!lpRect) {
        Invalidate(bErase);
        return;
    }
    m_invalid |= QRegion(ToQRect(*lpRect)) & QRegion(m_image.rect());
    if (m_hWnd) m_hWnd->update();
}

void CView::PaintBacking()
{
    if (m_invalid.isEmpty() || m_image.isNull()) return;
    QRegion region = m_invalid;
    m_invalid = QRegion();
    CDC dc;
    int dpi = GetScreenDpi();
    dc.Attach(&m_image, dpi, dpi, region);
    CRect all(0, 0, m_image.width(), m_image.height());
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
    if (m_image.size() != m_hWnd->size()) ResizeImage(m_hWnd->width(), m_hWnd->height());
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
    QRect area = lpRect ? ToQRect(*lpRect) & m_image.rect() : m_image.rect();
    if (lpClipRect) area &= ToQRect(*lpClipRect);
    if (area.isEmpty()) return;
    QImage before = m_image.copy(area);
    {
        QPainter p(&m_image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setClipRect(area);
        p.drawImage(area.topLeft() + QPoint(xAmount, yAmount), before);
    }
    QRegion moved = QRegion(area.translated(xAmount, yAmount)) & QRegion(area);
    QRegion uncovered = QRegion(area) - moved;
    // Whatever was waiting to be painted moves with the pixels.
    QRegion inside = m_invalid & QRegion(area);
    m_invalid = (m_invalid - QRegion(area)) | ((inside.translated(xAmount, yAmount)) & QRegion(area)) | uncovered;
    if (m_hWnd) m_hWnd->update();
}

CDC* CView::GetDC() { return new CClientDC(this); }

int CView::ReleaseDC(CDC* pDC)
{
    delete pDC;
    return 1;
}
