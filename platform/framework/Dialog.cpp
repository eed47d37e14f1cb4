// Dialog templates made into widgets, modal loops, and the data exchange with its messages.
#include "platform/framework/AfxImpl.h"

#include "platform/base/DataExchangeText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

// Controls the layer makes for a template delete their objects with their widgets.
template <class T>
class AutoControl : public T {
public:
    void PostNcDestroy() override { delete this; }
};

// The two arrows of an up-down control.
class AfxSpinWidget : public QWidget {
public:
    AfxSpinWidget(QWidget* parent, bool horizontal) : QWidget(parent)
    {
        auto* layout = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto make = [&](Qt::ArrowType arrow, int delta) {
            auto* b = new QToolButton(this);
            b->setArrowType(arrow);
            b->setAutoRepeat(true);
            b->setFocusPolicy(Qt::NoFocus);
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            QObject::connect(b, &QToolButton::clicked, this, [this, delta] { Click(delta); });
            layout->addWidget(b);
        };
        if (horizontal) {
            make(Qt::LeftArrow, -1);
            make(Qt::RightArrow, +1);
        } else {
            make(Qt::UpArrow, +1);
            make(Qt::DownArrow, -1);
        }
    }
    void Click(int delta)
    {
        if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(CWnd::FromHandle(this))) spin->Step(delta);
    }
};

// Arrow keys in a buddy edit step its up-down control.
class AfxArrowKeys : public QObject {
public:
    AfxArrowKeys(QWidget* spin, bool horizontal) : QObject(spin), m_spin(spin), m_horizontal(horizontal) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        int key = static_cast<QKeyEvent*>(e)->key();
        int delta = 0;
        if (key == (m_horizontal ? Qt::Key_Right : Qt::Key_Up)) delta = 1;
        if (key == (m_horizontal ? Qt::Key_Left : Qt::Key_Down)) delta = -1;
        // A disabled up-down takes no step; the key stays the edit's.
        if (!delta || !m_spin || !m_spin->isEnabled()) return false;
        static_cast<AfxSpinWidget*>(m_spin.data())->Click(delta);
        return true;
    }

private:
    QPointer<QWidget> m_spin;
    bool m_horizontal;
};

void SendClicked(QWidget* w)
{
    CWnd* ctl = CWnd::FromHandle(w);
    if (!ctl) return;
    if (CWnd* parent = ctl->GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(ctl->GetDlgCtrlID()), BN_CLICKED), LPARAM(ctl));
}

class AfxDialogWidget : public QDialog {
public:
    using QDialog::QDialog;
    void reject() override { Command(IDCANCEL); }
    void accept() override { Command(IDOK); }

protected:
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        Command(IDCANCEL);
    }
    void Command(int id)
    {
        if (CWnd* w = CWnd::FromHandle(this)) w->SendMessage(WM_COMMAND, MAKEWPARAM(UINT(id), BN_CLICKED), 0);
    }
};

[[noreturn]] void FailWith(CDataExchange* pDX, const CString& message)
{
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

}  // namespace

class AfxSpinAccess {
public:
    static void Copy(CSpinButtonCtrl& to, const CSpinButtonCtrl& from)
    {
        to.m_nLower = from.m_nLower;
        to.m_nUpper = from.m_nUpper;
        to.m_nPos = from.m_nPos;
        to.m_pBuddyWidget = from.m_pBuddyWidget;
    }
};

CSize AfxGetDialogBaseUnits(const QFont& font)
{
    QFontMetrics fm(font);
    int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CSize((width / 26 + 1) / 2, fm.height());
}

static int MulDiv(int a, int b, int c) { return int(std::floor((double(a) * b + c / 2.0) / c)); }

CRect AfxDialogUnitsToPixels(const CRect& r, CSize base)
{
    return CRect(MulDiv(r.left, base.cx, 4), MulDiv(r.top, base.cy, 8), MulDiv(r.right, base.cx, 4), MulDiv(r.bottom, base.cy, 8));
}

QFont AfxDialogFont(const char* faceName, int pointSize)
{
    QString face = ToQ(faceName);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!face.isEmpty() && face != "MS Sans Serif" && face != "MS Shell Dlg" && face != "MS Shell Dlg 2") f.setFamily(face);
    f.setPointSize(pointSize > 0 ? pointSize : 8);
    return f;
}

void AfxCreateDialogControls(CWnd* pParent, const DialogResource& tmpl, CSize base)
{
    QWidget* parent = pParent->m_hWnd;
    CWnd* previous = nullptr;
    std::vector<QWidget*> behind;
    for (const DialogItem& item : tmpl.items) {
        CRect px = AfxDialogUnitsToPixels(CRect(item.x, item.y, item.x + item.cx, item.y + item.cy), base);
        QWidget* w = nullptr;
        CWnd* wnd = nullptr;
        QString text = ToQ(item.text);
        switch (item.kind) {
        case DialogItem::PushButton: {
            auto* b = new QPushButton(text, parent);
            b->setAutoDefault(false);
            if (item.style & BS_DEFPUSHBUTTON) b->setDefault(true);
            QObject::connect(b, &QPushButton::clicked, b, [b] { SendClicked(b); });
            w = b;
            wnd = new AutoControl<CButton>;
            break;
        }
        case DialogItem::CheckBox: {
            QAbstractButton* b;
            if (item.style & BS_PUSHLIKE) {
                auto* p = new QPushButton(text, parent);
                p->setCheckable(true);
                p->setAutoDefault(false);
                b = p;
            } else {
                b = new QCheckBox(text, parent);
            }
            QObject::connect(b, &QAbstractButton::clicked, b, [b] { SendClicked(b); });
            w = b;
            wnd = new AutoControl<CButton>;
            break;
        }
        case DialogItem::Edit: {
            if (item.style & ES_MULTILINE) {
                auto* e = new QPlainTextEdit(parent);
                e->setPlainText(text);
                e->setReadOnly(item.style & ES_READONLY);
                e->setTabChangesFocus(true);
                w = e;
            } else {
                auto* e = new QLineEdit(text, parent);
                e->setReadOnly(item.style & ES_READONLY);
                e->setMaxLength(32767);
                w = e;
            }
            // A read-only edit shows the dialog's face colour, as the window system draws it.
            if (item.style & ES_READONLY) {
                QPalette palette = w->palette();
                palette.setColor(QPalette::Base, palette.color(QPalette::Window));
                w->setPalette(palette);
            }
            wnd = new AutoControl<CEdit>;
            break;
        }
        case DialogItem::Static: {
            auto* l = new QLabel(text, parent);
            l->setWordWrap(px.Height() > base.cy * 3 / 2);
            l->setTextFormat(Qt::PlainText);
            if (item.style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            int align = (item.style & 0x3) == SS_CENTER ? Qt::AlignHCenter : (item.style & 0x3) == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
            l->setAlignment(Qt::Alignment(align) | Qt::AlignTop);
            w = l;
            wnd = new AutoControl<CStatic>;
            break;
        }
        case DialogItem::GroupBox: {
            auto* g = new QGroupBox(text, parent);
            g->setAttribute(Qt::WA_TransparentForMouseEvents);
            behind.push_back(g);
            w = g;
            wnd = new AutoControl<CStatic>;
            break;
        }
        case DialogItem::EtchedFrame: {
            auto* f = new QFrame(parent);
            f->setFrameStyle(QFrame::Box | QFrame::Sunken);
            f->setAttribute(Qt::WA_TransparentForMouseEvents);
            behind.push_back(f);
            w = f;
            wnd = new AutoControl<CStatic>;
            break;
        }
        case DialogItem::Picture:
        case DialogItem::Icon: {
            auto* l = new QLabel(parent);
            QImage img = item.kind == DialogItem::Picture ? AfxLoadBitmap(item.imageID) : AfxLoadIcon(item.imageID);
            if (!img.isNull()) {
                l->setPixmap(QPixmap::fromImage(img));
                // A picture control takes the size of its picture.
                px.right = px.left + img.width();
                px.bottom = px.top + img.height();
            }
            w = l;
            wnd = new AutoControl<CStatic>;
            break;
        }
        case DialogItem::UpDown: {
            w = new AfxSpinWidget(parent, item.style & UDS_HORZ);
            wnd = new AutoControl<CSpinButtonCtrl>;
            break;
        }
        }
        w->setGeometry(ToQRect(px));
        AfxWidgetBridge::Id(wnd) = item.nID == 0xFFFF ? 0 : item.nID;
        AfxWidgetBridge::Style(wnd) = item.style;
        AfxWidgetBridge::ExStyle(wnd) = item.exStyle;
        AfxWidgetBridge::Bind(wnd, w);
        bool focusable = item.kind == DialogItem::PushButton || item.kind == DialogItem::CheckBox || item.kind == DialogItem::Edit;
        if (focusable) w->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        if (item.style & WS_DISABLED) w->setEnabled(false);
        if (item.kind == DialogItem::UpDown) {
            auto* spin = static_cast<CSpinButtonCtrl*>(wnd);
            if ((item.style & UDS_AUTOBUDDY) && previous && previous->m_hWnd) {
                spin->SetBuddy(previous);
                QWidget* buddy = previous->m_hWnd;
                if (item.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
                    // The control moves into the buddy's edge and the buddy gives up that width.
                    QRect g = buddy->geometry();
                    int sw = px.Width();
                    if (item.style & UDS_ALIGNRIGHT) {
                        buddy->setGeometry(g.x(), g.y(), g.width() - sw, g.height());
                        w->setGeometry(g.x() + g.width() - sw, g.y(), sw, g.height());
                    } else {
                        buddy->setGeometry(g.x() + sw, g.y(), g.width() - sw, g.height());
                        w->setGeometry(g.x(), g.y(), sw, g.height());
                    }
                }
                if (item.style & UDS_ARROWKEYS) buddy->installEventFilter(new AfxArrowKeys(w, item.style & UDS_HORZ));
            }
        }
        w->show();
        previous = wnd;
    }
    for (QWidget* w : behind) w->lower();
}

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
    if (m_bSaveAndValidate && m_pLastControl && m_pLastControl->m_hWnd) {
        m_pLastControl->SetFocus();
        if (auto* edit = dynamic_cast<CEdit*>(m_pLastControl)) edit->SetSel(0, -1);
    }
    throw CUserException();
}

static CString ControlText(CDataExchange* pDX, int nIDC)
{
    CWnd* w = pDX->PrepareEditCtrl(nIDC);
    return w ? w->GetWindowText() : CString();
}

static void SetControlText(CDataExchange* pDX, int nIDC, const CString& text)
{
    if (CWnd* w = pDX->PrepareEditCtrl(nIDC)) w->SetWindowText(text);
}

template <class T>
static void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, long long lo, long long hi, const char* format)
{
    if (pDX->m_bSaveAndValidate) {
        const std::optional<int64_t> v = ReadIntegerText(ControlText(pDX, nIDC), lo, hi);
        if (!v) FailWith(pDX, AfxLoadString(AFX_IDP_PARSE_INT));
        value = T(*v);
    } else {
        SetControlText(pDX, nIDC, FormatString(format, (long long)value));
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { ExchangeInteger(pDX, nIDC, value, INT32_MIN, INT32_MAX, "%lld"); }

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

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    if (rControl.m_hWnd) return;
    CWnd* current = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (!current || current == &rControl) return;
    auto* fromSpin = dynamic_cast<CSpinButtonCtrl*>(current);
    auto* toSpin = dynamic_cast<CSpinButtonCtrl*>(&rControl);
    if (fromSpin && toSpin) AfxSpinAccess::Copy(*toSpin, *fromSpin);
    AfxWidgetBridge::Id(&rControl) = AfxWidgetBridge::Id(current);
    AfxWidgetBridge::Style(&rControl) = AfxWidgetBridge::Style(current);
    AfxWidgetBridge::ExStyle(&rControl) = AfxWidgetBridge::ExStyle(current);
    QWidget* w = current->Detach();
    delete current;
    // The widget's old proxy stays as a harmless child; the new binding adds its own.
    AfxWidgetBridge::Bind(&rControl, w);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailWith(pDX, AfxFormatString2(AfxLoadString(AFX_IDP_PARSE_INT_RANGE), FormatString("%d", minVal), FormatString("%d", maxVal)));
}

void DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
        FailWith(pDX, AfxFormatString2(AfxLoadString(AFX_IDP_PARSE_REAL_RANGE), FormatRealText(minVal), FormatRealText(maxVal)));
}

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

CDialog::~CDialog() { DestroyWindow(); }

BOOL CDialog::CreateFromTemplate(BOOL bModal)
{
    const DialogResource* t = AfxFindDialog(m_nIDTemplate);
    if (!t || !qApp) return FALSE;
    QWidget* owner = AfxGetSafeOwnerWidget(m_pParentWnd);
    // A tool window is a utility window to the window manager: a slim caption, no task bar entry.
    Qt::WindowFlags flags = (t->exStyle & WS_EX_TOOLWINDOW ? Qt::Tool : Qt::Dialog) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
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
    m_nModalResult = INT_MIN;
    if (OnInitDialog()) {
        // The first tab stop takes the focus once the dialog shows.
        const auto children = dlg->findChildren<QWidget*>();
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
    int result = m_nModalResult == INT_MIN ? IDCANCEL : m_nModalResult;
    DestroyWindow();
    m_nModalResult = result;
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    if (!CreateFromTemplate(FALSE)) return FALSE;
    OnInitDialog();
    m_hWnd->show();
    return TRUE;
}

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

void CDialog::NextDlgCtrl() const
{
    if (QWidget* f = QApplication::focusWidget(); f && m_hWnd && m_hWnd->isAncestorOf(f)) f->nextInFocusChain()->setFocus(Qt::TabFocusReason);
}

void CDialog::PrevDlgCtrl() const
{
    if (QWidget* f = QApplication::focusWidget(); f && m_hWnd && m_hWnd->isAncestorOf(f)) f->previousInFocusChain()->setFocus(Qt::BacktabFocusReason);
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
