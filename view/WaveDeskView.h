// The waveform view's state: scroll origin, zooms, selection, signal window width and denoising
// parameters of one document window, and what it tells the main window when it becomes active.
#pragma once

#include "ViewState.h"
#include "platform/framework/DocView.h"
#include "platform/framework/ScrollBar.h"
#include "wave/WaveDeskDoc.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

class CWaveOverview;

class CWaveDeskView : public CView, public ViewState {
    DECLARE_DYNCREATE(CWaveDeskView)
public:
    CWaveDeskView();
    ~CWaveDeskView() override;

    CWaveDeskDoc* GetDocument() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Activation looks whether the file changed on disk, shows this view's selection and width in
    // the position bar and makes it the target of width changes; deactivation gives that role up.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // The waveform picture (see DrawWaveform), on the screen, a printed page and the preview alike.
    // A paint on the screen first looks whether the file changed on disk.
    void OnDraw(CDC* pDC) override;
    // After the file changed on disk: the origin stays within the new data, the window, its
    // overview and scroll bar are drawn again, and the status bar says what happened.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // Inverts the selection's band over the client area (only where there is a picture, as a
    // repaint draws it); twice restores the pixels.
    void DrawSelection(CDC* pDC);
    // The Print dialog (none for a print from the command line); one page, as the framework
    // prints when no page count is set.
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;

    // The selection between two frames, the anchor and where the mouse is now (see SelectionBetween).
    // Repaints nothing; tells only assistive technology, whose description of the view changed.
    void SetSelection(int nAnchor, int nCurrent);
    // What assistive technology reads: "Waveform of" the document's title, and the selection
    // (WaveDeskAccessibility.cpp).
    CString GetAccessibleName() const override;
    CString GetAccessibleDescription() const override;
    // Sets the signal window width (a power of two, 8..4096, from the position bar) and lowers the
    // bell reach exponent to at most log2(width) + 2. Repaints nothing.
    void SetWindowWidth(int n);

    // The frames per second the position bar shows seconds with: the file's rate, 1 with no file.
    int PositionSampleRate() const;
    // Shows this view's selection and width in the main window's position bar (bForce rewrites
    // every box); nothing when the main window has none.
    void ShowPosition(BOOL bForce) const;

    // Fits the horizontal zoom to the file once, at most 128 frames per pixel.
    void OnInitialUpdate() override;
    // A drag of the left button selects (MouseSelection.cpp).
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

    // Playback (WaveDeskPlayback.cpp). Play starts the whole file (from 1 ms) or the selection,
    // closing a device still open first; StopPlaying ends a play in progress. A failure shows no
    // box: the status bar says why, and its text stays in PlayError (empty once a play starts
    // cleanly).
    void Play(BOOL bAll);
    void StopPlaying();
    const CString& PlayError() const { return m_strPlayError; }
    // The frame sounding now while a play is in progress (reckoned from when it started at the
    // file's rate), else nothing.
    std::optional<int64_t> PlayPosition() const;
    // While playing, the overview's play mark moves on.
    void OnTimer(UINT nIDEvent) override;
    // Takes the device's end-of-play notification; every other message goes to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The overview strip above the waveform and the scroll bar below it, made in pFrame and
    // stacked with this view in its client area (Navigation.cpp). Both follow the view from then on.
    void CreateNavigationPanes(CFrameWnd* pFrame);
    // Moves the origin to frame (the overview and the scroll bar land here) and repaints.
    void ScrollTo(int frame);
    CWaveOverview* GetOverview() const { return m_pOverview.get(); }
    CScrollBar* GetScrollBarCtrl() const { return m_pScrollBar.get(); }

    // The wheel scrolls by an inch a notch, Ctrl+wheel zooms time about the pointer; the keys
    // Left/Right, Page Up/Down, Home/End scroll and Space plays or stops. Each goes through the
    // rule of the command it stands for, with its limits.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL OnMouseHWheel(UINT nFlags, short zDelta, CPoint pt) override;
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The scroll bar's arrows, page clicks and thumb.
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    void OnSize(UINT nType, int cx, int cy) override;

    // Denoise > Configure... (ConfigureCommand.cpp).
    void OnUpdateDenoiseConfigure(CCmdUI* pCmdUI);
    void OnDenoiseConfigure();
    void OnUpdateDenoiseLearnNoise(CCmdUI* pCmdUI);
    void OnDenoiseLearnNoise();

protected:
    // The View menu's scrolling and zoom commands (ScrollCommands.cpp).
    void OnForwardScreen();
    void OnBackScreen();
    void OnForwardInch();
    void OnBackInch();
    void OnZoomInHoriz();
    void OnZoomInVert();
    void OnZoomOutHoriz();
    void OnZoomOutVert();
    // The File menu's play commands (WaveDeskPlayback.cpp).
    void OnPlayAll();
    void OnPlaySelection();
    void OnStopPlaying();
    // Stop playing is enabled while a play is in progress; Play selection while there is one.
    void OnUpdateStopPlaying(CCmdUI* pCmdUI);
    void OnUpdatePlaySelection(CCmdUI* pCmdUI);
    // Space: Stop while playing, else Play selection when there is one, else Play all.
    void PlayOrStop();
    DECLARE_MESSAGE_MAP()

private:
    // Takes a selection a rule already computed.
    void SetSelection(const Selection& selection);
    // The document's sample source, null with no file loaded.
    WaveSampleSource* Samples() const;
    // The data's frames, 0 with no file loaded.
    int64_t FrameCount() const;
    int ClientWidth() const;
    // The screen's pixels per logical inch.
    int ScreenInch();
    // Sets a zoom field to value and repaints; nothing when value is empty (a limit).
    void Zoom(int& field, std::optional<int> value);
    // Sets the horizontal zoom and the origin together and repaints.
    void ZoomTo(int framesPerPixel, int firstFrame);
    // After the origin, a zoom, the selection or the play changed: the commands' states, the scroll
    // bar and the overview follow.
    void NavigationChanged();
    // The scroll bar shows where the view stands now.
    void SyncScrollBar();
    // A recording opened that cannot be drawn: the status bar says why.
    void ReportNoPicture() const;

    std::unique_ptr<CWaveOverview> m_pOverview;
    std::unique_ptr<CScrollBar> m_pScrollBar;
    int m_nWheelScroll = 0;  // wheel turns not yet a whole notch (fine-grained wheels, touch pads)
    int m_nWheelZoom = 0;

    // Sends one command to the sound device, keeping the text of a failure.
    UINT SendPlayCommand(const CString& command);
    void KeepPlayError(const CString& text);
    void SetPlayState(WORD nState);
    // Closes the device this view opened (if the alias still names it) and sets the state to 0.
    void ClosePlayDevice();
    UINT m_nPlayDevice = 0;  // the id of the device this view opened, 0 when none
    std::chrono::steady_clock::time_point m_playStarted;
    int64_t m_nPlayFrom = 0;  // the frames the play in progress covers
    int64_t m_nPlayTo = 0;
    CString m_strPlayError;
};

// The active waveform view, or null; the position bar's spin sends width changes to it.
extern CWaveDeskView* g_pActiveView;
