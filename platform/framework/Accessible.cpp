// What assistive technology reads of the layer's plain windows: the name and description their
// CWnd gives at the moment it asks, and the events that tell it they changed.
#include "platform/framework/AfxImpl.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class AfxAccessibleWindow : public QAccessibleWidget {
public:
    AfxAccessibleWindow(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override
    {
        const CWnd* wnd = CWnd::FromHandle(widget());
        CString own;
        if (wnd && t == QAccessible::Name) own = wnd->GetAccessibleName();
        if (wnd && t == QAccessible::Description) own = wnd->GetAccessibleDescription();
        return own.empty() ? QAccessibleWidget::text(t) : ToQ(own);
    }
};

// AfxWidget has no meta-object of its own, so Qt asks for it as a QWidget.
QAccessibleInterface* AccessibleWindowFor(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget")) return nullptr;
    auto* widget = dynamic_cast<AfxWidget*>(object);
    if (!widget) return nullptr;
    // A view draws its document: a canvas to assistive technology, not a filler.
    const bool view = dynamic_cast<CView*>(CWnd::FromHandle(widget)) != nullptr;
    return new AfxAccessibleWindow(widget, view ? QAccessible::Canvas : QAccessible::Client);
}

}  // namespace

void AfxInstallAccessibleWindows()
{
    static const bool installed = (QAccessible::installFactory(AccessibleWindowFor), true);
    (void)installed;
}

void NotifyWinEvent(DWORD event, QWidget* hwnd, LONG, LONG)
{
    if (!hwnd || !QAccessible::isActive()) return;
    if (event != EVENT_OBJECT_NAMECHANGE && event != EVENT_OBJECT_DESCRIPTIONCHANGE) return;
    QAccessibleEvent e(hwnd,
                       event == EVENT_OBJECT_NAMECHANGE ? QAccessible::NameChanged : QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&e);
}
