// The view's picture drawn on an image with no window: which frame each column shows, the ruler's
// labels, the amplitude scale and the clip, the selection band, and files that cannot be drawn.
#include "TempDir.h"
#include "WavBytes.h"
#include "view/WaveformDrawing.h"
#include "wave/WaveHeader.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>

namespace {

// Both colours carry a full alpha byte, because QImage::pixel returns one for an RGB32 image and
// the tests compare the whole value.
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

// A sample for every frame that differs from its neighbours, so a column showing the wrong frame
// lands on another row.
int32_t Pseudo(int64_t frame, int bits)
{
    const int32_t full = (1 << (bits - 1)) - 1;
    // The remainder runs from 0 to 2 * full and is shifted to -full..full, so the lowest code of
    // the width never occurs. At 16 bits frame 0 gives 13 - 32767 = -32754 and frame 1 gives 7932
    // - 32767 = -24835.
    return static_cast<int32_t>((frame * 7919 + 13) % (2 * full + 1)) - full;
}

// A mono recording on disk with its header record as the document reads it.
class Recording {
public:
    explicit Recording(const WavLayout& layout) : m_path(m_dir.Write("rec.wav", WavBytes(layout)))
    {
        // The file is open only while the header is read; drawing later gets the path and has to
        // open the file itself.
        CFile file(m_path, CFile::modeRead);
        EXPECT_TRUE(ReadWaveHeader(file, m_info));
    }
    static Recording Of(int bits, int64_t frames, const std::function<int32_t(int64_t)>& sample)
    {
        WavLayout layout;
        layout.bits = bits;
        for (int64_t f = 0; f < frames; ++f)
            layout.samples.push_back(sample(f));
        // The result is built directly in the caller's object, so the directory is neither copied
        // nor moved on the way out.
        return Recording(layout);
    }
    const WaveFileInfo& Info() const { return m_info; }
    const std::string& Path() const { return m_path; }

private:
    // Must stay the first member: m_path is initialised by writing into this directory, and
    // members are built in the order of their declaration.
    TempDir m_dir;
    std::string m_path;
    WaveFileInfo m_info{};
};

// The picture of state at 96 pixels per inch on a white image of w x h.
QImage Draw(int w, int h, const ViewState& state, const WaveFileInfo* info, const std::string& path)
{
    QImage image(w, h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it needs a background before anything is compared
    // with white.
    image.fill(Qt::white);
    CDC dc;
    // 96 pixels per inch in both directions puts the ruler's inches 96 columns apart, which the
    // ruler test counts on.
    dc.Attach(&image, 96, 96);
    DrawWaveform(dc, CRect(0, 0, w, h), state, info, path);
    return image;
}

ViewState At(int firstFrame, int framesPerPixel, int vertZoom = 1)
{
    ViewState state;
    state.m_nFirstFrame = firstFrame;
    state.m_nFramesPerPixel = framesPerPixel;
    state.m_nVertZoom = vertZoom;
    return state;
}

// The trace's row for a sample: y0 - trunc(v * S), as the view scales it.
int TraceRow(int32_t value, int bits, int height, int vertZoom)
{
    // Takes off the two ruler strips of 10 rows each. For 16384 at 16 bits and height 120 the area
    // is 100, the scale 50 / 32767 and the offset 25, so the row is 10 + 50 - 25 = 35.
    const int area = height - 20;
    const double scale = area * 0.5 / ((1 << (bits - 1)) - 1) * vertZoom;
    // The cast truncates toward zero, so small values of either sign share the centre row.
    // Rounding here would move rows by one against the picture.
    return 10 + area / 2 - static_cast<int>(value * scale);
}

struct ColumnCase {
    int bits;
    int firstFrame;
    int framesPerPixel;
};

TEST(WaveformDrawing, ColumnKShowsTheFrameFirstPlusKTimesFramesPerPixel)
{
    constexpr int kWidth = 500, kHeight = 300;
    const ColumnCase cases[] = {{16, 0, 1}, {16, 1000, 4}, {16, 0, 1024}, {8, 37, 1}, {8, 0, 512}};
    for (const ColumnCase& c : cases) {
        // Just enough frames for the window: the last column, 499, still has a frame of its own,
        // even at 1024 frames per pixel, where the recording is 512000 frames long.
        const int64_t frames = int64_t{c.firstFrame} + int64_t{kWidth} * c.framesPerPixel;
        const Recording rec = Recording::Of(c.bits, frames, [&](int64_t f) { return Pseudo(f, c.bits); });
        const QImage image = Draw(kWidth, kHeight, At(c.firstFrame, c.framesPerPixel), &rec.Info(), rec.Path());
        int wrong = 0;
        // The last point is the end of the last line, which a line leaves out.
        for (int k = 0; k + 1 < kWidth; ++k) {
            const int64_t frame = c.firstFrame + int64_t{k} * c.framesPerPixel;
            const int row = TraceRow(Pseudo(frame, c.bits), c.bits, kHeight, 1);
            // At height 300 the lower strip begins at row 290, and -full can land there: 10 + 140
            // + 140. Such columns are left out, not counted as wrong.
            if (row < kHeight - 10 && image.pixel(k, row) != kBlack)  // full negative scale is clipped
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.bits << "-bit from frame " << c.firstFrame << " at " << c.framesPerPixel;
    }
}

TEST(WaveformDrawing, APaintOfAStripDrawsWhatTheWholePaintDrawsThere)
{
    // A scroll repaints only the strip it uncovers; the seam must not show.
    constexpr int kWidth = 500, kHeight = 200;
    const Recording rec = Recording::Of(16, 40000, [](int64_t f) { return Pseudo(f, 16); });
    ViewState state = At(1000, 8);
    // At 8 frames per pixel from frame 1000 the band covers columns 62 to 311. The strip at 0
    // therefore holds its left edge, the one at 101 lies inside it and the one at 404 lies to its
    // right.
    state.m_nSelStart = 1500;
    state.m_nSelLength = 2000;
    const QImage whole = Draw(kWidth, kHeight, state, &rec.Info(), rec.Path());
    for (const QRect& strip : {QRect(404, 0, 96, kHeight), QRect(0, 0, 96, kHeight), QRect(101, 0, 7, kHeight)}) {  // the last cuts through labels
        QImage part(kWidth, kHeight, QImage::Format_RGB32);
        part.fill(Qt::white);
        CDC dc;
        // Only the clip differs from the whole paint. DrawWaveform still gets the full rectangle
        // below, so each column keeps its frame and each label its place.
        dc.Attach(&part, 96, 96, QRegion(strip));
        DrawWaveform(dc, CRect(0, 0, kWidth, kHeight), state, &rec.Info(), rec.Path());
        EXPECT_EQ(part.copy(strip), whole.copy(strip)) << strip.x();
    }
}

TEST(WaveformDrawing, FullScaleLiesHalfTheAreaAboveTheCentreAndIsClippedWhenZoomed)
{
    constexpr int kWidth = 200, kHeight = 220;  // a drawing area 200 high, its centre at row 110
    for (int bits : {16, 8}) {
        const int32_t full = (1 << (bits - 1)) - 1;
        // Even frames are silent and odd ones at full scale, so at one frame per pixel column 50
        // shows zero and column 51 the peak.
        const Recording rec = Recording::Of(bits, 400, [&](int64_t f) { return f % 2 ? full : 0; });
        const QImage plain = Draw(kWidth, kHeight, At(0, 1), &rec.Info(), rec.Path());
        EXPECT_EQ(plain.pixel(51, 110 - 100), kBlack) << bits;
        EXPECT_EQ(plain.pixel(51, 110 - 101), kWhite) << bits;
        EXPECT_EQ(plain.pixel(50, 110), kBlack) << bits << " zero on the centre line";

        // Ten times the zoom would put the peak 1000 rows above the centre. The line toward column
        // 51 is so steep that it passes the area's top while still in column 50, which is why that
        // column is checked.
        const QImage zoomed = Draw(kWidth, kHeight, At(0, 1, 10), &rec.Info(), rec.Path());
        EXPECT_EQ(zoomed.pixel(50, 10), kBlack) << bits << " reaches the area's top";
        EXPECT_EQ(zoomed.pixel(50, 9), kWhite) << bits << " and stops there";
    }
}

TEST(WaveformDrawing, RulerLabelsFramesAboveAndSecondsBelowOneInchApart)
{
    constexpr int kWidth = 500, kHeight = 200;
    // Silence keeps the trace on the centre line, away from the labels that are compared pixel by
    // pixel.
    const Recording rec = Recording::Of(16, 1000, [](int64_t) { return 0; });
    const QImage image = Draw(kWidth, kHeight, At(0, 1), &rec.Info(), rec.Path());

    // Each label as the ruler writes it, on its own white strip.
    CFont font;
    // Has to be the ruler's own font in every respect, since a different size or face would change
    // the glyph pixels compared below.
    font.CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, "Arial");
    auto label = [&](const CString& text, CSize* size) {
        QImage strip(100, 12, QImage::Format_RGB32);
        strip.fill(Qt::white);
        CDC dc;
        dc.Attach(&strip);
        dc.SelectObject(&font);
        dc.SetTextColor(RGB(170, 0, 0));
        dc.TextOut(0, 0, text);
        *size = dc.GetTextExtent(text);
        return strip;
    };
    const char* frames[] = {"0", "96", "192", "288", "384", "480"};
    // The seconds are the frame divided by the rate: 96 / 8000 = 0.012.
    const char* seconds[] = {"0.000000", "0.012000", "0.024000", "0.036000", "0.048000", "0.060000"};  // at 8000 Hz
    for (int i = 0; i < 6; ++i) {
        const int x = 96 * i;
        CSize size;
        const QImage upper = label(frames[i], &size);
        // The last label starts at column 483 and has only 500 - 480 - 3 = 17 columns before the
        // image ends, so just the part that fits is compared.
        int visible = std::min(size.cx, kWidth - x - 3);
        // The upper label is compared over the 10 rows of its strip, the lower one over 12 rows
        // ending at the bottom edge.
        EXPECT_EQ(image.copy(x + 3, 0, visible, 10), upper.copy(0, 0, visible, 10)) << frames[i];
        const QImage lower = label(seconds[i], &size);
        visible = std::min(size.cx, kWidth - x - 3);
        EXPECT_EQ(image.copy(x + 3, kHeight - 12, visible, 12), lower.copy(0, 0, visible, 12)) << seconds[i];
        // These are the ends of both ticks: rows 0 and 4 at the top, rows 199 and 196 at the
        // bottom. The rows just beyond, 5 and 195, must be white.
        for (int y : {0, 4, kHeight - 1, kHeight - 4})
            EXPECT_EQ(image.pixel(x, y), kBlack) << "tick at " << x << "," << y;
        EXPECT_EQ(image.pixel(x, 5), kWhite);
        EXPECT_EQ(image.pixel(x, kHeight - 5), kWhite);
    }
    EXPECT_EQ(image.pixel(150, 1), kWhite) << "no label between the inches";
}

TEST(WaveformDrawing, NothingForStereoOrWithoutAFile)
{
    WavLayout stereo;
    stereo.channels = 2;
    stereo.samples.assign(2000, 20000);
    const Recording rec(stereo);
    QImage white(300, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    ViewState selected = At(0, 1);
    // A selection is set so that the test also shows that no band is inverted when there is no
    // trace to draw.
    selected.m_nSelLength = 100;
    EXPECT_EQ(Draw(300, 100, selected, &rec.Info(), rec.Path()), white);
    EXPECT_EQ(Draw(300, 100, selected, nullptr, ""), white);
}

TEST(WaveformDrawing, TraceReadsTheDataChunksInOrderAndEndsWithTheData)
{
    constexpr int kWidth = 300, kHeight = 120, kCentre = 60;
    const int high = TraceRow(16384, 16, kHeight, 1);
    // The chunk's body is 64 bytes of 0x40. Taken for samples they would be 0x4040 = 16448, well
    // off the centre line, so reading them by mistake would show as stray pixels.
    const std::string junk = "LIST" + std::string("\x40\0\0\0", 4) + std::string(64, '\x40');
    // The explicit length keeps the zero bytes, at which a plain literal would end. 0xC8 is 200
    // bytes, two for each frame.
    std::string second = "data" + std::string("\xC8\0\0\0", 4);  // 100 frames of 16384
    for (int i = 0; i < 100; ++i)
        second += std::string("\0\x40", 2);
    struct Case {
        const char* name;
        std::string trailing;
        int64_t declaredDataBytes;
        // highTo is exclusive. The second chunk fills columns 100 to 199, but the line leaves out
        // its last point, so the first case ends at 199.
        int highFrom, highTo;  // the columns drawn at the row of 16384
    };
    const Case cases[] = {
        {"a chunk between two data chunks", junk + second, -1, 100, 199},
        {"a chunk after the data", junk, -1, 0, 0},
        {"a file shorter than its data", "", 2000, 0, 0},
    };
    for (const Case& c : cases) {
        WavLayout layout;
        // These 100 silent frames take 200 bytes, so the case that declares 2000 promises ten
        // times what the file holds.
        layout.samples.assign(100, 0);
        layout.trailingChunk = c.trailing;
        layout.declaredDataBytes = c.declaredDataBytes;
        const Recording rec(layout);
        const QImage image = Draw(kWidth, kHeight, At(0, 1), &rec.Info(), rec.Path());
        int stray = 0, missing = 0;
        for (int x = 0; x < kWidth; ++x) {
            const bool highHere = x >= c.highFrom && x < c.highTo;
            missing += highHere && image.pixel(x, high) != kBlack;
            for (int y = 10; y < kHeight - 10; ++y) {
                // The line from row 60 in column 99 to row 35 in column 100 is steep and spreads
                // its pixels over both columns.
                const bool joint = x == c.highFrom - 1 || x == c.highFrom;  // the step up between the chunks
                stray += image.pixel(x, y) == kBlack && y != kCentre && !(highHere && y == high) && !joint;
            }
        }
        EXPECT_EQ(missing, 0) << c.name;
        EXPECT_EQ(stray, 0) << c.name << ": no bytes but samples are drawn";
    }
}

TEST(WaveformDrawing, AFileThatCannotBeReadLeavesRulerAndCentreLineWithoutSelection)
{
    const Recording rec = Recording::Of(16, 1000, [](int64_t f) { return Pseudo(f, 16); });
    ViewState selected = At(0, 1);
    selected.m_nSelStart = 10;
    selected.m_nSelLength = 50;
    // The header record stays valid while the path names no file in this second directory, so only
    // the opening can fail.
    TempDir elsewhere;
    const QImage image = Draw(200, 100, selected, &rec.Info(), elsewhere.Path("moved.wav"));
    EXPECT_EQ(image.pixel(0, 2), kBlack) << "ruler";
    EXPECT_EQ(image.pixel(100, 50), kBlack) << "centre line";
    // Column 20 lies inside the selection of frames 10 to 59, so a band drawn here would have
    // turned it black.
    EXPECT_EQ(image.pixel(20, 20), kWhite) << "no trace, no band";
}

struct BandCase {
    int firstFrame, framesPerPixel, selStart, selLength;
    int left, right;  // the inverted columns; left == right: none
};

TEST(WaveformDrawing, SelectionInvertsItsColumnsBetweenTheRulerStrips)
{
    constexpr int kWidth = 200, kHeight = 100;
    const BandCase cases[] = {
        {0, 1, 10, 20, 10, 30},
        {1000, 1, 900, 300, 0, 200},       // starts left of the window
        {1000, 1, 900, 50, 0, 0},          // ends left of it
        {0, 1, 200, 10, 0, 0},             // starts right of it
        {0, 1, 150, 1000000, 150, 200},    // ends right of it
        {1000, 4, 1003, 8, 0, 2},          // columns truncated toward zero
        {1000, 4, 997, 12, 0, 2},
        {0, 1, 5, 0, 0, 0},                // no selection
    };
    for (const BandCase& c : cases) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        ViewState state = At(c.firstFrame, c.framesPerPixel);
        state.m_nSelStart = c.selStart;
        state.m_nSelLength = c.selLength;
        CDC dc;
        dc.Attach(&image);
        // Called alone on a white image, so an inverted pixel is simply black. For 1003 + 8 from
        // 1000 at 4 frames per pixel the edges are 3 / 4 = 0 and 11 / 4 = 2; for 997 + 12 they are
        // -3 / 4 = 0 and 9 / 4 = 2.
        DrawSelection(dc, CRect(0, 0, kWidth, kHeight), state);
        int wrong = 0;
        for (int x = 0; x < kWidth; ++x)
            for (int y = 0; y < kHeight; ++y) {
                const bool inside = x >= c.left && x < c.right && y >= 10 && y < kHeight - 10;
                wrong += image.pixel(x, y) != (inside ? kBlack : kWhite);
            }
        EXPECT_EQ(wrong, 0) << c.selStart << "+" << c.selLength << " from " << c.firstFrame;
    }
}

TEST(WaveformDrawing, DrawingTheSelectionTwiceRestoresThePicture)
{
    const Recording rec = Recording::Of(16, 5000, [](int64_t f) { return Pseudo(f, 16); });
    ViewState state = At(0, 2);
    QImage image = Draw(300, 150, state, &rec.Info(), rec.Path());
    const QImage before = image;
    state.m_nSelStart = 77;
    state.m_nSelLength = 333;
    CDC dc;
    dc.Attach(&image);
    DrawSelection(dc, CRect(0, 0, 300, 150), state);
    EXPECT_NE(image, before);
    // Inverting the same pixels again undoes the first pass, so a band can be taken away without
    // redrawing the trace. That holds only while both calls get the same state and rectangle.
    DrawSelection(dc, CRect(0, 0, 300, 150), state);
    EXPECT_EQ(image, before);
}

}  // namespace
