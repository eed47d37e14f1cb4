/*
 * Connects one waveform window to its document, to the main window's position bar and status text,
 * and to the play device. The message map turns menu commands and mouse messages into calls on the
 * view, and painting passes the view itself, as a ViewState, to the drawing functions along with
 * the document's sample source. Activation points g_pActiveView at the view; deactivation and
 * destruction withdraw it and end its play. A changed file arrives in OnUpdate, which corrects the
 * origin before refreshing what depends on it.
 */
#include "WaveDeskView.h"

#include "PositionDisplay.h"
#include "ScrollRules.h"
#include "ViewCommands.h"
#include "WaveOverview.h"
#include "WaveformDrawing.h"
#include "platform/framework/App.h"

#include <algorithm>

CWaveDeskView* g_pActiveView = nullptr;

IMPLEMENT_DYNCREATE(CWaveDeskView, CView)

// The Configure entry joins this map with the code that carries it out, so no command shows
// enabled before it works.
BEGIN_MESSAGE_MAP(CWaveDeskView, CView)
    ON_COMMAND(ID_PLAY_ALL, OnPlayAll)
    ON_COMMAND(ID_PLAY_SELECTION, OnPlaySelection)
    ON_UPDATE_COMMAND_UI(ID_PLAY_SELECTION, OnUpdatePlaySelection)
    ON_COMMAND(ID_FORWARD_SCREEN, OnForwardScreen)
    ON_COMMAND(ID_BACK_SCREEN, OnBackScreen)
    ON_COMMAND(ID_FORWARD_INCH, OnForwardInch)
    ON_COMMAND(ID_BACK_INCH, OnBackInch)
    ON_COMMAND(ID_ZOOM_IN_HORIZ, OnZoomInHoriz)
    ON_COMMAND(ID_ZOOM_IN_VERT, OnZoomInVert)
    ON_COMMAND(ID_ZOOM_OUT_HORIZ, OnZoomOutHoriz)
    ON_COMMAND(ID_ZOOM_OUT_VERT, OnZoomOutVert)
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_COMMAND(ID_STOP_PLAYING, OnStopPlaying)
    ON_UPDATE_COMMAND_UI(ID_STOP_PLAYING, OnUpdateStopPlaying)
    ON_COMMAND(ID_FILE_PRINT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, CView::OnFilePrintPreview)
    ON_UPDATE_COMMAND_UI(ID_DENOISE_CONFIGURE, OnUpdateDenoiseConfigure)
    ON_COMMAND(ID_DENOISE_CONFIGURE, OnDenoiseConfigure)
    ON_UPDATE_COMMAND_UI(ID_DENOISE_LEARN_NOISE, OnUpdateDenoiseLearnNoise)
    ON_COMMAND(ID_DENOISE_LEARN_NOISE, OnDenoiseLearnNoise)
END_MESSAGE_MAP()

CWaveDeskView::CWaveDeskView() = default;

CWaveDeskView::~CWaveDeskView()
{
    // A view closed without being told of its deactivation must not stay the spin's target.
    if (g_pActiveView == this) g_pActiveView = nullptr;
    // SendPlayCommand's callback captures this, so the device has to be closed while the view
    // still exists. A device that is open but not playing counts too, which StopPlaying would
    // leave alone.
    if (m_nPlayState != 0) ClosePlayDevice();
}

CWaveDeskDoc* CWaveDeskView::GetDocument() const { return static_cast<CWaveDeskDoc*>(m_pDocument); }

BOOL CWaveDeskView::PreCreateWindow(CREATESTRUCT& cs) { return CView::PreCreateWindow(cs); }

WaveSampleSource* CWaveDeskView::Samples() const
{
    const CWaveDeskDoc* pDoc = GetDocument();
    return pDoc ? pDoc->GetSampleSource() : nullptr;
}

void CWaveDeskView::ReportNoPicture() const
{
    const WaveSampleSource* source = Samples();
    if (!source || source->IsDrawable()) return;
    const std::string reason = UnplayableReason(source->Info(), source->SampleFormat());
    if (auto* pMain = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        pMain->SetIdleMessageText(GetDocument()->GetTitle() + ": " + (reason.empty() ? "its samples" : reason) +
                                  " cannot be drawn or played.");
}

void CWaveDeskView::OnDraw(CDC* pDC)
{
    // Samples() is asked for only after this check, so the paint uses the source the document
    // holds by then.
    if (CWaveDeskDoc* pDoc = GetDocument(); pDoc && !pDC->IsPrinting()) pDoc->CheckFileOnDisk();
    CRect client;
    GetClientRect(&client);
    DrawWaveform(*pDC, client, *this, Samples());
}

void CWaveDeskView::DrawSelection(CDC* pDC)
{
    if (!HasPicture(Samples())) return;
    CRect client;
    GetClientRect(&client);
    ::DrawSelection(*pDC, client, *this);
}

BOOL CWaveDeskView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

int CWaveDeskView::PositionSampleRate() const
{
    const CWaveDeskDoc* pDoc = GetDocument();
    return pDoc && pDoc->m_bLoaded ? static_cast<int>(pDoc->m_waveInfo.nSamplesPerSec) : 1;
}

void CWaveDeskView::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (bActivate) {
        // Comes before ShowPosition, which passes on the file's sample rate, so the bar reflects
        // the file as it is now.
        if (CWaveDeskDoc* pDoc = GetDocument()) pDoc->CheckFileOnDisk();
        ShowPosition(TRUE);
        g_pActiveView = this;
    } else {
        g_pActiveView = nullptr;
        StopPlaying();
    }
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CWaveDeskView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint)
{
    CView::OnUpdate(pSender, lHint, pHint);
    if (lHint != kHintFileChanged) return;
    // The origin can only move left here: with a last origin of 5000, 8000 becomes 5000 and 3000
    // stays.
    m_nFirstFrame = std::min(m_nFirstFrame, LastOrigin(FrameCount()));
    // The envelope cache compares source address, width and summarised frames, which a reread file
    // can match with different samples, so it is dropped outright.
    if (m_pOverview) m_pOverview->DropEnvelope();
    NavigationChanged();
    const CWaveDeskDoc* pDoc = GetDocument();
    // The position bar is shared by the views, so an inactive one must not write its values there.
    if (g_pActiveView == this) ShowPosition(TRUE);
    if (auto* pMain = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); pMain && pDoc)
        pMain->SetIdleMessageText(pDoc->FileLost()
                                      ? pDoc->GetPathName() + " is gone or cannot be read: nothing is shown."
                                      : pDoc->GetPathName() + " changed on disk and was read again.");
}

void CWaveDeskView::ShowPosition(BOOL bForce) const
{
    if (auto* pDisplay = dynamic_cast<CPositionDisplay*>(AfxGetMainWnd()))
        pDisplay->ShowPosition(m_nSelStart, m_nSelLength, m_nWindowWidth, PositionSampleRate(), bForce);
}

// Anchor 100 and current 250 give start 100, length 150; dragging back to 40 gives start 40,
// length 61, the anchor frame included.
void CWaveDeskView::SetSelection(int nAnchor, int nCurrent) { SetSelection(SelectionBetween(nAnchor, nCurrent)); }

void CWaveDeskView::SetSelection(const Selection& selection)
{
    m_nSelStart = selection.nStart;
    m_nSelLength = selection.nLength;
    // Raised after both fields are stored, because GetAccessibleDescription builds its text from
    // them.
    NotifyWinEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, m_hWnd, OBJID_CLIENT, CHILDID_SELF);
}

void CWaveDeskView::SetWindowWidth(int n)
{
    m_nWindowWidth = n;
    m_nWindowLog2 = WindowLog2(n);
    // Relies on the exponent just stored: at width 256 the cap is 8 + 2, so 12 becomes 10, and
    // widening to 1024 later leaves it at 10.
    m_params.nBellReachLog2 = CappedBellReachLog2(m_params.nBellReachLog2, m_nWindowLog2);
}
