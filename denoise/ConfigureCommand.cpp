// Denoise > Configure... of the waveform view: enabled while a WAV file is open; runs the settings
// dialog and takes its parameters back however it was closed.
#include "DenoiseDlg.h"

#include "view/WaveDeskView.h"

#include <cstring>

namespace {

void CopyPath(char (&to)[kMaxPathChars + 1], const CString& from)
{
    std::strncpy(to, from.c_str(), kMaxPathChars);
    to[kMaxPathChars] = '\0';
}

}  // namespace

void CWaveDeskView::OnUpdateDenoiseConfigure(CCmdUI* pCmdUI)
{
    const CWaveDeskDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc && pDoc->m_bLoaded);
}

void CWaveDeskView::OnDenoiseConfigure()
{
    CDenoiseDlg dlg(this);
    dlg.DoModal();
    // The selection, the width and the input path are the view's own and stay as they are.
    CopyPath(m_params.szCoherentPath, dlg.m_strCoherentPath);
    CopyPath(m_params.szNoisePath, dlg.m_strNoisePath);
    m_params.bCoherentChosen = dlg.m_bCoherentChosen;
    m_params.bNoiseChosen = dlg.m_bNoiseChosen;
    m_params.nBellReachLog2 = dlg.m_nBellReachLog2;
    m_params.dEnergyThreshold = dlg.m_dEnergyThreshold;
    m_params.dEntropy = dlg.m_dEntropy;
    m_params.dEntropyRatio = dlg.m_dEntropyRatio;
    m_params.nTimeShift = dlg.m_nTimeShift;
    for (int i = 0; i < kFreqShiftEntries; ++i)
        m_params.nFreqShifts[i] = dlg.m_nFreqShifts[i];
}
