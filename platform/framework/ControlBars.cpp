// Tool bar, status bar and dialog bar on QToolBar and QStatusBar.
#include "platform/framework/AfxImpl.h"

#include <QAction>
#include <QLabel>
#include <QMetaObject>
#include <QStatusBar>
#include <QToolBar>

// Puts a frame's control bars on Qt widgets. A bar's Create builds its widget inside the frame's
// main window, binds it, makes the frame its owner and joins the frame's m_bars, the list that
// CFrameWnd::OnIdleUpdateCmdUI walks to refresh the bars. A tool bar turns its ids and picture
// strip into actions whose clicks reach the owner as WM_COMMAND, while the refresh brings command
// states back to the buttons. The status bar lays passing messages over a lasting idle text, and
// the dialog bar hands its controls' messages to the owner.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

namespace {

// The sides add up, so top and bottom together allow both; a style with no side bits gives an
// empty set.
Qt::ToolBarAreas AreasFor(DWORD style)
{
    Qt::ToolBarAreas a;
    if (style & CBRS_ALIGN_TOP) a |= Qt::TopToolBarArea;
    if (style & CBRS_ALIGN_BOTTOM) a |= Qt::BottomToolBarArea;
    if (style & CBRS_ALIGN_LEFT) a |= Qt::LeftToolBarArea;
    if (style & CBRS_ALIGN_RIGHT) a |= Qt::RightToolBarArea;
    return a;
}

}  // namespace

// The first newline splits the string: "Open a file\nOpen" gives "Open" as the tip and "Open a
// file" as the prompt. Without a newline the whole string is the prompt and the tip is empty.
CString AfxPromptPart(UINT nID, bool tip)
{
    CString s = AfxLoadString(nID);
    size_t nl = s.find('\n');
    if (tip) return nl == CString::npos ? CString() : s.substr(nl + 1);
    return nl == CString::npos ? s : s.substr(0, nl);
}

// Picks one side even when several bits are set: bottom wins over left, left over right, and top
// is what remains when none of them is set.
Qt::ToolBarArea AfxAreaFor(DWORD style)
{
    if (style & CBRS_ALIGN_BOTTOM) return Qt::BottomToolBarArea;
    if (style & CBRS_ALIGN_LEFT) return Qt::LeftToolBarArea;
    if (style & CBRS_ALIGN_RIGHT) return Qt::RightToolBarArea;
    return Qt::TopToolBarArea;
}

// A style of 0 pins the bar where it is. A status bar has no m_pDock, so there the style is only
// stored.
void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    if (m_pDock) {
        m_pDock->setAllowedAreas(AreasFor(dwDockStyle));
        m_pDock->setMovable(dwDockStyle != 0);
    }
}

void CControlBar::SetBarStyle(DWORD dwStyle) { m_dwBarStyle = dwStyle; }

BOOL CControlBar::IsVisible() const
{
    // The dock is asked first because a dialog bar's m_hWnd is the client inside it. Qt counts a
    // widget as visible only while its ancestors are too, so the answer is false until the main
    // window shows.
    if (m_pDock) return m_pDock->isVisible();
    return m_hWnd && m_hWnd->isVisible();
}

void CControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

static QToolBar* MakeDock(CFrameWnd* frame, DWORD style, const char* name)
{
    QMainWindow* mw = frame->GetMainWindow();
    if (!mw) return nullptr;
    auto* dock = new QToolBar(QString::fromUtf8(name), mw);
    dock->setFloatable(false);
    // The bar stays fixed until EnableDocking is called with a nonzero style.
    dock->setMovable(false);
    dock->setAllowedAreas(AreasFor(style & CBRS_ALIGN_ANY));
    mw->addToolBar(AfxAreaFor(style), dock);
    if (!(style & WS_VISIBLE)) dock->hide();
    return dock;
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (!frame || !frame->GetMainWindow()) return FALSE;
    m_pDock = MakeDock(frame, dwStyle, "Toolbar");
    m_nID = nID;
    m_dwStyle = dwStyle;
    // Only the side and display bits go into the bar style; WS_VISIBLE and the rest are kept in
    // m_dwStyle.
    m_dwBarStyle = dwStyle & (CBRS_ALIGN_ANY | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    BindWidget(m_pDock);
    SetOwner(frame);
    frame->m_bars.push_back(this);
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT nIDResource)
{
    const ToolBarResource* r = AfxFindToolBar(nIDResource);
    if (!r) return FALSE;
    QImage strip = r->bitmap ? r->bitmap() : QImage();
    // Separators take no picture, so five ids with two separators need three pictures, a strip at
    // least 48 wide when cx is 16. The check comes before anything is stored, and a failed load
    // leaves the bar as it was.
    int pictures = int(std::count_if(r->buttons.begin(), r->buttons.end(), [](UINT id) { return id != ID_SEPARATOR; }));
    if (strip.isNull() || strip.width() < pictures * r->cx || strip.height() < r->cy) return FALSE;
    SetBitmap(strip, r->cx, r->cy);
    return SetButtons(r->buttons.data(), int(r->buttons.size()));
}

BOOL CToolBar::SetBitmap(const QImage& strip, int cx, int cy)
{
    // Format_ARGB32 makes each pixel one QRgb, which the loop below relies on when it reads scan
    // lines as QRgb arrays.
    m_strip = strip.convertToFormat(QImage::Format_ARGB32);
    m_cx = cx;
    m_cy = cy;
    if (m_pDock) {
        // The pictures' light grey is the button face: let the bar's own colour show through.
        QRgb face = m_pDock->palette().color(QPalette::Button).rgb();
        for (int y = 0; y < m_strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_strip.scanLine(y));
            for (int x = 0; x < m_strip.width(); ++x)
                if ((line[x] & 0xFFFFFF) == 0xC0C0C0) line[x] = face;
        }
    }
    Rebuild();
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // The ids are copied, so the caller's array need not outlive the call.
    m_buttons.assign(lpIDArray, lpIDArray + nIDCount);
    Rebuild();
    return TRUE;
}

// Does nothing before Create. m_actions gets one entry per id, null for a separator, so that an
// index means the same button in both lists; OnUpdateCmdUI and GetButtonAction depend on this.
void CToolBar::Rebuild()
{
    if (!m_pDock) return;
    m_pDock->clear();
    m_actions.clear();
    m_pDock->setIconSize(QSize(m_cx, m_cy));
    // Counts pictures apart from ids: with a button, a separator and a button, the second button
    // has index 2 but takes picture 1, at x = m_cx.
    int picture = 0;
    QPointer<QToolBar> dock = m_pDock;
    for (UINT id : m_buttons) {
        if (id == ID_SEPARATOR) {
            m_pDock->addSeparator();
            m_actions.push_back(nullptr);
            continue;
        }
        QPixmap pm = QPixmap::fromImage(m_strip.copy(picture * m_cx, 0, m_cx, m_cy));
        ++picture;
        QAction* a = m_pDock->addAction(QIcon(pm), QString());
        a->setData(id);
        // After the click has been handled, as the window system posts the command.
        QObject::connect(a, &QAction::triggered, m_pDock, [dock, id] {
            QMetaObject::invokeMethod(
                dock,
                [dock, id] {
                    // The bar is looked up when the queued call runs instead of being captured. A
                    // notification code and lParam of 0 mark the command as the user's in
                    // CFrameWnd::OnCommand, which drops it if it has been disabled since the
                    // click.
                    if (auto* bar = dynamic_cast<CToolBar*>(CWnd::FromHandle(dock)))
                        if (CWnd* owner = bar->GetOwner()) owner->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
                },
                Qt::QueuedConnection);
        });
        // Named by the tip's short text whatever the bar's style shows.
        QString name = ToQ(AfxPromptPart(id, true));
        // A command with no tip part is named by its whole prompt instead.
        if (QWidget* button = m_pDock->widgetForAction(a))
            button->setAccessibleName(name.isEmpty() ? ToQ(AfxPromptPart(id, false)) : name);
        m_actions.push_back(a);
    }
    SetBarStyle(m_dwBarStyle);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    // Tips follow the bar style, which the frame may change after loading.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        QAction* a = m_actions[i];
        if (!a) continue;
        UINT id = m_buttons[i];
        QString tip = (m_dwBarStyle & CBRS_TOOLTIPS) ? ToQ(AfxPromptPart(id, true)) : QString();
        QString flyby = (m_dwBarStyle & CBRS_FLYBY) ? ToQ(AfxPromptPart(id, false)) : QString();
        if (a->toolTip() != tip) a->setToolTip(tip);
        if (a->statusTip() != flyby) a->setStatusTip(flyby);
        // Each button starts from a fresh state, so nothing a handler set for one command carries
        // over to the next.
        CCmdUI state;
        state.m_nID = id;
        state.m_nIndex = UINT(i);
        state.DoUpdate(pTarget, bDisableIfNoHndler);
        AfxApplyCommandState(a, state);
    }
}

UINT CToolBar::GetItemID(int nIndex) const
{
    // An index out of range reads as a separator here, whereas CStatusBar::GetItemID gives 0.
    return nIndex >= 0 && nIndex < int(m_buttons.size()) ? m_buttons[size_t(nIndex)] : ID_SEPARATOR;
}

int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i] == nIDFind) return int(i);
    return -1;
}

QAction* CToolBar::GetButtonAction(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_actions.size()) ? m_actions[size_t(nIndex)] : nullptr;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (!frame || !frame->GetMainWindow()) return FALSE;
    auto* sb = new QStatusBar(frame->GetMainWindow());
    frame->GetMainWindow()->setStatusBar(sb);
    m_nID = nID;
    m_dwStyle = dwStyle;
    BindWidget(sb);
    SetOwner(frame);
    frame->m_bars.push_back(this);
    if (!(dwStyle & WS_VISIBLE)) sb->hide();
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* sb = qobject_cast<QStatusBar*>(m_hWnd);
    if (!sb) return FALSE;
    // Deleting a label also takes it out of the status bar, so the panes can be set again without
    // doubling up.
    for (QLabel* l : m_panes) delete l;
    m_panes.clear();
    m_ids.assign(lpIDArray, lpIDArray + nIDCount);
    for (UINT id : m_ids) {
        auto* label = new QLabel(sb);
        if (id == ID_SEPARATOR) {
            label->setText(ToQ(AfxLoadString(AFX_IDS_IDLEMESSAGE)));
            // The stretch of 1 gives this pane the spare width. Being a normal widget, it is
            // hidden by Qt while a message shows; the permanent indicator panes stay in view.
            sb->addWidget(label, 1);
        } else {
            CString text;
            if (!AfxLoadString(id, text)) return FALSE;
            label->setText(ToQ(text));
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setAlignment(Qt::AlignCenter);
            label->setMinimumWidth(label->fontMetrics().horizontalAdvance(label->text()) + 12);
            // The lock keys' state is not known here: the pane shows its text dimmed.
            label->setEnabled(false);
            sb->addPermanentWidget(label);
        }
        m_panes.push_back(label);
    }
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_ids.size(); ++i)
        if (m_ids[i] == nIDFind) return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < int(m_ids.size()) ? m_ids[size_t(nIndex)] : 0;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= int(m_panes.size())) return {};
    auto* sb = qobject_cast<QStatusBar*>(m_hWnd);
    // A message covers the label without changing its text, so the message has to be read first to
    // return what the user sees.
    if (m_ids[size_t(nIndex)] == ID_SEPARATOR && sb && !sb->currentMessage().isEmpty())
        return FromQ(sb->currentMessage());
    return FromQ(m_panes[size_t(nIndex)]->text());
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL)
{
    if (nIndex < 0 || nIndex >= int(m_panes.size())) return FALSE;
    auto* sb = qobject_cast<QStatusBar*>(m_hWnd);
    // The message pane is written as a Qt message, leaving the idle text in the label intact.
    // Null, empty or the standard idle text clears the message, and the label then shows whatever
    // SetIdleMessage last put there.
    if (m_ids[size_t(nIndex)] == ID_SEPARATOR && sb) {
        CString text = lpszNewText ? lpszNewText : "";
        if (text.empty() || text == AfxLoadString(AFX_IDS_IDLEMESSAGE))
            sb->clearMessage();
        else
            sb->showMessage(ToQ(text));
        return TRUE;
    }
    m_panes[size_t(nIndex)]->setText(ToQ(lpszNewText));
    return TRUE;
}

void CStatusBar::ShowIdleMessage()
{
    if (auto* sb = qobject_cast<QStatusBar*>(m_hWnd)) sb->clearMessage();
}

void CStatusBar::SetIdleMessage(const CString& text)
{
    // Without a message pane there is nowhere to keep an idle text, and the call does nothing.
    const int pane = CommandToIndex(ID_SEPARATOR);
    if (pane < 0) return;
    m_panes[size_t(pane)]->setText(ToQ(text.empty() ? AfxLoadString(AFX_IDS_IDLEMESSAGE) : text));
    ShowIdleMessage();
}

namespace {

// A dialog bar's client: its template's size when there is room, cut at the right (never squeezed)
// when the main window is narrower, so the bar never holds the main window wide.
class AfxDialogBarWidget : public AfxWidget {
public:
    using AfxWidget::AfxWidget;
    // The template's size in pixels, invalid until CDialogBar::Create has worked it out.
    QSize m_size;
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return {0, m_size.height()}; }
};

}  // namespace

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    const DialogResource* t = AfxFindDialog(nIDTemplate);
    if (!frame || !frame->GetMainWindow() || !t) return FALSE;
    // The dock is shown whatever nStyle says, though m_dwStyle keeps nStyle as passed.
    m_pDock = MakeDock(frame, nStyle | WS_VISIBLE, "Position");
    auto* container = new AfxDialogBarWidget(this, m_pDock);
    QFont font = AfxDialogFont(t->fontFace, t->pointSize);
    container->setFont(font);
    // Measured from the bar's own font, and used for both the controls and the bar's size so that
    // the two agree.
    m_sizeBaseUnits = AfxGetDialogBaseUnits(font);
    m_nID = nID;
    m_dwStyle = nStyle;
    m_dwBarStyle = nStyle & CBRS_ALIGN_ANY;
    BindWidget(container);
    SetOwner(frame);
    AfxCreateDialogControls(this, *t, m_sizeBaseUnits, TRUE);
    CRect size = AfxDialogUnitsToPixels(CRect(0, 0, t->cx, t->cy), m_sizeBaseUnits);
    m_sizeDefault = size.Size();
    container->m_size = QSize(size.Width(), size.Height());
    // The height is fixed while the width may run from 0 to the template's: a 600 pixel template
    // in a 400 pixel dock shrinks to fit, and never grows past 600.
    container->setFixedHeight(size.Height());
    container->setMinimumWidth(0);
    container->setMaximumWidth(size.Width());
    container->resize(size.Width(), size.Height());
    m_pDock->addWidget(container);
    frame->m_bars.push_back(this);
    return TRUE;
}

// The owner's answer is returned to the sender, so a frame can refuse an up-down's step by
// answering UDN_DELTAPOS with nonzero. Other messages, scroll messages among them, are handled by
// the base class.
LRESULT CDialogBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The bar's controls talk to the frame that owns the bar.
    if ((message == WM_COMMAND || message == WM_NOTIFY) && GetOwner())
        return GetOwner()->SendMessage(message, wParam, lParam);
    return CControlBar::WindowProc(message, wParam, lParam);
}
