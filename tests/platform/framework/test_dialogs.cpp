// Dialog units, data exchange and validation messages with the focus, modal loops, up-down
// controls that ask their parent.
#include "TestFrame.h"

#include "platform/framework/testing/ModalAnswer.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

namespace {

// Drives real dialogs, controls and file dialogs from a template held in memory, checking
// geometry, data exchange and return codes. The fixture registers the template and keeps a
// modeless dialog open for each of its tests, which then act on the controls directly. Modal calls
// block until the dialog ends, so those tests first queue a callback or message-box answer that
// runs inside the nested loop and records what it sees. Results come back through locals captured
// by the callback, which must outlive the blocking call.
enum : UINT {
    IDD_TEST = 300,
    IDC_INT = 1001,
    IDC_REAL = 1002,
    IDC_TEXT = 1003,
    IDC_NOTE = 1004,
    IDC_WIDTH = 1010,
    IDC_SPIN = 1011
};

// Positions and sizes are in dialog units, not pixels. The up-down must come directly after the
// IDC_WIDTH edit, because UDS_AUTOBUDDY takes the preceding control as its buddy.
constexpr DialogItem kItems[] = {
    {DialogItem::Edit, IDC_INT, "", 10, 10, 50, 12, WS_TABSTOP | WS_BORDER},
    {DialogItem::Edit, IDC_REAL, "", 10, 30, 50, 12, WS_TABSTOP | WS_BORDER},
    {DialogItem::Static, IDC_TEXT, "", 10, 50, 100, 12, SS_SUNKEN},
    {DialogItem::Static, IDC_NOTE, "", 60, 86, 100, 10, SS_SUNKEN},
    {DialogItem::Edit, IDC_WIDTH, "", 10, 70, 36, 12, WS_TABSTOP | WS_BORDER | ES_READONLY},
    {DialogItem::UpDown, IDC_SPIN, nullptr, 36, 70, 10, 12,
     UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS},
    {DialogItem::PushButton, IDOK, "OK", 120, 10, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON},
    {DialogItem::PushButton, IDCANCEL, "Cancel", 120, 30, 50, 14, WS_TABSTOP},
};
constexpr DialogResource kDialogs[] = {{IDD_TEST, 180, 100, "Test", "MS Sans Serif", 8, DS_MODALFRAME, 0, kItems}};

class CTestDlg : public CDialog {
public:
    CTestDlg() : CDialog(IDD_TEST) {}
    int m_nValue = 7;
    double m_dValue = 0.5;
    CString m_strValue = "text";
    // Chooses how OnDeltaPos answers the up-down: alter the proposed change, or turn it down.
    enum { Doubling, Refusing } m_mode = Doubling;
    // Scroll codes sent by the up-down, in order of arrival; a test that counts them must clear
    // earlier ones first.
    std::vector<UINT> m_scrolls;

    // Each check directly follows the transfer of the same control, since a DDV routine blames the
    // control exchanged last. The first failure ends the exchange, so the controls after it are
    // not examined.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, IDC_INT, m_nValue);
        DDV_MinMaxInt(pDX, m_nValue, 0, 2048);
        DDX_Text(pDX, IDC_REAL, m_dValue);
        DDV_MinMaxDouble(pDX, m_dValue, 0.0, 1.0);
        DDX_Text(pDX, IDC_TEXT, m_strValue);
        DDV_MaxChars(pDX, m_strValue, 255);
    }
    // An up-down reports a new position to its parent as a vertical scroll, so this shows whether
    // a step was carried out.
    void OnVScroll(UINT nSBCode, UINT, CWnd* pScrollBar) override
    {
        if (pScrollBar && pScrollBar->GetDlgCtrlID() == IDC_SPIN) m_scrolls.push_back(nSBCode);
    }

protected:
    // Runs before the position changes: iPos is still the old position and iDelta the change
    // proposed, which may be rewritten here.
    void OnDeltaPos(NMHDR* pNMHDR, LRESULT* pResult)
    {
        auto* ud = reinterpret_cast<NMUPDOWN*>(pNMHDR);
        // A nonzero result refuses the change altogether, unlike an iDelta of 0, which accepts a
        // change of nothing.
        if (m_mode == Refusing) {
            *pResult = 1;
            return;
        }
        // Only the sign of iDelta counts, so a step doubles or halves: from 1024, up proposes 2048
        // and down 512.
        int proposed = ud->iDelta > 0 ? ud->iPos * 2 : ud->iPos / 2;
        // The control adds iDelta to iPos, so the target is turned back into a difference: 2048 -
        // 1024 = 1024. Up from 4096 would give 8192, beyond the limit, and becomes 0.
        ud->iDelta = proposed < 8 || proposed > 4096 ? 0 : proposed - ud->iPos;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestDlg, CDialog)
    ON_NOTIFY(UDN_DELTAPOS, IDC_SPIN, OnDeltaPos)
END_MESSAGE_MAP()

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log() = {};
        // Must come before Create, which finds the template by its ID; the dialogs are the last
        // table and the others stay empty.
        AfxRegisterResources({{}, {}, {}, {}, {}, {}, kDialogs});
        ASSERT_TRUE(dlg.Create(IDD_TEST));
    }
    void TearDown() override { dlg.DestroyWindow(); }
    // Declared before dlg, so the application object is constructed first and destroyed last.
    CTestApp app;
    CTestDlg dlg;
};

TEST(DialogUnits, ConvertWithTheFontsAverageCharacterSizeAsTheWindowSystemRounds)
{
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height, with halves rounded up. For example, 5 * 6 / 4 = 7.5 gives 8, 345 * 6 / 4 = 517.5
    // gives 518, and 2 * 13 / 8 = 3.25 gives 3.
    const CSize base(6, 13);
    struct Case {
        CRect dlu, px;
    };
    for (const Case& c : {Case{CRect(0, 0, 4, 8), CRect(0, 0, 6, 13)}, Case{CRect(5, 1, 345, 19), CRect(8, 2, 518, 31)},
                          Case{CRect(2, 2, 39, 13), CRect(3, 3, 59, 21)}})
        EXPECT_EQ(AfxDialogUnitsToPixels(c.dlu, base), c.px) << c.dlu.left << "," << c.dlu.top;
    CSize units = AfxGetDialogBaseUnits(AfxDialogFont("MS Sans Serif", 8));
    // Only rough bounds are possible, because the font actually found depends on the machine.
    EXPECT_GT(units.cx, 3);
    EXPECT_GT(units.cy, units.cx);
}

TEST_F(Dialogs, TemplateMakesControlsAtTheirPlaces)
{
    CRect client;
    dlg.GetClientRect(&client);
    CSize base = dlg.GetBaseUnits();
    // The template's 180 x 100 units describe the client area, not the outer window with its title
    // bar.
    EXPECT_EQ(client, AfxDialogUnitsToPixels(CRect(0, 0, 180, 100), base));
    CWnd* edit = dlg.GetDlgItem(IDC_INT);
    ASSERT_NE(dynamic_cast<CEdit*>(edit), nullptr);
    // The item's 10, 10, 50, 12 is a position and a size, so the rectangle to convert ends at 60,
    // 22.
    EXPECT_EQ(edit->m_hWnd->geometry().topLeft(), QPoint(AfxDialogUnitsToPixels(CRect(10, 10, 60, 22), base).left,
                                                         AfxDialogUnitsToPixels(CRect(10, 10, 60, 22), base).top));
    // A right-aligned up-down moves into its buddy, which gives up that width.
    QRect buddy = dlg.GetDlgItem(IDC_WIDTH)->m_hWnd->geometry();
    // QRect::right() is the last pixel inside, one less than left plus width, hence the + 1 in
    // both comparisons.
    QRect spin = dlg.GetDlgItem(IDC_SPIN)->m_hWnd->geometry();
    EXPECT_EQ(buddy.right() + 1, spin.left());
    EXPECT_EQ(spin.right() + 1, AfxDialogUnitsToPixels(CRect(10, 70, 46, 82), base).right);
}

// Rows of a label's inside (its frame left out) that hold dark pixels: the text's ink.
int InkRows(QLabel& label)
{
    // Grabbing renders the widget off screen, so the label need not be shown.
    const QImage image = label.grab().toImage();
    const int frame = label.frameWidth();
    int rows = 0;
    for (int y = frame; y < image.height() - frame; ++y)
        for (int x = frame; x < image.width() - frame; ++x)
            if (qGray(image.pixel(x, y)) < 96) {
                // Counts the row at its first dark pixel and then leaves the inner loop, so no row
                // counts twice.
                ++rows;
                break;
            }
    return rows;
}

TEST_F(Dialogs, AOneLineSunkenStaticShowsItsTextWhole)
{
    // Descenders included: the text in a 10-unit box has the ink of the same text with room to spare.
    dlg.SetDlgItemText(IDC_NOTE, "estimated from the recording, gjpqy");
    auto* boxed = static_cast<QLabel*>(dlg.GetDlgItem(IDC_NOTE)->m_hWnd);
    QLabel roomy(boxed->text());
    // The row counts can be compared only if both labels use the same font.
    roomy.setFont(boxed->font());
    roomy.resize(boxed->width(), boxed->height() * 3);
    // Guards the comparison below, which two blank labels would also pass.
    EXPECT_GT(InkRows(roomy), 0);
    EXPECT_EQ(InkRows(*boxed), InkRows(roomy));
}

TEST_F(Dialogs, StoringFailsWithTheFrameworkMessageAndSelectsTheOffendingEdit)
{
    struct Case {
        const char* integer;
        const char* real;
        CString text;
        UINT failing;
        const char* message;
    };
    // Each row holds a single bad field, so the expected message can come from that field only.
    // Eleven nines do not fit an int and count as no integer, while 5000 parses and fails the
    // range; 256 characters is one over the limit.
    const Case cases[] = {
        {"abc", "0.5", "x", IDC_INT, "Please enter an integer."},
        {"", "0.5", "x", IDC_INT, "Please enter an integer."},
        {"99999999999", "0.5", "x", IDC_INT, "Please enter an integer."},
        {"5000", "0.5", "x", IDC_INT, "Please enter an integer between 0 and 2048."},
        {"12", "x1", "x", IDC_REAL, "Please enter a number."},
        {"12", "1.5", "x", IDC_REAL, "Please enter a number between 0 and 1."},
        {"12", "0.5", CString(256, 'a'), IDC_TEXT, "Please enter no more than 255 characters."},
    };
    for (const Case& c : cases) {
        dlg.SetDlgItemText(IDC_INT, c.integer);
        dlg.SetDlgItemText(IDC_REAL, c.real);
        dlg.SetDlgItemText(IDC_TEXT, c.text.c_str());
        ModalSeen seen;
        // Queued before UpdateData, which does not return until the message box is answered.
        AnswerNextMessageBox("OK", &seen);
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.message;
        EXPECT_EQ(seen.text.toStdString(), c.message);
        EXPECT_EQ(seen.title, "WaveDesk");
        EXPECT_EQ(seen.icon, int(QMessageBox::Warning));
        auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(c.failing)->m_hWnd);
        if (!edit) continue;  // a static takes no focus
        // The dialog's own focus widget is asked for, which does not depend on its window being
        // the active one.
        EXPECT_EQ(dlg.m_hWnd->focusWidget(), edit) << c.message;
        EXPECT_EQ(edit->selectedText(), edit->text()) << c.message;
    }
}

TEST_F(Dialogs, StoringAndLoadingRoundTrip)
{
    // Blanks around the number are accepted, and 2048 is the inclusive upper limit.
    dlg.SetDlgItemText(IDC_INT, " 2048 ");
    dlg.SetDlgItemText(IDC_REAL, "1e-4");
    dlg.SetDlgItemText(IDC_TEXT, "kept");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.m_nValue, 2048);
    EXPECT_DOUBLE_EQ(dlg.m_dValue, 0.0001);
    EXPECT_EQ(dlg.m_strValue, "kept");
    dlg.m_dValue = 0.7;
    // FALSE copies the members into the controls. That rewrites the integer too, so the blanks
    // typed around 2048 are gone below.
    dlg.UpdateData(FALSE);
    CString s;
    dlg.GetDlgItemText(IDC_REAL, s);
    EXPECT_EQ(s, "0.7");
    dlg.GetDlgItemText(IDC_INT, s);
    EXPECT_EQ(s, "2048");
}

TEST_F(Dialogs, UpDownAsksItsParentWhichMayAlterOrRefuse)
{
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(IDC_SPIN));
    ASSERT_NE(spin, nullptr);
    spin->SetRange(8, 4096);
    spin->SetPos(1024);
    CString text;
    dlg.GetDlgItemText(IDC_WIDTH, text);
    EXPECT_EQ(text, "1,024") << "the buddy shows the position with digit grouping";
    spin->Step(+1);
    EXPECT_EQ(spin->GetPos(), 2048);
    dlg.GetDlgItemText(IDC_WIDTH, text);
    EXPECT_EQ(text, "2,048");
    // Two codes for one step; SetPos above added none, so only steps report to the parent.
    EXPECT_EQ(dlg.m_scrolls, (std::vector<UINT>{SB_THUMBPOSITION, SB_ENDSCROLL}));
    // Two halvings: 2048 to 1024, then to 512.
    spin->Step(-1);
    spin->Step(-1);
    EXPECT_EQ(spin->GetPos(), 512);
    spin->SetPos(4096);
    // The parent sees 4096 * 2 = 8192, over its limit, and sets the change to 0.
    spin->Step(+1);
    EXPECT_EQ(spin->GetPos(), 4096) << "altered to no change";
    dlg.m_mode = CTestDlg::Refusing;
    // The steps above left codes behind, which would hide whether the refused one adds any.
    dlg.m_scrolls.clear();
    spin->Step(-1);
    EXPECT_EQ(spin->GetPos(), 4096);
    EXPECT_TRUE(dlg.m_scrolls.empty()) << "a refused change reports nothing";
    // In Win32 the high word of this result signals an error, so equality with 4096 also shows
    // that it is zero.
    EXPECT_EQ(spin->SendMessage(UDM_GETPOS), 4096);
}

TEST(ModalDialog, RunsWithTheMainWindowDisabledAndEndsWithItsButton)
{
    AfxRegisterResources({{}, {}, {}, {}, {}, {}, kDialogs});
    CTestApp app;
    AfxRegisterResources({{}, {}, {}, {}, {}, {}, kDialogs});
    ASSERT_TRUE(app.InitInstance());
    // Starts as TRUE so that the check below fails if the callback never runs.
    BOOL mainEnabled = TRUE;
    // Runs while DoModal is blocked, the only time the main window's disabled state can be seen.
    AnswerNextModal([&](QWidget* w) {
        mainEnabled = AfxGetMainWnd()->IsWindowEnabled();
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == "OK") b->click();
    });
    CTestDlg ok;
    EXPECT_EQ(ok.DoModal(), IDOK);
    EXPECT_FALSE(mainEnabled);
    EXPECT_TRUE(AfxGetMainWnd()->IsWindowEnabled());
    // Rejecting the dialog stands in for the Escape key and must come back as IDCANCEL.
    AnswerNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    CTestDlg esc;
    EXPECT_EQ(esc.DoModal(), IDCANCEL);
    app.m_pMainWnd->DestroyWindow();
}

// Centred on a small main window in the screen's corner, a dialog still lies on the screen.
TEST(ModalDialog, CentredOnItsOwnerItStaysOnTheScreen)
{
    CTestApp app;
    AfxRegisterResources({{}, {}, {}, {}, {}, {}, kDialogs});
    ASSERT_TRUE(app.InitInstance());
    QWidget* main = AfxGetMainWnd()->m_hWnd;
    const QRect work = main->screen()->availableGeometry();
    // The owner's centre lies 60 pixels from the right edge. With a base width of 6, the dialog is
    // 270 pixels wide, so plain centring would put it about 75 pixels past the edge.
    main->setGeometry(work.right() - 100, work.bottom() - 100, 80, 80);
    QRect placed;
    AnswerNextModal([&](QWidget* w) {
        // Taken while the dialog is still open, since it is rejected on the next line.
        placed = w->frameGeometry();
        static_cast<QDialog*>(w)->reject();
    });
    CTestDlg dlg;
    dlg.DoModal();
    // Up to the frame the window system adds once the dialog shows, which is not known before.
    constexpr int kFrame = 8;
    EXPECT_TRUE(work.adjusted(-kFrame, -kFrame, kFrame, kFrame).contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height() << " on " << work.width()
        << "x" << work.height();
    app.m_pMainWnd->DestroyWindow();
}

// Types a name into the next file dialog and accepts it; the overwrite question, if one comes,
// gets the answer given. The question's watcher lives only as long as the file dialog.
void AnswerSaveAs(const QString& name, const QString& overwrite, bool* asked, QString* filter)
{
    // Captures by value, because this function returns before the dialog opens. The pointers are
    // copied too, so asked and filter must stay valid until DoModal returns.
    AnswerNextModal([=](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        *filter = fd->selectedNameFilter();
        // This is the object name inside Qt's own file dialog, so a native system dialog would not
        // have it.
        fd->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        auto* watcher = new QTimer(fd);
        QObject::connect(watcher, &QTimer::timeout, fd, [=] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            *asked = true;
            // Button texts may carry an & marking the shortcut letter, which is removed before
            // comparing.
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove('&') == overwrite) b->click();
        });
        // Has to be running before accept, which blocks in the question's own loop until the timer
        // clicks a button.
        watcher->start(10);
        // Called by name because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(fd, "accept");
        // Answering No leaves the file dialog open, so it is cancelled here and DoModal returns
        // IDCANCEL.
        if (fd->isVisible()) fd->reject();
    });
}

TEST(FileDialog, SaveAsAddsTheExtensionAndAsksBeforeReplacingAFile)
{
    CTestApp app;
    TempDir dir;
    const std::string existing = dir.Write("taken.wav", "RIFF");
    const char* filter = "Wave Files (*.wav) | *.wav||";
    struct Case {
        std::string typed;
        QString answer;
        int result;
        std::string path;
        bool asked;
    };
    // A name without an extension gets the default one, and as fresh.wav does not exist, no
    // question comes. Declining the question yields an empty path.
    const Case cases[] = {
        {dir.Path("fresh"), "Yes", IDOK, dir.Path("fresh.wav"), false},
        {existing, "Yes", IDOK, existing, true},
        {existing, "No", IDCANCEL, "", true},
    };
    for (const Case& c : cases) {
        CFileDialog dialog(FALSE, "wav", "coherent.wav", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
        bool asked = false;
        QString shownFilter;
        AnswerSaveAs(QString::fromStdString(c.typed), c.answer, &asked, &shownFilter);
        EXPECT_EQ(dialog.DoModal(), c.result) << c.typed << " " << c.answer.toStdString();
        EXPECT_EQ(dialog.GetPathName(), c.path);
        EXPECT_EQ(asked, c.asked) << c.typed;
        EXPECT_EQ(shownFilter, "Wave Files (*.wav)");
        EXPECT_EQ(TempDir::Read(existing), "RIFF") << "the dialog itself writes nothing";
    }
    // The next dialog opens in the folder of the last choice.
    QString folder;
    // The last round was cancelled, so the folder remembered is that of an accepted choice before
    // it.
    AnswerNextModal([&](QWidget* w) {
        folder = static_cast<QFileDialog*>(w)->directory().absolutePath();
        static_cast<QDialog*>(w)->reject();
    });
    CFileDialog next(FALSE, "wav", "noisy.wav", OFN_OVERWRITEPROMPT, filter);
    EXPECT_EQ(next.DoModal(), IDCANCEL);
    // absolutePath() has no trailing slash, while dir.Path("") ends in one.
    EXPECT_EQ(folder.toStdString() + "/", dir.Path(""));
}

TEST(FileDialog, ListsSizesTypesAndDatesWhole)
{
    CTestApp app;
    TempDir dir;
    const std::string recording = dir.Write("lecture-noisy.wav", std::string(616492, 'x'));
    // What a column's cells need, through the base, where the tree view's override is public.
    auto needs = [](QTreeView* tree, int column) {
        return static_cast<QAbstractItemView*>(tree)->sizeHintForColumn(column);
    };
    auto fits = [&](QTreeView* tree) {
        // Starts at 1, leaving the name column out of the check.
        for (int column = 1; column < tree->header()->count(); ++column)
            if (tree->header()->sectionSize(column) < needs(tree, column)) return false;
        // The model fills in the background, and an empty listing would fit any width, so at least
        // one row is required.
        return tree->model()->rowCount(tree->rootIndex()) > 0;
    };
    AnswerNextModal([&](QWidget* w) {
        auto* tree = w->findChild<QTreeView*>("treeView");
        ASSERT_NE(tree, nullptr);
        QElapsedTimer listing;
        // Bounds the wait at three seconds, so a listing that never fits fails the test instead of
        // hanging it.
        listing.start();
        while (!fits(tree) && listing.elapsed() < 3000) QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Measures again with an expectation per column, so that a timeout names the column that
        // is too narrow.
        for (int column = 1; column < tree->header()->count(); ++column)
            EXPECT_GE(tree->header()->sectionSize(column), needs(tree, column)) << "column " << column;
        static_cast<QDialog*>(w)->reject();
    });
    CFileDialog dialog(TRUE, "wav", recording.c_str(), OFN_FILEMUSTEXIST, "Wave Files (*.wav) | *.wav||");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
