// Edit, button and up-down controls.
#include "platform/framework/AfxImpl.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <charconv>

// Works edit, button and up-down controls on top of Qt widgets. Edit and button calls cast m_hWnd
// to the Qt class they need and do nothing when it is another kind. The up-down keeps its own
// range and position and mirrors the position as text in a buddy window. Step reads that text
// back, asks the parent, moves, rewrites the text and then reports the move, while the UDM_
// messages reach the same fields and methods through WindowProc.
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL)
{
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd)) {
        int len = int(e->text().size());
        // A negative end means the end of the text, so 0 and -1 on "abc" select all three
        // characters. A negative start selects nothing and puts the caret at the end position.
        int end = nEndChar < 0 ? len : std::min(nEndChar, len);
        int start = nStartChar < 0 ? end : std::min(nStartChar, len);
        e->setSelection(start, end - start);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(m_hWnd)) {
        // textCursor() returns a copy, so the selection takes effect only when setTextCursor hands
        // it back.
        QTextCursor c = p->textCursor();
        int len = int(p->toPlainText().size());
        int end = nEndChar < 0 ? len : std::min(nEndChar, len);
        c.setPosition(std::clamp(nStartChar, 0, len));
        c.setPosition(end, QTextCursor::KeepAnchor);
        p->setTextCursor(c);
    }
}

void CEdit::LimitText(int nChars)
{
    // Zero or less restores Qt's default limit of 32767. Text already longer than the new limit is
    // cut.
    if (auto* e = qobject_cast<QLineEdit*>(m_hWnd)) e->setMaxLength(nChars > 0 ? nChars : 32767);
}

int CButton::GetCheck() const
{
    auto* b = qobject_cast<QAbstractButton*>(m_hWnd);
    return b && b->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int nCheck)
{
    if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd)) b->setChecked(nCheck != 0);
}

void CButton::Click()
{
    if (auto* b = qobject_cast<QAbstractButton*>(m_hWnd); b && b->isEnabled()) b->click();
}

void CSpinButtonCtrl::SetRange(int nLower, int nUpper)
{
    // A lower bound above the upper one is kept as given, since Step reads the direction from it.
    // The position is not clamped again until the next SetPos or Step.
    m_nLower = nLower;
    m_nUpper = nUpper;
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const
{
    nLower = m_nLower;
    nUpper = m_nUpper;
}

int CSpinButtonCtrl::SetPos(int nPos)
{
    int old = m_nPos;
    // std::clamp needs ordered bounds, and the range may be reversed: with 100 to 0, a position of
    // 150 becomes 100.
    int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
    m_nPos = std::clamp(nPos, lo, hi);
    WriteBuddy();
    return old;
}

// Only the low 16 bits are returned, so -1 reads as 65535.
int CSpinButtonCtrl::GetPos() const { return m_nPos & 0xFFFF; }

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    CWnd* old = GetBuddy();
    m_pBuddyWidget = pWndBuddy ? pWndBuddy->m_hWnd : nullptr;
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const { return FromHandle(m_pBuddyWidget); }

void CSpinButtonCtrl::WriteBuddy()
{
    CWnd* buddy = GetBuddy();
    if (!(m_dwStyle & UDS_SETBUDDYINT) || !buddy) return;
    // Built by appending: GCC 12 takes string::insert here for an overlapping copy (-Wrestrict).
    const CString number = FormatString("%d", m_nPos);
    // The sign is set aside so that no comma follows it: -123456 becomes "-123,456", not
    // "-,123,456".
    const size_t first = number[0] == '-' ? 1 : 0;
    CString text = number.substr(0, first);
    for (size_t i = first; i < number.size(); ++i) {
        if (i > first && !(m_dwStyle & UDS_NOTHOUSANDS) && (number.size() - i) % 3 == 0) text += ',';
        text += number[i];
    }
    buddy->SetWindowText(text.c_str());
}

void CSpinButtonCtrl::Step(int nDelta)
{
    if (!IsWindowEnabled()) return;
    int lo = std::min(m_nLower, m_nUpper), hi = std::max(m_nLower, m_nUpper);
    int pos = m_nPos;
    if (CWnd* buddy = GetBuddy(); (m_dwStyle & UDS_SETBUDDYINT) && buddy) {
        // The buddy's text is the position the user sees.
        CString text = buddy->GetWindowText();
        // Takes out the commas WriteBuddy put in. Text that is still not wholly a number, such as
        // "12a", is ignored and the step starts from m_nPos.
        std::erase(text, ',');
        int v = 0;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && ptr == text.data() + text.size() && !text.empty()) pos = std::clamp(v, lo, hi);
    }
    // A reversed range counts down on the up arrow.
    int delta = m_nLower > m_nUpper ? -nDelta : nDelta;
    // Sent before anything changes: the parent may rewrite iPos and iDelta, which are read back
    // below, or answer nonzero to cancel the step.
    NMUPDOWN nm;
    nm.hdr = NMHDR{this, m_nID, UDN_DELTAPOS};
    nm.iPos = pos;
    nm.iDelta = delta;
    CWnd* parent = GetParent();
    if (parent && parent->SendMessage(WM_NOTIFY, m_nID, LPARAM(&nm)) != 0) return;
    int next = nm.iPos + nm.iDelta;
    if (m_dwStyle & UDS_WRAP) {
        // Passing an end lands on the other end with no remainder carried: in 0 to 10, 9 plus 5
        // gives 0.
        if (next > hi) next = lo;
        if (next < lo) next = hi;
    }
    next = std::clamp(next, lo, hi);
    m_nPos = next;
    WriteBuddy();
    if (parent) {
        UINT msg = (m_dwStyle & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
        // Sent after the position and buddy text are updated, so a handler sees the new values,
        // and sent even when the clamp left the position unchanged.
        parent->SendMessage(msg, MAKEWPARAM(SB_THUMBPOSITION, unsigned(m_nPos)), LPARAM(this));
        parent->SendMessage(msg, MAKEWPARAM(SB_ENDSCROLL, unsigned(m_nPos)), LPARAM(this));
    }
}

LRESULT CSpinButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The upper bound is in the low word and the lower in the high word. The int16_t casts keep
    // negative values: 0xFFFF is -1.
    case UDM_SETRANGE: SetRange(int16_t(HIWORD(uintptr_t(lParam))), int16_t(LOWORD(uintptr_t(lParam)))); return 0;
    case UDM_GETRANGE: return MAKELONG(unsigned(m_nUpper), unsigned(m_nLower));
    case UDM_SETPOS: return SetPos(int16_t(LOWORD(uintptr_t(lParam))));
    case UDM_GETPOS: return MAKELONG(unsigned(m_nPos), 0);
    case UDM_SETBUDDY: return LRESULT(SetBuddy(reinterpret_cast<CWnd*>(wParam)));
    case UDM_GETBUDDY: return LRESULT(GetBuddy());
    default: return CWnd::WindowProc(message, wParam, lParam);
    }
}
