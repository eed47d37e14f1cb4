// The running application, offscreen: start-up, opening files into the two halves, the recent-file
// list across a restart, the About box, the disabled commands, the position bar and its spin.
#include "TempDir.h"
#include "denoise/DenoiseDlgResource.h"
#include "platform/framework/testing/ModalAnswer.h"
#include "shell/ChildFrm.h"
#include "shell/MainFrm.h"
#include "shell/Resource.h"
#include "shell/WaveDeskApp.h"
#include "view/ScrollBarRules.h"
#include "view/ViewCommands.h"
#include "view/WaveDeskView.h"
#include "view/WaveOverview.h"
#include "wave/WaveDeskDoc.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/stat.h>

namespace {

// Builds a canonical 44-byte header followed by 16-bit mono PCM of zeros. The first size field
// counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the data chunk's head
// make 36, plus two bytes a frame. For 1000 frames that gives 2000 bytes of data, a size field of
// 2036 and a file of 2044 bytes. Tests that patch the result count on this layout: frame f sits at
// bytes 44 + 2f and 45 + 2f.
std::string MonoWave(uint32_t rate, uint32_t frames)
{
    // The fields go out little-endian whatever the host's byte order, since the shifts pick the
    // bytes and each cast keeps the low eight bits. 22050 is 0x5622 and becomes 22 56 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // In order after the fmt chunk's length of 16: format 1 (PCM), one channel, the frame rate,
    // the bytes a second (2 * rate), the bytes a frame (2) and the bits a sample (16). Changing
    // the sample size means changing the last three together with the data length.
    return "RIFF" + u32(36 + 2 * frames) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(2 * rate) +
           u16(2) + u16(16) + "data" + u32(2 * frames) + std::string(2 * frames, '\0');
}

// Chooses path in the next file dialog, then arms `then` for what follows it. Should the dialog turn
// the accept down, the answer is tried again.
class Shell : public ::testing::Test {
protected:
    // Points the configuration at the test's own directory, so that one test's settings and recent
    // files do not reach the next. It has to be in place before Start. As the directory lives as
    // long as the fixture, a Stop and a second Start inside one test see the same configuration,
    // which the restart tests need.
    void SetUp() override { setenv("XDG_CONFIG_HOME", m_dir.Path("config").c_str(), 1); }
    // Runs after a test that left early through an ASSERT as well, so the application is taken
    // down there too. After a test that has already stopped, it finds no application and does
    // nothing.
    void TearDown() override { Stop(); }

    // Runs the application's start-up in this process, with args in place of a real command line.
    // The test drives it afterwards through m_frame and processEvents, as no event loop is
    // running.
    void Start(const std::vector<CString>& args = {})
    {
        m_app = std::make_unique<CWaveDeskApp>();
        // Must come before InitInstance, which acts on the arguments: files named there are open
        // by the time it returns.
        m_app->SetCommandLine(args);
        ASSERT_TRUE(m_app->InitInstance());
        m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        ASSERT_NE(m_frame, nullptr);
        // Delivers what start-up left in the event queue, so that the test's first look finds the
        // windows settled.
        QApplication::processEvents();
    }

    // Takes the application down in the order a real exit has: the exit command while the main
    // window still exists, then the events this leaves behind, then ExitInstance, and the
    // application object last. Calling it twice is harmless, because the first call leaves m_app
    // empty.
    void Stop()
    {
        if (!m_app) return;
        // A main window that is already closed gets no second exit command. A test that ends the
        // window itself must clear m_frame, since this line would otherwise look through the old
        // pointer.
        if (m_frame && m_frame->IsWindow()) m_frame->SendCommand(ID_APP_EXIT);
        QApplication::processEvents();
        m_app->ExitInstance();
        m_app.reset();
        m_frame = nullptr;
    }

    // Writes a silent recording into the test's directory and returns its full path. The defaults
    // make a file of 1000 frames, about 45 ms at 22050 a second; tests that look at seconds or at
    // scrolling pass their own rate and length.
    std::string Wave(const std::string& name, uint32_t rate = 22050, uint32_t frames = 1000)
    {
        return m_dir.Write(name, MonoWave(rate, frames));
    }

    // File > Open through its accelerator, the file dialog answered with path; a message box that
    // follows is answered and recorded in *boxAfter.
    void OpenWithKeys(const std::string& path, ModalSeen* boxAfter = nullptr)
    {
        // Qt gives a shortcut to the active window alone, so the key below would be lost if the
        // main window were not activated and the activation waited for.
        QMainWindow* window = m_frame->GetMainWindow();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        std::function<void()> then;
        // The message box is armed from inside the file dialog's answer, not beside it: the two
        // modal windows come one after the other, and the second answer must not be spent on the
        // first window.
        if (boxAfter) then = [boxAfter] { AnswerNextMessageBox({}, boxAfter); };
        // Has to be armed before the key is sent. The key click runs the file dialog in a nested
        // event loop and does not return until something has closed it.
        AnswerNextFileDialog(QString::fromStdString(path), nullptr, then);
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // Reads a control of the position bar as the user sees it, so the expected strings carry the
    // formatting: the width has a thousands separator ("1,024"), the frame numbers have none
    // ("22050").
    CString Box(UINT nID) const { return m_frame->m_wndPositionBar.GetDlgItem(int(nID))->GetWindowText(); }
    CSpinButtonCtrl* Spin() const
    {
        return static_cast<CSpinButtonCtrl*>(m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_WIDTH_SPIN));
    }
    // Null when no document window is open, and also when the active one holds another kind of
    // view; the tests assert on it before use.
    CWaveDeskView* ActiveView() const
    {
        CMDIChildWnd* child = m_frame->MDIGetActive();
        return child ? dynamic_cast<CWaveDeskView*>(child->GetActiveView()) : nullptr;
    }
    // The frame's place within the MDI area, in the same coordinates as ClientRect, so the two can
    // be compared directly.
    CRect FrameRect(CMDIChildWnd* child) const
    {
        CRect rect;
        child->GetFrameRect(&rect);
        return rect;
    }
    CRect ClientRect() const
    {
        CRect rect;
        m_frame->GetMDIClient()->GetClientRect(&rect);
        return rect;
    }
    // The titles keep their & marks. The list tells which menu set is in place, as the main window
    // shows a shorter one while no document is open.
    QStringList MenuTitles() const
    {
        QStringList titles;
        for (QAction* action : m_frame->GetMainWindow()->menuBar()->actions()) titles << action->text();
        return titles;
    }

    // Declared ahead of m_app so that it is destroyed after it: members go in reverse order, and
    // the folder has to outlast the application whose files and settings lie in it.
    TempDir m_dir;
    std::unique_ptr<CWaveDeskApp> m_app;
    // Borrowed from m_app and valid only between Start and Stop; the application's shutdown ends
    // the window.
    CMainFrame* m_frame = nullptr;
};

// Goes through the same checks twice, for a plain start and for one with "/dde", which must look
// no different to the user. The Stop at the end of the loop lets the second round begin from
// nothing.
TEST_F(Shell, StartsMaximizedWithItsBarsAndNoDocument)
{
    for (const std::vector<CString>& args : {std::vector<CString>{}, std::vector<CString>{"/dde"}}) {
        Start(args);
        QMainWindow* window = m_frame->GetMainWindow();
        EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(window->windowTitle(), "WaveDesk");
        EXPECT_EQ(MenuTitles(), QStringList({"&File", "&View", "&Help"}));
        EXPECT_TRUE(m_frame->GetChildFrames().empty());

        EXPECT_EQ(m_frame->m_wndToolBar.GetCount(), 26);
        CToolBar& toolBar = m_frame->m_wndToolBar;
        m_frame->OnIdleUpdateCmdUI();  // tips and states follow on idle
        EXPECT_EQ(toolBar.GetButtonAction(toolBar.CommandToIndex(ID_FILE_OPEN))->toolTip(), "Open");
        EXPECT_EQ(toolBar.GetButtonAction(toolBar.CommandToIndex(ID_DENOISE_CONFIGURE))->toolTip(),
                  "Configure and run denoising");
        EXPECT_TRUE(m_frame->m_wndToolBar.IsVisible());
        EXPECT_TRUE(m_frame->m_wndPositionBar.IsVisible());
        EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), "Ready");
        EXPECT_EQ(m_frame->m_wndStatusBar.GetCount(), 4);

        EXPECT_EQ(Box(IDC_POS_WIDTH), "1,024");
        EXPECT_EQ(Box(IDC_POS_START), "");
        EXPECT_EQ(Box(IDC_POS_END), "");
        EXPECT_EQ(Box(IDC_POS_LENGTH), "");
        EXPECT_EQ(Box(IDC_POS_UNITS), "Samples:");
        // The inert spins beside the start box take no step from its arrow keys.
        QWidget* startBox = m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_START)->GetSafeHwnd();
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) QTest::keyClick(startBox, key);
        EXPECT_EQ(Box(IDC_POS_START), "");

        // The position bar sits above the status bar.
        QWidget* bar = m_frame->m_wndPositionBar.GetSafeHwnd();
        QWidget* status = m_frame->m_wndStatusBar.GetSafeHwnd();
        // The two bars are placed by different parents, so their own y values say nothing about
        // each other; both corners are mapped into the main window first.
        EXPECT_LT(bar->mapTo(window, QPoint(0, 0)).y(), status->mapTo(window, QPoint(0, 0)).y());
        Stop();
    }
}

TEST_F(Shell, FileExitFromTheMenuEndsCleanly)
{
    Start();
    OpenWithKeys(Wave("open.wav"));
    // A QPointer turns null by itself when its object is destroyed. The check below therefore
    // holds whether the exit has deleted the window or merely hidden it so far.
    QPointer<QMainWindow> window = m_frame->GetMainWindow();
    // As the menu item sends it: WM_COMMAND with the id, posted to the main window.
    m_frame->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
    // The first pass delivers the posted command, the second what that command has put into the
    // queue in its turn. A posted message, unlike SendCommand, has done nothing before the queue
    // is run.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    // Keeps Stop, called from TearDown, from asking a window that has gone. Stop still runs
    // ExitInstance and frees the application.
    m_frame = nullptr;
}

// Two groups of switches with opposite outcomes: the first three start the program as usual
// without a document, while the print switches make InitInstance return false.
TEST_F(Shell, CommandLineSwitchesAreAcceptedOrEndThePrintRun)
{
    for (const char* flag : {"/dde", "-Embedding", "/Automation"}) {
        Start({flag});
        EXPECT_TRUE(m_frame->GetChildFrames().empty()) << flag;
        Stop();
    }
    // Printing from the command line ends the program before its window shows.
    const std::string wave = Wave("print.wav");
    for (const std::vector<CString>& args :
         {std::vector<CString>{"/p", wave}, std::vector<CString>{"/pt", wave, "Printer", "Driver", "Port"}}) {
        // Done by hand because Start asserts that InitInstance succeeds, and here its refusal is
        // the expected result.
        m_app = std::make_unique<CWaveDeskApp>();
        m_app->SetCommandLine(args);
        ModalAutoAnswer answers;
        EXPECT_FALSE(m_app->InitInstance()) << args[0];
        // Picked up even though start-up was refused, since a main window may have been made
        // before that. The pointer can be null, and Stop copes with both cases.
        m_frame = dynamic_cast<CMainFrame*>(m_app->m_pMainWnd);
        if (m_frame && m_frame->IsWindow()) {
            EXPECT_FALSE(m_frame->IsWindowVisible()) << args[0];
        }
        Stop();
    }
}

// What a file manager runs: each file named opens in its window as File > Open opens it, one that
// does not open is reported and the rest still open.
TEST_F(Shell, FilesNamedOnTheCommandLineOpenEachInItsWindow)
{
    const std::string text = m_dir.Write("notes.wav", "not a recording at all, only some words of text");
    ModalSeen refused;
    // Armed before Start because the files are opened inside InitInstance. The box for the second
    // file appears while start-up is still running and would block it.
    AnswerNextMessageBox({}, &refused);
    Start({Wave("a.wav"), text, Wave("b.wav")});
    EXPECT_EQ(refused.text, QString::fromStdString(text) + "\nThis file cannot be loaded. Maybe not a .WAV file.")
        << "names the one of the three that failed";
    // Two windows from three names: the refused file in the middle neither ends the run through
    // the list nor leaves an empty window.
    ASSERT_EQ(m_frame->GetChildFrames().size(), 2u);
    EXPECT_EQ(m_frame->GetChildFrames()[0]->GetWindowText(), "a.wav");
    EXPECT_EQ(m_frame->GetChildFrames()[1]->GetWindowText(), "b.wav");
    // The refused file has not used up a place. "b.wav" counts as the second window and goes to
    // the lower half; as a third it would have gone to the upper.
    EXPECT_EQ(FrameRect(m_frame->GetChildFrames()[1]).top, ClientRect().bottom / 2);
    EXPECT_TRUE(m_frame->GetMainWindow()->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(m_app->m_pRecentFileList->GetCount(), 2);
}

TEST_F(Shell, DroppedFilesOpenAndOtherDropsAreTurnedDown)
{
    Start();
    QMainWindow* window = m_frame->GetMainWindow();
    // Over the document area, which passes drops on to the main window.
    QWidget* area = m_frame->GetMDIClient()->GetSafeHwnd();
    // The events are sent straight to the main window, so the point under the mouse has to be in
    // that window's coordinates, not in the area's.
    const QPoint where = area->mapTo(window, area->rect().center());
    // Plays the two halves of a drag as Qt does: the drop follows only when the entry was
    // accepted. The result is true when both were taken, so a refusal at either step reads as
    // false.
    auto drop = [&](const QMimeData& mime, Qt::DropActions actions) {
        QDragEnterEvent enter(where, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &enter);
        if (!enter.isAccepted()) return false;
        // Even where the source offers a move as well, the window has to settle on a copy. A
        // source that is told its files were moved may delete its own.
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent dropped(where, actions, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window, &dropped);
        QApplication::processEvents();
        return dropped.isAccepted();
    };

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(Wave("one.wav"))),
                   QUrl::fromLocalFile(QString::fromStdString(Wave("two.wav")))});
    // Both actions are offered here, as a file manager usually does, and both files of the one
    // drop must open, in the order of the list.
    EXPECT_TRUE(drop(files, Qt::CopyAction | Qt::MoveAction));
    ASSERT_EQ(m_frame->GetChildFrames().size(), 2u);
    EXPECT_EQ(m_frame->GetChildFrames()[0]->GetWindowText(), "one.wav");
    EXPECT_EQ(m_frame->GetChildFrames()[1]->GetWindowText(), "two.wav");

    QMimeData words;
    words.setText("some text");
    QMimeData remote;
    remote.setUrls({QUrl("https://example.org/remote.wav")});
    QMimeData moveOnly;
    moveOnly.setUrls({QUrl::fromLocalFile(QString::fromStdString(Wave("three.wav")))});
    EXPECT_FALSE(drop(words, Qt::CopyAction));
    EXPECT_FALSE(drop(remote, Qt::CopyAction));
    EXPECT_FALSE(drop(moveOnly, Qt::MoveAction)) << "a move would have the file manager take the file away";
    // Still the two windows of the first drop: none of the three refused drops has opened
    // anything.
    EXPECT_EQ(m_frame->GetChildFrames().size(), 2u);
}

TEST_F(Shell, OpensFilesIntoTheUpperThenTheLowerHalf)
{
    Start();
    OpenWithKeys(Wave("first.wav"));
    ASSERT_EQ(m_frame->GetChildFrames().size(), 1u);
    // The first document brings in the longer menu set; Edit, Window and Denoise are absent
    // without one.
    EXPECT_EQ(MenuTitles(), QStringList({"&File", "&Edit", "&View", "&Window", "&Denoise", "&Help"}));
    const CRect client = ClientRect();
    CMDIChildWnd* upper = m_frame->GetChildFrames()[0];
    // The upper half takes the odd row. With an area 601 high, 601 / 2 is 300, so the upper window
    // covers 0 to 301 and the lower 300 to 601, and they share row 300. With 600 they meet at 300
    // without overlap.
    EXPECT_EQ(FrameRect(upper), CRect(0, 0, client.right, client.bottom - client.bottom / 2));
    EXPECT_NE(QString::fromStdString(upper->GetWindowText()).indexOf("first.wav"), -1);
    EXPECT_NE(m_frame->GetMainWindow()->windowTitle().indexOf("first.wav"), -1);

    OpenWithKeys(Wave("second.wav"));
    ASSERT_EQ(m_frame->GetChildFrames().size(), 2u);
    EXPECT_EQ(FrameRect(m_frame->GetChildFrames()[1]), CRect(0, client.bottom / 2, client.right, client.bottom));
    // The count is a static of the frame class, shared by all document windows, and its parity
    // places the next one: odd above, even below.
    EXPECT_EQ(CChildFrame::s_nFrameCount, 2);

    // The halves are taken when a window is made: a larger main window moves neither (a smaller one
    // moves only what would stick out, see the cascade's test).
    const CRect lowerBefore = FrameRect(m_frame->GetChildFrames()[1]);
    // Taken while the window is still maximized, so that 100 pixels more each way is larger than
    // the area the halves were made for. Read after showNormal, the size could be a smaller one.
    const QSize larger = m_frame->GetMainWindow()->size() + QSize(100, 100);
    m_frame->GetMainWindow()->showNormal();
    m_frame->GetMainWindow()->resize(larger);
    QApplication::processEvents();
    EXPECT_EQ(FrameRect(m_frame->GetChildFrames()[1]), lowerBefore);

    // Window > New Window counts like any other: a third frame goes to the upper half.
    m_frame->SendCommand(ID_WINDOW_NEW);
    ASSERT_EQ(m_frame->GetChildFrames().size(), 3u);
    // Three windows alive is an odd count, so the new one starts at the top, over the first.
    EXPECT_EQ(FrameRect(m_frame->GetChildFrames()[2]).top, 0);
}

// The place follows from how many windows are alive, not from which half is free. With the upper
// of two closed one is left, the next makes two, and two means the lower half, where "b.wav"
// already is.
TEST_F(Shell, ClosingTheUpperOfTwoPutsTheNextFileBelow)
{
    Start();
    OpenWithKeys(Wave("a.wav"));
    OpenWithKeys(Wave("b.wav"));
    ASSERT_EQ(m_frame->GetChildFrames().size(), 2u);
    // File > Close acts on the active window, so the upper one is brought forward first; without
    // this the command would close "b.wav".
    m_frame->MDIActivate(m_frame->GetChildFrames()[0]);
    m_frame->SendCommand(ID_FILE_CLOSE);
    QApplication::processEvents();
    ASSERT_EQ(m_frame->GetChildFrames().size(), 1u);
    EXPECT_EQ(CChildFrame::s_nFrameCount, 1);

    OpenWithKeys(Wave("c.wav"));
    ASSERT_EQ(m_frame->GetChildFrames().size(), 2u);
    EXPECT_EQ(FrameRect(m_frame->GetChildFrames()[1]).top, ClientRect().bottom / 2);
}

// Two ways to fail with different messages: a file that exists but is no recording, and one that
// does not exist. Neither may leave a window or an entry in the recent-file list.
TEST_F(Shell, RefusedFilesOpenNoWindow)
{
    Start();
    const std::string text = m_dir.Write("notes.wav", "not a recording at all, only some words of text");
    ModalSeen seen;
    OpenWithKeys(text, &seen);
    EXPECT_EQ(seen.text, QString::fromStdString(text) + "\nThis file cannot be loaded. Maybe not a .WAV file.");
    EXPECT_EQ(seen.icon, int(QMessageBox::Information));
    EXPECT_TRUE(m_frame->GetChildFrames().empty());

    ModalSeen failure;
    // The first answer was used up by the box above, so one is armed for each failure. An
    // unanswered box would hold the test in its modal loop.
    AnswerNextMessageBox({}, &failure);
    EXPECT_EQ(m_app->OpenDocumentFile(m_dir.Path("missing.wav").c_str()), nullptr);
    EXPECT_TRUE(failure.shown);
    EXPECT_NE(failure.text.indexOf("missing.wav"), -1);
    EXPECT_TRUE(m_frame->GetChildFrames().empty());
    EXPECT_EQ(m_app->m_pRecentFileList->GetCount(), 0);

    // A refused file leaves the activation where it was, on the second of two windows.
    ASSERT_NE(m_app->OpenDocumentFile(Wave("first.wav").c_str()), nullptr);
    ASSERT_NE(m_app->OpenDocumentFile(Wave("second.wav").c_str()), nullptr);
    CMDIChildWnd* active = m_frame->MDIGetActive();
    ASSERT_NE(active, nullptr);
    AnswerNextMessageBox();
    EXPECT_EQ(m_app->OpenDocumentFile(text.c_str()), nullptr);
    // The same window object is active as before, so the failed open has not handed the activation
    // to the other window on its way out.
    EXPECT_EQ(m_frame->MDIGetActive(), active);
    EXPECT_EQ(m_frame->GetChildFrames().size(), 2u);
}

TEST_F(Shell, RecentFilesKeepFourAndSurviveARestart)
{
    Start();
    std::vector<std::string> paths;
    for (int i = 1; i <= 5; ++i) {
        paths.push_back(Wave("rec" + std::to_string(i) + ".wav"));
        ASSERT_NE(m_app->OpenDocumentFile(paths.back().c_str()), nullptr);
    }
    EXPECT_EQ(m_app->m_pRecentFileList->GetCount(), 4);
    Stop();

    Start();
    ASSERT_EQ(m_app->m_pRecentFileList->GetCount(), 4);
    // Newest first: entry 0 is paths[4], the fifth file, and entry 3 is paths[1]. The first file
    // opened, paths[0], has dropped off the end.
    for (int i = 0; i < 4; ++i) EXPECT_EQ((*m_app->m_pRecentFileList)[i], paths[4 - i]);
    // An entry of the list opens its file.
    EXPECT_TRUE(m_frame->SendCommand(ID_FILE_MRU_FILE1));
    ASSERT_EQ(m_frame->GetChildFrames().size(), 1u);
    // The first menu entry stands for the newest file, which is paths[4] as checked above.
    EXPECT_EQ(m_frame->GetChildFrames()[0]->GetActiveDocument()->GetPathName(), paths[4]);
}

// The File and Window menus are rebuilt each time they open: their lists are replaced, not added to.
TEST_F(Shell, TheFileAndWindowMenusListEachRecentFileAndWindowOnceHoweverOftenTheyOpen)
{
    setenv("SDL_AUDIODRIVER", "none", 1);  // the play is asked for; its sound is no concern here
    Start();
    const std::string first = Wave("first.wav");
    const std::string second = Wave("second.wav");
    OpenWithKeys(first);
    OpenWithKeys(second);
    m_frame->SendCommand(ID_PLAY_ALL);
    QApplication::processEvents();
    // Looks the menu up by its title among the menus now in the bar. The null result needs the
    // cast because both returns of the lambda must have the same type.
    auto menu = [this](const QString& title) {
        for (QAction* top : m_frame->GetMainWindow()->menuBar()->actions())
            if (top->text() == title) return top->menu();
        return static_cast<QMenu*>(nullptr);
    };
    for (int shown = 0; shown < 3; ++shown) {
        for (const char* title : {"&File", "&Window"}) {
            QMenu* m = menu(title);
            ASSERT_NE(m, nullptr) << title;
            // Qt sends this signal when a menu is about to open, so emitting it makes the menu
            // rebuild itself without being put on screen, where it would wait for the user.
            emit m->aboutToShow();
            int firsts = 0, seconds = 0;
            for (QAction* action : m->actions()) {
                // Each comparison adds 0 or 1. Hidden actions do not count, so entries may stay in
                // the menu as long as the user sees a name once.
                firsts += action->isVisible() && action->text().contains("first.wav");
                seconds += action->isVisible() && action->text().contains("second.wav");
            }
            EXPECT_EQ(firsts, 1) << title << ", shown " << shown + 1 << " times";
            EXPECT_EQ(seconds, 1) << title << ", shown " << shown + 1 << " times";
        }
    }
    // The environment belongs to the whole test process, and later tests would otherwise inherit
    // the missing sound output.
    unsetenv("SDL_AUDIODRIVER");
}

TEST_F(Shell, AnUntitledDocumentShowsSecondsAsFrames)
{
    Start();
    QMainWindow* window = m_frame->GetMainWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(m_frame->GetChildFrames().size(), 1u);
    CWaveDeskView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->GetTitle(), "WaveD1");
    EXPECT_FALSE(view->GetDocument()->m_bLoaded);

    view->SetSelection(5, 9);
    // Called directly, with the view as the one being activated, to have the new selection copied
    // to the position bar before the unit is switched.
    view->OnActivateView(TRUE, view, nullptr);
    static_cast<CButton*>(m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_UNITS))->Click();
    // The start, frame 5, reads 5.000000, and the length, 9 - 5 = 4, reads 4.000000: six decimals
    // are added but the numbers themselves stay, since there is no recording with a rate to divide
    // by.
    EXPECT_EQ(Box(IDC_POS_START), "5.000000");
    EXPECT_EQ(Box(IDC_POS_LENGTH), "4.000000");
}

TEST_F(Shell, AboutBoxShowsModallyAndCloses)
{
    Start();
    ModalSeen seen;
    // Armed first because the command below does not return until the box is closed; Return
    // presses its default button. The record in seen then proves that a modal window did come up.
    AnswerNextModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); }, &seen);
    EXPECT_TRUE(m_frame->SendCommand(ID_APP_ABOUT));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "About Quellwave...");
    EXPECT_TRUE(m_frame->GetChildFrames().empty());
}

TEST_F(Shell, CommandsNothingHandlesAreGreyedAndTheirKeysDoNothing)
{
    Start();
    OpenWithKeys(Wave("doc.wav"));
    ASSERT_NE(ActiveView(), nullptr);
    // These commands have a place in the menus or keys but no handler in this state, and must be
    // disabled for that reason alone.
    for (UINT id : {UINT(ID_EDIT_UNDO), UINT(ID_EDIT_CUT), UINT(ID_EDIT_COPY), UINT(ID_EDIT_PASTE),
                    UINT(ID_JUMP_TO_SELECTION), UINT(ID_NEXT_PANE), UINT(ID_PREV_PANE)})
        EXPECT_FALSE(m_frame->IsCommandEnabled(id)) << id;
    for (UINT id :
         {UINT(ID_FILE_OPEN), UINT(ID_FILE_CLOSE), UINT(ID_FILE_SAVE), UINT(ID_APP_ABOUT), UINT(ID_WINDOW_NEW)})
        EXPECT_TRUE(m_frame->IsCommandEnabled(id)) << id;
    // The tool bar button is checked apart from the command, since it shows a state of its own
    // that has to follow the command's.
    EXPECT_EQ(m_frame->m_wndToolBar.GetButtonAction(m_frame->m_wndToolBar.CommandToIndex(ID_EDIT_CUT))->isEnabled(),
              false);

    // Ctrl+Z, Ctrl+X, Shift+Delete, Ctrl+V... leave the document window as it was.
    QWidget* view = ActiveView()->GetSafeHwnd();
    for (auto [key, mods] : {std::pair{Qt::Key_Z, Qt::ControlModifier},
                             {Qt::Key_X, Qt::ControlModifier},
                             {Qt::Key_Delete, Qt::ShiftModifier},
                             {Qt::Key_V, Qt::ControlModifier},
                             {Qt::Key_Insert, Qt::ShiftModifier},
                             {Qt::Key_Backspace, Qt::AltModifier}})
        QTest::keyClick(view, key, mods);
    QApplication::processEvents();
    EXPECT_EQ(m_frame->GetChildFrames().size(), 1u);
    // No key may have opened a dialog or a message box either; one still open would show up here.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Shell, SpinDoublesAndHalvesWithinRangeAndTheActiveViewFollows)
{
    Start();
    // With no view the spin still steps.
    Spin()->Step(+1);
    EXPECT_EQ(Box(IDC_POS_WIDTH), "2,048");
    // Two steps down from 2048: 1024, then 512.
    Spin()->Step(-1);
    Spin()->Step(-1);
    EXPECT_EQ(Box(IDC_POS_WIDTH), "512");

    OpenWithKeys(Wave("w.wav"));
    CWaveDeskView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Box(IDC_POS_WIDTH), "1,024") << "activation resets the spin to the view's width";

    // Set to a high value beforehand so that the effect of narrowing the window on it can be seen
    // at the end.
    view->m_params.nBellReachLog2 = 12;
    struct Step {
        int delta;
        int width;
        const char* shown;
    };
    // From 1024 two steps up reach 4096, the upper limit. The third would make 8192 and is
    // refused, leaving both the view and the box alone, and the step down then starts from 4096.
    const Step steps[] = {{+1, 2048, "2,048"}, {+1, 4096, "4,096"}, {+1, 4096, "4,096"}, {-1, 2048, "2,048"}};
    for (const Step& s : steps) {
        Spin()->Step(s.delta);
        EXPECT_EQ(view->m_nWindowWidth, s.width);
        EXPECT_EQ(Box(IDC_POS_WIDTH), s.shown);
    }
    // More steps than there is room for: eight halvings take 2048 to 8, and the remaining four are
    // refused at the lower limit.
    for (int i = 0; i < 12; ++i) Spin()->Step(-1);
    EXPECT_EQ(view->m_nWindowWidth, 8);
    EXPECT_EQ(view->m_nWindowLog2, 3);
    // The reach was 12 before the narrowing. It has been brought down along with the width, so
    // changing the width through the spin also changes this parameter of the view.
    EXPECT_EQ(view->m_params.nBellReachLog2, 5);
    EXPECT_EQ(Box(IDC_POS_WIDTH), "8");

    // The arrow keys in the width box step the spin the same way.
    QWidget* widthBox = m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_WIDTH)->GetSafeHwnd();
    QTest::keyClick(widthBox, Qt::Key_Up);
    EXPECT_EQ(view->m_nWindowWidth, 16);
    // The first Down undoes the Up, 16 to 8; the second would make 4 and is refused.
    QTest::keyClick(widthBox, Qt::Key_Down);
    QTest::keyClick(widthBox, Qt::Key_Down);
    EXPECT_EQ(view->m_nWindowWidth, 8);
    EXPECT_EQ(Box(IDC_POS_WIDTH), "8");
}

// Follows two views with different selections, widths and rates. The position bar has no numbers
// of its own to keep: it shows those of the view activated last, in the unit chosen by the button.
TEST_F(Shell, ActivationAndTheUnitButtonRewriteThePositionBar)
{
    Start();
    // Before any view: the unit button shows zeros in seconds and keeps the width.
    static_cast<CButton*>(m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_UNITS))->Click();
    EXPECT_EQ(Box(IDC_POS_UNITS), "Seconds:");
    EXPECT_EQ(Box(IDC_POS_START), "0.000000");
    EXPECT_EQ(Box(IDC_POS_LENGTH), "0.000000");
    EXPECT_EQ(Box(IDC_POS_WIDTH), "1,024");
    static_cast<CButton*>(m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_UNITS))->Click();
    EXPECT_EQ(Box(IDC_POS_UNITS), "Samples:");

    OpenWithKeys(Wave("a.wav", 22050));
    CMDIChildWnd* first = m_frame->MDIGetActive();
    CWaveDeskView* a = ActiveView();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(g_pActiveView, a);
    // At 22050 frames a second these are the points 1.0 s and 1.5 s, which gives round numbers
    // when the unit is switched below.
    a->SetSelection(22050, 33075);
    a->SetWindowWidth(256);

    OpenWithKeys(Wave("b.wav", 44100));
    CWaveDeskView* b = ActiveView();
    ASSERT_NE(b, a);
    EXPECT_EQ(g_pActiveView, b);
    // The bar shows the new view's empty selection and starting width, with nothing left over from
    // the first view's 22050 and 256.
    EXPECT_EQ(Box(IDC_POS_START), "0");
    EXPECT_EQ(Box(IDC_POS_LENGTH), "0");
    EXPECT_EQ(Box(IDC_POS_WIDTH), "1,024");

    m_frame->MDIActivate(first);
    QApplication::processEvents();
    EXPECT_EQ(g_pActiveView, a);
    // Activating the first window brings back the selection and width its view kept while it was
    // in the background.
    EXPECT_EQ(Box(IDC_POS_START), "22050");
    EXPECT_EQ(Box(IDC_POS_END), "33075");
    EXPECT_EQ(Box(IDC_POS_LENGTH), "11025");
    EXPECT_EQ(Box(IDC_POS_WIDTH), "256");

    QTest::mouseClick(m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_UNITS)->GetSafeHwnd(), Qt::LeftButton);
    EXPECT_EQ(Box(IDC_POS_UNITS), "Seconds:");
    // 22050 / 22050 = 1, 33075 / 22050 = 1.5 and 11025 / 22050 = 0.5. With the rate of the other
    // file, 44100, the start would read 0.5, so this also shows that the rate follows the active
    // view.
    EXPECT_EQ(Box(IDC_POS_START), "1.000000");
    EXPECT_EQ(Box(IDC_POS_END), "1.500000");
    EXPECT_EQ(Box(IDC_POS_LENGTH), "0.500000");
    EXPECT_EQ(static_cast<CButton*>(m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_UNITS))->GetCheck(), 1);

    // The spin's width survives a unit switch.
    Spin()->Step(+1);
    QTest::mouseClick(m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_UNITS)->GetSafeHwnd(), Qt::LeftButton);
    EXPECT_EQ(Box(IDC_POS_START), "22050");
    EXPECT_EQ(Box(IDC_POS_WIDTH), "512");
    // The step doubled the view's own width from 256 as well, so the box and the view agree after
    // the switch.
    EXPECT_EQ(a->m_nWindowWidth, 512);
}

TEST_F(Shell, ViewToolbarAndStatusBarFromTheMenuWhileADocumentWindowIsOpen)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(Wave("bars.wav").c_str()), nullptr);
    // Looked up after the file is open, because opening the first document changes the menu set
    // and an earlier pointer could belong to the other one.
    QMenu* viewMenu = nullptr;
    for (QAction* top : m_frame->GetMainWindow()->menuBar()->actions())
        if (top->text() == "&View") viewMenu = top->menu();
    ASSERT_NE(viewMenu, nullptr);
    auto item = [viewMenu](const QString& text) {
        for (QAction* action : viewMenu->actions())
            if (action->text() == text) return action;
        return static_cast<QAction*>(nullptr);
    };
    for (auto [text, bar] : {std::pair<QString, CControlBar*>{"&Toolbar", &m_frame->m_wndToolBar},
                             {"&Status Bar", &m_frame->m_wndStatusBar}}) {
        QAction* action = item(text);
        ASSERT_NE(action, nullptr) << text.toStdString();
        // Both bars start out visible, so the first trigger hides and the second shows again.
        for (bool visible : {false, true}) {
            action->trigger();
            QApplication::processEvents();
            EXPECT_EQ(bool(bar->IsVisible()), visible) << text.toStdString();
            emit viewMenu->aboutToShow();  // the check mark as the opened menu shows it
            EXPECT_EQ(action->isChecked(), visible) << text.toStdString();
        }
    }
}

TEST_F(Shell, AFolderOrPipeIsRefusedByNameAsNoRegularFile)
{
    Start();
    const std::string folder = m_dir.Path("takes.wav");
    const std::string pipe = m_dir.Path("live.wav");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // Opening a pipe for reading normally waits until someone opens it for writing. Nobody does
    // here, so an application that tried to read it would hang the test.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const auto refusal = [](const std::string& path) {
        return QString::fromStdString(path +
                                      " is not a regular file (a folder, a pipe or a device), so it cannot be opened.");
    };
    for (const std::string& path : {folder, pipe}) {
        // Puts the path at the head of the list by hand, so that the first entry of the menu leads
        // to it although it has never been opened.
        m_app->AddToRecentFileList(path.c_str());
        ModalSeen seen;
        AnswerNextMessageBox({}, &seen);
        EXPECT_TRUE(m_frame->SendCommand(ID_FILE_MRU_FILE1));  // a pipe must not wait for a writer
        EXPECT_EQ(seen.text, refusal(path)) << path;
        EXPECT_TRUE(m_frame->GetChildFrames().empty()) << path;
        EXPECT_EQ(m_app->m_pRecentFileList->GetCount(), 0) << "an entry that does not open leaves the list";
    }
    ModalSeen seen;
    OpenWithKeys(pipe, &seen);
    EXPECT_EQ(seen.text, refusal(pipe)) << "File > Open";
    // A warning, where a regular file that merely is no recording gets the information icon.
    EXPECT_EQ(seen.icon, int(QMessageBox::Warning));
    EXPECT_TRUE(m_frame->GetChildFrames().empty());
}

// The numbers depend on how many windows the document has: none with a single window, ":1" and
// ":2" with two, and none again when one has closed. The main window's title repeats the active
// window's name and so has to change with it.
TEST_F(Shell, TwoWindowsOnOneDocumentAreNumberedAndTheMainTitleFollows)
{
    Start();
    ASSERT_NE(m_app->OpenDocumentFile(Wave("take.wav").c_str()), nullptr);
    CMDIChildWnd* first = m_frame->MDIGetActive();
    EXPECT_EQ(first->GetWindowText(), "take.wav");
    EXPECT_EQ(m_frame->GetMainWindow()->windowTitle(), "WaveDesk - take.wav");

    ASSERT_TRUE(m_frame->SendCommand(ID_WINDOW_NEW));
    QApplication::processEvents();
    CMDIChildWnd* second = m_frame->MDIGetActive();
    ASSERT_NE(second, first);
    EXPECT_EQ(first->GetWindowText(), "take.wav:1");
    EXPECT_EQ(second->GetWindowText(), "take.wav:2");
    EXPECT_EQ(m_frame->GetMainWindow()->windowTitle(), "WaveDesk - take.wav:2");

    m_frame->MDIActivate(first);
    EXPECT_EQ(m_frame->GetMainWindow()->windowTitle(), "WaveDesk - take.wav:1");
    // Maximized, the window is named once, by the area; restored, by the frame again.
    first->MDIMaximize();
    QApplication::processEvents();
    EXPECT_EQ(m_frame->GetMainWindow()->windowTitle(), "WaveDesk - [take.wav:1]");
    first->MDIRestore();
    QApplication::processEvents();
    EXPECT_EQ(m_frame->GetMainWindow()->windowTitle(), "WaveDesk - take.wav:1");

    // Closing window 1 leaves window 2 alone with the document, and it has to drop its number
    // although nothing was done to it directly.
    first->SendMessage(WM_CLOSE);
    QApplication::processEvents();
    ASSERT_EQ(m_frame->GetChildFrames().size(), 1u);
    EXPECT_EQ(second->GetWindowText(), "take.wav");
    EXPECT_EQ(m_frame->GetMainWindow()->windowTitle(), "WaveDesk - take.wav");
}

TEST_F(Shell, CtrlF6GoesThroughTheWindowsAndCtrlF4ClosesOne)
{
    Start();
    for (const char* name : {"one.wav", "two.wav", "three.wav"})
        ASSERT_NE(m_app->OpenDocumentFile(Wave(name).c_str()), nullptr);
    QMainWindow* window = m_frame->GetMainWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto activeTitle = [this] { return QString::fromStdString(m_frame->MDIGetActive()->GetWindowText()); };
    // Begins with the title before the first key, so after three keys the list holds four titles.
    QStringList seen{activeTitle()};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window, Qt::Key_F6, Qt::ControlModifier);
        QApplication::processEvents();
        seen << activeTitle();
    }
    EXPECT_EQ(seen.size(), 4);
    // Three different titles among four, with the first equal to the last, means that each of the
    // three windows came up and the round closed on the third key. The order itself is not laid
    // down.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 3)
        << "each window in turn: " << seen.join(", ").toStdString();
    EXPECT_EQ(seen.front(), seen.back());
    QTest::keyClick(window, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::processEvents();
    // The last forward step went from seen[2] to seen[3], so one step back must give seen[2].
    EXPECT_EQ(activeTitle(), seen[2]) << "Ctrl+Shift+F6 goes back";

    const QString closing = activeTitle();
    QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
    // Run twice so that the events posted by the close itself are delivered before the windows are
    // counted.
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(m_frame->GetChildFrames().size(), 2u);
    EXPECT_NE(activeTitle(), closing);
}

TEST_F(Shell, TheOpenDialogStartsInTheFolderOfTheLastFileOpened)
{
    Start();
    // Opens File > Open, notes the folder the dialog shows and cancels it, so that asking changes
    // nothing. The command returns after the dialog has closed, by which time folder is filled; it
    // stays empty if no file dialog came.
    auto startFolder = [this] {
        QString folder;
        AnswerNextModal([&folder](QWidget* dialog) {
            if (auto* files = qobject_cast<QFileDialog*>(dialog)) {
                folder = files->directory().absolutePath();
                files->reject();
            }
        });
        m_frame->SendCommand(ID_FILE_OPEN);
        return folder;
    };
    // The folder has to exist before the recording is written into it by the next step.
    ASSERT_EQ(::mkdir(m_dir.Path("session").c_str(), 0755), 0);
    // Opened without a dialog, as from the recent-file list.
    ASSERT_NE(m_app->OpenDocumentFile(Wave("session/take.wav").c_str()), nullptr);
    // Passed through QDir just as the dialog's folder is, so that both sides of the comparison are
    // written in the same form.
    const QString session = QDir(QString::fromStdString(m_dir.Path("session"))).absolutePath();
    EXPECT_EQ(startFolder(), session);
    Stop();
    Start();  // the recent-file list remembers it
    EXPECT_EQ(startFolder(), session);
}

// What assistive technology reads: the focusable controls of the position bar and the settings
// dialog by their labels or tips, the tool bar by its tips, menu items without their keys, the
// view by its file and selection.
std::string AccessibleText(QWidget* w, QAccessible::Text which = QAccessible::Name)
{
    // Qt returns null for an object it has no accessible interface for; that reads as an empty
    // text and so counts as unnamed below.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(which).toStdString() : std::string();
}

// The class and place of each, for the failure message.
std::string FocusableWithoutName(QWidget* root)
{
    QStringList unnamed;
    // Looks at what the Tab key can reach and what would be shown along with root. isVisibleTo,
    // unlike isVisible, does not ask whether root itself is on screen. A name of nothing but
    // spaces counts as missing.
    for (QWidget* w : root->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(root) &&
            QString::fromStdString(AccessibleText(w)).trimmed().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className()) + " at " + QString::number(w->x()) + "," +
                           QString::number(w->y());
    return unnamed.join(", ").toStdString();
}

TEST_F(Shell, ControlsToolBarAndMenusHaveAccessibleNames)
{
    Start();
    CDialogBar& bar = m_frame->m_wndPositionBar;
    // An empty result means no control lacks a name. Otherwise the failure message lists the class
    // and position of those that do.
    EXPECT_EQ(FocusableWithoutName(bar.GetSafeHwnd()), "");
    for (auto [id, name] : {std::pair<UINT, std::string>{IDC_POS_START, "Selection start"},
                            {IDC_POS_END, "Selection end"},
                            {IDC_POS_LENGTH, "Selection length"},
                            {IDC_POS_WIDTH, "Signal window width"},
                            {IDC_POS_WIDTH_SPIN, "Signal window width"},
                            {IDC_POS_UNITS, "Samples:"}})
        EXPECT_EQ(AccessibleText(bar.GetDlgItem(int(id))->GetSafeHwnd()), name) << id;
    EXPECT_EQ(bar.GetDlgItem(IDC_POS_START)->GetSafeHwnd()->toolTip().toStdString(), "Selection start");

    CToolBar& tools = m_frame->m_wndToolBar;
    QToolBar* dock = qobject_cast<QToolBar*>(tools.GetSafeHwnd());
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(AccessibleText(dock->widgetForAction(tools.GetButtonAction(tools.CommandToIndex(ID_FILE_OPEN)))), "Open");
    for (int i = 0; i < tools.GetCount(); ++i) {
        // Some places in the bar have no action of their own, and those are passed over.
        if (QAction* button = tools.GetButtonAction(i)) {
            EXPECT_FALSE(AccessibleText(dock->widgetForAction(button)).empty()) << "button " << i;
        }
    }

    QMenu* file = m_frame->GetMainWindow()->menuBar()->actions().value(0)->menu();
    ASSERT_NE(file, nullptr);
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(file);
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->childCount(), 0);
    // The name and the key are separate for a screen reader, while the menu text holds both with a
    // tab between them. The loop below checks that no item's name still contains that tab.
    EXPECT_EQ(menu->child(0)->text(QAccessible::Name).toStdString(), "New");
    EXPECT_EQ(menu->child(0)->text(QAccessible::Accelerator).toStdString(), "Ctrl+N");
    for (int i = 0; i < menu->childCount(); ++i)
        EXPECT_FALSE(menu->child(i)->text(QAccessible::Name).contains('\t')) << i;
}

TEST_F(Shell, TheSettingsDialogsControlsAreNamedByTheirLabels)
{
    Start();
    OpenWithKeys(Wave("named.wav"));
    ASSERT_NE(ActiveView(), nullptr);
    // Holds a text that fails the check below until the dialog has been looked at, so a dialog
    // that never opens cannot pass for one without unnamed controls.
    std::string unnamed = "not shown";
    std::map<UINT, std::string> names;  // by control id: its name|its description
    // Everything is gathered while the dialog is open, because its controls are gone once the
    // command returns. Escape then leaves it without running anything.
    AnswerNextModal([&](QWidget* dialog) {
        unnamed = FocusableWithoutName(dialog);
        for (QWidget* w : dialog->findChildren<QWidget*>())
            if (CWnd* wnd = CWnd::FromHandle(w); wnd && wnd->GetDlgCtrlID())
                names[UINT(wnd->GetDlgCtrlID())] =
                    AccessibleText(w) + "|" + AccessibleText(w, QAccessible::Description);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    m_frame->SendCommand(ID_DENOISE_CONFIGURE);
    EXPECT_EQ(unnamed, "");
    // What stands after the bar is the description, empty for most. The two "Select..." buttons
    // have the same name and are told apart by it alone.
    for (auto [id, read] : {std::pair<UINT, std::string>{IDC_ENERGY_THRESHOLD, "Energy threshold|"},
                            {IDC_BELL_REACH, "Log2 of bell reach|"},
                            {IDC_TIME_SHIFT, "Time shift|"},
                            {IDC_FREQ_SHIFTS, "Frequency shifts|"},  // its label stands above it
                            {IDC_SEL_START, "Start|"},
                            {IDC_WINDOW_WIDTH, "Width|"},
                            {IDC_ENTROPY_SPIN, "Entropy|"},
                            {IDC_SELECT_COHERENT, "Select...|Coherent file"},
                            {IDC_SELECT_NOISE, "Select...|Noise file"},
                            {IDC_DEFAULT1, "Default 1|"}})
        EXPECT_EQ(names[id], read) << id;
}

TEST_F(Shell, TheViewIsNamedByItsFileAndDescribedByItsSelection)
{
    Start();
    OpenWithKeys(Wave("voice.wav", 22050, 4000));
    CWaveDeskView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view->GetSafeHwnd());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Canvas);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), "Waveform of voice.wav");
    EXPECT_EQ(a->text(QAccessible::Description).toStdString(), "No selection");
    // The interface was fetched before this change, so its texts have to be worked out when they
    // are asked for, not when it was made.
    view->SetSelection(1000, 1500);
    EXPECT_EQ(a->text(QAccessible::Description).toStdString(), "Selection from frame 1000 to 1500, 500 frames");
}

TEST_F(Shell, CascadeLeavesEachWindowAThirdOfTheAreaAndWindowsStayInsideAShrunkMainWindow)
{
    Start();
    for (const char* name : {"one.wav", "two.wav", "three.wav", "four.wav"}) OpenWithKeys(Wave(name));
    ASSERT_EQ(m_frame->GetChildFrames().size(), 4u);
    CMDIChildWnd* active = m_frame->MDIGetActive();
    // A maximized window has no place in a cascade, so the command has to restore it before laying
    // the windows out.
    active->MDIMaximize();
    EXPECT_TRUE(m_frame->SendCommand(ID_WINDOW_CASCADE));
    QApplication::processEvents();
    const CRect area = ClientRect();
    for (CMDIChildWnd* child : m_frame->GetChildFrames()) {
        const CRect r = FrameRect(child);
        EXPECT_GE(r.Width(), area.Width() / 3) << child->GetWindowText();
        EXPECT_GE(r.Height(), area.Height() / 3) << child->GetWindowText();
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= area.right && r.bottom <= area.bottom)
            << child->GetWindowText();
    }
    EXPECT_EQ(m_frame->MDIGetActive(), active) << "the active window stays active, in front";

    // The main window shrinks (in height: its bars set how narrow it can be): every document
    // window is moved or narrowed into the smaller area.
    QMainWindow* window = m_frame->GetMainWindow();
    window->showNormal();
    // Maximized windows do not take a size of their own, hence showNormal first. The width is the
    // least the main window allows, and the height of 380 is what shrinks the area.
    window->resize(window->minimumSizeHint().width(), 380);
    QApplication::processEvents();
    const CRect shrunk = ClientRect();
    // Guards the test itself: if the area had not become lower, the checks below would pass
    // without anything having been moved.
    ASSERT_LT(shrunk.Height(), area.Height());
    for (CMDIChildWnd* child : m_frame->GetChildFrames()) {
        const CRect r = FrameRect(child);
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= shrunk.right && r.bottom <= shrunk.bottom)
            << child->GetWindowText() << ": " << r.left << "," << r.top << " " << r.Width() << "x" << r.Height()
            << " in " << shrunk.Width() << "x" << shrunk.Height();
    }
}

}  // namespace

namespace {

// Whether the box shows its whole text: the text's width fits inside the box's frame and margins.
::testing::AssertionResult ShowsInFull(CWnd* pBox)
{
    // The box must be a real QLineEdit for its margins and font to be measured; another widget
    // fails with its own message instead of being taken as fitting.
    auto* edit = qobject_cast<QLineEdit*>(pBox->GetSafeHwnd());
    if (!edit) return ::testing::AssertionFailure() << "not an edit box";
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins margins = edit->textMargins();
    // From the width go the frame on both sides, 2 pixels on both sides within it (the 4) and the
    // text margins. A box 80 wide with a frame of 2 and no margins leaves 80 - 4 - 4 = 72 for the
    // text.
    const int room =
        edit->width() - 2 * frame - 4 - margins.left() - margins.right();  // 2 pixels a side inside the frame
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needed <= room) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << edit->text().toStdString() << "\" needs " << needed
                                         << " pixels, has " << room;
}

}  // namespace

TEST_F(Shell, ThePositionBarShowsTheLargestFrameCountsInFullInBothUnits)
{
    Start();
    struct Case {
        int start, length;
        const char *start_, *end_, *length_;
    };
    // At one frame a second seconds have the most digits; an end past the int range wraps as the
    // int it is, which is the longest text of all.
    const Case cases[] = {
        {INT_MAX, 0, "2147483647", "2147483647", "0"},
        {0, INT_MAX, "0", "2147483647", "2147483647"},
        {INT_MAX, 1, "2147483647", "-2147483648", "1"},
    };
    for (const BOOL seconds : {FALSE, TRUE}) {
        for (const Case& c : cases) {
            // With a rate of 1 the seconds equal the frames, so one table serves both units. In
            // the last case 2147483647 + 1 comes out as -2147483648, eleven characters and with
            // decimals eighteen, the longest text a box must hold.
            m_frame->ShowPosition(c.start, c.length, 4096, 1, TRUE);
            const std::string suffix = seconds ? ".000000" : "";
            EXPECT_EQ(Box(IDC_POS_START), c.start_ + suffix);
            EXPECT_EQ(Box(IDC_POS_END), c.end_ + suffix);
            EXPECT_EQ(Box(IDC_POS_LENGTH), c.length_ + suffix);
            for (const UINT id : {IDC_POS_START, IDC_POS_END, IDC_POS_LENGTH, IDC_POS_WIDTH})
                EXPECT_TRUE(ShowsInFull(m_frame->m_wndPositionBar.GetDlgItem(int(id)))) << "box " << id;
        }
        // Switches to seconds after the first round, which the second round's suffix relies on,
        // and back to samples after the second.
        static_cast<CButton*>(m_frame->m_wndPositionBar.GetDlgItem(IDC_POS_UNITS))->Click();
    }
}

TEST_F(Shell, ADocumentWindowHoldsTheOverviewTheViewAndTheScrollBarAndItsKeysMoveTheView)
{
    Start();
    // 10 hours at 1000 frames a second: 36'000'000 frames.
    OpenWithKeys(Wave("long.wav", 1000, 36'000'000));
    CWaveDeskView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    CWaveOverview* overview = view->GetOverview();
    ASSERT_NE(overview, nullptr);
    CScrollBar* bar = view->GetScrollBarCtrl();
    ASSERT_NE(bar, nullptr);
    QWidget* viewWidget = view->GetSafeHwnd();
    EXPECT_EQ(overview->GetSafeHwnd()->height(), kOverviewHeight);
    EXPECT_LT(overview->GetSafeHwnd()->geometry().bottom(), viewWidget->geometry().top())
        << "the strip is above the view";
    EXPECT_GT(bar->GetSafeHwnd()->geometry().top(), viewWidget->geometry().bottom()) << "the bar is below it";
    EXPECT_EQ(overview->GetSafeHwnd()->width(), viewWidget->width());
    EXPECT_EQ(overview->GetAccessibleName(), "Overview of long.wav");

    QTest::keyClick(viewWidget, Qt::Key_End);
    const int width = viewWidget->width();
    // The End key stops with the file's last frame at the right edge, so the first frame shown is
    // one screenful before the end.
    EXPECT_EQ(view->m_nFirstFrame, 36'000'000 - width * view->m_nFramesPerPixel);
    auto* qbar = qobject_cast<QScrollBar*>(bar->GetSafeHwnd());
    ASSERT_NE(qbar, nullptr);
    EXPECT_EQ(qbar->value(), qbar->maximum()) << "the thumb follows to the end";

    // A click in the middle of the strip centres the view on the middle of the file.
    QTest::mouseClick(overview->GetSafeHwnd(), Qt::LeftButton, {}, QPoint(width / 2, kOverviewHeight / 2));
    // The strip shows the whole file over its width, so one of its pixels stands for 36'000'000 /
    // width frames. A click cannot be more exact than that, and the tolerance is that one pixel.
    EXPECT_NEAR(view->m_nFirstFrame + width * view->m_nFramesPerPixel / 2, 18'000'000, 36'000'000 / width);

    QTest::keyClick(viewWidget, Qt::Key_Home);
    EXPECT_EQ(view->m_nFirstFrame, 0);
    EXPECT_EQ(qbar->value(), 0);
    // One notch towards the user: the high word holds the turn, -120, which has to go through
    // short to keep its bit pattern. From frame 0 the view moves on by as many pixels as the
    // screen has to the inch.
    overview->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0u, unsigned(short(-120))), MAKELPARAM(10u, 10u));
    EXPECT_EQ(view->m_nFirstFrame, view->GetScreenDpi() * view->m_nFramesPerPixel)
        << "the wheel over the strip scrolls the view";
    // The strip has the focus here, not the view, and the key must still move the view by the same
    // step as the wheel.
    QTest::keyClick(overview->GetSafeHwnd(), Qt::Key_Right);
    EXPECT_EQ(view->m_nFirstFrame, 2 * view->GetScreenDpi() * view->m_nFramesPerPixel) << "and so do its keys";
    QTest::keyClick(viewWidget, Qt::Key_Home);
    qbar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(view->m_nFirstFrame, width * view->m_nFramesPerPixel) << "a page click is Forward one screen";
    // The bar's position is worked out from the view by the same rule as elsewhere, so a page
    // click must not leave the thumb at a value of Qt's own.
    EXPECT_EQ(qbar->value(), ScrollBarFor(*view, width, 36'000'000).nPos);

    // Dragging the thumb to the middle: its position is far beyond the 16 bits a scroll message
    // carries, and the view still lands in the middle.
    ASSERT_GT(qbar->maximum(), 0xFFFF);
    // Sets the position as a drag does, which makes the bar report it, whereas the view has to
    // take the full number from the bar.
    qbar->setSliderPosition(qbar->maximum() / 2);
    EXPECT_NEAR(view->m_nFirstFrame, (36'000'000 - width * view->m_nFramesPerPixel) / 2, 100);
    EXPECT_EQ(qbar->value(), qbar->maximum() / 2);

    EXPECT_FALSE(m_frame->IsCommandEnabled(ID_PLAY_SELECTION)) << "no selection, nothing to play";
    view->SetSelection(1000, 5000);
    EXPECT_TRUE(m_frame->IsCommandEnabled(ID_PLAY_SELECTION));
}

// At a device pixel ratio of 2 the strip's envelope is drawn per device pixel, as the waveform is:
// one loud frame in a silent recording rises in a single device column, to the band's top.
TEST_F(Shell, AtDoubleScaleTheOverviewsEnvelopeHasTheScreensFullResolution)
{
    constexpr uint32_t kFrames = 1'000'000, kLoud = 500'000;
    std::string bytes = MonoWave(8000, kFrames);
    // The two bytes, FF then 7F, are the sample 0x7FFF, 32767, the loudest a 16-bit sample can be.
    // The one loud frame sits halfway through the file.
    bytes[44 + 2 * kLoud] = char(0xFF);
    bytes[45 + 2 * kLoud] = char(0x7F);
    Start();
    OpenWithKeys(m_dir.Write("click.wav", bytes));
    CWaveDeskView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    // The envelope is drawn from a summary of the recording that is made in the background. Drawn
    // too early, the loud frame might not be in it yet.
    view->GetDocument()->GetSampleSource()->WaitForSummary();
    CWaveOverview* overview = view->GetOverview();
    CRect client;
    overview->GetClientRect(&client);
    // Two device pixels for each logical one in both directions, as on a screen with a ratio of 2;
    // the ratio set below lets the drawing go on in logical coordinates.
    QImage image(2 * client.Width(), 2 * client.Height(), QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    CDC dc;
    dc.Attach(&image, 96, 96);
    overview->OnDraw(&dc);

    const QRgb envelope = qRgb(30, 96, 60);
    const int high = client.Height() / 2;  // a device row a quarter of the strip from its top
    std::vector<int> risen;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, high) == envelope) risen.push_back(x);
    ASSERT_EQ(risen.size(), 1u) << "one device column";
    // Frame 500000 of 1000000 belongs in the middle column, give or take one. The product is made
    // in 64 bits, since in 32 it would overflow from a width of 8590 columns on.
    EXPECT_NEAR(risen[0], int64_t{image.width()} * kLoud / kFrames, 1);
    // Climbs from the tested row for as long as the envelope's colour goes on, which gives the
    // topmost row of the peak.
    int top = high;
    while (top > 0 && image.pixel(risen[0], top - 1) == envelope) --top;
    EXPECT_LE(top, 2 * 2 + 1) << "to the band's top, below the frame line of 2 pixels";
}

TEST_F(Shell, ARecordingThatCannotBeDrawnSaysWhyInTheStatusBarWhenItOpens)
{
    std::string bytes = MonoWave(8000, 1000);  // its 2000 bytes of data made 250 frames of 64-bit floats
    // Overwrites a 16-bit header field in place, low byte first. The offsets used below follow
    // from MonoWave: format at 20, bytes a frame at 32, bits a sample at 34.
    auto put16 = [&bytes](size_t at, uint16_t v) {
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char(v >> 8);
    };
    put16(20, 3);   // IEEE float
    put16(32, 8);   // block align
    put16(34, 64);  // bits
    Start();
    OpenWithKeys(m_dir.Write("double.wav", bytes));
    ASSERT_EQ(m_frame->GetChildFrames().size(), 1u) << "it opens";
    EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), "double.wav: 64-bit float samples cannot be drawn or played.");
}

TEST_F(Shell, APlayThatCannotStartSaysWhyInTheStatusBar)
{
    setenv("SDL_AUDIODRIVER", "none", 1);  // no sound output at all
    Start();
    OpenWithKeys(Wave("quiet.wav"));
    // The command counts as handled although no sound can start; the failure is told in the status
    // bar, without a message box to answer.
    ASSERT_TRUE(m_frame->SendCommand(ID_PLAY_ALL));
    const CString message = m_frame->m_wndStatusBar.GetPaneText(0);
    // rfind with position 0 looks at the very start of the text and nowhere else, so this asks
    // whether the message begins with these words.
    EXPECT_EQ(message.rfind("Cannot play quiet.wav: ", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("Cannot play quiet.wav: ").size()) << "and the reason";
    // A button's prompt covers it while the mouse is over the button, and it is there again after.
    m_frame->SetMessageText(ID_PLAY_ALL);
    EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), "Play whole wave");
    // Stands for the mouse leaving the button. The failure has to be remembered beneath the
    // prompt, not overwritten by it.
    m_frame->m_wndStatusBar.ShowIdleMessage();
    EXPECT_EQ(m_frame->m_wndStatusBar.GetPaneText(0), message);
    unsetenv("SDL_AUDIODRIVER");
}

namespace {

// A mono 16-bit file of full-scale square waves, 20 frames a half period.
std::string SquareWave(uint32_t rate, uint32_t frames)
{
    // The header is taken from the silent file and the zeros are then filled in, so rate and
    // length stay right without a second header.
    std::string bytes = MonoWave(rate, frames);
    for (uint32_t f = 0; f < frames; ++f) {
        // Frames 0 to 19 are 30000 and 20 to 39 are -30000, a period of 40 frames. -30000 is
        // 0x8AD0 and is stored as D0 8A.
        const int16_t v = (f / 20) % 2 ? -30000 : 30000;
        bytes[44 + 2 * f] = char(v & 0xFF);
        bytes[45 + 2 * f] = char((v >> 8) & 0xFF);
    }
    return bytes;
}

// Pixels of the view's picture that are not white, after a repaint.
int InkedPixels(CWaveDeskView* view)
{
    // UpdateWindow paints at once instead of waiting for the event queue, so the picture read next
    // is the current one.
    view->Invalidate();
    view->UpdateWindow();
    const QImage& image = view->GetBackingImage();
    int inked = 0;
    for (int y = 20; y < image.height() - 20; ++y)  // inside the rulers
        for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255);
    return inked;
}

}  // namespace

TEST_F(Shell, AFileChangedOnDiskIsReadAgainAndOneGoneDrawsNothingUntilItIsBack)
{
    Start();
    const std::string path = Wave("changes.wav", 22050, 1000);  // silence: only the centre line
    OpenWithKeys(path);
    CMDIChildWnd* first = m_frame->MDIGetActive();
    CWaveDeskView* view = ActiveView();
    ASSERT_NE(view, nullptr);
    CWaveDeskDoc* doc = view->GetDocument();
    // The baseline to compare with: what silence alone leaves in the picture. The later checks ask
    // for at least 1000 pixels more, which a full-scale wave gives easily.
    const int silent = InkedPixels(view);
    // Opening another file puts the first window into the background, so that it can be activated
    // anew later.
    OpenWithKeys(Wave("other.wav"));
    CMDIChildWnd* second = m_frame->MDIGetActive();

    // Copied over in place while the window is in the background: its next activation reads the
    // new header and draws the new samples.
    m_dir.Write("changes.wav", SquareWave(8000, 8000));
    m_frame->MDIActivate(first);
    QApplication::processEvents();
    EXPECT_EQ(doc->m_waveInfo.nSamplesPerSec, 8000u);
    EXPECT_EQ(doc->m_waveInfo.dwFrameCount, 8000u);
    EXPECT_GT(InkedPixels(view), silent + 1000) << "the square wave, not the silence of the old header";
    EXPECT_NE(m_frame->m_wndStatusBar.GetPaneText(0).find("changed on disk"), std::string::npos);

    // Gone: nothing is drawn and the status bar says why.
    std::remove(path.c_str());
    // The first window is active already, so activating it again would be no change. Going over
    // the second one makes it a real activation, which is when the file is looked at.
    m_frame->MDIActivate(second);
    m_frame->MDIActivate(first);
    QApplication::processEvents();
    EXPECT_FALSE(doc->m_bLoaded);
    EXPECT_TRUE(doc->FileLost());
    EXPECT_EQ(doc->GetSampleSource(), nullptr);
    // Not even the centre line is left, so the view does not go on showing the samples it read
    // before.
    EXPECT_EQ(InkedPixels(view), 0);
    EXPECT_NE(m_frame->m_wndStatusBar.GetPaneText(0).find("is gone"), std::string::npos);

    // Put back by a rename (another inode), as a run's finished output is: the repaint that ends a
    // run brings the window back without activating it.
    m_frame->MDIActivate(second);
    // Written under another name first and renamed over the path, which puts a complete file in
    // place in one step. Its rate and length differ from both earlier versions, so old values
    // cannot pass for new ones.
    const std::string replacement = m_dir.Write("replacement.wav", SquareWave(11025, 3000));
    ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
    // With no sender to leave out, all views of the document are updated. The second window stays
    // active throughout, so the reload checked below comes from this call and not from an
    // activation.
    doc->UpdateAllViews(nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(doc->m_bLoaded);
    EXPECT_EQ(doc->m_waveInfo.dwFrameCount, 3000u);
    EXPECT_GT(InkedPixels(view), silent + 1000);
}
