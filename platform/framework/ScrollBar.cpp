/*
 * Wraps a horizontal QScrollBar whose position is decided by the owner window. A user action
 * becomes a WM_HSCROLL message, and the owner answers by calling SetScrollInfo, which updates
 * m_info and then the widget. Once the message returns, the slider is set to m_info.nPos, so an
 * owner that does not answer leaves the bar where it was.
 */
#include "platform/framework/ScrollBar.h"

#include "platform/framework/AfxImpl.h"

#include <QScrollBar>

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

BOOL CScrollBar::Create(DWORD dwStyle, const CRect& rect, CWnd* pParentWnd, UINT nID)
{
    auto* bar = new QScrollBar(Qt::Horizontal, pParentWnd ? pParentWnd->m_hWnd : nullptr);
    AfxWidgetBridge::Id(this) = nID;
    AfxWidgetBridge::Style(this) = dwStyle;
    AfxWidgetBridge::Bind(this, bar);
    bar->setGeometry(ToQRect(rect));
    bar->setRange(0, 0);
    // Every action goes to the owner first; the slider's own move is undone by putting it back
    // where the owner's SetScrollInfo left it.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: Notify(SB_LINELEFT, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: Notify(SB_LINERIGHT, 0); break;
        case QAbstractSlider::SliderPageStepSub: Notify(SB_PAGELEFT, 0); break;
        case QAbstractSlider::SliderPageStepAdd: Notify(SB_PAGERIGHT, 0); break;
        case QAbstractSlider::SliderToMinimum: Notify(SB_LEFT, 0); break;
        case QAbstractSlider::SliderToMaximum: Notify(SB_RIGHT, 0); break;
        // Qt has already moved sliderPosition when it emits this signal, but not yet value, so
        // this is the place the user dragged to.
        case QAbstractSlider::SliderMove: Notify(SB_THUMBTRACK, bar->sliderPosition()); break;
        default: return;
        }
        bar->setSliderPosition(m_info.nPos);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [this, bar] {
        // The final position goes out before SB_ENDSCROLL, whose Notify sets m_nTrackPos back to
        // 0.
        Notify(SB_THUMBPOSITION, bar->sliderPosition());
        Notify(SB_ENDSCROLL, 0);
        bar->setSliderPosition(m_info.nPos);
    });
    if (dwStyle & WS_VISIBLE) bar->show();
    return TRUE;
}

void CScrollBar::Notify(UINT nSBCode, int nPos)
{
    // Stored before sending, because the message carries only 16 bits of the position: 70000
    // arrives as 4464. An owner with a longer range reads the full number through GetScrollInfo
    // with SIF_TRACKPOS while it handles the message.
    m_nTrackPos = nPos;
    if (CWnd* target = GetOwner())
        target->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, unsigned(nPos) & 0xFFFF), reinterpret_cast<LPARAM>(this));
}

BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL)
{
    if (!lpScrollInfo) return FALSE;
    if (lpScrollInfo->fMask & SIF_RANGE) {
        m_info.nMin = lpScrollInfo->nMin;
        m_info.nMax = lpScrollInfo->nMax;
    }
    if (lpScrollInfo->fMask & SIF_PAGE) m_info.nPage = lpScrollInfo->nPage;
    if (lpScrollInfo->fMask & SIF_POS) m_info.nPos = lpScrollInfo->nPos;
    // The thumb moves over nMin .. nMax - nPage + 1, in 64 bits so no range wraps.
    const int64_t page = m_info.nPage;
    // With range 0 to 99 and page 10 the last position is 90; with page 0 it is 99. A page larger
    // than the range gives nMin, which also keeps the bounds of the clamp in order.
    const int64_t lastPos = std::max<int64_t>(m_info.nMin, int64_t{m_info.nMax} - (page > 0 ? page - 1 : 0));
    // Clamped on every call, since a new range or page alone can leave the old position outside.
    m_info.nPos = int(std::clamp<int64_t>(m_info.nPos, m_info.nMin, lastPos));
    if (auto* bar = qobject_cast<QScrollBar*>(m_hWnd)) {
        // Keeps the owner's own update from being signalled as a change.
        const QSignalBlocker quiet(bar);
        bar->setRange(m_info.nMin, int(lastPos));
        bar->setPageStep(int(std::max<int64_t>(page, 1)));
        bar->setSingleStep(std::max(1, int(page / 8)));
        bar->setValue(m_info.nPos);
    }
    return TRUE;
}

// nMask alone selects the fields and overwrites the caller's fMask; fields not asked for keep
// their contents.
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    if (!lpScrollInfo) return FALSE;
    lpScrollInfo->fMask = nMask;
    if (nMask & SIF_RANGE) {
        lpScrollInfo->nMin = m_info.nMin;
        lpScrollInfo->nMax = m_info.nMax;
    }
    if (nMask & SIF_PAGE) lpScrollInfo->nPage = m_info.nPage;
    if (nMask & SIF_POS) lpScrollInfo->nPos = m_info.nPos;
    if (nMask & SIF_TRACKPOS) lpScrollInfo->nTrackPos = m_nTrackPos;
    return TRUE;
}

int CScrollBar::GetNaturalHeight() const { return m_hWnd ? m_hWnd->sizeHint().height() : 0; }
