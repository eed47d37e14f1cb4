// Dialogs from templates in dialog units, modal loops, data exchange and validation with the
// framework's standard messages.
#pragma once

#include "platform/framework/Resources.h"
#include "platform/framework/Wnd.h"

#include <QFont>

#include <exception>

// Dialog units to pixels as the window system does: x units are quarters of the dialog font's
// average character width, y units eighths of its height.
// Base units of a font: average width of the 52 Latin letters (rounded), and the line height.
CSize AfxGetDialogBaseUnits(const QFont& font);
CRect AfxDialogUnitsToPixels(const CRect& rectDlu, CSize baseUnits);
// The font of a template: "MS Sans Serif" and "MS Shell Dlg" stand for the system sans font.
QFont AfxDialogFont(const char* faceName, int pointSize);
// Makes the controls of a template as children of pParent (positions from baseUnits), each bound
// to a CEdit, CButton, CStatic or CSpinButtonCtrl that GetDlgItem returns, and each named for
// assistive technology by its label. With bToolTips (bars) a control whose id has a string shows
// the string's tip as its tool tip, and a control without a label is named by it.
void AfxCreateDialogControls(CWnd* pParent, const DialogResource& tmpl, CSize baseUnits, BOOL bToolTips = FALSE);

// Thrown by CDataExchange::Fail after the message has been shown; UpdateData catches it.
class CUserException : public std::exception {
public:
    const char* what() const noexcept override { return "data exchange failed"; }
};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control the next validation refers to.
    CWnd* PrepareCtrl(int nIDC);
    CWnd* PrepareEditCtrl(int nIDC);
    // Puts the focus on the last prepared control (an edit gets all its text selected) and throws
    // CUserException. The message has already been shown.
    [[noreturn]] void Fail();
    CWnd* m_pLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Text exchange. Loading writes "%d", "%ld", "%u" or "%.15g"; storing reads the control's text
// and fails with "Please enter an integer." / "Please enter a number." when it is not one
// (surrounding blanks allowed; integers beyond the type's range do not read as integers).
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Binds rControl to the dialog's control nIDC on the first load (e.g. a CSpinButtonCtrl member).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

// Range checks, storing only: "Please enter an integer between %1 and %2." and
// "Please enter a number between %1 and %2." (bounds as "%.15g").
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal);
// Storing: "Please enter no more than %1 characters."; loading limits an edit to nChars.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Shows the dialog modally (other windows take no input; the owner's frame reports itself
    // disabled) and returns the EndDialog result, or -1 when the template is missing.
    virtual int DoModal();
    // A modeless dialog.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    // Called before the dialog shows; the default loads the controls (UpdateData(FALSE)).
    // TRUE: the first tab stop gets the focus.
    virtual BOOL OnInitDialog();
    // IDOK: stores and validates; closes with IDOK when that succeeds.
    virtual void OnOK();
    // IDCANCEL and Esc: closes with IDCANCEL without storing.
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* pDX);
    // FALSE after a failed store (its message shown, the control focused); TRUE otherwise.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // Dialog units of this dialog's template to pixels.
    void MapDialogRect(CRect* lpRect) const;
    CSize GetBaseUnits() const { return m_sizeBaseUnits; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    BOOL CreateFromTemplate(BOOL bModal);
    BOOL m_bModal = FALSE;
    int m_nModalResult = -1;
    CSize m_sizeBaseUnits;
    DECLARE_MESSAGE_MAP()
};
