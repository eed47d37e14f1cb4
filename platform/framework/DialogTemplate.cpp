// Dialog templates made into widgets: dialog units, the template's font, one control per item.
#include "platform/framework/AfxImpl.h"

#include <QCheckBox>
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
template <class T> class AutoControl : public T {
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
            b->setAccessibleName(delta > 0 ? QStringLiteral("Increase") : QStringLiteral("Decrease"));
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

struct Control {
    QWidget* widget;
    CWnd* wnd;
};

Control MakePushButton(const DialogItem& item, QWidget* parent)
{
    auto* b = new QPushButton(ToQ(item.text), parent);
    b->setAutoDefault(false);
    if (item.style & BS_DEFPUSHBUTTON) b->setDefault(true);
    QObject::connect(b, &QPushButton::clicked, b, [b] { SendClicked(b); });
    return {b, new AutoControl<CButton>};
}

Control MakeCheckBox(const DialogItem& item, QWidget* parent)
{
    QAbstractButton* b;
    if (item.style & BS_PUSHLIKE) {
        auto* p = new QPushButton(ToQ(item.text), parent);
        p->setCheckable(true);
        p->setAutoDefault(false);
        b = p;
    } else {
        b = new QCheckBox(ToQ(item.text), parent);
    }
    QObject::connect(b, &QAbstractButton::clicked, b, [b] { SendClicked(b); });
    return {b, new AutoControl<CButton>};
}

Control MakeEdit(const DialogItem& item, QWidget* parent)
{
    QWidget* w;
    if (item.style & ES_MULTILINE) {
        auto* e = new QPlainTextEdit(parent);
        e->setPlainText(ToQ(item.text));
        e->setReadOnly(item.style & ES_READONLY);
        e->setTabChangesFocus(true);
        w = e;
    } else {
        auto* e = new QLineEdit(ToQ(item.text), parent);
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
    return {w, new AutoControl<CEdit>};
}

Control MakeStatic(const DialogItem& item, QWidget* parent, const CRect& px, CSize base)
{
    auto* l = new QLabel(ToQ(item.text), parent);
    const bool wraps = px.Height() > base.cy * 3 / 2;
    l->setWordWrap(wraps);
    l->setTextFormat(Qt::PlainText);
    if (item.style & SS_SUNKEN) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    int align = (item.style & 0x3) == SS_CENTER  ? Qt::AlignHCenter
                : (item.style & 0x3) == SS_RIGHT ? Qt::AlignRight
                                                 : Qt::AlignLeft;
    // A framed label indents its text from the edges it is aligned to, the top included: in a
    // one-line sunken box (10 dialog units) that pushed the descenders out of sight.
    const bool oneLineInFrame = (item.style & SS_SUNKEN) && !wraps;
    l->setAlignment(Qt::Alignment(align) | (oneLineInFrame ? Qt::AlignVCenter : Qt::AlignTop));
    return {l, new AutoControl<CStatic>};
}

// Group boxes and etched frames: drawn behind the controls, which take their clicks.
Control MakeFrame(const DialogItem& item, QWidget* parent)
{
    QWidget* f;
    if (item.kind == DialogItem::GroupBox) {
        f = new QGroupBox(ToQ(item.text), parent);
    } else {
        auto* etched = new QFrame(parent);
        etched->setFrameStyle(QFrame::Box | QFrame::Sunken);
        f = etched;
    }
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return {f, new AutoControl<CStatic>};
}

// A picture control takes the size of its picture.
Control MakePicture(const DialogItem& item, QWidget* parent, CRect& px)
{
    auto* l = new QLabel(parent);
    QImage img = item.kind == DialogItem::Picture ? AfxLoadBitmap(item.imageID) : AfxLoadIcon(item.imageID);
    if (!img.isNull()) {
        l->setPixmap(QPixmap::fromImage(img));
        px.right = px.left + img.width();
        px.bottom = px.top + img.height();
    }
    return {l, new AutoControl<CStatic>};
}

Control MakeControl(const DialogItem& item, QWidget* parent, CRect& px, CSize base)
{
    switch (item.kind) {
    case DialogItem::PushButton: return MakePushButton(item, parent);
    case DialogItem::CheckBox: return MakeCheckBox(item, parent);
    case DialogItem::Edit: return MakeEdit(item, parent);
    case DialogItem::Static: return MakeStatic(item, parent, px, base);
    case DialogItem::GroupBox:
    case DialogItem::EtchedFrame: return MakeFrame(item, parent);
    case DialogItem::Picture:
    case DialogItem::Icon: return MakePicture(item, parent, px);
    case DialogItem::UpDown: break;
    }
    return {new AfxSpinWidget(parent, item.style & UDS_HORZ), new AutoControl<CSpinButtonCtrl>};
}

void BindControl(const Control& c, const DialogItem& item, const CRect& px)
{
    c.widget->setGeometry(ToQRect(px));
    AfxWidgetBridge::Id(c.wnd) = item.nID == 0xFFFF ? 0 : item.nID;
    AfxWidgetBridge::Style(c.wnd) = item.style;
    AfxWidgetBridge::ExStyle(c.wnd) = item.exStyle;
    AfxWidgetBridge::Bind(c.wnd, c.widget);
    bool focusable =
        item.kind == DialogItem::PushButton || item.kind == DialogItem::CheckBox || item.kind == DialogItem::Edit;
    if (focusable) c.widget->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    if (item.style & WS_DISABLED) c.widget->setEnabled(false);
}

// UDS_AUTOBUDDY: the control before it is the buddy. Aligned left or right, the up-down moves
// into the buddy's edge and the buddy gives up that width.
void AttachBuddy(const Control& spin, CWnd* previous, DWORD style)
{
    if (!(style & UDS_AUTOBUDDY) || !previous || !previous->m_hWnd) return;
    static_cast<CSpinButtonCtrl*>(spin.wnd)->SetBuddy(previous);
    QWidget* buddy = previous->m_hWnd;
    if (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        QRect g = buddy->geometry();
        int sw = spin.widget->width();
        if (style & UDS_ALIGNRIGHT) {
            buddy->setGeometry(g.x(), g.y(), g.width() - sw, g.height());
            spin.widget->setGeometry(g.x() + g.width() - sw, g.y(), sw, g.height());
        } else {
            buddy->setGeometry(g.x() + sw, g.y(), g.width() - sw, g.height());
            spin.widget->setGeometry(g.x(), g.y(), sw, g.height());
        }
    }
    if (style & UDS_ARROWKEYS) buddy->installEventFilter(new AfxArrowKeys(spin.widget, style & UDS_HORZ));
}

// A label: plain static text; a sunken one shows a value, not a name.
bool IsLabel(const DialogItem& item)
{
    return item.kind == DialogItem::Static && !(item.style & SS_SUNKEN) && item.text && *item.text;
}

// The label a reader takes for a control, as screen readers find it: the static text that ends
// nearest to its left on its row, else the one just above it and across it. Template units, so
// the rule holds at every font size.
const DialogItem* LabelOf(const DialogItem& control, std::span<const DialogItem> items)
{
    const DialogItem* best = nullptr;
    int bestGap = INT_MAX;
    for (const DialogItem& l : items) {
        const bool sameRow = l.y < control.y + control.cy && control.y < l.y + l.cy;
        const int gap = control.x - (l.x + l.cx);
        if (IsLabel(l) && sameRow && gap >= 0 && gap < bestGap) {
            best = &l;
            bestGap = gap;
        }
    }
    if (best) return best;
    constexpr int kAboveReach = 12;  // a line and a half of dialog units
    for (const DialogItem& l : items) {
        const bool across = l.x < control.x + control.cx && control.x < l.x + l.cx;
        const int gap = control.y - (l.y + l.cy);
        if (IsLabel(l) && across && gap >= 0 && gap <= kAboveReach && gap < bestGap) {
            best = &l;
            bestGap = gap;
        }
    }
    return best;
}

// "&Start:" reads "Start": no mnemonic marks, no closing colon.
QString LabelName(const char* text)
{
    QString name = ToQ(text).trimmed();
    for (qsizetype i = name.indexOf('&'); i >= 0; i = name.indexOf('&', i + 1)) name.remove(i, 1);
    if (name.endsWith(':')) name.chop(1);
    return name.trimmed();
}

bool SharesItsText(const DialogItem& button, std::span<const DialogItem> items)
{
    return std::count_if(items.begin(), items.end(), [&](const DialogItem& other) {
               return other.kind == button.kind && other.text && button.text &&
                      std::string_view(other.text) == button.text;
           }) > 1;
}

// Names for assistive technology: an edit takes its label's text (and the label points at it), a
// button whose text another button shares is told apart by its label, an up-down takes its
// buddy's name. In a bar (bToolTips) a control without a label takes the tip of its string,
// which it also shows as its tool tip.
void NameControls(std::span<const DialogItem> items, const std::vector<Control>& made, BOOL bToolTips)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const DialogItem& item = items[i];
        QWidget* w = made[i].widget;
        const DialogItem* label = LabelOf(item, items);
        const QString tip =
            bToolTips && item.nID && item.nID != 0xFFFF ? ToQ(AfxPromptPart(item.nID, true)) : QString();
        if (!tip.isEmpty()) w->setToolTip(tip);
        if (item.kind == DialogItem::Edit && label) {
            w->setAccessibleName(LabelName(label->text));
            static_cast<QLabel*>(made[size_t(label - items.data())].widget)->setBuddy(w);
        } else if (item.kind == DialogItem::Edit) {
            w->setAccessibleName(tip);
        } else if ((item.kind == DialogItem::PushButton || item.kind == DialogItem::CheckBox) && label &&
                   SharesItsText(item, items)) {
            w->setAccessibleDescription(LabelName(label->text));
        } else if (item.kind == DialogItem::UpDown) {
            const CWnd* buddy = static_cast<CSpinButtonCtrl*>(made[i].wnd)->GetBuddy();
            w->setAccessibleName(buddy && buddy->m_hWnd ? buddy->m_hWnd->accessibleName() : tip);
        }
    }
}

}  // namespace

CSize AfxGetDialogBaseUnits(const QFont& font)
{
    QFontMetrics fm(font);
    int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CSize((width / 26 + 1) / 2, fm.height());
}

static int MulDiv(int a, int b, int c) { return int(std::floor((double(a) * b + c / 2.0) / c)); }

CRect AfxDialogUnitsToPixels(const CRect& r, CSize base)
{
    return CRect(MulDiv(r.left, base.cx, 4), MulDiv(r.top, base.cy, 8), MulDiv(r.right, base.cx, 4),
                 MulDiv(r.bottom, base.cy, 8));
}

QFont AfxDialogFont(const char* faceName, int pointSize)
{
    QString face = ToQ(faceName);
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (!face.isEmpty() && face != "MS Sans Serif" && face != "MS Shell Dlg" && face != "MS Shell Dlg 2")
        f.setFamily(face);
    f.setPointSize(pointSize > 0 ? pointSize : 8);
    return f;
}

void AfxCreateDialogControls(CWnd* pParent, const DialogResource& tmpl, CSize base, BOOL bToolTips)
{
    CWnd* previous = nullptr;
    std::vector<QWidget*> behind;
    std::vector<Control> made;
    for (const DialogItem& item : tmpl.items) {
        CRect px = AfxDialogUnitsToPixels(CRect(item.x, item.y, item.x + item.cx, item.y + item.cy), base);
        const Control c = MakeControl(item, pParent->m_hWnd, px, base);
        BindControl(c, item, px);
        if (item.kind == DialogItem::UpDown) AttachBuddy(c, previous, item.style);
        if (item.kind == DialogItem::GroupBox || item.kind == DialogItem::EtchedFrame) behind.push_back(c.widget);
        c.widget->show();
        previous = c.wnd;
        made.push_back(c);
    }
    for (QWidget* w : behind) w->lower();
    NameControls(tmpl.items, made, bToolTips);
}
