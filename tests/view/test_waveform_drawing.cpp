// The view's picture drawn on an image with no window: which frame each column shows, the ruler's
// labels, the amplitude scale and the clip for every format, a lane per channel, the column
// envelope, the selection band, and files that cannot be drawn.
#include "TempDir.h"
#include "WavBytes.h"
#include "view/WaveformDrawing.h"
#include "wave/WaveHeader.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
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

// A recording on disk, opened as the document opens it.
class Recording {
public:
    explicit Recording(const WavLayout& layout) : m_path(m_dir.Write("rec.wav", WavBytes(layout)))
    {
        m_source = WaveSampleSource::Open(m_path);
        EXPECT_TRUE(m_source);
    }
    static Recording Of(int bits, int64_t frames, const std::function<int32_t(int64_t)>& sample)
    {
        WavLayout layout;
        layout.bits = bits;
        for (int64_t f = 0; f < frames; ++f) layout.samples.push_back(sample(f));
        return Recording(layout);
    }
    WaveSampleSource* Source() const { return m_source.get(); }
    const std::string& Path() const { return m_path; }

private:
    TempDir m_dir;
    std::string m_path;
    std::unique_ptr<WaveSampleSource> m_source;
};

// The picture of state at 96 pixels per inch on a white image of w x h.
QImage Draw(int w, int h, const ViewState& state, WaveSampleSource* source)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    dc.Attach(&image, 96, 96);
    DrawWaveform(dc, CRect(0, 0, w, h), state, source);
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

// At one frame per pixel the point of the frame; above it the sample lies within the column's span.
TEST(WaveformDrawing, ColumnKShowsTheFrameFirstPlusKTimesFramesPerPixel)
{
    constexpr int kWidth = 500, kHeight = 300;
    const ColumnCase cases[] = {{16, 0, 1},  {16, 1000, 4}, {16, 0, 1024}, {8, 37, 1},
                                {8, 0, 512}, {24, 3, 1},    {32, 0, 16}};
    for (const ColumnCase& c : cases) {
        const int64_t frames = int64_t{c.firstFrame} + int64_t{kWidth} * c.framesPerPixel;
        const Recording rec = Recording::Of(c.bits, frames, [&](int64_t f) { return Pseudo(f, c.bits); });
        const QImage image = Draw(kWidth, kHeight, At(c.firstFrame, c.framesPerPixel, 1), rec.Source());
        int wrong = 0;
        // The last point is the end of the last line, which a line leaves out.
        for (int k = 0; k + 1 < kWidth; ++k) {
            const int64_t frame = c.firstFrame + int64_t{k} * c.framesPerPixel;
            const int row = TraceRow(Pseudo(frame, c.bits), c.bits, kHeight, 1);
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
    state.m_nSelStart = 1500;
    state.m_nSelLength = 2000;
    const QImage whole = Draw(kWidth, kHeight, state, rec.Source());
    for (const QRect& strip : {QRect(404, 0, 96, kHeight), QRect(0, 0, 96, kHeight),
                               QRect(101, 0, 7, kHeight)}) {  // the last cuts through labels
        QImage part(kWidth, kHeight, QImage::Format_RGB32);
        part.fill(Qt::white);
        CDC dc;
        dc.Attach(&part, 96, 96, QRegion(strip));
        DrawWaveform(dc, CRect(0, 0, kWidth, kHeight), state, rec.Source());
        EXPECT_EQ(part.copy(strip), whole.copy(strip)) << strip.x();
    }
}

struct FormatCase {
    const char* name;
    int bits;
    WORD subFormat;  // 0: a plain header of tag formatTag
    WORD formatTag;
    int32_t full;  // a full-scale positive sample as the file stores it
};

// Every drawable format reaches its lane's edge at full scale, and zoom 10 clips it there.
TEST(WaveformDrawing, FullScaleLiesHalfTheLaneAboveTheCentreInEveryFormat)
{
    constexpr int kWidth = 200, kHeight = 220;  // a drawing area 200 high, its centre at row 110
    const int32_t floatOne = 0x3F800000;
    const FormatCase cases[] = {
        {"8-bit", 8, 0, 1, 127},
        {"16-bit", 16, 0, 1, 32767},
        {"24-bit", 24, 0, 1, 8388607},
        {"32-bit", 32, 0, 1, 2147483647},
        {"float", 32, 0, 3, floatOne},
        {"extensible 24-bit", 24, 1, 0xFFFE, 8388607},
        {"extensible float", 32, 3, 0xFFFE, floatOne},
    };
    for (const FormatCase& c : cases) {
        WavLayout layout;
        layout.bits = c.bits;
        layout.formatTag = c.formatTag;
        layout.subFormat = c.subFormat;
        for (int f = 0; f < 400; ++f) layout.samples.push_back(f % 2 ? c.full : 0);
        const Recording rec(layout);
        const QImage plain = Draw(kWidth, kHeight, At(0, 1), rec.Source());
        EXPECT_EQ(plain.pixel(51, 110 - 100), kBlack) << c.name;
        EXPECT_EQ(plain.pixel(51, 110 - 101), kWhite) << c.name;
        EXPECT_EQ(plain.pixel(50, 110), kBlack) << c.name << " zero on the centre line";

        const QImage zoomed = Draw(kWidth, kHeight, At(0, 1, 10), rec.Source());
        EXPECT_EQ(zoomed.pixel(50, 10), kBlack) << c.name << " reaches the area's top";
        EXPECT_EQ(zoomed.pixel(50, 9), kWhite) << c.name << " and stops there";
    }
}

// Hashes of the drawing area (the rows the labels cannot reach) of a mono 16-bit picture at one
// frame per pixel, as the view drew it before it had lanes, spans and a sample source.
uint64_t AreaHash(const QImage& image)
{
    uint64_t h = 1469598103934665603ull;
    for (int y = 12; y < image.height() - 12; ++y)
        for (int x = 0; x < image.width(); ++x) {
            h ^= image.pixel(x, y) & 0xFFFFFFu;
            h *= 1099511628211ull;
        }
    return h;
}

TEST(WaveformDrawing, MonoSixteenBitAtOneFramePerPixelDrawsThePictureItAlwaysDrew)
{
    WavLayout layout;
    for (int64_t f = 0; f < 20000; ++f) {
        const double t = f / 8000.0;
        const double v =
            14000 * std::sin(2 * M_PI * 220 * t) + 9000 * std::sin(2 * M_PI * 1337 * t + 1) + (f % 97 == 0 ? 9000 : 0);
        layout.samples.push_back(f == 5000 ? 32767 : f == 5001 ? -32768 : static_cast<int32_t>(std::lround(v)));
    }
    const Recording rec(layout);
    struct Case {
        int firstFrame, vertZoom, selStart, selLength;
        uint64_t hash;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0xf8887e22131238afull},
        {4800, 1, 4900, 150, 0x41156a5bc91d711cull},
        {1234, 3, 0, 0, 0x3e0a5846eeaf88b9ull},
        {4700, 10, 0, 0, 0x8ac26993264e672bull},
    };
    for (const Case& c : cases) {
        ViewState state = At(c.firstFrame, 1, c.vertZoom);
        state.m_nSelStart = c.selStart;
        state.m_nSelLength = c.selLength;
        EXPECT_EQ(AreaHash(Draw(600, 300, state, rec.Source())), c.hash) << c.firstFrame << " at zoom " << c.vertZoom;
    }
}

// Channel c of n holds the constant (c + 1) * full / (n + 1), so each lane shows one row.
TEST(WaveformDrawing, EachChannelHasItsOwnLaneWithCentreLineAndTrace)
{
    constexpr int kWidth = 300, kHeight = 620;  // an area of 600 rows
    for (int channels : {2, 6}) {
        for (int framesPerPixel : {1, 64}) {
            WavLayout layout;
            layout.channels = channels;
            for (int f = 0; f < kWidth * framesPerPixel; ++f)
                for (int c = 0; c < channels; ++c) layout.samples.push_back((c + 1) * 32767 / (channels + 1));
            const Recording rec(layout);
            ViewState state = At(0, framesPerPixel);
            state.m_nSelStart = 10 * framesPerPixel;
            state.m_nSelLength = 20 * framesPerPixel;
            const QImage image = Draw(kWidth, kHeight, state, rec.Source());
            const int lane = 600 / channels;
            for (int c = 0; c < channels; ++c) {
                const int top = 10 + c * lane, centre = top + lane / 2;
                const double scale = lane * 0.5 / 32767;
                const int row = centre - static_cast<int>((c + 1) * 32767 / (channels + 1) * scale);
                EXPECT_EQ(image.pixel(100, centre), kBlack) << channels << " channels, lane " << c << " centre";
                EXPECT_EQ(image.pixel(100, row), kBlack) << channels << " channels, lane " << c << " trace";
                EXPECT_EQ(image.pixel(100, row - 1), kWhite) << channels << " channels, lane " << c;
                EXPECT_EQ(image.pixel(15, row), kWhite)
                    << channels << " channels, lane " << c << ": the band inverts it";
                EXPECT_EQ(image.pixel(15, top + 1), kBlack)
                    << channels << " channels, lane " << c << ": the band spans every lane";
            }
        }
    }
}

// A single full-scale sample between the frames the columns start at still reaches the top.
TEST(WaveformDrawing, AClickBetweenPlottedFramesShowsAtEveryZoom)
{
    constexpr int kWidth = 200, kHeight = 220;
    for (int framesPerPixel : {2, 128, 16384}) {
        const int64_t click = 37 * int64_t{framesPerPixel} + framesPerPixel - 1;  // the column's last frame
        for (int bits : {16, 24}) {
            const int32_t full = (1 << (bits - 1)) - 1;
            const Recording rec =
                Recording::Of(bits, 60 * int64_t{framesPerPixel}, [&](int64_t f) { return f == click ? full : 0; });
            rec.Source()->WaitForSummary();
            const QImage image = Draw(kWidth, kHeight, At(0, framesPerPixel), rec.Source());
            EXPECT_EQ(image.pixel(37, 10), kBlack) << bits << "-bit at " << framesPerPixel;
            EXPECT_EQ(image.pixel(36, 12), kWhite) << bits << "-bit at " << framesPerPixel << ": only its column";
            EXPECT_EQ(image.pixel(39, 12), kWhite) << bits << "-bit at " << framesPerPixel;
        }
    }
}

// At a device pixel ratio of 2 the lines are one device pixel, and a column of two frames shows
// each frame on its own device column.
TEST(WaveformDrawing, AtDoubleScaleTheTraceHasTheScreensFullResolution)
{
    const Recording rec = Recording::Of(16, 400, [](int64_t f) { return f == 75 ? 32767 : 0; });
    QImage image(400, 440, QImage::Format_RGB32);  // 200 x 220 logical pixels, the centre at row 110
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    CDC dc;
    dc.Attach(&image, 96, 96);
    DrawWaveform(dc, CRect(0, 0, 200, 220), At(0, 2), rec.Source());
    EXPECT_EQ(image.pixel(10, 220), kBlack) << "the centre line";
    EXPECT_EQ(image.pixel(10, 219), kWhite) << "one device pixel thick";
    EXPECT_EQ(image.pixel(10, 221), kWhite);
    EXPECT_EQ(image.pixel(75, 20), kBlack) << "frame 75 reaches the lane's top device row";
    EXPECT_EQ(image.pixel(75, 19), kWhite);
    EXPECT_EQ(image.pixel(74, 100), kWhite) << "frame 74 has its own device column";
    EXPECT_EQ(image.pixel(76, 100), kBlack) << "frame 76 joins the trace back to the centre";
    EXPECT_EQ(image.pixel(77, 100), kWhite);
}

TEST(WaveformDrawing, RulerLabelsFramesAboveAndSecondsBelowOneInchApart)
{
    constexpr int kWidth = 500, kHeight = 200;
    const Recording rec = Recording::Of(16, 1000, [](int64_t) { return 0; });
    const QImage image = Draw(kWidth, kHeight, At(0, 1), rec.Source());

    // Each label as the ruler writes it, on its own white strip.
    CFont font;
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
    const char* seconds[] = {"0.000000", "0.012000", "0.024000", "0.036000", "0.048000", "0.060000"};  // at 8000 Hz
    for (int i = 0; i < 6; ++i) {
        const int x = 96 * i;
        CSize size;
        const QImage upper = label(frames[i], &size);
        int visible = std::min(size.cx, kWidth - x - 3);
        EXPECT_EQ(image.copy(x + 3, 0, visible, 10), upper.copy(0, 0, visible, 10)) << frames[i];
        const QImage lower = label(seconds[i], &size);
        visible = std::min(size.cx, kWidth - x - 3);
        EXPECT_EQ(image.copy(x + 3, kHeight - 12, visible, 12), lower.copy(0, 0, visible, 12)) << seconds[i];
        for (int y : {0, 4, kHeight - 1, kHeight - 4})
            EXPECT_EQ(image.pixel(x, y), kBlack) << "tick at " << x << "," << y;
        EXPECT_EQ(image.pixel(x, 5), kWhite);
        EXPECT_EQ(image.pixel(x, kHeight - 5), kWhite);
    }
    EXPECT_EQ(image.pixel(150, 1), kWhite) << "no label between the inches";
}

// An undrawable recording gets the rulers, which say what the window stands for, and nothing
// between them: no centre line, no trace, no selection band.
TEST(WaveformDrawing, OnlyTheRulersForAnUndrawableFormatAndNothingWithoutAFile)
{
    WavLayout adpcm;
    adpcm.formatTag = 2;
    adpcm.samples.assign(2000, 20000);
    WavLayout nineChannels;
    nineChannels.channels = 9;
    nineChannels.samples.assign(9 * 200, 20000);
    QImage white(300, 100, QImage::Format_RGB32);
    white.fill(Qt::white);
    ViewState selected = At(0, 1);
    selected.m_nSelLength = 100;
    for (const WavLayout& layout : {adpcm, nineChannels}) {
        const Recording rec(layout);
        EXPECT_FALSE(HasPicture(rec.Source()));
        const QImage image = Draw(300, 100, selected, rec.Source());
        const QRect between(0, 12, 300, 100 - 2 * 12);  // the seconds labels rise 12 pixels from the bottom
        EXPECT_EQ(image.copy(between), white.copy(between)) << layout.channels;
        EXPECT_NE(image.copy(0, 0, 300, kRulerStrip), white.copy(0, 0, 300, kRulerStrip))
            << layout.channels << ": frames";
        EXPECT_NE(image.copy(0, 100 - kRulerStrip, 300, kRulerStrip),
                  white.copy(0, 100 - kRulerStrip, 300, kRulerStrip))
            << layout.channels << ": seconds";
    }
    EXPECT_EQ(Draw(300, 100, selected, nullptr), white);
}

TEST(WaveformDrawing, TraceReadsTheDataChunksInOrderAndEndsWithTheData)
{
    constexpr int kWidth = 300, kHeight = 120, kCentre = 60;
    const int high = TraceRow(16384, 16, kHeight, 1);
    const std::string junk = "LIST" + std::string("\x40\0\0\0", 4) + std::string(64, '\x40');
    std::string second = "data" + std::string("\xC8\0\0\0", 4);  // 100 frames of 16384
    for (int i = 0; i < 100; ++i) second += std::string("\0\x40", 2);
    struct Case {
        const char* name;
        std::string trailing;
        int64_t declaredDataBytes;
        int highFrom, highTo;  // the columns drawn at the row of 16384
    };
    const Case cases[] = {
        {"a chunk between two data chunks", junk + second, -1, 100, 199},
        {"a chunk after the data", junk, -1, 0, 0},
        {"a file shorter than its data", "", 2000, 0, 0},
    };
    for (const Case& c : cases) {
        WavLayout layout;
        layout.samples.assign(100, 0);
        layout.trailingChunk = c.trailing;
        layout.declaredDataBytes = c.declaredDataBytes;
        const Recording rec(layout);
        const QImage image = Draw(kWidth, kHeight, At(0, 1), rec.Source());
        int stray = 0, missing = 0;
        for (int x = 0; x < kWidth; ++x) {
            const bool highHere = x >= c.highFrom && x < c.highTo;
            missing += highHere && image.pixel(x, high) != kBlack;
            for (int y = 10; y < kHeight - 10; ++y) {
                const bool joint = x == c.highFrom - 1 || x == c.highFrom;  // the step up between the chunks
                stray += image.pixel(x, y) == kBlack && y != kCentre && !(highHere && y == high) && !joint;
            }
        }
        EXPECT_EQ(missing, 0) << c.name;
        EXPECT_EQ(stray, 0) << c.name << ": no bytes but samples are drawn";
    }
}

// The source holds the file it opened: a path that is removed, or replaced by a FIFO that nobody
// writes to, changes nothing (a paint that opened the path again waited on the FIFO for ever).
TEST(WaveformDrawing, APathReplacedByAFifoOrRemovedStillDrawsAtOnce)
{
    const Recording rec = Recording::Of(16, 1000, [](int64_t f) { return f % 2 ? 20000 : -20000; });
    const QImage before = Draw(200, 100, At(0, 1), rec.Source());
    ASSERT_EQ(std::remove(rec.Path().c_str()), 0);
    EXPECT_EQ(Draw(200, 100, At(0, 1), rec.Source()), before) << "removed";
    ASSERT_EQ(::mkfifo(rec.Path().c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Draw(200, 100, At(0, 1), rec.Source()), before) << "a FIFO";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

struct BandCase {
    int firstFrame, framesPerPixel, selStart, selLength;
    int left, right;  // the inverted columns; left == right: none
};

TEST(WaveformDrawing, SelectionInvertsItsColumnsBetweenTheRulerStrips)
{
    constexpr int kWidth = 200, kHeight = 100;
    const BandCase cases[] = {
        {0, 1, 10, 20, 10, 30},         {1000, 1, 900, 300, 0, 200},  // starts left of the window
        {1000, 1, 900, 50, 0, 0},                                     // ends left of it
        {0, 1, 200, 10, 0, 0},                                        // starts right of it
        {0, 1, 150, 1000000, 150, 200},                               // ends right of it
        {1000, 4, 1003, 8, 0, 2},                                     // columns truncated toward zero
        {1000, 4, 997, 12, 0, 2},       {0, 1, 5, 0, 0, 0},           // no selection
    };
    for (const BandCase& c : cases) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        ViewState state = At(c.firstFrame, c.framesPerPixel);
        state.m_nSelStart = c.selStart;
        state.m_nSelLength = c.selLength;
        CDC dc;
        dc.Attach(&image);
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
    QImage image = Draw(300, 150, state, rec.Source());
    const QImage before = image;
    state.m_nSelStart = 77;
    state.m_nSelLength = 333;
    CDC dc;
    dc.Attach(&image);
    DrawSelection(dc, CRect(0, 0, 300, 150), state);
    EXPECT_NE(image, before);
    DrawSelection(dc, CRect(0, 0, 300, 150), state);
    EXPECT_EQ(image, before);
}

}  // namespace
