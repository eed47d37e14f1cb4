// The view in a window: drags that select with the rubber band and the live position bar, clicks
// that start nothing, the scrolling and zoom commands with what each repaints, and the first fit.
#include "TempDir.h"
#include "WavBytes.h"
#include "platform/framework/App.h"
#include "view/PositionDisplay.h"
#include "view/ViewCommands.h"
#include "view/WaveDeskView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <cmath>

namespace {

// Opaque red, used to fill the backing image before a command; a sampled pixel that is still red
// afterwards was not drawn again.
constexpr QRgb kMarker = 0xFFFF0000u;

// A main window that records what the view shows in the position bar.
class RecordingFrame : public CWnd, public CPositionDisplay {
public:
    struct Shown {
        int start, length, width, rate;
        BOOL force;
        bool operator==(const Shown&) const = default;
    };
    // Appends each call, so a test can check the latest values with back() and, from the size,
    // whether a call was made at all.
    void ShowPosition(int nStart, int nLength, int nWindowWidth, int nSampleRate, BOOL bForce) override
    {
        shown.push_back({nStart, nLength, nWindowWidth, nSampleRate, bForce});
    }
    std::vector<Shown> shown;
};

// One view of a mono 16-bit recording (8000 frames per second, a wobbling tone) in a window of
// its own, width x 200 pixels at 96 pixels per inch.
class ViewWindow : public ::testing::Test {
protected:
    // The view goes first, while its document still exists. The application's pointer is then
    // cleared because m_main is declared after m_app and so is destroyed before it.
    void TearDown() override
    {
        if (m_pView) m_pView->DestroyWindow();
        m_app.m_pMainWnd = nullptr;
    }

    // The product of sine and cosine keeps samples within +-12000, inside 16 bits. A failed ASSERT
    // here leaves this helper but not the calling test.
    void Open(int64_t frames, int width)
    {
        WavLayout layout;
        for (int64_t f = 0; f < frames; ++f)
            layout.samples.push_back(int32_t(12000 * std::sin(f * 0.05) * std::cos(f * 0.0007)));
        const std::string path = m_dir.Write("tone.wav", WavBytes(layout));
        ASSERT_TRUE(m_doc.OnOpenDocument(path.c_str()));
        MakeView(width);
    }
    // Separate from Open so that a test can first load a document of its own, or none.
    // OnInitialUpdate is not called, so the view keeps its starting zoom until a test sets one.
    void MakeView(int width)
    {
        m_app.m_pMainWnd = &m_main;
        // m_doc is a member of the fixture, not a heap object, so it must not delete itself when
        // its last view goes.
        m_doc.m_bAutoDelete = FALSE;
        m_pView = new CWaveDeskView;
        m_doc.AddView(m_pView);
        ASSERT_TRUE(m_pView->CreateChild(nullptr, CRect(0, 0, width, 200), AFX_IDW_PANE_FIRST));
        QApplication::processEvents();
    }
    // Paints the whole view now and returns its pixels.
    QImage Repainted()
    {
        m_pView->Invalidate();
        m_pView->UpdateWindow();
        // The deep copy keeps the snapshot unchanged when the view later paints into the same
        // backing image.
        return m_pView->GetBackingImage().copy();
    }
    // The row is fixed at 100, the middle of the 200-pixel view. A negative x survives the
    // packing: -40 becomes the low word 0xFFD8, which reads back as -40 when taken as signed 16
    // bits.
    void Mouse(UINT message, int x, UINT flags = 0)
    {
        m_pView->SendMessage(message, flags, MAKELPARAM(unsigned(x), 100u));
    }
    Selection Selected() const { return {m_pView->m_nSelStart, m_pView->m_nSelLength}; }

    TempDir m_dir;
    CWinApp m_app{"ViewInteractionTest"};
    RecordingFrame m_main;
    CWaveDeskDoc m_doc;
    CWaveDeskView* m_pView = nullptr;
};

// base with the columns [left, right) inverted between the ruler strips.
QImage WithBand(QImage base, int left, int right)
{
    // In a 200-pixel view this inverts rows 10 to 189. The XOR flips red, green and blue and
    // leaves alpha alone, so a second inversion would restore the pixel.
    for (int y = 10; y < base.height() - 10; ++y)
        for (int x = left; x < right; ++x) base.setPixel(x, y, base.pixel(x, y) ^ 0x00FFFFFFu);
    return base;
}

TEST_F(ViewWindow, DragsSelectWithALiveBandAndLeaveWhatARepaintDraws)
{
    struct Case {
        const char* name;
        int framesPerPixel;
        int down;
        std::vector<int> moves;
        UINT upFlags;
        Selection after;
    };
    // With a 512-frame window, a release without Shift rounds the length to the nearest whole
    // number of windows, but to at least one: 1 and 300 become 512, and 1200 (2.34 windows)
    // becomes 1024. The start stays put, so the backward drag ends at frame 812, past its anchor.
    // Shift keeps the exact 301 frames.
    const Case cases[] = {
        {"click", 1, 500, {}, 0, {500, 512}},
        {"forward", 1, 100, {150, 90, 400}, 0, {100, 512}},  // 300 frames: under half a window more
        {"backward", 1, 600, {620, 300}, 0, {300, 512}},     // 301 frames, the anchor included
        {"backward, Shift held on release", 1, 600, {300}, MK_SHIFT, {300, 301}},
        {"forward at 4 frames per pixel", 4, 100, {400}, 0, {400, 1024}},  // 1200 frames
    };
    Open(8000, 700);
    for (const Case& c : cases) {
        m_pView->m_nFramesPerPixel = c.framesPerPixel;
        m_pView->m_nWindowWidth = 512;
        m_pView->SetSelection(2000, 2100);  // an earlier selection, partly on screen at 4 frames per pixel
        const QImage before = Repainted();
        // A zero length draws no band, which gives the plain picture that the later band
        // comparisons start from.
        m_pView->m_nSelLength = 0;
        const QImage bare = Repainted();
        m_pView->SetSelection(2000, 2100);
        EXPECT_EQ(Repainted(), before);
        // Drops whatever was reported during the setup, so the checks below see this drag's
        // reports.
        m_main.shown.clear();

        Mouse(WM_LBUTTONDOWN, c.down, MK_LBUTTON);
        EXPECT_EQ(GetCapture(), m_pView) << c.name;
        // Read without a repaint, so this tests what the button press itself drew.
        EXPECT_EQ(m_pView->GetBackingImage(), bare) << c.name << ": the old band goes, the new starts empty";
        // Holds because the view still starts at frame 0: column 100 at 4 frames per pixel is
        // frame 400.
        const int anchor = c.down * c.framesPerPixel;
        EXPECT_EQ(m_main.shown.back(), (RecordingFrame::Shown{anchor, 1, 512, 8000, FALSE})) << c.name;
        for (int x : c.moves) {
            Mouse(WM_MOUSEMOVE, x, MK_LBUTTON);
            const Selection live = SelectionBetween(anchor, x * c.framesPerPixel);
            EXPECT_EQ(Selected(), live) << c.name;
            EXPECT_EQ(m_main.shown.back(), (RecordingFrame::Shown{live.nStart, live.nLength, 512, 8000, FALSE}))
                << c.name;
            // Comparing with bare on each move catches leftovers of the previous band, also when
            // the mouse crosses the anchor, as in 150, 90, 400 around 100. At 90 the selection is
            // 11 frames, anchor included, but the band covers the 10 columns from 90 to 99.
            EXPECT_EQ(m_pView->GetBackingImage(), WithBand(bare, std::min(c.down, x), std::max(c.down, x)))
                << c.name << ": the band reaches from the anchor to the mouse at " << x;
        }
        // Remembered because a release with Shift must add no report, which back() alone could not
        // show.
        const size_t shownBeforeUp = m_main.shown.size();
        Mouse(WM_LBUTTONUP, c.moves.empty() ? c.down : c.moves.back(), c.upFlags);
        EXPECT_EQ(GetCapture(), nullptr) << c.name;
        EXPECT_EQ(Selected(), c.after) << c.name;
        if (c.upFlags)
            EXPECT_EQ(m_main.shown.size(), shownBeforeUp) << c.name << ": the bar keeps the last move's values";
        else
            EXPECT_EQ(m_main.shown.back(), (RecordingFrame::Shown{c.after.nStart, c.after.nLength, 512, 8000, FALSE}))
                << c.name;
        // Copied before Repainted() draws over the same image; otherwise the repaint would be
        // compared with itself.
        const QImage shown = m_pView->GetBackingImage().copy();
        EXPECT_EQ(shown, Repainted()) << c.name << ": what the inversions left is the selection as a repaint draws it";
    }
}

TEST_F(ViewWindow, ClicksThatStartNoDrag)
{
    // At 1 frame per pixel, 500 frames end at column 500 and leave the rest of the 700-pixel view
    // without data.
    Open(500, 700);
    m_pView->m_nFramesPerPixel = 1;
    m_pView->SetSelection(10, 20);
    Mouse(WM_LBUTTONDOWN, 501, MK_LBUTTON);  // right of the last frame
    EXPECT_EQ(GetCapture(), nullptr);
    // Without capture, a move with the button down and the release after it must leave the earlier
    // selection alone.
    Mouse(WM_MOUSEMOVE, 300, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 300);
    // SetSelection takes a start and an end, while Selection holds a start and a length: 10 to 20
    // is {10, 10}.
    EXPECT_EQ(Selected(), (Selection{10, 10}));
    EXPECT_TRUE(m_main.shown.empty());

    Mouse(WM_LBUTTONDOWN, 500, MK_LBUTTON);  // the end of the data itself
    EXPECT_EQ(GetCapture(), m_pView);
    Mouse(WM_MOUSEMOVE, -40, MK_LBUTTON);  // left of frame 0 while captured: ignored
    Mouse(WM_MOUSEMOVE, 650, MK_LBUTTON);  // beyond the end: ignored
    EXPECT_EQ(Selected(), (Selection{500, 1}));
    Mouse(WM_LBUTTONUP, 650);
    // The ignored moves left one frame, which the release raises to a whole window of 1024, the
    // width in use when a test sets none. It ends at frame 1524 of a 500-frame file.
    EXPECT_EQ(Selected(), (Selection{500, 1024})) << "the snapped selection may end past the data";
}

TEST_F(ViewWindow, AFileWithoutAPictureIsSelectedWithoutABand)
{
    WavLayout layout;
    layout.formatTag = 2;  // ADPCM, which neither the player nor the picture decodes
    layout.samples.assign(3000, 5000);
    ASSERT_TRUE(m_doc.OnOpenDocument(m_dir.Write("adpcm.wav", WavBytes(layout)).c_str()));
    MakeView(700);
    // The reference for both checks below: neither the drag nor the release may invert a pixel
    // when there is no picture.
    const QImage blank = Repainted();
    Mouse(WM_LBUTTONDOWN, 100, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 400, MK_LBUTTON);
    EXPECT_EQ(Selected(), (Selection{100, 300}));
    EXPECT_EQ(m_pView->GetBackingImage(), blank);
    Mouse(WM_LBUTTONUP, 400);
    EXPECT_EQ(Selected(), (Selection{100, 1024}));
    EXPECT_EQ(m_pView->GetBackingImage(), blank);
}

TEST_F(ViewWindow, NoFileNoDrag)
{
    // A new document has no recording, so the press must not take the capture, select a frame or
    // report a position.
    ASSERT_TRUE(m_doc.OnNewDocument());
    MakeView(700);
    Mouse(WM_LBUTTONDOWN, 100, MK_LBUTTON);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Selected(), (Selection{0, 0}));
    EXPECT_TRUE(m_main.shown.empty());
}

TEST_F(ViewWindow, ScrollAndZoomCommandsRepaintWhatTheyChange)
{
    // The part of the view a command is expected to draw again: no column, the full width, or the
    // rightmost 96 columns uncovered by a scroll.
    enum Repaint { Nothing, Whole, RightInch };
    struct Case {
        const char* name;
        UINT command;
        int firstFrame, framesPerPixel, vertZoom;
        int firstAfter, framesPerPixelAfter, vertZoomAfter;
        Repaint repaint;
    };
    // 100000 frames in a client 800 pixels wide; an inch is 96 pixels.
    const Case cases[] = {
        {"forward one screen", ID_FORWARD_SCREEN, 0, 1, 1, 800, 1, 1, Whole},
        {"forward one inch", ID_FORWARD_INCH, 800, 1, 1, 896, 1, 1, RightInch},
        {"forward one screen past the end", ID_FORWARD_SCREEN, 99500, 1, 1, 99500, 1, 1, Nothing},
        {"forward one inch near the end", ID_FORWARD_INCH, 99500, 1, 1, 99596, 1, 1, RightInch},
        {"forward one inch to the end", ID_FORWARD_INCH, 99904, 1, 1, 99904, 1, 1, Nothing},
        {"back one inch short of an inch", ID_BACK_INCH, 50, 1, 1, 50, 1, 1, Nothing},
        {"back one inch", ID_BACK_INCH, 1000, 4, 1, 616, 4, 1, Whole},
        {"back one screen to the start", ID_BACK_SCREEN, 50, 1, 1, 0, 1, 1, Whole},
        {"back one screen at the start", ID_BACK_SCREEN, 0, 1, 1, 0, 1, 1, Whole},
        {"zoom in horizontally", ID_ZOOM_IN_HORIZ, 300, 4, 1, 300, 2, 1, Whole},
        {"zoom in horizontally at 1", ID_ZOOM_IN_HORIZ, 300, 1, 1, 300, 1, 1, Nothing},
        {"zoom out horizontally", ID_ZOOM_OUT_HORIZ, 300, 4, 1, 300, 8, 1, Whole},
        {"zoom out horizontally at 16384", ID_ZOOM_OUT_HORIZ, 0, 16384, 1, 0, 16384, 1, Nothing},
        {"zoom in vertically", ID_ZOOM_IN_VERT, 0, 1, 3, 0, 1, 4, Whole},
        {"zoom in vertically at 10", ID_ZOOM_IN_VERT, 0, 1, 10, 0, 1, 10, Nothing},
        {"zoom out vertically", ID_ZOOM_OUT_VERT, 0, 1, 3, 0, 1, 2, Whole},
        {"zoom out vertically at 1", ID_ZOOM_OUT_VERT, 0, 1, 1, 0, 1, 1, Nothing},
    };
    // The limits in the table come from this length. A forward step must land before frame 100000:
    // 99500 + 96 is taken, 99904 + 96 is refused. Going back, an inch that would pass frame 0 is
    // refused, while a screen stops at 0.
    Open(100000, 800);
    m_pView->SetSelection(850, 1150);
    for (const Case& c : cases) {
        m_pView->m_nFirstFrame = c.firstFrame;
        m_pView->m_nFramesPerPixel = c.framesPerPixel;
        m_pView->m_nVertZoom = c.vertZoom;
        // Finishes any pending painting, so that what is drawn after the marker fill comes from
        // the command.
        Repainted();
        m_pView->GetBackingImage().fill(kMarker);  // what is painted afresh loses the marker
        EXPECT_TRUE(m_pView->OnCmdMsg(c.command, CN_COMMAND, nullptr, nullptr)) << c.name;
        EXPECT_EQ(m_pView->m_nFirstFrame, c.firstAfter) << c.name;
        EXPECT_EQ(m_pView->m_nFramesPerPixel, c.framesPerPixelAfter) << c.name;
        EXPECT_EQ(m_pView->m_nVertZoom, c.vertZoomAfter) << c.name;
        EXPECT_EQ(Selected(), (Selection{850, 300})) << c.name << ": no command changes the selection";
        // Read straight after the command with no event processing between, so the command must
        // have painted by the time it returns.
        const QImage& image = m_pView->GetBackingImage();
        // The first column expected to be fresh: 800 means none, 0 means all, and 704 is where the
        // right inch begins. Pixels moved by the scroll are marker pixels too, so they still count
        // as not redrawn.
        const int freshFrom = c.repaint == Nothing ? 800 : c.repaint == Whole ? 0 : 800 - 96;
        for (int x = 0; x < 800; x += 1)
            for (int y : {0, 15, 100, 199})
                ASSERT_EQ(image.pixel(x, y) == kMarker, x < freshFrom) << c.name << " at column " << x << ", row " << y;
    }
}

TEST_F(ViewWindow, AnInchScrollShowsWhatAWholeRepaintWould)
{
    Open(100000, 800);
    m_pView->m_nFramesPerPixel = 2;
    // At 2 frames per pixel the band starts at columns 750 to 1050, cut by the right edge. Each
    // inch moves it 96 columns left, to 654, 558 and 462, so it crosses the seam at column 704 and
    // its end comes into view in the third step.
    m_pView->SetSelection(1500, 2100);
    Repainted();
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(m_pView->OnCmdMsg(ID_FORWARD_INCH, CN_COMMAND, nullptr, nullptr));
        // Taken before the full repaint, which overwrites the scrolled picture and also gives the
        // next step a clean start.
        QImage scrolled = m_pView->GetBackingImage().copy();
        QImage whole = Repainted();
        // The trace is one line: where it was drawn in two pieces (at the seam of the fresh strip,
        // and at the left edge, which keeps the end of the line that came from further left) its
        // pixels may differ by one from a line drawn whole. Ruler, labels and band must not.
        for (QImage* image : {&scrolled, &whole})
            for (int y = 0; y < 200; ++y)
                for (int x : {0, 800 - 96 - 1}) image->setPixel(x, y, kMarker);
        EXPECT_EQ(scrolled, whole) << "after " << step + 1 << " inches";
    }
}

TEST_F(ViewWindow, TheFirstUpdateFitsTheFileUpTo128FramesPerPixel)
{
    struct Case {
        int64_t frames;
        int fit;
    };
    // The fit is the smallest power of two that shows the whole file in 700 columns: 4 * 700 =
    // 2800 is too few for 5000 frames, 8 * 700 = 5600 is enough. A million frames would need 2048,
    // so the limit of 128 applies.
    for (const Case& c : {Case{5000, 8}, Case{700, 1}, Case{1'000'000, 128}}) {
        // Each round makes a new view and the fixture keeps one pointer, so the previous view has
        // to go first; TearDown handles the last.
        if (m_pView) m_pView->DestroyWindow();
        Open(c.frames, 700);
        m_pView->OnInitialUpdate();
        EXPECT_EQ(m_pView->m_nFramesPerPixel, c.fit) << c.frames << " frames";
        EXPECT_EQ(m_pView->m_nFirstFrame, 0);
    }
}

TEST_F(ViewWindow, WheelAndKeysMoveTheViewAsTheirCommandsDo)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
        int x;
        int firstFrame, framesPerPixel;
        int firstAfter, framesPerPixelAfter;
    };
    // The flags go into the low word and the signed 16-bit delta into the high word, with 120 for
    // one notch.
    const auto wheel = [](UINT flags, int delta) { return MAKEWPARAM(flags, unsigned(short(delta))); };
    // 100000 frames in a client 800 pixels wide; an inch is 96 pixels.
    const Case cases[] = {
        {"wheel toward the user", WM_MOUSEWHEEL, wheel(0, -120), 400, 0, 8, 96 * 8, 8},
        {"wheel away, two notches", WM_MOUSEWHEEL, wheel(0, 240), 400, 5000, 8, 5000 - 2 * 96 * 8, 8},
        {"wheel away near the start", WM_MOUSEWHEEL, wheel(0, 120), 400, 50, 1, 50, 1},
        {"tilt right", WM_MOUSEHWHEEL, wheel(0, 120), 400, 0, 2, 192, 2},
        {"Ctrl+wheel in keeps frame 4200 under column 400", WM_MOUSEWHEEL, wheel(MK_CONTROL, 120), 400, 1000, 8, 2600,
         4},
        {"Ctrl+wheel out", WM_MOUSEWHEEL, wheel(MK_CONTROL, -120), 100, 3000, 8, 2200, 16},
        {"Ctrl+wheel in at 1", WM_MOUSEWHEEL, wheel(MK_CONTROL, 120), 400, 1000, 1, 1000, 1},
        {"Right", WM_KEYDOWN, VK_RIGHT, 0, 800, 1, 896, 1},
        {"Left short of an inch", WM_KEYDOWN, VK_LEFT, 0, 50, 1, 50, 1},
        {"Page Down", WM_KEYDOWN, VK_NEXT, 0, 0, 1, 800, 1},
        {"Page Down past the end", WM_KEYDOWN, VK_NEXT, 0, 99500, 1, 99500, 1},
        {"Page Up", WM_KEYDOWN, VK_PRIOR, 0, 50, 1, 0, 1},
        {"End", WM_KEYDOWN, VK_END, 0, 0, 8, 100000 - 800 * 8, 8},
        {"Home", WM_KEYDOWN, VK_HOME, 0, 93600, 8, 0, 8},
    };
    Open(100000, 800);
    // A plain notch moves one inch, 96 * 8 = 768 frames at 8 per pixel. With Ctrl the frame under
    // the mouse stays: column 100 from 3000 at 8 is frame 3800, and at 16 the view must start at
    // 3800 - 1600 = 2200.
    for (const Case& c : cases) {
        m_pView->m_nFirstFrame = c.firstFrame;
        m_pView->m_nFramesPerPixel = c.framesPerPixel;
        const LPARAM at = MAKELPARAM(unsigned(c.x), 100u);
        // A key message carries a repeat count of 1 where the mouse messages carry the position.
        m_pView->SendMessage(c.message, c.wParam, c.message == WM_KEYDOWN ? MAKELPARAM(1u, 0u) : at);
        EXPECT_EQ(m_pView->m_nFirstFrame, c.firstAfter) << c.name;
        EXPECT_EQ(m_pView->m_nFramesPerPixel, c.framesPerPixelAfter) << c.name;
    }
    // Half notches (a fine wheel) add up to one.
    m_pView->m_nFirstFrame = 0;
    // The wheel deltas above are whole notches, so no remainder is carried into this check. The
    // first -60 must move nothing, and the second completes 120 and scrolls 96 frames.
    m_pView->m_nFramesPerPixel = 1;
    m_pView->SendMessage(WM_MOUSEWHEEL, wheel(0, -60), MAKELPARAM(400u, 100u));
    EXPECT_EQ(m_pView->m_nFirstFrame, 0);
    m_pView->SendMessage(WM_MOUSEWHEEL, wheel(0, -60), MAKELPARAM(400u, 100u));
    EXPECT_EQ(m_pView->m_nFirstFrame, 96);
}

}  // namespace
