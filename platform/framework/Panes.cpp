/*
 * Swaps the widget of a frame's MDI subwindow for one gapless column of the given windows, and
 * does nothing if the frame has no such subwindow.
 */
#include "platform/framework/Panes.h"

#include "platform/framework/AfxImpl.h"

#include <QVBoxLayout>

void AfxStackPanes(CFrameWnd* pFrame, std::initializer_list<AfxPane> panes)
{
    auto* sub = pFrame ? qobject_cast<QMdiSubWindow*>(pFrame->m_hWnd) : nullptr;
    if (!sub) return;
    sub->setWidget(nullptr);  // the view leaves the frame for the stack below
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const AfxPane& pane : panes) {
        if (!pane.pWnd || !pane.pWnd->m_hWnd) continue;
        QWidget* w = pane.pWnd->m_hWnd;
        // A height of 24 fixes 24 pixels with stretch 0; 0 gets stretch 1.
        if (pane.nHeight > 0) w->setFixedHeight(pane.nHeight);
        layout->addWidget(w, pane.nHeight > 0 ? 0 : 1);
    }
    sub->setWidget(client);
}
