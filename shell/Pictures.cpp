// The pictures of tool bar 128 and of the position bar, drawn as pixel grids in the 16-colour palette.
#include "Pictures.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// One letter per pixel: '.' the grey ground, left transparent so the bar's own face shows through it,
// 's' silver, 'k' black, 'w' white, 'g' grey, 'y' yellow, 'o' olive, 'G' green, 'b' navy, 'r' red.
QRgb PaletteColour(char c)
{
    // Letters are case-sensitive: 'g' is grey and 'G' is green. The colours made with qRgb are
    // fully opaque.
    switch (c) {
    case 'k': return qRgb(0, 0, 0);
    case 'w': return qRgb(255, 255, 255);
    case 'g': return qRgb(128, 128, 128);
    case 'y': return qRgb(255, 255, 0);
    case 'o': return qRgb(128, 128, 0);
    case 'G': return qRgb(0, 255, 0);
    case 'b': return qRgb(0, 0, 128);
    case 'r': return qRgb(255, 0, 0);
    // Alpha 0 makes the pixel fully transparent, which needs an image format that keeps alpha,
    // such as the ARGB32 used in FromGrid.
    case '.': return qRgba(0, 0, 0, 0);
    // Silver 's' has no case of its own and arrives here, as does a letter the palette lacks, so a
    // mistyped grid draws a silver pixel instead of failing.
    default: return qRgb(192, 192, 192);
    }
}

// Tool bar 128, in button order.
constexpr const char* kToolBarGrids[kToolBarPictures][kToolBarPictureHeight] = {
    {
        // New
        "................",
        "...kkkkkkk......",
        "...kwwwwwkk.....",
        "...kwwwwwkwk....",
        "...kwwwwwkkkk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kwwwwwwwwk...",
        "...kkkkkkkkkk...",
        "................",
    },
    {
        // Open
        "................",
        "..........kkk...",
        ".kkkk....k...k.k",
        "kooook.......kkk",
        "kooooookkkkkkkkk",
        "koooooooooook...",
        "koooookkkkkkkkkk",
        "kooookyyyyyyyyk.",
        "koookyyyyyyyyk..",
        "kookyyyyyyyyk...",
        "kokyyyyyyyyk....",
        "kkyyyyyyyyk.....",
        "kkkkkkkkkk......",
        "................",
        "................",
    },
    {
        // Save
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kbbwwwwwwwwbbk.",
        ".kbbwggggggwbbk.",
        ".kbbwwwwwwwwbbk.",
        ".kbbwggggggwbbk.",
        ".kbbwwwwwwwwbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbbbbbbbbbbk.",
        ".kbbbwwwwwwbbbk.",
        ".kbbbwwkkwwbbbk.",
        ".kbbbwwkkwwbbbk.",
        ".kbbbwwwwwwbbbk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    },
    {
        // Cut
        "................",
        "....k.....k.....",
        "....k.....k.....",
        ".....k...k......",
        ".....k...k......",
        "......k.k.......",
        "......k.k.......",
        ".......k........",
        "......b.b.......",
        "..bbb.b.b.bbb...",
        ".b...bb.bb...b..",
        ".b....b.b....b..",
        ".b...b...b...b..",
        "..bbb.....bbb...",
        "................",
    },
    {
        // Copy
        "................",
        ".kkkkkkkk.......",
        ".kwwwwwwk.......",
        ".kwbbbwwk.......",
        ".kwwwwkkkkkkkkk.",
        ".kwbbbkwwwwwwwk.",
        ".kwwwwkwwwwwwwk.",
        ".kwbbbkwbbbbwwk.",
        ".kwwwwkwwwwwwwk.",
        ".kwbbbkwbbbbbwk.",
        ".kkkkkkwwwwwwwk.",
        "......kwbbbbwwk.",
        "......kwwwwwwwk.",
        "......kwwwwwwwk.",
        "......kkkkkkkkk.",
    },
    {
        // Paste
        "....kkkkk.......",
        ".kkkkgggkkkk....",
        ".kookkkkkook....",
        ".koooooooook....",
        ".koooooooook....",
        ".koookkkkkkkkk..",
        ".koookwwwwwwwk..",
        ".koookwbbbbbwk..",
        ".koookwwwwwwwk..",
        ".koookwbbbbwwk..",
        ".koookwwwwwwwk..",
        ".koookwbbbbbwk..",
        ".koookwwwwwwwk..",
        ".kkkkkkkkkkkkk..",
        "................",
    },
    {
        // Print
        "................",
        "....kkkkkkkk....",
        "....kwwwwwwk....",
        "....kwbbbbwk....",
        "....kwwwwwwk....",
        "..kkkkkkkkkkkk..",
        ".kwwwwwwwwwwwwk.",
        ".kssssssssssssk.",
        ".ksssssssssGGsk.",
        ".kggggggggggggk.",
        ".kkkkkkkkkkkkkk.",
        "...kwwwwwwwwk...",
        "...kwbbbbbbwk...",
        "...kkkkkkkkkk...",
        "................",
    },
    {
        // About
        "................",
        ".....kkkkkk.....",
        "....kyyyyyyk....",
        "...kyyykkyyyk...",
        "...kyyk..kyyk...",
        "....kk...kyyk...",
        ".........kyyk...",
        "........kyyk....",
        ".......kyyk.....",
        "......kyyk......",
        "......kyyk......",
        "......kkkk......",
        "......kyyk......",
        "......kyyk......",
        "......kkkk......",
    },
    {
        // Back one screen
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkskkkkkskk",
        "kkkkkksskkkksskk",
        "kkkkkssskkkssskk",
        "kkkksssskksssskk",
        "kkkssssskssssskk",
        "kksssssssssssskk",
        "kkkssssskssssskk",
        "kkkksssskksssskk",
        "kkkkkssskkkssskk",
        "kkkkkksskkkksskk",
        "kkkkkkkskkkkkskk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Back one inch
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkskkkkk",
        "kkkkkkkkksskkkkk",
        "kkkkkkkkssskkkkk",
        "kkkkkkksssskkkkk",
        "kkkkkkssssskkkkk",
        "kkkkksssssskkkkk",
        "kkkkkkssssskkkkk",
        "kkkkkkksssskkkkk",
        "kkkkkkkkssskkkkk",
        "kkkkkkkkksskkkkk",
        "kkkkkkkkkkskkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Play selection
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkGGkGkkkkkkGGkk",
        "kkGGkGGkkkkkGGkk",
        "kkGGkGGGkkkkGGkk",
        "kkGGkGGGGkkkGGkk",
        "kkGGkGGGGGkkGGkk",
        "kkGGkGGGGGGkGGkk",
        "kkGGkGGGGGkkGGkk",
        "kkGGkGGGGkkkGGkk",
        "kkGGkGGGkkkkGGkk",
        "kkGGkGGkkkkkGGkk",
        "kkGGkGkkkkkkGGkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Play all
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkksskGkkkkkkkkk",
        "kkksskGGkkkkkkkk",
        "kkksskGGGkkkkkkk",
        "kkksskGGGGkkkkkk",
        "kkksskGGGGGkkkkk",
        "kkksskGGGGGGkkkk",
        "kkksskGGGGGkkkkk",
        "kkksskGGGGkkkkkk",
        "kkksskGGGkkkkkkk",
        "kkksskGGkkkkkkkk",
        "kkksskGkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Stop playing
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkssssssssskkkk",
        "kkkssssssssskkkk",
        "kkkssssssssskkkk",
        "kkkssssssssskkkk",
        "kkkssssssssskkkk",
        "kkkssssssssskkkk",
        "kkkssssssssskkkk",
        "kkkssssssssskkkk",
        "kkkssssssssskkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Forward one inch
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkskkkkkksskkk",
        "kkkksskkkkksskkk",
        "kkkkssskkkksskkk",
        "kkkksssskkksskkk",
        "kkkkssssskksskkk",
        "kkkkssssssksskkk",
        "kkkkssssskksskkk",
        "kkkksssskkksskkk",
        "kkkkssskkkksskkk",
        "kkkksskkkkksskkk",
        "kkkkskkkkkksskkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Forward one screen
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkskkkkkskkkkkkk",
        "kksskkkksskkkkkk",
        "kkssskkkssskkkkk",
        "kksssskksssskkkk",
        "kkssssskssssskkk",
        "kksssssssssssskk",
        "kkssssskssssskkk",
        "kksssskksssskkkk",
        "kkssskkkssskkkkk",
        "kksskkkksskkkkkk",
        "kkskkkkkskkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Zoom in horizontally
        "kkkkkkkkkkkkkkkk",
        "kkkkGGkkkkkkkkkk",
        "kkkGkkGkkkkkkkkk",
        "kkGkkkkGkkkkkkkk",
        "kGkkkkkkGkkkkkkk",
        "kkkkkkkkkGkkkkGk",
        "kkkkkkkkkkGkkGkk",
        "kkkkkkkkkkkGGkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkGkkkkkkkkGkkk",
        "kkGkkkkkkkkkkGkk",
        "kGGGGGGGGGGGGGGk",
        "kkGkkkkkkkkkkGkk",
        "kkkGkkkkkkkkGkkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Zoom out horizontally
        "kkkkkkkkkkkkkkkk",
        "kkkkkykkkkykkkkk",
        "kkkkkyyykkyykkkk",
        "kkkkkykykkykkkkk",
        "kkkkyykykyykkkkk",
        "kkkkkkkykykkkkkk",
        "kkkkkkkykykkkkkk",
        "kkkkkkkkyykkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkkykkkkkkkkykkk",
        "kkkkykkkkkkykkkk",
        "kyyyyykkkkyyyyyk",
        "kkkkykkkkkkykkkk",
        "kkkykkkkkkkkykkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Zoom in vertically
        "kkkkkkkkkkkkkkkk",
        "kkkGkkkkkkkkkGkk",
        "kkkGGGkkkkkkGGGk",
        "kkGGkGkkkkkGkGkG",
        "kkGkkGkkkkkkkGkk",
        "kkGkkGGkkkkkkGkk",
        "kkGkkkGkkkkkkGkk",
        "kGGkkkGkkkkkkGkk",
        "kkkkkkGkkkkkkGkk",
        "kkkkkkGGkkkkkGkk",
        "kkkkkkkGkkkkkGkk",
        "kkkkkkkGkGkGkGkG",
        "kkkkkkkGkGkkGGGk",
        "kkkkkkkkGGkkkGkk",
        "kkkkkkkkkkkkkkkk",
    },
    {
        // Zoom out vertically
        "kkkkkkkykkkkkkkk",
        "kkkkkkkykkkkkkkk",
        "kkkkkykykykkkkkk",
        "kkkkkkyyykkkkkkk",
        "kkkkkkkykkkkkkkk",
        "kkkkkkkkkkkkkkkk",
        "kkyykkkkkyykkkkk",
        "kykkyykkykkyykkk",
        "kkkkkkyykkkkkyyk",
        "kkkkkkkkkkkkkkkk",
        "kkkkkkkykkkkkkkk",
        "kkkkkkyyykkkkkkk",
        "kkkkkykykykkkkkk",
        "kkkkkkkykkkkkkkk",
        "kkkkkkkykkkkkkkk",
    },
    {
        // Configure denoising
        "kkkkkkkkkkkkkkkk",
        "kkykkkkkkkkkkkkk",
        "kykykkkkkkkkkkkk",
        "kkkkykkkkkkkkkkk",
        "kkkkkkkkyykkkkkk",
        "kkkkkykykkkkkkkk",
        "kkkkkkykkkykkkkk",
        "kkkkkkkkkkkkkkkk",
        "kykkkkkkkkkykkyk",
        "kykkkkkkkkkkkkyk",
        "kykkkkkkkkkkkkyk",
        "kkykkkkkkkkkkykk",
        "kkkykkkkkkkkykkk",
        "kkkkyyyyyyyykkkk",
        "kkkkkkkkkkkkkkkk",
    },
};

// Bitmaps 136 to 139, in that order.
constexpr const char* kPositionGrids[kPositionPictures][kPositionPictureHeight] = {
    {
        // selection start (bitmap 136)
        "................",
        "...rrrrrrrrr....",
        "....rrrrrrr.....",
        ".....rrrrr......",
        "......rrr.......",
        ".......r........",
        ".......r........",
        ".......r........",
        ".......r........",
        ".......r........",
        ".......r........",
        ".......r........",
        ".......r........",
        ".......r........",
        ".......r........",
        ".......r........",
        "................",
    },
    {
        // selection end (bitmap 137)
        "................",
        "...kkkkkkkkk....",
        "....kkkkkkk.....",
        ".....kkkkk......",
        "......kkk.......",
        ".......k........",
        ".......k........",
        ".......k........",
        ".......k........",
        ".......k........",
        ".......k........",
        ".......k........",
        ".......k........",
        ".......k........",
        ".......k........",
        ".......k........",
        "................",
    },
    {
        // selection length (bitmap 138)
        "................",
        "................",
        "................",
        ".rr..........kk.",
        ".rrr........kkk.",
        ".rrrr......kkkk.",
        ".rrrrr....kkkkk.",
        ".rrrrrr..kkkkkk.",
        ".rrrrrrrkkkkkkk.",
        ".rrrrrr..kkkkkk.",
        ".rrrrr....kkkkk.",
        ".rrrr......kkkk.",
        ".rrr........kkk.",
        ".rr..........kk.",
        "................",
        "................",
        "................",
    },
    {
        // window width (bitmap 139)
        "................",
        "................",
        ".kk..........kk.",
        ".kk..........kk.",
        ".kk..........kk.",
        ".kk.rrrrrrrr.kk.",
        ".kk.rrrrrrrr.kk.",
        ".kk.rrrrrrrr.kk.",
        ".kk.rrrrrrrr.kk.",
        ".kk.rrrrrrrr.kk.",
        ".kk.rrrrrrrr.kk.",
        ".kk.rrrrrrrr.kk.",
        ".kk..........kk.",
        ".kk..........kk.",
        ".kk..........kk.",
        "................",
        "................",
    },
};

// Turns a grid into an image, one letter to one pixel, with rows[y][x] becoming the pixel at (x,
// y). rows must hold height strings of at least width letters each; nothing is checked, and a
// shorter row would be read past its end. In the second row of New, "...kkkkkkk......", pixels 0
// to 2 are transparent, 3 to 9 black and 10 to 15 transparent again.
QImage FromGrid(const char* const* rows, int width, int height)
{
    // A new QImage holds undefined pixels. The loops set every one, so no fill is needed.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, PaletteColour(rows[y][x]));
    return image;
}

}  // namespace

// Lays the button pictures side by side in one image, in the order of kToolBarGrids, which has to
// match the order of the commands in kToolBarButtons. The strip is drawn afresh on each call and
// nothing is kept between calls.
QImage ToolBarStrip()
{
    QImage strip(kToolBarPictureWidth * kToolBarPictures, kToolBarPictureHeight, QImage::Format_ARGB32);
    for (int i = 0; i < kToolBarPictures; ++i) {
        const QImage picture = FromGrid(kToolBarGrids[i], kToolBarPictureWidth, kToolBarPictureHeight);
        // Pixels are copied one by one, alpha included. Picture i begins at x = i *
        // kToolBarPictureWidth, so with pictures 16 wide, Cut, number 3, fills columns 48 to 63.
        // The pictures cover the strip without gaps, so it needs no fill beforehand. Painting them
        // with QPainter would by default blend the transparent pixels with the strip's undefined
        // ones.
        for (int y = 0; y < kToolBarPictureHeight; ++y)
            for (int x = 0; x < kToolBarPictureWidth; ++x)
                strip.setPixel(i * kToolBarPictureWidth + x, y, picture.pixel(x, y));
    }
    return strip;
}

// index is the place in kPositionGrids, from 0 to kPositionPictures - 1, and is not checked; the
// lambdas in kBitmaps pass 0 to 3. The bitmap number is 136 + index, so index 2 is the selection
// length, bitmap 138.
QImage PositionBarPicture(int index)
{
    return FromGrid(kPositionGrids[index], kPositionPictureWidth, kPositionPictureHeight);
}

namespace {

// Draws a fading sine across box in the painter's current pen, as an open path of 64 straight
// pieces. drawPath also fills the path with the current brush, so the caller has to set no brush
// or one that matches the ground. The curve starts at the middle of the left edge, and for a whole
// or half number of cycles it ends at the middle of the right edge.
void DrawWave(QPainter& painter, const QRectF& box, double cycles)
{
    QPainterPath path;
    const int steps = 64;
    // The bound is inclusive, so 65 points are made and the last, at t = 1, lies on the right
    // edge.
    for (int i = 0; i <= steps; ++i) {
        // i is converted before the division; as integers, i / steps would be 0 until the last
        // point.
        const double t = double(i) / steps;
        // A decaying tone, so the picture reads as a recording rather than a test signal.
        const double y = std::sin(t * cycles * 2 * M_PI) * (1.0 - 0.6 * t);
        // y is positive upwards while the painter's y grows downwards, hence the minus sign. The
        // fade takes the amplitude from 1.0 at the left to 0.4 at the right. In the application
        // icon's box, i = 16 gives t = 0.25, a sine of -1 and y = -0.85, so the point is (4 + 6,
        // 15.5 + 0.85 * 8.5), about (10, 22.7).
        const QPointF p(box.left() + t * box.width(), box.center().y() - y * box.height() / 2);
        // The first point has to be a move; a line added to an empty path would start at (0, 0)
        // and leave a stray stroke.
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    painter.drawPath(path);
}

}  // namespace

// A default argument on the other overload would not replace this one: kIcons stores a pointer to
// a function without parameters, and a function pointer does not carry defaults.
QImage ApplicationIcon() { return ApplicationIcon(32); }

// The coordinates below are written for a 32 by 32 picture, and the scale fits them to size. size
// must be positive, as 0 gives a null image that cannot be painted on.
QImage ApplicationIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32);
    // The area outside the rounded body is not painted later, so without this fill it would show
    // undefined pixels.
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // Must come before the drawing calls, as it affects only what is drawn after it. It scales pen
    // widths too: at size 64 the factor is 2 and the outline is 2 pixels thick. Dividing by 32.0
    // keeps fractions, so 48 gives 1.5 and not 1.
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(QRectF(1.5, 3.5, 29, 25), 3, 3);
    painter.setPen(QPen(QColor(0, 255, 0), 2));
    painter.setBrush(Qt::NoBrush);
    DrawWave(painter, QRectF(4, 7, 24, 17), 3);
    return icon;
}

// Draws a white page with a folded corner and the same kind of fading wave, at a fixed 32 by 32
// pixels with no scaling.
QImage DocumentIcon()
{
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // Five corners, not four: the cut from (21.5, 1.5) to (27.5, 7.5) takes off the top right one.
    // drawPolygon joins the last point back to the first, which gives the left edge.
    const QPointF page[] = {{5.5, 1.5}, {21.5, 1.5}, {27.5, 7.5}, {27.5, 30.5}, {5.5, 30.5}};
    painter.drawPolygon(page, 5);
    // These two edges and the slanted cut make the triangle of the fold. A polyline is left open
    // and unfilled.
    painter.drawPolyline(QPolygonF({{21.5, 1.5}, {21.5, 7.5}, {27.5, 7.5}}));
    painter.setPen(QPen(QColor(0, 0, 128), 1.5));
    // The white brush is still set, so the path is filled as well, but white on the white page
    // does not show. The box starts at y = 11, below the fold, which ends at 7.5.
    DrawWave(painter, QRectF(8, 11, 17, 14), 2.5);
    return icon;
}
