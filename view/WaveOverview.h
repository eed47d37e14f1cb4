// The overview strip across the top of a document window: the whole recording as a min/max
// envelope, the part the view shows framed, the selection marked and, while it plays, where the
// sound is. A click or drag moves the view there. It reads the view's state and the document's
// samples, and gives what the user does to the view's window.
#pragma once

#include "ViewState.h"
#include "platform/framework/DocView.h"
#include "wave/SampleSource.h"
#include "wave/WaveDeskDoc.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The strip's height in pixels.
inline constexpr int kOverviewHeight = 44;

// The waveform view a strip stands above. Everything here outlives the strip: the view owns it.
struct OverviewTarget {
    const ViewState& state;
    const CWaveDeskDoc& document;
    CWnd& window;  // the waveform's: its width, and the wheel, the keys and the focus go to it
    std::function<std::optional<int64_t>()> playPosition;  // the frame sounding now, if any
    std::function<void(int frame)> moveTo;                 // puts the view's origin at frame
};

class CWaveOverview : public CView {
public:
    explicit CWaveOverview(OverviewTarget target);
    // Its owner deletes it, after its window or with it.
    void PostNcDestroy() override {}

    void OnDraw(CDC* pDC) override;
    // A press or a drag centres the view on the frame under the mouse.
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    // The wheel over the strip acts on the view, Ctrl+wheel about the frame under the pointer
    // where the view shows it, else about the view's edge nearest to it.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    // Keys pressed while the strip has the focus are the view's.
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The file was read again: the next paint reads the envelope afresh.
    void DropEnvelope() { m_pEnvelopeSource = nullptr; }
    // "Overview of" the recording, and where the window stands in it.
    CString GetAccessibleName() const override;
    CString GetAccessibleDescription() const override;

private:
    void MoveViewTo(int x);
    int64_t FrameCount() const { return m_target.document.FrameCount(); }
    int ViewWidth() const;
    // The envelope of all channels over width columns, from the peak summary as far as it is
    // built (a long file's grows in the background: the strip looks again until it is complete).
    // Read again only when the width, the file or the summary changed.
    const std::vector<SampleSpan>& Envelope(WaveSampleSource& source, int width);
    void OnTimer(UINT nIDEvent) override;

    OverviewTarget m_target;
    bool m_bDragging = false;
    std::vector<SampleSpan> m_envelope;
    const WaveSampleSource* m_pEnvelopeSource = nullptr;
    int m_nEnvelopeWidth = -1;
    int64_t m_nEnvelopeFrames = -1;  // summarised when it was read
};
