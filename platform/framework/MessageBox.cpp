// Message boxes, their owners, and the count of modal loops that disable the main window.
#include "platform/framework/AfxImpl.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>

// Shows message boxes and answers with the window system's result codes. Both MessageBox functions
// pick an owner and end in AfxShowMessageBox, which turns the type bits into an icon and a list of
// choices. It then runs a modal box or, in unattended mode, writes the text to stderr and answers
// by itself. The modal count is one shared variable, handed out by reference and raised while a
// box runs.
int& AfxModalDisableCount()
{
    static int count = 0;
    return count;
}

QWidget* AfxGetSafeOwnerWidget(CWnd* pParent)
{
    // An open modal dialog comes before the given parent, so that a new window lies above the
    // dialog and not behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (pParent && pParent->m_hWnd) return pParent->m_hWnd->window();
    if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) return main->m_hWnd;
    return nullptr;
}

bool& AfxUnattended()
{
    static bool unattended = false;
    return unattended;
}

int AfxShowMessageBox(QWidget* owner, const CString& text, const CString& caption, UINT nType)
{
    // Without an application object no widget can be created, so the answer is cancel.
    if (!qApp) return IDCANCEL;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (nType & MB_ICONMASK) {
    case MB_ICONHAND: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONASTERISK: icon = QMessageBox::Information; break;
    default: break;
    }
    QMessageBox box(icon, ToQ(caption), ToQ(text), QMessageBox::NoButton, owner);
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    // The order matters: the first choice is the default button, and the answer in unattended mode
    // when there is neither No nor Cancel.
    std::vector<Choice> choices;
    switch (nType & MB_TYPEMASK) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
        choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
    }
    if (AfxUnattended()) {
        // One line, so that a script's log keeps it whole.
        CString line = text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        const CWinApp* app = AfxGetApp();
        std::fprintf(stderr, "%s: %s\n", app ? app->m_pszExeName.c_str() : "message", line.c_str());
        // The first refusing choice wins: Yes/No/Cancel gives IDNO, OK/Cancel gives IDCANCEL.
        // Abort/Retry/Ignore has neither and falls through to IDABORT.
        for (const Choice& c : choices)
            if (c.result == IDCANCEL || c.result == IDNO) return c.result;
        return choices.front().result;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices) buttons |= c.button;
    box.setStandardButtons(buttons);
    box.setDefaultButton(choices.front().button);
    // A count and not a flag, because exec runs an event loop in which another box can open: two
    // open boxes make 2, and closing the inner one leaves 1.
    ++AfxModalDisableCount();
    int r = box.exec();
    --AfxModalDisableCount();
    for (const Choice& c : choices)
        if (c.button == r) return c.result;
    // Closed without a button: the cancel choice, else the only one.
    return choices.size() == 1 ? choices.front().result : IDCANCEL;
}

int MessageBox(CWnd* pOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    QWidget* owner = pOwner && pOwner->m_hWnd ? pOwner->m_hWnd->window() : nullptr;
    // Here the caller's owner comes first, and an open modal dialog is only the fallback.
    if (!owner) owner = QApplication::activeModalWidget();
    return AfxShowMessageBox(owner, lpszText ? lpszText : "", lpszCaption ? lpszCaption : "Error", nType);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    QWidget* owner = m_hWnd ? m_hWnd->window() : nullptr;
    return AfxShowMessageBox(owner, lpszText ? lpszText : "", lpszCaption ? lpszCaption : "Error", nType);
}
