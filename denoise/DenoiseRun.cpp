// The run of the settings dialog: its buttons, the checks before it, the sequence of opening,
// creating, engine and completing, the running state of the controls, and Stop.
#include "DenoiseDlg.h"

#include "DenoiseRules.h"
#include "StagedOutput.h"
#include "engine/NoiseSample.h"
#include "engine/RunFiles.h"
#include "platform/framework/App.h"

#include <csignal>
#include <optional>

namespace {

// Others may go on reading and writing the input.
constexpr UINT kInputMode = CFile::modeRead | CFile::shareDenyNone;

// A write past the file size limit then fails, and is reported with the files as they were, instead
// of the signal ending the program in the middle of a run.
class FileSizeSignalIgnored {
public:
    FileSizeSignalIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_found);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &m_found, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

private:
    struct sigaction m_found {};
};

// Disabled while a run is in progress: everything that edits, presets, chooses, starts or closes.
constexpr UINT kIdleOnly[] = {
    IDC_SELECT_COHERENT,
    IDC_SELECT_NOISE,
    IDC_DEFAULT1,
    IDC_DEFAULT2,
    IDC_BELL_REACH,
    IDC_BELL_REACH_SPIN,
    IDC_ENERGY_THRESHOLD,
    IDC_ENERGY_THRESHOLD_SPIN,
    IDC_ENTROPY,
    IDC_ENTROPY_SPIN,
    IDC_ENTROPY_RATIO,
    IDC_ENTROPY_RATIO_SPIN,
    IDC_TIME_SHIFT,
    IDC_TIME_SHIFT_SPIN,
    IDC_FREQ_SHIFTS,
    IDC_DENOISE_ALL,
    IDCANCEL,
    IDC_NOISE_ADAPTIVE,
    IDC_NOISE_FORGET,
};
// Enabled only while a run is in progress.
constexpr UINT kRunningOnly[] = {IDC_STOP, IDC_WINDOWS, IDC_CURRENT};

}  // namespace

void CDenoiseDlg::OnDenoiseAll() { StartRun(TRUE); }
void CDenoiseDlg::OnDenoiseSelection() { StartRun(FALSE); }
void CDenoiseDlg::OnStop() { m_bRunning = false; }

void CDenoiseDlg::StartRun(BOOL bAll)
{
    if (!UpdateData(TRUE) || !CheckRunSettings() || !CheckOutputFiles()) return;
    // The outputs must not name the input or each other in any spelling; the file choice checked
    // this, but links may have been made since.
    if (auto refusal = CheckOutputPaths(m_strInputPath, m_strCoherentPath, m_strNoisePath)) {
        AfxMessageBox(*refusal, MB_ICONEXCLAMATION);
        return;
    }
    // Checked when chosen, and again now: a FIFO made since would hold the window in its open.
    for (const CString* target : {&m_strCoherentPath, &m_strNoisePath})
        if (auto refusal = CheckOutputTarget(*target)) {
            AfxMessageBox(*refusal, MB_ICONEXCLAMATION);
            return;
        }
    RunDenoise(bAll);
    // An output may be the file of another window: every window is drawn again now, and a paint
    // reads a file that changed on disk again.
    if (CWinApp* pApp = AfxGetApp())
        for (CDocTemplate* pTemplate : pApp->GetDocTemplates())
            for (CDocument* pDoc : pTemplate->GetDocuments()) pDoc->UpdateAllViews(nullptr);
}

BOOL CDenoiseDlg::CheckRunSettings()
{
    // The store accepts up to 2048 whatever the width; the engine's grid needs less than the width.
    if (auto refusal = CheckBounds(m_nTimeShift, RunTimeShift(m_nWindowWidth))) {
        AfxMessageBox(*refusal, MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_TIME_SHIFT));
        return FALSE;
    }
    return TRUE;
}

BOOL CDenoiseDlg::CheckOutputFiles()
{
    if (!m_bCoherentChosen) {
        MessageBox(kMsgSelectCoherent, kCaptionOutputMissing, MB_OK);
        return FALSE;
    }
    if (!m_bNoiseChosen) {
        MessageBox(kMsgSelectNoise, kCaptionOutputMissing, MB_OK);
        return FALSE;
    }
    return TRUE;
}

void CDenoiseDlg::EnableRunControls(BOOL bRunning)
{
    for (UINT nID : kRunningOnly) GetDlgItem(nID)->EnableWindow(bRunning);
    for (UINT nID : kIdleOnly) GetDlgItem(nID)->EnableWindow(!bRunning);
    GetDlgItem(IDC_DENOISE_SELECTION)->EnableWindow(!bRunning && m_nSelLength > 0);
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(bRunning ? int(IDC_STOP) : IDCANCEL)), TRUE);
    AfxPumpMessage();
}

void CDenoiseDlg::RunDenoise(BOOL bAll)
{
    SetDlgItemText(IDC_RUN_STATUS, "");

    CFile input;
    CFileException error;
    if (!input.Open(m_strInputPath, kInputMode, &error)) {
        MessageBox(error.GetErrorMessage().c_str(), kCaptionRunFileError, MB_OK);
        return;
    }
    // Both outputs are written beside their targets and put in place when the run ends, so a run
    // that fails leaves the files that were there as they were.
    std::optional<StagedOutput> coherentFile, noiseFile;
    std::optional<std::string> failure;
    DenoiseResult result;
    int64_t frames = 0;
    const FileSizeSignalIgnored fileSizeSignal;
    try {
        std::optional<CWaveSource> source = CWaveSource::Open(input);
        const int64_t firstFrame = bAll ? 0 : m_nSelStart;
        const uint32_t nFrames = bAll ? 0 : static_cast<uint32_t>(m_nSelLength);
        if (auto why = source ? source->Refusal(firstFrame, nFrames) : std::optional<std::string>(kMsgNotWave)) {
            MessageBox(why->c_str(), kCaptionRunFileError, MB_OK);
            return;
        }

        // Learnt noise is measured before any output is made, so a selection that no longer fits (the
        // width changed, the file shrank) is refused with nothing touched.
        CNoiseSample learnt(*m_pLibrary);
        if (m_nNoiseChoice == kNoiseLearnt) {
            if (auto why =
                    learnt.LoadFrames(m_strInputPath, source->Info(), RunSettings(), m_nNoiseStart, m_nNoiseLength)) {
                MessageBox(why->c_str(), kCaptionRunFileError, MB_OK);
                return;
            }
        }

        try {
            coherentFile.emplace(m_strCoherentPath);
            noiseFile.emplace(m_strNoisePath);
        } catch (const CFileException& e) {
            coherentFile.reset();  // no temporary stays while the message is up
            MessageBox((e.GetErrorMessage() + " " + kMsgRunFileError).c_str(), kCaptionRunFileError, MB_OK);
            return;
        }
        CRunOutput coherent(coherentFile->File(), source->Info(), source->SampleFormat());
        CRunOutput noise(noiseFile->File(), source->Info(), source->SampleFormat());

        EnableRunControls(TRUE);
        m_bRunning = true;
        try {
            CDenoiseEngine engine(*m_pLibrary, RunSettings(), *this, *this, m_bRunning);
            if (learnt.Profile()) engine.UseNoiseSample(&learnt);
            result = RunFiles(engine, *source, firstFrame, nFrames, coherent, noise);
        } catch (const CFileException& e) {
            failure = e.GetErrorMessage() + kMsgNothingReplaced;
        }
        m_bRunning = false;
        EnableRunControls(FALSE);
        frames = coherent.DataBytes() / source->Info().nBlockAlign;
    } catch (const CFileException& e) {
        failure = e.GetErrorMessage() + kMsgNothingReplaced;
    }
    if (!failure && !result.Succeeded()) failure = result.Cause() + kMsgNothingReplaced;
    // A stopped run keeps what it processed, as a finished one keeps all.
    if (!failure) failure = CommitBoth(*noiseFile, *coherentFile);
    if (failure) {
        noiseFile.reset();  // no temporary stays while the message is up
        coherentFile.reset();
        MessageBox(failure->c_str(), kCaptionRunFileError, MB_OK);
        return;
    }
    const char* format = result.status == DenoiseStatus::stopped ? kMsgRunStopped : kMsgRunFinished;
    SetDlgItemText(IDC_RUN_STATUS, FormatString(format, static_cast<long long>(frames)).c_str());
}

DenoiseResult CDenoiseDlg::Denoise(CFile* pInput, CFile* pCoherent, CFile* pNoise, const WaveFileInfo* /*pInfo*/,
                                   uint32_t nFrames, int16_t nShift, DWORD* pnCoherentBytes, DWORD* pnNoiseBytes)
{
    // The header is read from the file itself; the caller's record is the same file's.
    const int64_t position = pInput->GetPosition();
    std::optional<CWaveSource> source = CWaveSource::Open(*pInput);
    if (!source) {
        *pnCoherentBytes = *pnNoiseBytes = 0;
        DenoiseResult result;
        result.status = DenoiseStatus::noData;
        result.detail = kMsgNotWave;
        return result;
    }
    DenoiseSettings settings = RunSettings();
    settings.nTimeShift = nShift;
    CDenoiseEngine engine(*m_pLibrary, settings, *this, *this, m_bRunning);
    return engine.Denoise(*source, source->FrameAt(position), nFrames, pCoherent, pNoise, pnCoherentBytes,
                          pnNoiseBytes);
}

DenoiseSettings CDenoiseDlg::RunSettings() const { return EngineSettings(Params(), m_nWindowWidth); }

void CDenoiseDlg::ShowWindowTotal(int32_t windows, int32_t)
{
    SetDlgItemText(IDC_WINDOWS, FormatString("%d", windows).c_str());
}
void CDenoiseDlg::ShowCurrent(int32_t step) { SetDlgItemText(IDC_CURRENT, FormatString("%d", step).c_str()); }
void CDenoiseDlg::DispatchOne() { AfxPumpMessage(); }
