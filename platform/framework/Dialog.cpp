// Dialogs: modal and modeless loops, and the data exchange with its messages.
#include "platform/framework/AfxImpl.h"

#include "platform/base/DataExchangeText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>

#include <climits>

namespace {

// Runs dialogs built from templates on top of Qt and moves values between their controls and
// variables. Accepting, rejecting or closing the Qt dialog only sends a WM_COMMAND to the bound
// window, so OnOK and OnCancel decide the outcome and EndDialog records it. UpdateData wraps
// DoDataExchange in a CDataExchange: DDX functions move a value, DDV functions check it, and a
// failed check unwinds as a CUserException that becomes FALSE. DoModal and Create share
// CreateFromTemplate and differ in the loop and in what EndDialog does.
class AfxDialogWidget : public QDialog {
public:
    using QDialog::QDialog;
    void reject() override { Command(IDCANCEL); }
    void accept() override { Command(IDOK); }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        // Ignoring the event keeps Qt from hiding the dialog itself; it goes away only if the
        // IDCANCEL handler ends it.
        e->ignore();
        Command(IDCANCEL);
    }
    void Command(int id)
    {
        if (CWnd* w = CWnd::FromHandle(this)) w->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(id), BN_CLICKED), 0);
    }
};

// Does not return: Fail throws once the message box is closed. Callers rely on this and use the
// parsed value right after the check, with no else branch.
[[noreturn]] void FailWith(CDataExchange* pDX, const CString& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

}  // namespace

class AfxSpinAccess {
public:
    // Range, position and buddy live in the control object, not in its widget, so they would be
    // lost when DDX_Control puts another object on the same widget.
    static void Copy(CSpinButtonCtrl& to, const CSpinButtonCtrl& from)
    {
        to.m_nLower = from.m_nLower;
        to.m_nUpper = from.m_nUpper;
        to.m_nPos = from.m_nPos;
        to.m_pBuddyWidget = from.m_pBuddyWidget;
    }
};

// Remembers the control even when it is null, so Fail never sends the focus to a control from an
// earlier exchange.
CWnd* CDataExchange::PrepareCtrl(int nIDC)
{
    m_pLastControl = m_pDlgWnd->GetDlgItem(nIDC);
    m_bEditLastControl = FALSE;
    return m_pLastControl;
}

CWnd* CDataExchange::PrepareEditCtrl(int nIDC)
{
    PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return m_pLastControl;
}

void CDataExchange::Fail()
{
    // The focus moves only while storing and only to a control that still has a window; the
    // exception is thrown in either case.
    if (m_bSaveAndValidate && m_pLastControl && m_pLastControl->m_hWnd) {
        m_pLastControl->SetFocus();
        if (auto* edit = dynamic_cast<CEdit*>(m_pLastControl)) edit->SetSel(0, -1);
    }
    throw CUserException();
}

// A missing control reads as empty text. Reading also makes the control the one that a following
// failure focuses.
static CString ControlText(CDataExchange* pDX, int nIDC)
{
    CWnd* w = pDX->PrepareEditCtrl(nIDC);
    return w ? w->GetWindowText() : CString();
}

static void SetControlText(CDataExchange* pDX, int nIDC, const CString& text)
{
    if (CWnd* w = pDX->PrepareEditCtrl(nIDC)) w->SetWindowText(text);
}

// Storing assigns value only after the text was read within lo to hi, so a failure leaves the
// variable as it was. For an int, "2147483648" is one above the upper bound and brings the message
// instead of wrapping round.
template <class T>
static void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, const char* format)
{
    if (pDX->m_bSaveAndValidate) {
        const std::optional<int64_t> v = ReadIntegerText(ControlText(pDX, nIDC), lo, hi);
        if (!v) FailWith(pDX, AfxLoadString(AFX_IDP_PARSE_INT));
        value = T(*v);
    } else {
        // The cast makes the argument match "%lld" for every T; a format for a narrower type would
        // not fit it.
        SetControlText(pDX, nIDC, FormatString(format, (long long)value));
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    ExchangeInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, "%lld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    if (pDX->m_bSaveAndValidate) {
        const std::optional<double> v = ReadRealText(ControlText(pDX, nIDC));
        if (!v) FailWith(pDX, AfxLoadString(AFX_IDP_PARSE_REAL));
        value = *v;
    } else {
        SetControlText(pDX, nIDC, FormatRealText(value, 15));
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    if (pDX->m_bSaveAndValidate)
        value = ControlText(pDX, nIDC);
    else
        SetControlText(pDX, nIDC, value);
}

// Moves the widget from the object that now holds it to rControl. The old object is deleted, so it
// must be on the heap, as the controls made from a template are, and pointers to it must not be
// used afterwards.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Once bound, later exchanges in both directions stop here.
    if (rControl.m_hWnd) return;
    CWnd* current = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (!current || current == &rControl) return;
    auto* fromSpin = dynamic_cast<CSpinButtonCtrl*>(current);
    auto* toSpin = dynamic_cast<CSpinButtonCtrl*>(&rControl);
    if (fromSpin && toSpin) AfxSpinAccess::Copy(*toSpin, *fromSpin);
    AfxWidgetBridge::Id(&rControl) = AfxWidgetBridge::Id(current);
    AfxWidgetBridge::Style(&rControl) = AfxWidgetBridge::Style(current);
    AfxWidgetBridge::ExStyle(&rControl) = AfxWidgetBridge::ExStyle(current);
    // Everything needed from the old object is copied before this point. Detaching first takes the
    // widget out of its hands, so it can be bound again after the delete.
    QWidget* w = current->Detach();
    delete current;
    // The widget's old proxy stays as a harmless child; the new binding adds its own.
    AfxWidgetBridge::Bind(&rControl, w);
}

// Both bounds are allowed: with 1 and 10, 10 passes and 11 fails. Call it straight after the DDX
// call for the same control, since a failure focuses the last one prepared. The variable already
// holds the rejected value by then.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailWith(pDX, AfxFormatString2(AfxLoadString(AFX_IDP_PARSE_INT_RANGE), FormatString("%d", minVal),
                                       FormatString("%d", maxVal)));
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailWith(pDX, AfxFormatString2(AfxLoadString(AFX_IDP_PARSE_REAL_RANGE), FormatRealText(minVal),
                                       FormatRealText(maxVal)));
}

// Storing counts the UTF-16 units of the Qt string, so a character outside the basic plane counts
// as two. Loading limits the last prepared control, so the DDX_Text call has to come first.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    if (pDX->m_bSaveAndValidate) {
        if (ToQ(value).size() > nChars)
            FailWith(pDX, AfxFormatString1(AfxLoadString(AFX_IDP_PARSE_STRING_SIZE), FormatString("%d", nChars)));
    } else if (auto* edit = dynamic_cast<CEdit*>(pDX->m_pLastControl)) {
        edit->LimitText(nChars);
    }
}

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// The derived part is already gone here, so overrides in derived classes are not called while the
// window is destroyed.
CDialog::~CDialog() { DestroyWindow(); }

// Builds the dialog without showing it. The font comes before the base units, which are measured
// from it, and the widget is bound before the controls are made, because they become children of
// m_hWnd. Fails without a template or a QApplication.
BOOL CDialog::CreateFromTemplate(BOOL bModal)
{
    const DialogResource* t = AfxFindDialog(m_nIDTemplate);
    if (!t || !qApp) return FALSE;
    QWidget* owner = AfxGetSafeOwnerWidget(m_pParentWnd);
    // A tool window is a utility window to the window manager: a slim caption, no task bar entry.
    Qt::WindowFlags flags =
        (t->exStyle & WS_EX_TOOLWINDOW ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    // Qt::CustomizeWindowHint turns off the default title bar buttons, so the close button has to
    // be asked for.
    if (t->style & WS_SYSMENU) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    auto* dlg = new AfxDialogWidget(owner, flags);
    dlg->setWindowTitle(ToQ(t->caption));
    QFont font = AfxDialogFont(t->fontFace, t->pointSize);
    dlg->setFont(font);
    m_sizeBaseUnits = AfxGetDialogBaseUnits(font);
    m_nID = t->nID;
    m_dwStyle = t->style;
    m_dwExStyle = t->exStyle;
    m_bModal = bModal;
    BindWidget(dlg);
    AfxCreateDialogControls(this, *t, m_sizeBaseUnits);
    // With base units of 6 by 13, a template of 200 by 100 becomes 300 by 163 pixels: 200 * 6 / 4,
    // and 100 * 13 / 8 = 162.5 rounded up.
    CRect size = AfxDialogUnitsToPixels(CRect(0, 0, t->cx, t->cy), m_sizeBaseUnits);
    dlg->setFixedSize(size.Width(), size.Height());
    if (owner) CenterWindow(CWnd::FromHandle(owner->window()));
    return TRUE;
}

int CDialog::DoModal()
{
    m_nModalResult = -1;
    if (!CreateFromTemplate(TRUE)) return -1;
    auto* dlg = static_cast<QDialog*>(m_hWnd);
    dlg->setWindowModality(Qt::ApplicationModal);
    // INT_MIN means "not ended yet". If OnInitDialog calls EndDialog, the value changes and the
    // loop below is skipped.
    m_nModalResult = INT_MIN;
    if (OnInitDialog()) {
        // The first tab stop takes the focus once the dialog shows.
        const auto children = dlg->findChildren<QWidget*>();
        // Template controls with WS_TABSTOP have StrongFocus; those with ClickFocus are passed
        // over. When OnInitDialog returns FALSE, the focus it chose is left alone.
        for (QWidget* c : children)
            if (c->focusPolicy() == Qt::StrongFocus && c->isEnabled()) {
                c->setFocus(Qt::TabFocusReason);
                break;
            }
    }
    if (m_nModalResult == INT_MIN && m_hWnd) {
        ++AfxModalDisableCount();
        dlg->exec();
        --AfxModalDisableCount();
    }
    // A loop that ended without EndDialog counts as cancelled. The result is held in a local so
    // that nothing run by DestroyWindow can change what is returned.
    int result = m_nModalResult == INT_MIN ? IDCANCEL : m_nModalResult;
    DestroyWindow();
    m_nModalResult = result;
    return result;
}

// Returns as soon as the dialog is shown. The result of OnInitDialog is not used here, so no first
// tab stop is looked for.
BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!CreateFromTemplate(FALSE)) return FALSE;
    OnInitDialog();
    m_hWnd->show();
    return TRUE;
}

// The result is stored before done(), which lets exec() return to DoModal, where it is read. A
// modeless dialog is only hidden; its window and controls stay until it is destroyed.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (auto* dlg = qobject_cast<QDialog*>(m_hWnd)) {
        if (m_bModal)
            dlg->done(nResult);
        else
            dlg->hide();
    }
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }
void CDialog::DoDataExchange(CDataExchange*) {}

// Exchanges that ran before the failing one have already written their variables, so FALSE can
// leave some values stored. Other exception types pass through.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CUserException&) {
        return FALSE;
    }
    return TRUE;
}

// Does nothing unless the focus is on a control inside this dialog.
void CDialog::NextDlgCtrl() const
{
    if (QWidget* f = QApplication::focusWidget(); f && m_hWnd && m_hWnd->isAncestorOf(f))
        f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

void CDialog::PrevDlgCtrl() const
{
    if (QWidget* f = QApplication::focusWidget(); f && m_hWnd && m_hWnd->isAncestorOf(f))
        f->previousInFocusChain()->setFocus(Qt::BacktabFocusReason);
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (!pWndCtrl || !pWndCtrl->m_hWnd) return;
    pWndCtrl->SetFocus();
    if (auto* edit = dynamic_cast<CEdit*>(pWndCtrl)) edit->SetSel(0, -1);
}

void CDialog::MapDialogRect(CRect* lpRect) const { *lpRect = AfxDialogUnitsToPixels(*lpRect, m_sizeBaseUnits); }

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A nonzero lParam means wParam is a CWnd pointer, not a widget. Otherwise wParam gives the
    // direction: zero goes forward, anything else back.
    if (message == WM_NEXTDLGCTL) {
        if (lParam)
            GotoDlgCtrl(reinterpret_cast<CWnd*>(wParam));
        else if (wParam)
            PrevDlgCtrl();
        else
            NextDlgCtrl();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
