// Denoise > Configure... of the waveform view: enabled while a WAV file is open; runs the settings
// dialog and takes its parameters back however it was closed. Denoise > Learn Noise from Selection:
// the selected frames become the noise of the view's runs.
#include "WaveDeskView.h"

#include "denoise/DenoiseDlg.h"
#include "engine/NoiseSample.h"
#include "platform/framework/App.h"

#include <algorithm>
#include <cstdio>
#include <string>

void CWaveDeskView::OnUpdateDenoiseConfigure(CCmdUI* pCmdUI)
{
    const CWaveDeskDoc* pDoc = GetDocument();
    pCmdUI->Enable(pDoc && pDoc->m_bLoaded);
}

void CWaveDeskView::OnDenoiseConfigure()
{
    const CWaveDeskDoc* pDoc = GetDocument();
    CDenoiseDlg dlg(*this, pDoc ? pDoc->GetPathName() : CString(), this);
    dlg.DoModal();
    // The selection, the width and the input path are the view's own and stay as they are.
    m_params = dlg.Params();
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
    if (!pDoc || !pDoc->GetWaveInfo(info) || m_nSelLength <= 0) return;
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
