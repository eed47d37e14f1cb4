// Device contexts on images: lines and inversion pixel by pixel (exact, as the window system
// draws them), text through QPainter.
#include "platform/framework/AfxImpl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

QString FaceFor(const CString& face)
{
    if (face.empty() || face == "MS Sans Serif" || face == "MS Shell Dlg" || face == "System") return QStringLiteral("Sans Serif");
    return ToQ(face);
}

}  // namespace

BOOL CFont::CreateFont(int nHeight, int, int, int, int nWeight, BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE, BYTE,
                       BYTE, BYTE, BYTE, LPCTSTR lpszFacename)
{
    m_nHeight = nHeight;
    m_nPointSize10 = 0;
    m_nWeight = nWeight <= 0 ? 400 : std::clamp(nWeight, 1, 1000);
    m_bItalic = bItalic != 0;
    m_bUnderline = bUnderline != 0;
    m_bStrikeOut = cStrikeOut != 0;
    m_strFace = lpszFacename ? lpszFacename : "";
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CFont::DeleteObject()
{
    BOOL was = m_bCreated;
    m_bCreated = FALSE;
    return was;
}

QFont CFont::ToQFont(int) const
{
    QFont f(FaceFor(m_strFace));
    f.setStyleHint(QFont::SansSerif);
    f.setWeight(QFont::Weight(m_nWeight));
    f.setItalic(m_bItalic);
    f.setUnderline(m_bUnderline);
    f.setStrikeOut(m_bStrikeOut);
    if (m_nHeight < 0) {
        f.setPixelSize(-m_nHeight);
    } else if (m_nHeight > 0) {
        // A cell height: scale the em size by the face's cell-to-em ratio.
        QFont probe = f;
        probe.setPixelSize(100);
        int cell = QFontMetrics(probe).height();
        f.setPixelSize(std::max(1, int(std::lround(m_nHeight * 100.0 / std::max(cell, 1)))));
    } else {
        f.setPixelSize(13);
    }
    return f;
}

BOOL CPen::CreatePen(int, int nWidth, COLORREF crColor)
{
    m_nWidth = std::max(nWidth, 1);
    m_crColor = crColor;
    return TRUE;
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    CRect r(x1, y1, x2, y2);
    r.NormalizeRect();
    m_region = QRegion(ToQRect(r));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(const CRect* lpRect) { return CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }

BOOL CRgn::DeleteObject()
{
    m_region = QRegion();
    return TRUE;
}

CDC::CDC() { m_stockFont.CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr); }
CDC::~CDC() = default;

BOOL CDC::Attach(QImage* image, int dpiX, int dpiY, const QRegion& systemClip)
{
    m_pImage = image;
    m_nDpiX = dpiX;
    m_nDpiY = dpiY;
    m_systemClip = systemClip;
    if (m_pImage && m_pImage->format() != QImage::Format_RGB32) *m_pImage = m_pImage->convertToFormat(QImage::Format_RGB32);
    return m_pImage != nullptr;
}

void CDC::Detach() { m_pImage = nullptr; }

QRegion CDC::EffectiveClip() const
{
    if (!m_pImage) return QRegion();
    QRegion r(m_pImage->rect());
    if (!m_systemClip.isEmpty()) r &= m_systemClip;
    if (m_bHasClip) r &= m_clip;
    return r;
}

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old = m_ptCurrent;
    m_ptCurrent = CPoint(x, y);
    return old;
}

void CDC::PlotPixel(int x, int y, QRgb rgb, const QRegion& clip)
{
    if (clip.contains(QPoint(x, y))) reinterpret_cast<QRgb*>(m_pImage->scanLine(y))[x] = rgb;
}

BOOL CDC::LineTo(int x, int y)
{
    CPoint from = m_ptCurrent;
    m_ptCurrent = CPoint(x, y);
    if (!m_pImage) return TRUE;
    const CPen& pen = m_pPen ? *m_pPen : m_stockPen;
    QRegion clip = EffectiveClip();
    if (pen.m_nWidth > 1) {
        QPainter p(m_pImage);
        p.setClipRegion(clip);
        p.setPen(QPen(QColor(ToRgb(pen.m_crColor)), pen.m_nWidth));
        p.drawLine(from.x, from.y, x, y);
        return TRUE;
    }
    // Bresenham, the end point excluded: step i along the major axis puts the minor one at
    // floor((2 i dMinor + dMajor) / (2 dMajor)), so the steps outside the clip's bounds are
    // skipped, not walked (a trace zoomed far beyond the window costs what its visible part does).
    const QRgb rgb = ToRgb(pen.m_crColor);
    const QRect bounds = clip.boundingRect();
    if (bounds.isEmpty()) return TRUE;
    const bool single = clip.rectCount() == 1;
    const int64_t dx = std::abs(int64_t{x} - from.x), dy = std::abs(int64_t{y} - from.y);
    const int sx = from.x < x ? 1 : -1, sy = from.y < y ? 1 : -1;
    const bool steep = dy >= dx;
    const int64_t major = steep ? dy : dx, minor = steep ? dx : dy;
    const int majorFrom = steep ? from.y : from.x;
    const int majorSign = steep ? sy : sx;
    const int low = steep ? bounds.top() : bounds.left(), high = steep ? bounds.bottom() : bounds.right();
    // The steps whose major coordinate lies within the bounds.
    int64_t first = majorSign > 0 ? int64_t{low} - majorFrom : int64_t{majorFrom} - high;
    int64_t last = majorSign > 0 ? int64_t{high} - majorFrom : int64_t{majorFrom} - low;
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, major - 1);
    for (int64_t i = first; i <= last; ++i) {
        const int64_t m = (2 * i * minor + major) / (2 * major);
        const int px = static_cast<int>(steep ? from.x + sx * m : from.x + sx * i);
        const int py = static_cast<int>(steep ? from.y + sy * i : from.y + sy * m);
        if (single ? bounds.contains(px, py) : clip.contains(QPoint(px, py)))
            reinterpret_cast<QRgb*>(m_pImage->scanLine(py))[px] = rgb;
    }
    return TRUE;
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    if (!m_pImage) return TRUE;
    const CFont& font = m_pFont ? *m_pFont : m_stockFont;
    QFont qf = font.ToQFont(m_nDpiY);
    QPainter p(m_pImage);
    p.setClipRegion(EffectiveClip());
    p.setFont(qf);
    QFontMetrics fm(qf, m_pImage);
    QString text = ToQ(str);
    if (m_nBkMode == OPAQUE) p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), QColor(ToRgb(m_crBk)));
    p.setPen(QColor(ToRgb(m_crText)));
    p.drawText(x, y + fm.ascent(), text);
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& str) const
{
    const CFont& font = m_pFont ? *m_pFont : m_stockFont;
    QFont qf = font.ToQFont(m_nDpiY);
    QFontMetrics fm = m_pImage ? QFontMetrics(qf, m_pImage) : QFontMetrics(qf);
    return CSize(fm.horizontalAdvance(ToQ(str)), fm.height());
}

CFont* CDC::SelectObject(CFont* pFont)
{
    CFont* old = m_pFont ? m_pFont : &m_stockFont;
    m_pFont = pFont == &m_stockFont ? nullptr : pFont;
    return old;
}

CPen* CDC::SelectObject(CPen* pPen)
{
    CPen* old = m_pPen ? m_pPen : &m_stockPen;
    m_pPen = pPen == &m_stockPen ? nullptr : pPen;
    return old;
}

int CDC::SelectClipRgn(CRgn* pRgn)
{
    if (!pRgn) {
        m_bHasClip = false;
        m_clip = QRegion();
    } else {
        m_bHasClip = true;
        m_clip = pRgn->m_region;
    }
    QRegion eff = EffectiveClip();
    return eff.isEmpty() ? NULLREGION : eff.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int CDC::GetClipBox(CRect* lpRect) const
{
    QRegion eff = EffectiveClip();
    *lpRect = FromQRect(eff.boundingRect());
    return eff.isEmpty() ? NULLREGION : eff.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

COLORREF CDC::SetTextColor(COLORREF c) { return std::exchange(m_crText, c); }
COLORREF CDC::SetBkColor(COLORREF c) { return std::exchange(m_crBk, c); }
int CDC::SetBkMode(int nBkMode) { return std::exchange(m_nBkMode, nBkMode); }

void CDC::InvertRect(const CRect* lpRect)
{
    if (!m_pImage || !lpRect) return;
    CRect r = *lpRect;
    if (r.IsRectEmpty()) return;
    QRegion area = EffectiveClip() & QRegion(ToQRect(r));
    for (const QRect& rc : area) {
        for (int y = rc.top(); y <= rc.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(m_pImage->scanLine(y));
            for (int x = rc.left(); x <= rc.right(); ++x) line[x] ^= 0x00FFFFFFu;
        }
    }
}

void CDC::FillSolidRect(const CRect* lpRect, COLORREF crColor)
{
    if (!m_pImage || !lpRect || lpRect->IsRectEmpty()) return;
    QRgb rgb = ToRgb(crColor);
    QRegion area = EffectiveClip() & QRegion(ToQRect(*lpRect));
    for (const QRect& rc : area)
        for (int y = rc.top(); y <= rc.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(m_pImage->scanLine(y));
            std::fill(line + rc.left(), line + rc.right() + 1, rgb);
        }
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!m_pImage || !m_pImage->rect().contains(x, y)) return COLORREF(-1);
    return FromRgb(m_pImage->pixel(x, y));
}

int CDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex) {
    case LOGPIXELSX: return m_nDpiX;
    case LOGPIXELSY: return m_nDpiY;
    case HORZRES: return m_pImage ? m_pImage->width() : 0;
    case VERTRES: return m_pImage ? m_pImage->height() : 0;
    default: return 0;
    }
}

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    if (auto* view = dynamic_cast<CView*>(pWnd)) {
        int dpi = view->GetScreenDpi();
        Attach(&view->GetBackingImage(), dpi, dpi);
    }
}

CClientDC::~CClientDC()
{
    // The image changed behind the paint path: show it.
    if (m_pWnd && m_pWnd->m_hWnd) m_pWnd->m_hWnd->update();
}
