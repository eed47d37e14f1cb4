// Denoise > Configure... of the waveform view: enabled while a WAV file is open; runs the settings
// dialog and takes its parameters back however it was closed. Denoise > Learn Noise from Selection:
// the selected frames become the noise of the view's runs.
#include "DenoiseDlg.h"

#include "view/WaveDeskView.h"

#include "engine/NoiseSample.h"
#include "platform/framework/App.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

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
    m_params.nNoiseChoice = dlg.m_nNoiseChoice;
    m_params.nNoiseStart = dlg.m_nNoiseStart;
    m_params.nNoiseLength = dlg.m_nNoiseLength;
}

void CWaveDeskView::OnUpdateDenoiseLearnNoise(CCmdUI* pCmdUI)
{
    const CWaveDeskDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc && pDoc->m_bLoaded && m_nSelLength > 0);
}

void CWaveDeskView::OnDenoiseLearnNoise()
{
    WaveFileInfo info{};
    const CWaveDeskDoc* pDoc = GetDocument();
    if (!pDoc || !pDoc->GetWaveInfo(info) || m_nSelLength <= 0)
        return;
    DenoiseSettings settings;
    settings.nWindowWidth = m_nWindowWidth;
    const CNoiseSample sample(*qwEntryPoints());
    const int64_t minimum = sample.MinimumFrames(settings, std::max<int>(1, info.nChannels));
    if (m_nSelLength < minimum) {
        const double rate = info.nSamplesPerSec ? info.nSamplesPerSec : 1;
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(minimum) / rate);
        AfxMessageBox("The selection is too short to learn the noise from: at window width " +
                          std::to_string(m_nWindowWidth) + " it needs at least " + std::to_string(minimum) +
                          " frames (" + seconds + " s); it has " + std::to_string(m_nSelLength) + ".",
                      MB_ICONEXCLAMATION);
        return;
    }
    m_params.nNoiseChoice = kNoiseLearnt;
    m_params.nNoiseStart = m_nSelStart;
    m_params.nNoiseLength = m_nSelLength;
}
