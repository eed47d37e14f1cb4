// Menus and accelerators from the resource tables, their update, and the Window menu's list.
#include "platform/framework/AfxImpl.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace {

// Turns menu and accelerator resources into Qt menus and shortcuts, and sends what the user picks
// back to the frame as WM_COMMAND. BuildMenus creates the popups of a resource once and keeps them
// in m_pMenus->byId, from where ShowMenu puts a set on the menu bar. A popup calls UpdateMenu
// whenever it opens: entries added last time go, recent files and document windows come in, and
// then the commands' states are refreshed. The command id travels as a property of the QAction,
// and later steps recognise entries by it.
const char* kIdProperty = "afxCommandId";
// Entries a menu gains each time it opens (recent files, windows), removed before the next.
const char* kDynamicProperty = "afxDynamic";

// Commands run once the event that asked for them is over, as the window system posts them.
void PostCommand(QWidget* frameWidget, UINT nID, UINT nCode)
{
    // The code goes in the high word: 0 for a menu pick, 1 for an accelerator key.
    AfxSendLater(frameWidget, WM_COMMAND, MAKEWPARAM(nID, nCode));
}

// "&New\tCtrl+N": the text before the tab names the item; the key after it is shown as the item's
// shortcut, live only while its menu has the focus (the frame's accelerators run the command).
QAction* AddItem(QMenu* menu, const char* text)
{
    const QString whole = ToQ(text);
    const qsizetype tab = whole.indexOf('\t');
    const QKeySequence key =
        tab < 0 ? QKeySequence() : QKeySequence::fromString(whole.mid(tab + 1), QKeySequence::PortableText);
    if (key.isEmpty()) return menu->addAction(whole);
    QAction* a = menu->addAction(whole.left(tab));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetShortcut);
    return a;
}

// A single & in a menu text would mark the next letter as the access key, so "R&D" is passed as
// "R&&D" and shows as "R&D".
QString MenuEscape(const CString& s) { return ToQ(s).replace('&', QStringLiteral("&&")); }

}  // namespace

void AfxApplyCommandState(QAction* action, const CCmdUI& state)
{
    // Only what a handler has set is applied. An action whose check state was not touched
    // therefore does not become checkable.
    if (state.m_bEnableChanged) action->setEnabled(state.m_bEnabled);
    if (state.m_bCheckChanged) {
        action->setCheckable(true);
        action->setChecked(state.m_nCheck != 0);
    }
}

int AfxQtKey(UINT vk)
{
    // Letters, digits and function keys are consecutive in both numberings, so the distance
    // carries over: 'C' is 'A' + 2 and gives Key_A + 2, which is Key_C. A key without a
    // counterpart gives 0, which callers must test for.
    if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + int(vk - 'A');
    if (vk >= '0' && vk <= '9') return Qt::Key_0 + int(vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + int(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

BOOL CFrameWnd::TranslateAccelerator(UINT vk, BYTE flags)
{
    if (!m_pAccel) return FALSE;
    // The modifiers must match exactly: Ctrl+Shift+S does not run an entry for Ctrl+S. Other flag
    // bits are masked out on both sides.
    BYTE want = flags & (FCONTROL | FSHIFT | FALT);
    for (const AccelEntry& e : m_pAccel->entries)
        if (e.key == vk && (e.flags & (FCONTROL | FSHIFT | FALT)) == want) {
            // Sent at once, so the command has run when this returns; the shortcuts from
            // InstallAccelerators post theirs instead.
            SendMessage(WM_COMMAND, MAKEWPARAM(e.nCmd, 1), 0);
            return TRUE;
        }
    return FALSE;
}

void CFrameWnd::BuildMenus(UINT nIDResource)
{
    // A set is built only once; a second build would add its popups to the same list again.
    if (!m_pMainWindow || m_pMenus->byId.count(nIDResource)) return;
    const MenuResource* res = AfxFindMenu(nIDResource);
    if (!res) return;
    std::vector<QMenu*>& tops = m_pMenus->byId[nIDResource];
    // The popups still open at this point of the table. A Popup entry pushes, an EndPopup pops;
    // with an empty stack a popup is a top-level menu, and separators and items are skipped.
    std::vector<QMenu*> stack;
    QPointer<QWidget> self = m_pMainWindow;
    for (const MenuEntry& e : res->entries) {
        switch (e.kind) {
        case MenuEntry::Popup: {
            // The enclosing popup, or the main window at the top level, is the parent and so
            // deletes the menu with itself.
            auto* menu = new QMenu(ToQ(e.text), stack.empty() ? static_cast<QWidget*>(m_pMainWindow) : stack.back());
            if (stack.empty())
                tops.push_back(menu);
            else
                stack.back()->addMenu(menu);
            QMenu* m = menu;
            QObject::connect(menu, &QMenu::aboutToShow, menu, [self, m] {
                if (auto* f = dynamic_cast<CFrameWnd*>(FromHandle(self))) f->UpdateMenu(m);
            });
            stack.push_back(menu);
            break;
        }
        case MenuEntry::EndPopup:
            if (!stack.empty()) stack.pop_back();
            break;
        case MenuEntry::Separator:
            if (!stack.empty()) stack.back()->addSeparator();
            break;
        case MenuEntry::Item: {
            if (stack.empty()) break;
            QAction* a = AddItem(stack.back(), e.text);
            UINT id = e.nID;
            a->setProperty(kIdProperty, id);
            a->setStatusTip(ToQ(AfxPromptPart(id, false)));
            QObject::connect(a, &QAction::triggered, m_pMainWindow, [self, id] {
                if (self) PostCommand(self, id, 0);
            });
            break;
        }
        }
    }
}

void CFrameWnd::ShowMenu(UINT nIDMenu)
{
    if (!m_pMainWindow) return;
    BuildMenus(nIDMenu);
    auto it = m_pMenus->byId.find(nIDMenu);
    // An id without a menu resource leaves the menus that are on the bar now.
    if (it == m_pMenus->byId.end() || m_nIDMenuShown == nIDMenu) return;
    m_nIDMenuShown = nIDMenu;
    QMenuBar* bar = m_pMainWindow->menuBar();
    // Clearing takes the menus off the bar without deleting them, as the main window owns them.
    // They can be shown again when their id comes back.
    bar->clear();
    for (QMenu* m : it->second) bar->addMenu(m);
}

void CFrameWnd::InstallAccelerators(UINT nIDResource)
{
    m_pAccel = AfxFindAccelerators(nIDResource);
    if (!m_pAccel || !m_pMainWindow) return;
    QPointer<QWidget> self = m_pMainWindow;
    for (const AccelEntry& e : m_pAccel->entries) {
        int key = AfxQtKey(e.key);
        // A key Qt has no mapping for gets no shortcut, but its entry stays in m_pAccel, where
        // TranslateAccelerator can still match it.
        if (!key) continue;
        int mods = 0;
        if (e.flags & FCONTROL) mods |= Qt::ControlModifier;
        if (e.flags & FSHIFT) mods |= Qt::ShiftModifier;
        if (e.flags & FALT) mods |= Qt::AltModifier;
        auto* sc = new QShortcut(QKeySequence(key | mods), m_pMainWindow);
        sc->setContext(Qt::WindowShortcut);
        UINT cmd = e.nCmd;
        QObject::connect(sc, &QShortcut::activated, m_pMainWindow, [self, cmd] {
            if (self) PostCommand(self, cmd, 1);
        });
    }
}

void CFrameWnd::UpdateMenu(QMenu* menu)
{
    CWinApp* app = AfxGetApp();
    // The recent-file place holder becomes the list.
    const auto actions = menu->actions();
    // Runs over a copy of the list, since the loop removes from the menu. It must come before the
    // steps below, or recent files and windows would pile up with each opening.
    for (QAction* a : actions)
        if (a->property(kDynamicProperty).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    for (QAction* a : menu->actions()) {
        if (a->property(kIdProperty).toUInt() != ID_FILE_MRU_FILE1) continue;
        CRecentFileList* list = app ? app->m_pRecentFileList : nullptr;
        int count = list ? list->GetCount() : 0;
        // The place holder stays in the menu as the mark for where the list goes. It is hidden
        // while there are recent files and shown disabled when there are none.
        a->setVisible(count == 0);
        a->setEnabled(false);
        // The entry after the place holder. Inserting each file before this same entry keeps them
        // in list order; if the place holder is last it stays null, and insertAction then appends.
        QAction* before = nullptr;
        const auto all = menu->actions();
        for (int i = 0; i + 1 < all.size(); ++i)
            if (all[i] == a) before = all[i + 1];
        QPointer<QWidget> self = m_pMainWindow;
        for (int i = 0; i < count; ++i) {
            CString name;
            list->GetDisplayName(name, i);
            auto* mru = new QAction(QStringLiteral("&%1 ").arg(i + 1) + MenuEscape(name), menu);
            // Ids run on from the list's start, so the third file (i = 2) has m_nStart + 2 and the
            // label "&3 ".
            UINT id = list->m_nStart + UINT(i);
            mru->setProperty(kIdProperty, id);
            mru->setProperty(kDynamicProperty, true);
            mru->setStatusTip(ToQ(AfxPromptPart(id, false)));
            QObject::connect(mru, &QAction::triggered, menu, [self, id] {
                if (self) PostCommand(self, id, 0);
            });
            menu->insertAction(before, mru);
        }
        break;
    }
    if (auto* mdi = dynamic_cast<CMDIFrameWnd*>(this)) {
        // The Window menu is recognised by the commands in it, not by its title, which may be in
        // another language.
        bool isWindowMenu = false;
        for (QAction* a : menu->actions())
            if (a->property(kIdProperty).toUInt() == ID_WINDOW_NEW ||
                a->property(kIdProperty).toUInt() == ID_WINDOW_CASCADE)
                isWindowMenu = true;
        if (isWindowMenu) mdi->RebuildWindowMenu(menu);
    }
    for (QAction* a : menu->actions()) {
        QVariant id = a->property(kIdProperty);
        // Separators, submenus and the window list carry no command id and have no state to ask
        // for.
        if (!id.isValid() || !a->isVisible()) continue;
        // The place holder keeps the disabled state set above. A recent file may have the same id,
        // but it is marked dynamic and is updated.
        if (id.toUInt() == ID_FILE_MRU_FILE1 && !a->property(kDynamicProperty).toBool()) continue;
        CCmdUI state;
        state.m_nID = id.toUInt();
        state.DoUpdate(this, TRUE);
        AfxApplyCommandState(a, state);
    }
}

void CMDIFrameWnd::RebuildWindowMenu(QMenu* menu)
{
    // Dynamic entries were removed by UpdateMenu; add the list of document windows.
    if (m_children.empty()) return;
    QAction* sep = menu->addSeparator();
    // Marked dynamic like the entries below it, so that UpdateMenu removes the separator along
    // with them.
    sep->setProperty(kDynamicProperty, true);
    QPointer<QWidget> self = m_pMainWindow;
    int n = 0;
    for (CMDIChildWnd* c : m_children) {
        auto* a = new QAction(QStringLiteral("&%1 ").arg(++n) + MenuEscape(c->GetWindowText()), menu);
        a->setProperty(kDynamicProperty, true);
        a->setCheckable(true);
        a->setChecked(c == m_pActiveChild);
        // Guards against the window being destroyed before the entry is picked; the widget is
        // turned back into its window object only then.
        QPointer<QWidget> target = c->m_hWnd;
        QObject::connect(a, &QAction::triggered, menu, [self, target] {
            auto* f = dynamic_cast<CMDIFrameWnd*>(FromHandle(self));
            if (f) f->MDIActivate(FromHandle(target));
        });
        menu->addAction(a);
    }
}
