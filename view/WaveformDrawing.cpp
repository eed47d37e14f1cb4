// The view's picture through a device context, in the target's device pixels and with its default
// pen: the ruler first, then the centre line, the trace clipped to the drawing area, the selection.
#include "WaveformDrawing.h"

#include "platform/base/File.h"
#include "wave/SampleConversion.h"
#include "wave/WaveData.h"

#include <algorithm>
#include <optional>

namespace {

constexpr UINT kChunkBytes = 1024;
constexpr int kTickLength = 5;
constexpr int kLabelInset = 3;
constexpr int kLowerLabelRise = 12;  // the seconds labels' top, above the client's bottom edge
constexpr COLORREF kLabelColour = RGB(170, 0, 0);

// The drawing area: the client without the ruler strips.
CRect DrawingArea(const CRect& client)
{
    return CRect(client.left, client.top + kRulerStrip, client.right, client.bottom - kRulerStrip);
}

// Frame numbers along the top edge and seconds along the bottom, one tick per logical inch.
void DrawRuler(CDC& dc, const CRect& client, const ViewState& state, DWORD samplesPerSec)
{
    CFont font;
    font.CreateFont(-10, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS | DEFAULT_PITCH, "Arial");
    CFont* previous = dc.SelectObject(&font);
    dc.SetTextColor(kLabelColour);
    const int pitch = std::max(dc.GetDeviceCaps(LOGPIXELSX), 1);
    for (int x = 0; x < client.right; x += pitch) {
        const int frame = FrameAtColumn(state.m_nFirstFrame, state.m_nFramesPerPixel, x);
        dc.TextOut(x + kLabelInset, 0, FormatString("%d", frame));
        dc.MoveTo(x, 0);
        dc.LineTo(x, kTickLength);
        dc.TextOut(x + kLabelInset, client.bottom - kLowerLabelRise, FormatString("%f", SecondsOfFrame(frame, samplesPerSec)));
        dc.MoveTo(x, client.bottom);
        dc.LineTo(x, client.bottom - kTickLength);
    }
    dc.SelectObject(previous);
    font.DeleteObject();
}

// The trace: column k of the area shows the frame m_nFirstFrame + k * m_nFramesPerPixel, one sample
// per column (no minimum or maximum of the frames it covers), as one line from column to column.
// The data is read on from the first visible frame in whole chunks; where the next plotted frame
// lies is carried from chunk to chunk, and chunks that would hold no plotted frame are skipped.
// The trace ends at the area's right edge or where the data ends, whichever comes first.
void DrawSamples(CDC& dc, WaveDataReader& data, const CRect& area, int y0, const ViewState& state, const WaveFileInfo& info)
{
    // A chunk holds whole frames only for one-byte and two-byte mono frames.
    const int bytes = SampleBytes(info.wBitsPerSample);
    if ((info.wBitsPerSample != 8 && info.wBitsPerSample != 16) || info.nBlockAlign != bytes)
        return;
    const double fullScale = (1 << (info.wBitsPerSample - 1)) - 1;
    const double scale = area.Height() * 0.5 / fullScale * state.m_nVertZoom;

    const int64_t framesPerChunk = kChunkBytes / bytes;
    unsigned char chunk[kChunkBytes];
    int64_t chunkFirst = state.m_nFirstFrame;  // the frame of the chunk's first byte
    int64_t frame = state.m_nFirstFrame;       // the frame of the next column
    int column = 0;
    while (column < area.Width()) {
        const UINT got = data.Read(chunk, kChunkBytes);
        const int64_t chunkEnd = chunkFirst + got / bytes;
        for (; column < area.Width() && frame < chunkEnd; ++column, frame += state.m_nFramesPerPixel) {
            const int32_t value = DecodeSample(chunk + (frame - chunkFirst) * bytes, bytes);
            const int y = y0 - static_cast<int>(value * scale);
            if (column == 0)
                dc.MoveTo(area.left, y);
            else
                dc.LineTo(area.left + column, y);
        }
        if (got < kChunkBytes)
            return;
        // Past 512 frames per pixel most chunks hold no plotted frame: skip them, rather than read
        // up to 32 KB for each column.
        chunkFirst = chunkEnd;
        if (frame - chunkFirst >= framesPerChunk) {
            data.SeekFrame(frame);
            chunkFirst = frame;
        }
    }
}

}  // namespace

bool HasPicture(const WaveFileInfo* info)
{
    return info && info->nChannels == 1;
}

void DrawWaveform(CDC& dc, const CRect& client, const ViewState& state, const WaveFileInfo* info, const std::string& path)
{
    if (!HasPicture(info))
        return;
    const CRect area = DrawingArea(client);
    DrawRuler(dc, client, state, info->nSamplesPerSec);

    const int y0 = area.top + area.Height() / 2;
    dc.MoveTo(area.left, y0);
    dc.LineTo(area.right, y0);

    CRgn clip;
    clip.CreateRectRgnIndirect(&area);
    dc.SelectClipRgn(&clip);
    try {
        CFile file(path, CFile::modeRead | CFile::shareDenyNone);
        // The data chunks as the file holds them now; a file that is no longer a WAV file has none.
        if (std::optional<WaveDataReader> data = WaveDataReader::Open(file)) {
            data->SeekFrame(state.m_nFirstFrame);
            DrawSamples(dc, *data, area, y0, state, *info);
        }
        DrawSelection(dc, client, state);
    } catch (const CFileException&) {
        // The picture stays as far as it got; the next paint tries again.
    }
    clip.DeleteObject();
}

void DrawSelection(CDC& dc, const CRect& client, const ViewState& state)
{
    if (state.m_nSelLength == 0)
        return;
    const int64_t selEnd = int64_t{state.m_nSelStart} + state.m_nSelLength;
    int64_t left = ColumnOfFrame(state.m_nFirstFrame, state.m_nFramesPerPixel, state.m_nSelStart);
    if (left >= client.right)
        return;
    if (state.m_nSelStart < state.m_nFirstFrame)
        left = client.left;
    const int64_t right = std::min<int64_t>((selEnd - state.m_nFirstFrame) / state.m_nFramesPerPixel, client.right);
    const CRect band(static_cast<int>(left), client.top + kRulerStrip, static_cast<int>(right), client.bottom - kRulerStrip);
    dc.InvertRect(&band);
}
