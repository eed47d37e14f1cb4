// Device contexts on an image or through a printer's painter: the drawing operations of the window
// system with its conventions (lines exclude their end point, text is placed by its top-left corner
// on an opaque background unless told otherwise, InvertRect inverts pixels so twice restores them).
#pragma once

#include "platform/framework/AfxTypes.h"

#include <QFont>
#include <QImage>
#include <QRegion>

class QPainter;

#include <memory>

class CWnd;

class CGdiObject {
public:
    virtual ~CGdiObject() = default;
    virtual BOOL DeleteObject() = 0;
};

// CreateFont's weight, character set, precision, quality and pitch-and-family values.
enum : int { FW_NORMAL = 400 };
enum : BYTE {
    ANSI_CHARSET = 0,
    OUT_DEFAULT_PRECIS = 0,
    CLIP_DEFAULT_PRECIS = 0,
    DEFAULT_QUALITY = 0,
    DEFAULT_PITCH = 0,
    FF_SWISS = 0x20,
};

class CFont : public CGdiObject {
public:
    // nHeight < 0: character height in device units; > 0: cell height; 0: a default size.
    // Weight 400 normal, 700 bold. Faces without a font fall back to the system's sans font.
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename);
    BOOL DeleteObject() override;
    // The font at a device resolution.
    QFont ToQFont(int dpiY) const;

private:
    BOOL m_bCreated = FALSE;
    int m_nHeight = 0;
    int m_nPointSize10 = 0;
    int m_nWeight = 400;
    bool m_bItalic = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    CString m_strFace;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    BOOL DeleteObject() override { return TRUE; }
    int m_nWidth = 1;
    COLORREF m_crColor = RGB(0, 0, 0);
};
enum : int { PS_SOLID = 0 };

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2);
    BOOL CreateRectRgnIndirect(const CRect* lpRect);
    // This region made from two others (RGN_AND, RGN_DIFF); returns its complexity.
    int CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode);
    BOOL DeleteObject() override;
    QRegion m_region;
};

// Region complexity results of the clip functions, and the ways to combine regions.
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { RGN_AND = 1, RGN_DIFF = 4 };

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Draws into image (not owned) at dpiX by dpiY pixels per inch. systemClip, when not empty,
    // bounds every operation (a paint's invalid region); SelectClipRgn narrows inside it.
    // Coordinates are the image's logical pixels: on an image of device pixel ratio 2 a line is one
    // device pixel wide and text is drawn at the device's resolution.
    BOOL Attach(QImage* image, int dpiX = 96, int dpiY = 96, const QRegion& systemClip = QRegion());
    // Draws through painter (not owned: a printer's page or its preview) as vector lines and text,
    // in logical units that the painter's transform takes to the page. bounds is the logical
    // picture, dpi the LOGPIXELSX/Y it is drawn at, unitsPerInch the logical units in an inch of
    // paper. A page cannot invert what it holds: InvertRect draws nothing, and a picture draws its
    // inverted colours itself (see IsPrinting).
    BOOL AttachPainter(QPainter* painter, const CRect& bounds, int dpi, double unitsPerInch);
    void Detach();
    // Logical units that make so many points on the target (a screen's at its LOGPIXELSY).
    int PointsToLogical(double points) const;
    // Device pixels per logical pixel when that is a whole number (an image at device pixel ratio
    // 2 gives 2), else 0; 1 through a painter.
    int GetWholeDeviceScale() const;
    // MoveTo and LineTo in device pixels, so that a picture can be finer than logical pixels (only
    // where GetWholeDeviceScale is not 0); the current position is kept in device pixels too.
    void MoveToDevice(int x, int y);
    BOOL LineToDevice(int x, int y);

    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint point) { return MoveTo(point.x, point.y); }
    CPoint GetCurrentPosition() const { return m_ptCurrent; }
    // Draws with the current pen from the current position up to, not including, (x, y).
    BOOL LineTo(int x, int y);
    BOOL LineTo(CPoint point) { return LineTo(point.x, point.y); }
    // Top-left at (x, y); background filled with the background colour when OPAQUE.
    BOOL TextOut(int x, int y, const CString& str);
    CSize GetTextExtent(const CString& str) const;

    // Returns the previous object; select it back before the selected one is destroyed.
    CFont* SelectObject(CFont* pFont);
    CPen* SelectObject(CPen* pPen);
    // Same as SelectClipRgn.
    int SelectObject(CRgn* pRgn) { return SelectClipRgn(pRgn); }
    // Null removes the clip region. Returns the region's complexity.
    int SelectClipRgn(CRgn* pRgn);
    int GetClipBox(CRect* lpRect) const;

    COLORREF SetTextColor(COLORREF crColor);
    int SetBkMode(int nBkMode);

    // Inverts every pixel's colour inside the rectangle and the clip.
    void InvertRect(const CRect* lpRect);
    void InvertRect(const CRect& rect) { InvertRect(&rect); }
    void FillSolidRect(const CRect* lpRect, COLORREF crColor);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF crColor)
    {
        CRect r(x, y, x + cx, y + cy);
        FillSolidRect(&r, crColor);
    }
    COLORREF GetPixel(int x, int y) const;

    // LOGPIXELSX/Y: the resolution given to Attach; HORZRES/VERTRES: the image size.
    int GetDeviceCaps(int nIndex) const;
    BOOL IsPrinting() const { return m_bPrinting; }
    BOOL m_bPrinting = FALSE;

private:
    QRegion EffectiveClip() const;
    // The clip and a rectangle in the image's device pixels.
    QRegion DeviceClip() const;
    QRegion ToDevice(const QRegion& region) const;
    // Bresenham in device pixels, the end point excluded, only the steps inside clip's bounds.
    void PlotLine(CPoint from, CPoint to, QRgb rgb, const QRegion& clip);
    // The painter clipped as this context is, drawing with its clip applied once per change.
    QPainter& ClippedPainter();

    QImage* m_pImage = nullptr;
    QPainter* m_pPainter = nullptr;
    QRect m_bounds;         // the target in logical units
    double m_dScale = 1.0;  // the image's device pixels per logical pixel
    double m_dUnitsPerInch = 96.0;
    QRegion m_appliedClip;  // what the painter was last clipped to
    bool m_bClipApplied = false;
    int m_nDpiX = 96;
    int m_nDpiY = 96;
    QRegion m_systemClip;
    QRegion m_clip;
    bool m_bHasClip = false;
    CPoint m_ptCurrent;
    CPoint m_ptDevice;  // MoveToDevice's
    CFont m_stockFont;
    CFont* m_pFont = nullptr;
    CPen m_stockPen;
    CPen* m_pPen = nullptr;
    COLORREF m_crText = RGB(0, 0, 0);
    COLORREF m_crBk = RGB(255, 255, 255);
    int m_nBkMode = OPAQUE;
};

// A device context on a window's client area (for a view, its backing image); the screen shows
// what was drawn once the context is gone.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

private:
    CWnd* m_pWnd;
};
