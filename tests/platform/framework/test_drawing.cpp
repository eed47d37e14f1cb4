// Device contexts on a view's backing image: inversion, lines, text, clipping; scrolling the image.
#include "TestFrame.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

// Draws through device contexts onto a QImage and checks the outcome by reading pixels back. The
// first three tests need no window, because they attach a CDC to a local image. The Views tests
// start an application, open a document and work on the view's backing image, which SetUp brings
// to 200 by 100 pixels and paints once. Pattern fills an image so that neighbouring pixels differ,
// which lets a plain comparison show what moved and what stayed.
QImage Pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, (x + y) % 256));
    return img;
}

TEST(Drawing, InvertRectTwiceRestoresEveryPixelAndStaysInsideTheClip)
{
    QImage img = Pattern(40, 30);
    // QImage shares its pixels until one copy is written to, so drawing into img leaves this one
    // as it was.
    const QImage before = img;
    CDC dc;
    dc.Attach(&img);
    CRgn clip;
    // The clip holds rows 10 to 19. Together with the band below, only columns 5 to 24 of those
    // rows may change.
    clip.CreateRectRgn(0, 10, 40, 20);
    dc.SelectClipRgn(&clip);
    CRect band(5, 0, 25, 30);
    dc.InvertRect(band);
    // The mask flips the three colour bytes and leaves the top byte alone: red 35, green 110, blue
    // 15 become 220, 145, 240.
    EXPECT_EQ(img.pixel(5, 10), before.pixel(5, 10) ^ 0x00FFFFFF);
    EXPECT_EQ(img.pixel(24, 19), before.pixel(24, 19) ^ 0x00FFFFFF);
    EXPECT_EQ(img.pixel(25, 15), before.pixel(25, 15)) << "right edge excluded";
    EXPECT_EQ(img.pixel(10, 9), before.pixel(10, 9)) << "outside the clip";
    dc.InvertRect(band);
    EXPECT_EQ(img, before);
}

TEST(Drawing, LinesExcludeTheirEndPoint)
{
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    CDC dc;
    dc.Attach(&img);
    dc.MoveTo(3, 0);
    dc.LineTo(3, 5);
    EXPECT_EQ(dc.GetPixel(3, 0), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 4), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(3, 5), RGB(255, 255, 255));
    // The position moves to the excluded end point, so a following LineTo would begin at the pixel
    // this line left out.
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint(3, 5));
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 96);
}

TEST(Drawing, TextSitsByItsTopLeftOnItsBackgroundInDeviceUnitsAtAnyResolution)
{
    CFont font;
    font.CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, "Arial");
    auto draw = [&](int dpi, int bkMode) {
        QImage img(60, 30, QImage::Format_RGB32);
        img.fill(qRgb(0, 0, 255));
        CDC dc;
        dc.Attach(&img, dpi, dpi);
        dc.SelectObject(&font);
        dc.SetBkMode(bkMode);
        dc.SetTextColor(RGB(170, 0, 0));
        dc.TextOut(5, 7, "0123");
        return img;
    };
    const QImage screen = draw(96, OPAQUE);
    // Only the resolution differs between the two images. A font height scaled by dpi would make
    // the 600 dpi text larger.
    EXPECT_EQ(draw(600, OPAQUE), screen) << "a printer's 10 device units are 10 of its pixels";
    EXPECT_EQ(screen.pixel(4, 7), qRgb(0, 0, 255)) << "left of the text";
    EXPECT_EQ(screen.pixel(5, 7), qRgb(255, 255, 255)) << "the opaque background starts at the given point";
    EXPECT_EQ(screen.pixel(5, 6), qRgb(0, 0, 255)) << "above it";
    int inked = 0;
    // Blue and white pixels have equal red and green, so neither counts; full text colour has 170
    // against 0. The margin of 50 leaves out faintly smoothed edges.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) inked += qRed(screen.pixel(x, y)) > qGreen(screen.pixel(x, y)) + 50;
    EXPECT_GT(inked, 20) << "in the text colour (its edges smoothed)";
    EXPECT_EQ(draw(96, TRANSPARENT).pixel(5, 7), qRgb(0, 0, 255)) << "no background when transparent";
}

class Views : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(app.OpenDocumentFile(MakeTempFile("drawing.wav").c_str()), nullptr);
        view = dynamic_cast<CTestView*>(dynamic_cast<CMDIFrameWnd*>(app.m_pMainWnd)->MDIGetActive()->GetActiveView());
        ASSERT_NE(view, nullptr);
        view->m_hWnd->resize(200, 100);
        // Painting here leaves nothing invalid, which both tests below rely on when they look at
        // draws and invalid regions.
        view->UpdateWindow();
    }
    void TearDown() override
    {
        app.CloseAllDocuments(TRUE);
        app.m_pMainWnd->DestroyWindow();
    }
    CTestApp app;
    CTestView* view = nullptr;
};

TEST_F(Views, PaintingDrawsTheInvalidPartOnceThroughOnDraw)
{
    int draws = view->m_nDraws;
    view->UpdateWindow();
    EXPECT_EQ(view->m_nDraws, draws) << "nothing invalid";
    view->Invalidate();
    view->UpdateWindow();
    EXPECT_EQ(view->m_nDraws, draws + 1);
    EXPECT_EQ(view->GetBackingImage().size(), QSize(200, 100));
}

TEST_F(Views, ScrollWindowMovesTheImageAndInvalidatesOnlyTheUncoveredStrip)
{
    QImage& img = view->GetBackingImage();
    img = Pattern(200, 100);
    const QImage before = img;
    // Columns 96 to 199 move to 0 to 103, so the 96 columns from 104 on are uncovered.
    view->ScrollWindow(-96, 0);
    EXPECT_EQ(img.copy(0, 0, 104, 100), before.copy(96, 0, 104, 100));
    EXPECT_EQ(view->GetInvalidRegion(), QRegion(104, 0, 96, 100));
    CClientDC dc(view);
    CRect band(10, 10, 50, 90);
    const QImage scrolled = img;
    // No UpdateWindow comes in between, so OnDraw does not paint over the pattern while the band
    // is inverted and restored.
    dc.InvertRect(&band);
    dc.InvertRect(&band);
    EXPECT_EQ(img, scrolled);
}

}  // namespace
