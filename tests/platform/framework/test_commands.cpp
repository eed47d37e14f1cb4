// Command routing along view, document, frames and application; disabling; update handlers;
// accelerators; the status bar's message pane; documents closing with their windows.
#include "TestFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace {

// GoogleTest makes a new fixture for each test, so the app member has registered its resources
// before SetUp runs.
class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is static and would otherwise carry calls and the greyed flag over from the test
        // before.
        Log() = {};
        ASSERT_TRUE(app.InitInstance());
        frame = dynamic_cast<CMDIFrameWnd*>(app.m_pMainWnd);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a failed assertion, and then there may be no
        // main window. Documents are closed while the frame that holds their windows still exists.
        if (app.m_pMainWnd) {
            app.CloseAllDocuments(TRUE);
            app.m_pMainWnd->DestroyWindow();
        }
    }
    CDocument* OpenOne() { return app.OpenDocumentFile(MakeTempFile("routing.wav").c_str()); }

    CTestApp app;
    CMDIFrameWnd* frame = nullptr;
};

TEST_F(Commands, EachTargetOnTheRouteHandlesItsCommands)
{
    ASSERT_NE(OpenOne(), nullptr);
    struct Case {
        UINT id;
        const char* handler;
    };
    // ID_TEST_SHARED is mapped in both the document and the main frame. With a document open only
    // "doc-shared" may be logged.
    for (const Case& c : {Case{ID_TEST_VIEWCMD, "view"}, Case{ID_TEST_DOCCMD, "doc"}, Case{ID_TEST_FRAMECMD, "frame"},
                          Case{ID_TEST_APPCMD, "app"}, Case{ID_TEST_SHARED, "doc-shared"}}) {
        Log().calls.clear();
        EXPECT_TRUE(frame->IsCommandEnabled(c.id)) << c.handler;
        EXPECT_TRUE(frame->SendCommand(c.id)) << c.handler;
        // Comparing the whole list also shows that the command ran once and stopped at its first
        // handler.
        EXPECT_EQ(Log().calls, std::vector<CString>{c.handler}) << "the document comes before the frames";
    }
}

TEST_F(Commands, ACommandNothingHandlesIsDisabledAndDoesNothing)
{
    ASSERT_NE(OpenOne(), nullptr);
    EXPECT_FALSE(frame->IsCommandEnabled(ID_TEST_NOBODY));
    EXPECT_FALSE(frame->SendCommand(ID_TEST_NOBODY));
    // A standard id gets no special treatment: without a handler on the route it is disabled too.
    EXPECT_FALSE(frame->IsCommandEnabled(ID_EDIT_UNDO));
}

TEST_F(Commands, ViewCommandsNeedADocumentWindowWhileTheApplicationsDoNot)
{
    EXPECT_FALSE(frame->IsCommandEnabled(ID_TEST_VIEWCMD));
    EXPECT_FALSE(frame->IsCommandEnabled(ID_TEST_DOCCMD));
    EXPECT_TRUE(frame->IsCommandEnabled(ID_TEST_APPCMD));
    EXPECT_TRUE(frame->IsCommandEnabled(ID_TEST_FRAMECMD));
    // With no document on the route, the shared command falls through to the frame's own handler.
    EXPECT_TRUE(frame->SendCommand(ID_TEST_SHARED));
    EXPECT_EQ(Log().calls, std::vector<CString>{"frame-shared"});
}

TEST_F(Commands, UpdateHandlerDecidesAndAGreyedCommandIsDroppedFromKeysAndMenus)
{
    ASSERT_NE(OpenOne(), nullptr);
    Log().greyed = TRUE;
    EXPECT_FALSE(frame->IsCommandEnabled(ID_TEST_GREYED));
    // The message skips any check by its sender, so the receiving side has to ask the update
    // handler and drop the command.
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_TEST_GREYED, 0), 0);  // as a menu item would
    // The key still counts as translated, so it isn't passed on as ordinary input, though its
    // command doesn't run.
    EXPECT_TRUE(frame->TranslateAccelerator('G', FCONTROL));
    EXPECT_TRUE(Log().calls.empty());
    Log().greyed = FALSE;
    EXPECT_TRUE(frame->IsCommandEnabled(ID_TEST_GREYED));
    frame->TranslateAccelerator('G', FCONTROL);
    EXPECT_EQ(Log().calls, std::vector<CString>{"greyed"});
}

TEST_F(Commands, AcceleratorsFollowTheTable)
{
    ASSERT_NE(OpenOne(), nullptr);
    EXPECT_TRUE(frame->TranslateAccelerator('V', FCONTROL));
    EXPECT_EQ(Log().calls, std::vector<CString>{"view"});
    EXPECT_FALSE(frame->TranslateAccelerator('V', 0)) << "modifiers must match";
    // An extra modifier is refused just like a missing one: only Ctrl+V itself matches.
    EXPECT_FALSE(frame->TranslateAccelerator('V', FCONTROL | FSHIFT));
    EXPECT_TRUE(frame->TranslateAccelerator(VK_INSERT, FSHIFT)) << "bound, though nothing handles it";
    // The single entry is still the first Ctrl+V; none of the later keys ran a handler.
    EXPECT_EQ(Log().calls.size(), 1u);
}

TEST_F(Commands, StatusBarShowsReadyWhenIdleAndPromptsOtherwise)
{
    auto* bar = dynamic_cast<CStatusBar*>(frame->GetControlBar(AFX_IDW_STATUS_BAR));
    ASSERT_NE(bar, nullptr);
    // Pane numbers follow the indicator array in the frame's OnCreate: 0 is the separator used for
    // messages, 1 is CAPS, 2 NUM and 3 SCRL.
    EXPECT_EQ(bar->GetPaneText(0), "Ready");
    EXPECT_EQ(bar->GetPaneText(1), "CAP");
    EXPECT_EQ(bar->GetPaneText(3), "SCRL");
    frame->SetMessageText(ID_TEST_VIEWCMD);
    // Only the part of "View command\nView" before the newline is a prompt.
    EXPECT_EQ(bar->GetPaneText(0), "View command");
    bar->ShowIdleMessage();
    EXPECT_EQ(bar->GetPaneText(0), "Ready");
}

TEST_F(Commands, DocumentTitleFromPathAndGoneWithItsLastWindow)
{
    CDocument* doc = OpenOne();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "routing.wav");
    EXPECT_EQ(app.m_pTemplate->GetDocuments().size(), 1u);
    CMDIChildWnd* child = frame->MDIGetActive();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetActiveView()->GetDocument(), doc);
    // This is the document's only window, so closing it takes the document out of the template's
    // list as well. Neither doc nor child may be used after this line.
    child->SendMessage(WM_CLOSE);
    EXPECT_TRUE(app.m_pTemplate->GetDocuments().empty());
    EXPECT_EQ(frame->MDIGetActive(), nullptr);
    // The view went with the window, so its commands are disabled again.
    EXPECT_FALSE(frame->IsCommandEnabled(ID_TEST_VIEWCMD));
}

TEST_F(Commands, UntitledDocumentsAreNumberedFromTheDocumentName)
{
    EXPECT_TRUE(frame->SendCommand(ID_FILE_NEW));
    EXPECT_TRUE(frame->SendCommand(ID_FILE_NEW));
    // An assertion and not an expectation, because the next lines index both entries.
    ASSERT_EQ(app.m_pTemplate->GetDocuments().size(), 2u);
    // The number is appended to the second field of the document string, "WaveD", and starts at 1.
    EXPECT_EQ(app.m_pTemplate->GetDocuments()[0]->GetTitle(), "WaveD1");
    EXPECT_EQ(app.m_pTemplate->GetDocuments()[1]->GetTitle(), "WaveD2");
    CString s;
    EXPECT_TRUE(app.m_pTemplate->GetDocString(s, CDocTemplate::filterName));
    EXPECT_EQ(s, "WaveD Files (*.wav)");
    EXPECT_TRUE(app.m_pTemplate->GetDocString(s, CDocTemplate::filterExt));
    EXPECT_EQ(s, ".WAV");
    // The window title is the empty first field of the string, and an empty field is reported as
    // FALSE.
    EXPECT_FALSE(app.m_pTemplate->GetDocString(s, CDocTemplate::windowTitle));
}

TEST_F(Commands, ToolBarButtonsFollowTheirCommandsAndDialogBarControlsTellTheFrame)
{
    auto* main = static_cast<CTestMainFrame*>(frame);
    // The separator is counted, so there are four entries but only three actions; index 1 has
    // none.
    ASSERT_EQ(main->m_wndToolBar.GetCount(), 4);
    QAction* view = main->m_wndToolBar.GetButtonAction(0);
    QAction* nobody = main->m_wndToolBar.GetButtonAction(2);
    ASSERT_TRUE(view && nobody);
    EXPECT_EQ(main->m_wndToolBar.GetButtonAction(1), nullptr);
    // Calls the idle update directly, so the button states don't depend on a running event loop.
    frame->OnIdleUpdateCmdUI();
    EXPECT_FALSE(view->isEnabled()) << "no view yet";
    EXPECT_FALSE(nobody->isEnabled());
    EXPECT_EQ(view->toolTip(), "View");
    EXPECT_EQ(view->statusTip(), "View command");
    ASSERT_NE(OpenOne(), nullptr);
    frame->OnIdleUpdateCmdUI();
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(nobody->isEnabled());

    auto* spin = dynamic_cast<CSpinButtonCtrl*>(main->m_wndBar.GetDlgItem(1041));
    ASSERT_NE(spin, nullptr);
    spin->SetRange(8, 4096);
    spin->SetPos(1024);
    spin->Step(1);
    // Only Step tells the frame: SetRange and SetPos left no entry, or the list would hold more
    // than one. The step of 1 takes 1024 to 1025.
    EXPECT_EQ(main->m_notified, std::vector<UINT>{1041});
    EXPECT_EQ(spin->GetPos(), 1025);
}

TEST_F(Commands, ButtonsFollowAChangedStateWithoutWaitingForTheIdlePoll)
{
    ASSERT_NE(OpenOne(), nullptr);
    auto* main = static_cast<CTestMainFrame*>(frame);
    // Index 3 counts the separator, so this is the button of ID_TEST_GREYED.
    QAction* greyed = main->m_wndToolBar.GetButtonAction(3);
    ASSERT_NE(greyed, nullptr);
    // Only the announcement may bring the button up to date here, not the periodic poll.
    for (QTimer* timer : frame->GetMainWindow()->findChildren<QTimer*>()) timer->stop();
    // The state changes on each later round, so a button left as it was in the round before fails
    // the check.
    for (BOOL state : {TRUE, FALSE, TRUE}) {
        Log().greyed = state;
        AfxCommandStatesChanged();
        AfxCommandStatesChanged();  // joins the first
        // Runs the pending update; with the timers stopped, nothing else would refresh the button.
        QApplication::processEvents();
        EXPECT_EQ(greyed->isEnabled(), !state);
    }
}

TEST_F(Commands, ViewToolbarAndStatusBarWorkWhileADocumentWindowIsActive)
{
    auto* main = static_cast<CTestMainFrame*>(frame);
    // Runs first with the main frame alone, then with a document window on the command's route.
    for (bool withWindow : {false, true}) {
        if (withWindow) {
            ASSERT_NE(OpenOne(), nullptr);
        }
        // The pair type is written out so that both bars, of different classes, are held as
        // CControlBar pointers.
        for (auto [id, bar] : {std::pair<UINT, CControlBar*>{ID_VIEW_TOOLBAR, &main->m_wndToolBar},
                               {ID_VIEW_STATUS_BAR, &main->m_wndStatusBar}}) {
            // The document window has no bars: it passes the command and its update on to the main frame.
            for (BOOL visible : {FALSE, TRUE}) {
                // Each command toggles its bar: the first hides it, the second shows it again, so
                // the next round starts with a visible bar.
                EXPECT_TRUE(frame->SendCommand(id)) << id;
                EXPECT_EQ(bar->IsVisible(), visible) << id << " with a window: " << withWindow;
                CCmdUI state;
                state.m_nID = id;
                // TRUE disables a command that has no handler, so the enabled state checked next
                // shows that the route found one.
                state.DoUpdate(frame, TRUE);
                EXPECT_TRUE(state.m_bEnabled);
                EXPECT_EQ(state.m_nCheck, visible ? 1 : 0);
            }
        }
    }
}

// A window object that outlives its window, recording what reaches the default procedure.
class SurvivingWnd : public CWnd {
public:
    // Records the message and returns without calling the base class, so no default action
    // follows.
    LRESULT DefWindowProc(UINT message, WPARAM, LPARAM) override
    {
        defaulted.push_back(message);
        return 0;
    }
    std::vector<UINT> defaulted;
};

// Needs no application or frame, so it stands outside the Commands fixture.
TEST(MessageDispatch, NoMessageIsCurrentAfterAHandlerDestroyedItsWindow)
{
    SurvivingWnd wnd;
    ASSERT_TRUE(wnd.CreateChild(nullptr, CRect(0, 0, 10, 10), 1, WS_CHILD));
    wnd.SendMessage(WM_CLOSE);  // the default OnClose destroys the window; the object stays
    ASSERT_FALSE(wnd.IsWindow());
    // Outside any message there is nothing to default: the WM_CLOSE frame is gone.
    wnd.Default();
    // If WM_CLOSE were still current, Default would hand it to DefWindowProc and it would be
    // listed here. The list is never cleared, so nothing sent while the window was created or
    // closed may have reached the default procedure either.
    EXPECT_TRUE(wnd.defaulted.empty());
}

}  // namespace
