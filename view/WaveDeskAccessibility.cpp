// The view as assistive technology reads it: which recording it shows, and what is selected.
#include "WaveDeskView.h"

CString CWaveDeskView::GetAccessibleName() const
{
    const CString title = CView::GetAccessibleName();
    return title.empty() ? CString("Waveform") : "Waveform of " + title;
}

CString CWaveDeskView::GetAccessibleDescription() const
{
    if (m_nSelLength == 0) return "No selection";
    const long long end = static_cast<long long>(m_nSelStart) + m_nSelLength;
    return "Selection from frame " + std::to_string(m_nSelStart) + " to " + std::to_string(end) + ", " +
           std::to_string(m_nSelLength) + " frames";
}
