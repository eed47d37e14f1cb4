// The settings dialog: which file and selection a run would process, the two output files, the
// parameters and presets; it starts, shows and stops a run, and keeps the edited settings for the
// view, which takes them back when the dialog closes.
#pragma once

#include "DenoiseDlgResource.h"
#include "denoise/DenoiseParams.h"
#include "denoise/OutputPaths.h"
#include "denoise/ViewRunState.h"
#include "engine/DenoiseEngine.h"
#include "platform/framework/Dialog.h"

#include <atomic>
#include <cstdint>

class CDenoiseDlg : public CDialog, private IDenoiseProgress, private IMessagePump {
public:
    // The working copy of the opening view's selection, width and parameters, and its document's path;
    // pParent is the opening view's window.
    CDenoiseDlg(const ViewRunState& view, const CString& inputPath, CWnd* pParent);
    ~CDenoiseDlg() override;

    CString m_strInputPath;
    double m_dEnergyThreshold;
    double m_dEntropyRatio;
    double m_dEntropy;
    int m_nSelStart;
    int m_nSelLength;
    int m_nWindowWidth;
    int m_nBellReachLog2;
    CString m_strCoherentPath;
    CString m_strNoisePath;
    int m_nTimeShift;
    // Entries 0..9 then the count; entry 0 and the count are set by the first store.
    int16_t m_nFreqShifts[kShiftBlockWords];
    int m_nWindowLog2;
    BOOL m_bCoherentChosen;
    BOOL m_bNoiseChosen;
    // The noise a run uses (DenoiseParams::nNoiseChoice) and the learnt frames.
    int m_nNoiseChoice;
    int m_nNoiseStart;
    int m_nNoiseLength;
    // True exactly while the engine runs; Stop clears it, the engine looks before every block.
    std::atomic<bool> m_bRunning{false};

    // The denoising library the engine calls. The default is the real one; tests hand in a stub.
    const QwEntryPoints* m_pLibrary;

    int GetWindowWidth() const { return m_nWindowWidth; }
    // The parameters as stored, as the view keeps them: what "Done" hands back.
    DenoiseParams Params() const;

    // Both outputs chosen; otherwise says which is missing ("File error") and returns FALSE.
    BOOL CheckOutputFiles();
    // Switches between running (only Stop and "Remember settings" clickable) and idle, and paints
    // the new states before returning.
    void EnableRunControls(BOOL bRunning);
    // One run over the whole file (bAll) or the selection, after a successful store: opens the
    // input, writes both outputs beside their targets (RunFiles.h), and puts both in place when the
    // run finished or was stopped, saying so and how many frames it wrote; a failure is reported
    // and leaves the targets as they were.
    void RunDenoise(BOOL bAll);
    // The engine over the open files from the frame the input stands at, with this dialog's parameters
    // (the time shift given), progress labels and pump.
    DenoiseResult Denoise(CFile* pInput, CFile* pCoherent, CFile* pNoise, const WaveFileInfo* pInfo, uint32_t nFrames,
                          int16_t nShift, DWORD* pnCoherentBytes, DWORD* pnNoiseBytes);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Spins of the fractional parameters write position x 0.01 or x 0.000001 into their edits.
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override;
    // Done, Esc and the close box close the dialog, except while a run is in progress.
    void OnCancel() override;

protected:
    void OnSelectCoherent();
    void OnSelectNoise();
    void OnDenoiseAll();
    void OnDenoiseSelection();
    void OnStop();
    void OnDefault1();
    void OnDefault2();
    void OnRememberSettings();
    // "Follow": the noise followed through the recording (adaptive); "Estimate": back to the blind
    // estimate, the learnt frames forgotten.
    void OnNoiseAdaptive();
    void OnNoiseForget();
    DECLARE_MESSAGE_MAP()

private:
    void SelectOutput(OutputFile which);
    void ApplyPreset(const DenoisePreset& preset);
    void ShowNoiseChoice();
    // The checks a run needs beyond a store, each refusal shown; TRUE when the run may start.
    BOOL CheckRunSettings();
    void StartRun(BOOL bAll);
    // The engine's settings from this dialog's stored parameters.
    DenoiseSettings RunSettings() const;

    void ShowWindowTotal(int32_t windows, int32_t steps) override;
    void ShowCurrent(int32_t step) override;
    void DispatchOne() override;
};
