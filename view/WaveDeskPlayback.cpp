// Playing the document's file, whole or its selection, through the waveform device "theFile",
// and following the device until it has played, been stopped or been replaced.
#include "WaveDeskView.h"

#include "WaveOverview.h"
#include "platform/framework/App.h"
#include "platform/framework/Frame.h"
#include "playback/Mci.h"
#include "playback/MciCommand.h"

#include <algorithm>
#include <cstdio>

namespace {

// The alias is the process's: at most one view plays at a time (deactivation stops a view).
constexpr const char* kAlias = "theFile";
constexpr UINT kPlayMarkTimer = 1;
constexpr UINT kPlayMarkPeriodMs = 100;

}  // namespace

UINT CWaveDeskView::SendPlayCommand(const CString& command)
{
    // The device posts the end of play to this window; it is closed before this view goes.
    const MCIERROR error = mciSendStringA(command.c_str(), nullptr, 0, [this](UINT code, MCIDEVICEID device) {
        PostMessage(MM_MCINOTIFY, code, static_cast<LPARAM>(device));
    });
    if (error) {
        char text[128];
        mciGetErrorStringA(error, text, sizeof text);
        KeepPlayError(text);
    }
    return error;
}

void CWaveDeskView::KeepPlayError(const CString& text)
{
    // Not shown in a box, as a failed play never was: said in the status bar, and logged.
    m_strPlayError = text;
    const CWaveDeskDoc* pDoc = GetDocument();
    std::fprintf(stderr, "Playing %s: %s\n", pDoc ? pDoc->GetPathName().c_str() : "", text.c_str());
    if (auto* pMain = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pMain->SetIdleMessageText("Cannot play " + (pDoc ? pDoc->GetTitle() : CString()) + ": " + text);
}

void CWaveDeskView::SetPlayState(WORD nState)
{
    if (m_nPlayState == nState) return;
    m_nPlayState = nState;
    if (nState == 3) {
        m_playStarted = std::chrono::steady_clock::now();
        SetTimer(kPlayMarkTimer, kPlayMarkPeriodMs);
    } else {
        KillTimer(kPlayMarkTimer);
    }
    NavigationChanged();
}

std::optional<int64_t> CWaveDeskView::PlayPosition() const
{
    if (m_nPlayState != 3) return std::nullopt;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_playStarted).count();
    const int64_t frame = m_nPlayFrom + int64_t(seconds * PositionSampleRate());
    return frame < m_nPlayTo ? frame : m_nPlayTo;
}

void CWaveDeskView::OnTimer(UINT nIDEvent)
{
    if (nIDEvent != kPlayMarkTimer) {
        CView::OnTimer(nIDEvent);
        return;
    }
    if (m_pOverview) m_pOverview->Invalidate();
}

void CWaveDeskView::ClosePlayDevice()
{
    // Only this view's own device: another view may have taken the alias since.
    if (m_nPlayDevice != 0 && mciGetDeviceIDA(kAlias) == m_nPlayDevice) SendPlayCommand(CString("close ") + kAlias);
    m_nPlayDevice = 0;
    SetPlayState(0);
}

void CWaveDeskView::Play(BOOL bAll)
{
    const CWaveDeskDoc* pDoc = GetDocument();
    if (!pDoc || pDoc->GetPathName().empty()) return;
    if (m_nPlayState >= 1) ClosePlayDevice();

    m_strPlayError.clear();
    const std::optional<std::string> element = QuoteMciElement(pDoc->GetPathName());
    if (!element) {
        KeepPlayError("A file whose path holds a double quote cannot be played.");
        return;
    }
    // Play all starts at 1 ms, the device's first position: a shorter recording has nothing after
    // it, which the device would call a position outside the recording.
    if (bAll && FrameCount() * 1000 < int64_t{PositionSampleRate()}) {
        KeepPlayError("The recording holds no sound to play.");
        return;
    }
    if (SendPlayCommand("open " + *element + " alias " + kAlias)) return;
    m_nPlayDevice = mciGetDeviceIDA(kAlias);
    SetPlayState(1);

    CString play;
    if (bAll) {
        // From 1 in the device's own time format, milliseconds.
        play = CString("play ") + kAlias + " from 1 notify";
        m_nPlayFrom = 0;
        m_nPlayTo = FrameCount();
    } else {
        m_nPlayFrom = m_nSelStart;
        m_nPlayTo = std::min<int64_t>(int64_t{m_nSelStart} + m_nSelLength, FrameCount());
        SendPlayCommand(CString("set ") + kAlias + " time format samples ");  // an error here does not stop the play
        const long long end = static_cast<long long>(m_nSelStart) + m_nSelLength;
        play = CString("play ") + kAlias + " from " + std::to_string(m_nSelStart) + " to " + std::to_string(end) +
               " notify";
    }
    if (SendPlayCommand(play)) {
        ClosePlayDevice();
        return;
    }
    SetPlayState(3);
    if (auto* pMain = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pMain->SetIdleMessageText("");  // an earlier failure's reason no longer holds
}

void CWaveDeskView::StopPlaying()
{
    if (m_nPlayState == 3) ClosePlayDevice();
}

void CWaveDeskView::OnPlayAll() { Play(TRUE); }
void CWaveDeskView::OnPlaySelection() { Play(FALSE); }
void CWaveDeskView::OnStopPlaying() { StopPlaying(); }
void CWaveDeskView::OnUpdateStopPlaying(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nPlayState == 3); }
void CWaveDeskView::OnUpdatePlaySelection(CCmdUI* pCmdUI) { pCmdUI->Enable(m_nSelLength > 0 && FrameCount() > 0); }

void CWaveDeskView::PlayOrStop()
{
    if (m_nPlayState == 3)
        StopPlaying();
    else
        Play(m_nSelLength > 0 ? FALSE : TRUE);
}

LRESULT CWaveDeskView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != MM_MCINOTIFY) return CView::WindowProc(message, wParam, lParam);
    // Whatever the code, the play has ended. A notification about an earlier device (closed by a
    // restart while its news was on the way) must not stop the one playing now.
    if (m_nPlayState == 3 && static_cast<MCIDEVICEID>(lParam) == m_nPlayDevice) ClosePlayDevice();
    return 0;
}
