// Device contexts on images: lines and inversion pixel by pixel (exact, as the window system
// draws them), text through QPainter; on a printer's painter everything through the painter.
#include "platform/framework/AfxImpl.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// COLORREF keeps red in its low byte while QRgb keeps blue there, so a colour must pass through
// these two whenever it crosses to or from Qt: RGB(255, 0, 0) is 0x000000FF and becomes
// 0xFFFF0000, with qRgb setting alpha to 255.
QRgb ToRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromRgb(QRgb c) { return RGB(qRed(c), qGreen(c), qBlue(c)); }

QString FaceFor(const CString& face)
{
    if (face.empty() || face == "MS Sans Serif" || face == "MS Shell Dlg" || face == "System")
        return QStringLiteral("Sans Serif");
    return ToQ(face);
}

}  // namespace

BOOL CFont::CreateFont(int nHeight, int, int, int, int nWeight, BYTE bItalic, BYTE bUnderline, BYTE cStrikeOut, BYTE,
                       BYTE, BYTE, BYTE, BYTE, LPCTSTR lpszFacename)
{
    m_nHeight = nHeight;
    m_nPointSize10 = 0;
    // Zero or a negative weight means normal; other values are held to 1..1000, the range QFont
    // takes.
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
    // Only the flag is cleared: the attributes stay, and a second call returns FALSE.
    BOOL was = m_bCreated;
    m_bCreated = FALSE;
    return was;
}

// Sizes are set in pixels, so the result does not depend on the resolution passed in.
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
        // Measured at 100 pixels for precision: if the face's cell is 125 high there, a requested
        // cell of 20 gives 20 * 100 / 125 = 16 pixels. The two max calls avoid a division by zero
        // and a pixel size of 0, which Qt rejects.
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
    // Width 0 becomes 1, which sends LineTo on an image down its exact pixel path.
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

BOOL CRgn::CreateRectRgnIndirect(const CRect* lpRect)
{
    return CreateRectRgn(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    switch (nCombineMode) {
    // The result is complete before it is assigned, so this region may itself be one of the
    // operands. An unknown mode leaves it unchanged.
    case RGN_AND: m_region = pRgn1->m_region & pRgn2->m_region; break;
    case RGN_DIFF: m_region = pRgn1->m_region - pRgn2->m_region; break;
    default: return RGN_ERROR;
    }
    return m_region.isEmpty() ? NULLREGION : m_region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL CRgn::DeleteObject()
{
    m_region = QRegion();
    return TRUE;
}

CDC::CDC() { m_stockFont.CreateFont(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, nullptr); }
CDC::~CDC() = default;

BOOL CDC::Attach(QImage* image, int dpiX, int dpiY, const QRegion& systemClip)
{
    // The pointers are set before the null check, so after a failed call the drawing methods find
    // no target. The selected pen, font and clip region carry over from any earlier target.
    m_pImage = image;
    m_pPainter = nullptr;
    m_nDpiX = dpiX;
    m_nDpiY = dpiY;
    m_systemClip = systemClip;
    if (!m_pImage) return FALSE;
    // Converts the caller's own image in place, because the pixel loops write whole 32-bit QRgb
    // values straight into its rows.
    if (m_pImage->format() != QImage::Format_RGB32) *m_pImage = m_pImage->convertToFormat(QImage::Format_RGB32);
    m_dScale = m_pImage->devicePixelRatio();
    // Rounded down so that each logical pixel lies wholly inside the image: 301 device pixels at
    // ratio 2 give 150 logical ones.
    m_bounds =
        QRect(0, 0, int(std::floor(m_pImage->width() / m_dScale)), int(std::floor(m_pImage->height() / m_dScale)));
    return TRUE;
}

BOOL CDC::AttachPainter(QPainter* painter, const CRect& bounds, int dpi, double unitsPerInch)
{
    m_pImage = nullptr;
    m_pPainter = painter;
    m_nDpiX = m_nDpiY = dpi;
    m_dUnitsPerInch = unitsPerInch;
    m_dScale = 1.0;
    m_bounds = ToQRect(bounds);
    m_systemClip = QRegion();
    // A new painter has not been given any clip yet, so ClippedPainter must set it even if it
    // equals the one last applied.
    m_bClipApplied = false;
    return painter != nullptr;
}

void CDC::Detach()
{
    m_pImage = nullptr;
    m_pPainter = nullptr;
}

int CDC::PointsToLogical(double points) const
{
    // A point is 1/72 inch: 12 points at 96 units per inch give 16.
    return int(std::lround(points * (m_pPainter ? m_dUnitsPerInch : m_nDpiY) / 72.0));
}

QRegion CDC::EffectiveClip() const
{
    if (!m_pImage && !m_pPainter) return QRegion();
    QRegion r(m_bounds);
    // An empty system clip means no limit, whereas an empty selected region, marked by m_bHasClip,
    // shuts out all drawing.
    if (!m_systemClip.isEmpty()) r &= m_systemClip;
    if (m_bHasClip) r &= m_clip;
    return r;
}

QRegion CDC::ToDevice(const QRegion& region) const
{
    if (m_dScale == 1.0) return region;
    QRegion device;
    for (const QRect& r : region) {
        // Both edges are rounded down by the same rule, so neighbouring logical pixels meet
        // without gap or overlap. At scale 1.5 pixel 0 covers device column 0 and pixel 1 covers
        // columns 1 and 2. QRect's right and bottom are inclusive, hence the + 1.
        const int left = int(std::floor(r.left() * m_dScale)), top = int(std::floor(r.top() * m_dScale));
        const int right = int(std::floor((r.right() + 1) * m_dScale)),
                  bottom = int(std::floor((r.bottom() + 1) * m_dScale));
        device |= QRect(left, top, right - left, bottom - top);
    }
    return device;
}

QRegion CDC::DeviceClip() const { return ToDevice(EffectiveClip()); }

QPainter& CDC::ClippedPainter()
{
    const QRegion clip = EffectiveClip();
    if (!m_bClipApplied || clip != m_appliedClip) {
        m_pPainter->setClipRegion(clip);
        m_appliedClip = clip;
        m_bClipApplied = true;
    }
    return *m_pPainter;
}

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old = m_ptCurrent;
    m_ptCurrent = CPoint(x, y);
    return old;
}

BOOL CDC::LineTo(int x, int y)
{
    CPoint from = m_ptCurrent;
    // The position moves even when there is no target to draw on.
    m_ptCurrent = CPoint(x, y);
    const CPen& pen = m_pPen ? *m_pPen : m_stockPen;
    if (m_pPainter) {
        QPainter& p = ClippedPainter();
        // Flat caps keep a wide pen from reaching past the line's ends.
        p.setPen(QPen(QColor(ToRgb(pen.m_crColor)), pen.m_nWidth, Qt::SolidLine, Qt::FlatCap));
        // Through the pixels' centres, as the window's pixels are lit.
        p.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(x + 0.5, y + 0.5));
        return TRUE;
    }
    if (!m_pImage) return TRUE;
    if (pen.m_nWidth > 1) {
        QPainter p(m_pImage);
        p.setClipRegion(EffectiveClip());
        p.setPen(QPen(QColor(ToRgb(pen.m_crColor)), pen.m_nWidth));
        p.drawLine(from.x, from.y, x, y);
        return TRUE;
    }
    // The end points are scaled, not the width: at scale 2 a line from x = 0 to 10 lights device
    // columns 0 to 19, one device pixel thick.
    auto device = [this](CPoint point) {
        return CPoint(int(std::floor(point.x * m_dScale)), int(std::floor(point.y * m_dScale)));
    };
    PlotLine(device(from), device(CPoint(x, y)), ToRgb(pen.m_crColor), DeviceClip());
    return TRUE;
}

int CDC::GetWholeDeviceScale() const
{
    const double whole = std::round(m_dScale);
    // A ratio of 1.5 rounds to 2, differs from it and so gives 0.
    return whole >= 1 && whole == m_dScale ? int(whole) : 0;
}

void CDC::MoveToDevice(int x, int y) { m_ptDevice = CPoint(x, y); }

BOOL CDC::LineToDevice(int x, int y)
{
    const CPoint from = std::exchange(m_ptDevice, CPoint(x, y));
    if (m_pPainter) {
        // Through a painter the scale is 1, so device and logical positions agree. LineTo starts
        // from m_ptCurrent, which is therefore lent to it and then put back, keeping the two
        // positions independent.
        const CPoint logical = m_ptCurrent;
        m_ptCurrent = from;
        LineTo(x, y);
        m_ptCurrent = logical;
        return TRUE;
    }
    const CPen& pen = m_pPen ? *m_pPen : m_stockPen;
    // The pen gives only its colour here; its width is not used on an image.
    if (m_pImage) PlotLine(from, CPoint(x, y), ToRgb(pen.m_crColor), DeviceClip());
    return TRUE;
}

void CDC::PlotLine(CPoint from, CPoint to, QRgb rgb, const QRegion& clip)
{
    // Step i along the major axis puts the minor one at floor((2 i dMinor + dMajor) / (2 dMajor)),
    // which is where Bresenham's steps land, so the steps outside the clip's bounds are skipped,
    // not walked: a trace zoomed far beyond the window costs what its visible part does.
    const QRect bounds = clip.boundingRect();
    if (bounds.isEmpty()) return;
    const bool single = clip.rectCount() == 1;
    // Widened to 64 bits first, since the difference of two ints may not fit an int.
    const int64_t dx = std::abs(int64_t{to.x} - from.x), dy = std::abs(int64_t{to.y} - from.y);
    const int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
    const bool steep = dy >= dx;
    const int64_t major = steep ? dy : dx, minor = steep ? dx : dy;
    const int majorFrom = steep ? from.y : from.x;
    const int majorSign = steep ? sy : sx;
    const int low = steep ? bounds.top() : bounds.left(), high = steep ? bounds.bottom() : bounds.right();
    // The steps whose major coordinate lies within the bounds.
    const int64_t first = std::max<int64_t>(majorSign > 0 ? int64_t{low} - majorFrom : int64_t{majorFrom} - high, 0);
    // The limit major - 1 leaves out the end point. With columns 100 to 199 visible, a line from x
    // = -1000 to 5000 runs only steps 1100 to 1199.
    const int64_t last =
        std::min<int64_t>(majorSign > 0 ? int64_t{high} - majorFrom : int64_t{majorFrom} - low, major - 1);
    // m and its remainder carried from step to step, as the division would give them.
    const int64_t twiceMajor = 2 * major;
    // From (0, 0) to (5, 2), m is floor((4 i + 5) / 10), that is 0, 0, 1, 1, 2 for steps 0 to 4.
    // Starting at a later step gives the same pixels, so a partial repaint matches the full line.
    int64_t m = (2 * first * minor + major) / twiceMajor;
    int64_t remainder = (2 * first * minor + major) % twiceMajor;
    // Once, not per pixel: scanLine() checks whether the image must be detached each time.
    uchar* const bits = m_pImage->bits();
    const qsizetype stride = m_pImage->bytesPerLine();
    for (int64_t i = first; i <= last; ++i) {
        const int px = static_cast<int>(steep ? from.x + sx * m : from.x + sx * i);
        const int py = static_cast<int>(steep ? from.y + sy * i : from.y + sy * m);
        // The step range bounds only the major coordinate, so the minor one is tested for each
        // pixel; this also keeps the write inside the image. A single rectangle takes the cheaper
        // test.
        if (single ? bounds.contains(px, py) : clip.contains(QPoint(px, py)))
            reinterpret_cast<QRgb*>(bits + py * stride)[px] = rgb;
        remainder += 2 * minor;
        // One subtraction is enough: minor never exceeds major, so m rises by at most 1 a step.
        if (remainder >= twiceMajor) {
            remainder -= twiceMajor;
            ++m;
        }
    }
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    if (!m_pImage && !m_pPainter) return TRUE;
    const CFont& font = m_pFont ? *m_pFont : m_stockFont;
    const QFont qf = font.ToQFont(m_nDpiY);
    const QString text = ToQ(str);
    // Shared by both targets, which differ only in painter and metrics. Qt places text by its
    // baseline, so the ascent is added to make y the top.
    auto draw = [&](QPainter& p, const QFontMetrics& fm) {
        p.setFont(qf);
        if (m_nBkMode == OPAQUE)
            p.fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), QColor(ToRgb(m_crBk)));
        p.setPen(QColor(ToRgb(m_crText)));
        p.drawText(x, y + fm.ascent(), text);
    };
    if (m_pPainter) {
        draw(ClippedPainter(), QFontMetrics(qf));
        return TRUE;
    }
    // The painter takes the image's logical pixels to its device pixels itself.
    QPainter p(m_pImage);
    p.setClipRegion(EffectiveClip());
    draw(p, QFontMetrics(qf, m_pImage));
    return TRUE;
}

CSize CDC::GetTextExtent(const CString& str) const
{
    const CFont& font = m_pFont ? *m_pFont : m_stockFont;
    QFont qf = font.ToQFont(m_nDpiY);
    // Must choose the metrics as TextOut does, or measured text would not match what is drawn.
    QFontMetrics fm = m_pImage ? QFontMetrics(qf, m_pImage) : QFontMetrics(qf);
    return CSize(fm.horizontalAdvance(ToQ(str)), fm.height());
}

CFont* CDC::SelectObject(CFont* pFont)
{
    // The stock font stands for "none selected", so callers get a non-null pointer they can select
    // back. It points into this context and must not be used after the context is gone.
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
        // The region is copied, so pRgn may be changed or destroyed afterwards.
        m_clip = pRgn->m_region;
    }
    // The result describes the whole clip, target bounds and system clip included, not just pRgn.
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
int CDC::SetBkMode(int nBkMode) { return std::exchange(m_nBkMode, nBkMode); }

void CDC::InvertRect(const CRect* lpRect)
{
    if (!m_pImage || !lpRect || lpRect->IsRectEmpty()) return;
    const QRegion area = ToDevice(EffectiveClip() & QRegion(ToQRect(*lpRect)));
    for (const QRect& rc : area) {
        for (int y = rc.top(); y <= rc.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(m_pImage->scanLine(y));
            // Flips the colour bits and leaves the top byte alone. A QRegion's rectangles do not
            // overlap, so no pixel is flipped twice in one call.
            for (int x = rc.left(); x <= rc.right(); ++x) line[x] ^= 0x00FFFFFFu;
        }
    }
}

void CDC::FillSolidRect(const CRect* lpRect, COLORREF crColor)
{
    if (!lpRect || lpRect->IsRectEmpty()) return;
    if (m_pPainter) {
        ClippedPainter().fillRect(ToQRect(*lpRect), QColor(ToRgb(crColor)));
        return;
    }
    if (!m_pImage) return;
    const QRgb rgb = ToRgb(crColor);
    const QRegion area = ToDevice(EffectiveClip() & QRegion(ToQRect(*lpRect)));
    for (const QRect& rc : area)
        for (int y = rc.top(); y <= rc.bottom(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(m_pImage->scanLine(y));
            // rc.right() is the last column inside, while std::fill wants one past it.
            std::fill(line + rc.left(), line + rc.right() + 1, rgb);
        }
}

COLORREF CDC::GetPixel(int x, int y) const
{
    // Outside the target, or through a painter, the result is 0xFFFFFFFF. At scale 2 the top-left
    // device pixel of the logical one is read.
    if (!m_pImage || !m_bounds.contains(x, y)) return COLORREF(-1);
    return FromRgb(m_pImage->pixel(int(std::floor(x * m_dScale)), int(std::floor(y * m_dScale))));
}

int CDC::GetDeviceCaps(int nIndex) const
{
    switch (nIndex) {
    case LOGPIXELSX: return m_nDpiX;
    case LOGPIXELSY: return m_nDpiY;
    case HORZRES: return m_bounds.width();
    case VERTRES: return m_bounds.height();
    default: return 0;
    }
}

CClientDC::CClientDC(CWnd* pWnd) : m_pWnd(pWnd)
{
    // Only a view has an image to attach; for another window the context stays without a target
    // and its drawing calls do nothing.
    if (auto* view = dynamic_cast<CView*>(pWnd)) {
        int dpi = view->GetScreenDpi();
        Attach(&view->GetBackingImage(), dpi, dpi);
    }
}

// Reads m_pWnd, so the window object must outlive this context. update() schedules a repaint
// instead of painting at once.
CClientDC::~CClientDC()
{
    // The image changed behind the paint path: show it.
    if (m_pWnd && m_pWnd->m_hWnd) m_pWnd->m_hWnd->update();
}
