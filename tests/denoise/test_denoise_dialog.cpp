// The settings dialog and its run, offscreen: texts and defaults, the store's order with its
// messages and focus, spins, presets and what reaches the view, the output choice and its
// refusals, the running state, Stop, file errors, and a run equal to the command line's.
#include "denoise/DenoiseDlg.h"
#include "denoise/DenoiseRules.h"
#include "engine/RunFiles.h"
#include "view/ViewCommands.h"
#include "view/WaveDeskView.h"

#include "TempDir.h"
#include "WavBytes.h"
#include "platform/framework/App.h"
#include "platform/framework/testing/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// 20000 frames are 19 windows of 1024 plus 544 frames, which agrees with the counters of 19 and 20
// that the run test expects at the default width.
constexpr int kFrames = 20000;

// A tone with a little deterministic noise, 16-bit mono.
std::string NoisyToneWav(int frames)
{
    WavLayout layout;
    uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        // Unsigned arithmetic wraps at 32 bits, so the noise sequence is the same in each call,
        // and tests can build the file again and compare it byte for byte. The top 12 bits give 0
        // to 4095, shifted to -2048 to 2047; with the tone's 8000 the sum stays near 10000, well
        // inside 16 bits.
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<int>(seed >> 20) - 2048;
        layout.samples.push_back(static_cast<int32_t>(std::lround(8000.0 * std::sin(i * 0.05) + noise)));
    }
    return WavBytes(layout);
}

// A library that leaves every window as it is, and lets a test look in after each window.
std::function<void(int32_t step)> g_onWindow;
// Stands in for the library's window function. It touches none of its buffers, so a run with it
// tests the dialog, the files and the message pump rather than the denoising. The hook is called
// from inside the run, so what it reads is the dialog's state while running.
int32_t PassDenoise(float*, int32_t, float, float, int32_t, float, QwCostFunction, int32_t step, const int16_t*,
                    int32_t, float*, float*, float*, float*)
{
    // Calling an empty std::function throws, and tests that need no look inside leave the hook
    // empty.
    if (g_onWindow) g_onWindow(step);
    return 0;
}
float PassCost(const float*, int32_t, float, float, float) { return 0; }
int32_t PassFinish(float*, int32_t, const float*) { return 0; }
// Tests hand the dialog the address of this table through m_pLibrary, so it has static storage and
// outlives the dialogs. The tests that compare with the command line tool leave m_pLibrary alone,
// because they need real results.
constexpr QwEntryPoints kPassThrough{PassDenoise, PassCost, PassFinish};

// Gives a test a document opened on a fresh noisy tone in a temporary folder, with one view on it.
// The dialog is made on demand by Open, after the test has set the view's width, selection or
// settings, since it shows the view as it finds it.
class DenoiseDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_input = m_dir.Write("in.wav", NoisyToneWav(kFrames));
        // The document is a member of the fixture, so it must not delete itself when its last view
        // is removed.
        m_doc.m_bAutoDelete = FALSE;
        ASSERT_TRUE(m_doc.OnOpenDocument(m_input.c_str()));
        m_doc.AddView(&m_view);
    }
    void TearDown() override
    {
        // The hooks capture locals of the test body by reference, and those are gone by now, so
        // the hook is dropped before another run could call it. The dialog goes next, while the
        // view it was built on is still attached to its document.
        g_onWindow = nullptr;
        m_dlg.reset();
        m_doc.RemoveView(&m_view);
    }

    // The dialog for the view as it is now, shown modeless so a test can drive it.
    CDenoiseDlg& Open()
    {
        // The new dialog is built before the assignment destroys the old one, and a reference kept
        // from an earlier Open is dangling afterwards. The input path comes from the view's
        // current document, so a test that moves the view to another document gets that one's
        // file.
        m_dlg = std::make_unique<CDenoiseDlg>(m_view, m_view.GetDocument()->GetPathName(), &m_view);
        EXPECT_TRUE(m_dlg->Create(IDD_DENOISE_SETTINGS, &m_view));
        return *m_dlg;
    }
    CString Text(UINT nID) const { return m_dlg->GetDlgItem(nID)->GetWindowText(); }
    void Type(UINT nID, const CString& text) { m_dlg->SetDlgItemText(nID, text.c_str()); }
    // The button's handler runs inside this call. A click on a denoise button therefore returns
    // when the run has ended or been refused, and the tests read files and controls on the next
    // line.
    void Click(UINT nID) { dynamic_cast<CButton*>(m_dlg->GetDlgItem(nID))->Click(); }
    BOOL Enabled(UINT nID) const { return m_dlg->GetDlgItem(nID)->IsWindowEnabled(); }
    int Focused() const
    {
        // Asks the dialog for its own focus widget instead of asking the application, because that
        // answer holds even when the window is not the active one, as may happen offscreen. -1
        // means that no wrapped control has the focus.
        CWnd* focus = CWnd::FromHandle(m_dlg->m_hWnd->focusWidget());
        return focus ? focus->GetDlgCtrlID() : -1;
    }
    // Both outputs chosen without the file dialog, as an accepted choice leaves them.
    void ChooseOutputs(const std::string& coherent, const std::string& noise)
    {
        // Sets the members directly, so none of the checks made after the file dialog run here;
        // the error tests use this to bring unusable paths as far as the run. UpdateData(FALSE)
        // rewrites the other edits from their members too, so a text must be typed after this call
        // or it is lost.
        m_dlg->m_strCoherentPath = coherent;
        m_dlg->m_strNoisePath = noise;
        m_dlg->m_bCoherentChosen = m_dlg->m_bNoiseChosen = TRUE;
        m_dlg->UpdateData(FALSE);
    }

    // Members are destroyed in reverse order, so the application object outlives the document, the
    // view and the dialog. Its name is the caption the tests expect on messages that bring no
    // caption of their own.
    CWinApp m_app{"WaveDesk"};
    TempDir m_dir;
    std::string m_input;
    CWaveDeskDoc m_doc;
    CWaveDeskView m_view;
    std::unique_ptr<CDenoiseDlg> m_dlg;
};

TEST_F(DenoiseDialog, OpensWithTheViewsSettingsInTheTemplatesControls)
{
    CDenoiseDlg& dlg = Open();
    EXPECT_EQ(dlg.m_hWnd->windowTitle().toStdString(), "Quellwave Settings");
    // These are the texts of a fresh view without a selection. The blank at the end of the
    // frequency shifts belongs to the expected text.
    const std::pair<UINT, CString> texts[] = {
        {IDC_INPUT_PATH, m_input},
        {IDC_SEL_START, "0"},
        {IDC_SEL_LENGTH, "0"},
        {IDC_WINDOW_WIDTH, "1024"},
        {IDC_COHERENT_PATH, kNotSelected},
        {IDC_NOISE_PATH, kNotSelected},
        {IDC_BELL_REACH, "4"},
        {IDC_ENERGY_THRESHOLD, "0.0001"},
        {IDC_ENTROPY, "0.5"},
        {IDC_ENTROPY_RATIO, "0.7"},
        {IDC_TIME_SHIFT, "0"},
        {IDC_FREQ_SHIFTS, "19 31 "},
        {IDC_EXTENSION, "3/2"},
        {IDC_HOP_SIZE, "1/2"},
        {IDC_WINDOWS, "0"},
        {IDC_CURRENT, "0"},
        {IDC_DENOISE_ALL, "Denoise all"},
        {IDC_DENOISE_SELECTION, "Denoise selection"},
        {IDC_REMEMBER_SETTINGS, "Remember settings"},
        {IDCANCEL, "Done"},
        {IDC_STOP, "Stop"},
        {IDC_SELECT_COHERENT, "Select..."},
        {IDC_DEFAULT1, "Default 1"},
        {IDC_DEFAULT2, "Default 2"},
        {IDC_NOISE_CHOICE, "estimated from the recording"},
        {IDC_NOISE_ADAPTIVE, "Follow"},
        {IDC_NOISE_FORGET, "Estimate"},
    };
    for (const auto& [nID, text] : texts) EXPECT_EQ(Text(nID), text) << nID;
    EXPECT_FALSE(Enabled(IDC_STOP));
    EXPECT_FALSE(Enabled(IDC_DENOISE_SELECTION)) << "no selection";
    EXPECT_TRUE(Enabled(IDC_DENOISE_ALL));

    // The tab order is the template's: buttons and bordered edits, not the read-only boxes.
    std::vector<int> order;
    QWidget* first = dlg.GetDlgItem(IDC_SELECT_COHERENT)->m_hWnd;
    // The focus chain is a ring through the window's widgets, so the walk ends when the next one
    // is the first again. The limit of 20 lies above the 17 controls expected, so a surplus
    // control still shows up in the comparison.
    for (QWidget* w = first; order.size() < 20; w = w->nextInFocusChain()) {
        // The focus policy does not depend on whether a control is enabled, so Stop and "Denoise
        // selection" are collected although both are disabled here. Widgets without a CWnd
        // wrapper, such as inner parts of a control, are passed over.
        if (w->focusPolicy() == Qt::StrongFocus && CWnd::FromHandle(w))
            order.push_back(CWnd::FromHandle(w)->GetDlgCtrlID());
        if (w->nextInFocusChain() == first) break;
    }
    EXPECT_EQ(order,
              (std::vector<int>{IDC_SELECT_COHERENT, IDC_SELECT_NOISE, IDC_DEFAULT1, IDC_DEFAULT2, IDC_BELL_REACH,
                                IDC_ENERGY_THRESHOLD, IDC_ENTROPY, IDC_ENTROPY_RATIO, IDC_TIME_SHIFT, IDC_FREQ_SHIFTS,
                                IDC_DENOISE_ALL, IDC_DENOISE_SELECTION, IDC_REMEMBER_SETTINGS, IDCANCEL, IDC_STOP,
                                IDC_NOISE_ADAPTIVE, IDC_NOISE_FORGET}));
    // Places in dialog units.
    CRect shifts(117, 226, 117 + 125, 226 + 25);
    // Dialog units depend on the dialog's font, so the expected place is converted by the dialog
    // itself instead of being written in pixels. The call replaces the rectangle's numbers in
    // place.
    dlg.MapDialogRect(&shifts);
    EXPECT_EQ(dlg.GetDlgItem(IDC_FREQ_SHIFTS)->m_hWnd->geometry(),
              QRect(shifts.left, shifts.top, shifts.Width(), shifts.Height()));
    CRect client, size(0, 0, 259, 320);
    dlg.GetClientRect(&client);
    dlg.MapDialogRect(&size);
    EXPECT_EQ(client, size);
}

// Every control shows whole: inside the dialog with a margin all round, a control in a group box
// inside the box's frame lines, below its title, and a label's text inside the label.
TEST_F(DenoiseDialog, EveryControlLiesInsideTheDialogAndItsGroupBelowTheTitle)
{
    CDenoiseDlg& dlg = Open();
    QWidget* dialog = dlg.m_hWnd;
    CRect margins(0, 0, 4, 4);  // the least margin, in dialog units
    dlg.MapDialogRect(&margins);
    // A dialog unit is a different number of pixels across than down, so the mapped width serves
    // the left and right margins and the mapped height the top and bottom ones.
    const QRect inside =
        dialog->rect().adjusted(margins.Width(), margins.Height(), -margins.Width(), -margins.Height());
    std::vector<QGroupBox*> groups;
    std::vector<QWidget*> controls;
    // Group boxes and the controls that appear inside them are siblings, all direct children of
    // the dialog. Which control belongs to which group can therefore only be told from their
    // rectangles, as the loop below does.
    for (QWidget* w : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* group = qobject_cast<QGroupBox*>(w))
            groups.push_back(group);
        else
            controls.push_back(w);
    }
    // Without a group box the loop over the groups would check nothing and still pass.
    ASSERT_FALSE(groups.empty());
    auto name = [](QWidget* w) {
        const CWnd* wnd = CWnd::FromHandle(w);
        return std::to_string(wnd ? wnd->GetDlgCtrlID() : -1) + " \"" + w->accessibleName().toStdString() + "\"";
    };
    for (QGroupBox* group : groups) {
        EXPECT_TRUE(inside.contains(group->geometry())) << group->title().toStdString();
        // The height of a group's title depends on the style and font, so the style is asked for
        // the title's rectangle with an option filled in by hand. The answer is relative to the
        // group box and is moved by the group's position to compare with the controls, which are
        // placed in the dialog.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The frame's top line runs under the title.
        const QRect title = group->style()
                                ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group)
                                .translated(group->pos());
        const QRect box = group->geometry();
        // QRect's right and bottom are the last pixels inside. With a title on rows 10 to 24 the
        // frame line is on row 25 and the usable area starts at row 26, hence the 2; the other
        // three sides give up one pixel for the line.
        const QRect belowTitle(QPoint(box.left() + 1, title.bottom() + 2), QPoint(box.right() - 1, box.bottom() - 1));
        for (QWidget* control : controls) {
            // Touching the group's rectangle is enough to count as belonging to it. A control that
            // straddles the frame thus fails the check below instead of passing as one outside the
            // group.
            if (group->geometry().intersects(control->geometry())) {
                EXPECT_TRUE(belowTitle.contains(control->geometry()))
                    << name(control) << " at " << control->geometry().y() << ".." << control->geometry().bottom()
                    << " crosses the frame of \"" << group->title().toStdString() << "\", inside at " << belowTitle.y()
                    << ".." << belowTitle.bottom();
            }
        }
    }
    for (QWidget* control : controls) {
        EXPECT_TRUE(inside.contains(control->geometry())) << name(control);
        // A one-line label holds its whole text.
        auto* label = qobject_cast<QLabel*>(control);
        // The width measured is that of the text set on a single line, which says nothing about a
        // label that wraps.
        if (label && !label->wordWrap() && label->frameShape() == QFrame::NoFrame) {
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
        }
    }
}

TEST_F(DenoiseDialog, AStoreStopsAtTheFirstFailingCheckWithItsMessageAndFocus)
{
    struct Case {
        std::vector<std::pair<UINT, CString>> typed;
        const char* message;
        UINT focus;
    };
    // Pairs of bad texts pin down the order of the checks: threshold, entropy ratio, entropy, bell
    // reach, time shift, frequency shifts. The limit on shifts is exclusive, so 512 fails at width
    // 1024. 40000 does not fit the 16-bit shift words, where it would turn into -25536 and slip
    // under an upper limit.
    const Case cases[] = {
        {{{IDC_ENERGY_THRESHOLD, "1.5"}, {IDC_ENTROPY_RATIO, "x"}},
         "Please enter a number between 0 and 1.",
         IDC_ENERGY_THRESHOLD},
        {{{IDC_ENTROPY, "x"}, {IDC_ENTROPY_RATIO, "x"}}, "Please enter a number.", IDC_ENTROPY_RATIO},
        {{{IDC_ENTROPY, ""}}, "Please enter a number.", IDC_ENTROPY},
        {{{IDC_BELL_REACH, "13"}, {IDC_TIME_SHIFT, "2049"}},
         "Please enter an integer between 2 and 12.",
         IDC_BELL_REACH},
        {{{IDC_TIME_SHIFT, "2049"}, {IDC_FREQ_SHIFTS, "600"}},
         "Please enter an integer between 0 and 2048.",
         IDC_TIME_SHIFT},
        {{{IDC_TIME_SHIFT, "1,024"}}, "Please enter an integer.", IDC_TIME_SHIFT},
        {{{IDC_FREQ_SHIFTS, "19 512"}}, "Only shifts smaller than 1/2 window width are possible.", IDC_FREQ_SHIFTS},
        {{{IDC_FREQ_SHIFTS, "19 40000"}}, "Only shifts smaller than 1/2 window width are possible.", IDC_FREQ_SHIFTS},
        {{{IDC_FREQ_SHIFTS, "12a x 19"}},
         "Please enter the frequency shifts as whole numbers separated by blanks.",
         IDC_FREQ_SHIFTS},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, since a bad text left over from the case before could fail
        // first and hide the check meant here.
        CDenoiseDlg& dlg = Open();
        for (const auto& [nID, text] : c.typed) Type(nID, text);
        ModalSeen seen;
        // The answer has to be arranged beforehand: UpdateData shows the message box itself and
        // returns once the box is closed.
        AnswerNextMessageBox("OK", &seen);
        EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.message;
        EXPECT_EQ(seen.text.toStdString(), c.message);
        EXPECT_EQ(Focused(), int(c.focus)) << c.message;
        EXPECT_EQ(FormatFreqShifts(dlg.m_nFreqShifts), "19 31 ") << "a refused text leaves the shifts as they were";
    }

    // Members before the failure are stored, those after it keep their values.
    CDenoiseDlg& dlg = Open();
    Type(IDC_ENTROPY_RATIO, "0.4");
    Type(IDC_ENTROPY, "2");
    Type(IDC_BELL_REACH, "6");
    AnswerNextMessageBox("OK");
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    // The ratio is checked before the entropy, so 0.4 has already reached its member when the
    // entropy of 2 is refused. The bell reach is checked later and keeps 4 instead of the 6 typed.
    // A refused store can therefore leave some members changed.
    EXPECT_EQ(dlg.m_dEntropyRatio, 0.4);
    EXPECT_EQ(dlg.m_nBellReachLog2, 4);

    // A good store reads the shifts in the order typed.
    Type(IDC_ENTROPY, "0.25");
    Type(IDC_FREQ_SHIFTS, "31 19 19");
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    // The whole block is compared, unused words included. The typed shifts follow a leading 0, the
    // repeated 19 is kept, and the last word, 4, agrees with the leading 0 plus three shifts.
    EXPECT_EQ(std::vector<int16_t>(dlg.m_nFreqShifts, dlg.m_nFreqShifts + kShiftBlockWords),
              (std::vector<int16_t>{0, 31, 19, 19, 0, 0, 0, 0, 0, 0, 4}));
}

TEST_F(DenoiseDialog, TheViewsWidthBoundsTheBellReachAndAWidthOf8StopsEveryStore)
{
    m_view.SetWindowWidth(256);
    CDenoiseDlg& dlg = Open();
    Type(IDC_BELL_REACH, "10");
    // The limit follows the width: 10 at 256, which is 2 to the 8th, and 12 at 1024, which is 2 to
    // the 10th, as the messages in the test above show. 10 is accepted and 11 refused, so the
    // limit itself is allowed.
    EXPECT_TRUE(dlg.UpdateData(TRUE));
    Type(IDC_BELL_REACH, "11");
    ModalSeen seen;
    AnswerNextMessageBox("OK", &seen);
    EXPECT_FALSE(dlg.UpdateData(TRUE));
    EXPECT_EQ(seen.text, "Please enter an integer between 2 and 10.");

    m_view.SetWindowWidth(8);
    Open();
    AnswerNextMessageBox("OK", &seen);
    // Nothing has been typed in this dialog and its texts are valid, so the refusal comes from the
    // width alone.
    EXPECT_FALSE(m_dlg->UpdateData(TRUE));
    EXPECT_EQ(seen.text,
              "The window width is 8; a run needs a width from 16 to 4096. Change it with the width arrows of "
              "the position bar.")
        << "the width field is read-only: the message says where the width is set";
}

TEST_F(DenoiseDialog, SpinsStepFromTheirOpeningPositions)
{
    Open();
    struct Case {
        UINT spin, edit;
        int delta;
        const char* text;
    };
    // A step changes the entropy and the ratio by 0.01, the threshold by 0.000001 and the two
    // whole numbers by 1. The threshold thus goes from its opening 0.0001 to 0.000099.
    const Case cases[] = {
        {IDC_ENTROPY_SPIN, IDC_ENTROPY, +1, "0.51"},
        {IDC_ENERGY_THRESHOLD_SPIN, IDC_ENERGY_THRESHOLD, -1, "0.000099"},
        {IDC_ENTROPY_RATIO_SPIN, IDC_ENTROPY_RATIO, -1, "0.69"},
        {IDC_BELL_REACH_SPIN, IDC_BELL_REACH, +1, "5"},
        {IDC_TIME_SHIFT_SPIN, IDC_TIME_SHIFT, +1, "1"},
    };
    // A preset changes the edits, not the spins' positions.
    Click(IDC_DEFAULT2);
    // The edit now holds 0 while the spin still stands where 0.5 put it, so a step up must write
    // 0.51. A spin that followed the edit would write 0.01.
    EXPECT_EQ(Text(IDC_ENTROPY), "0");
    for (const Case& c : cases) {
        dynamic_cast<CSpinButtonCtrl*>(m_dlg->GetDlgItem(c.spin))->Step(c.delta);
        EXPECT_EQ(Text(c.edit), c.text);
    }
    // The time shift spin reaches half the width and writes no digit grouping.
    auto* shift = dynamic_cast<CSpinButtonCtrl*>(m_dlg->GetDlgItem(IDC_TIME_SHIFT_SPIN));
    int low = 0, high = 0;
    shift->GetRange(low, high);
    // Half of the width 1024. At 4096 the top is 2048, reached below by setting the position one
    // short of it and taking a single step.
    EXPECT_EQ(high, 512);
    m_view.SetWindowWidth(4096);
    Open();
    shift = dynamic_cast<CSpinButtonCtrl*>(m_dlg->GetDlgItem(IDC_TIME_SHIFT_SPIN));
    shift->SetPos(2047);
    shift->Step(+1);
    EXPECT_EQ(Text(IDC_TIME_SHIFT), "2048");
    // The text the spin wrote has to pass the dialog's own check, which refuses a grouped number,
    // as the "1,024" case of the store test shows.
    EXPECT_TRUE(m_dlg->UpdateData(TRUE));

    // A threshold whose position would pass 16 bits opens the spin within its range.
    m_view.m_params.dEnergyThreshold = 0.5;
    Open();
    // At 0.000001 a position, 0.5 would need position 500000, far beyond the 32767 of a signed
    // 16-bit number.
    EXPECT_EQ(dynamic_cast<CSpinButtonCtrl*>(m_dlg->GetDlgItem(IDC_ENERGY_THRESHOLD_SPIN))->GetPos(), 100);
}

// Runs Denoise > Configure... on the view; act drives the dialog, then "Done" (or Esc) closes it.
void Configure(CWaveDeskView& view, std::function<void(CDenoiseDlg&)> act, bool escape = false)
{
    // The callback is registered first because the command below opens the dialog modally: it runs
    // inside that dialog's loop, and OnCmdMsg returns once the dialog has closed. Callers can
    // therefore check the view's settings straight after Configure.
    AnswerNextModal([act, escape](QWidget* w) {
        auto* dlg = dynamic_cast<CDenoiseDlg*>(CWnd::FromHandle(w));
        ASSERT_NE(dlg, nullptr);
        act(*dlg);
        if (escape)
            static_cast<QDialog*>(w)->reject();
        else
            dynamic_cast<CButton*>(dlg->GetDlgItem(IDCANCEL))->Click();
    });
    view.OnCmdMsg(ID_DENOISE_CONFIGURE, CN_COMMAND, nullptr, nullptr);
}

TEST_F(DenoiseDialog, WhatReachesTheViewIsWhatWasStoredPresetOrChosen)
{
    CCmdUI update;
    m_view.OnUpdateDenoiseConfigure(&update);
    EXPECT_TRUE(update.m_bEnabled);

    int focusAtOpen = -1;
    Configure(m_view, [&](CDenoiseDlg& d) {
        // The focus is read while the dialog is open and compared later, since the dialog no
        // longer exists once Configure returns.
        focusAtOpen = CWnd::FromHandle(d.m_hWnd->focusWidget())->GetDlgCtrlID();
        d.SetDlgItemText(IDC_ENTROPY, "0.25");
    });
    EXPECT_EQ(focusAtOpen, int(IDC_SELECT_COHERENT)) << "the first tab stop";
    // "Done" closes the dialog without storing its edits, so the view keeps 0.5. The next call
    // makes the same change and clicks "Remember settings", which stores the texts and passes them
    // to the view.
    EXPECT_EQ(m_view.m_params.dEntropy, 0.5) << "typed but not stored";

    Configure(m_view, [](CDenoiseDlg& d) {
        d.SetDlgItemText(IDC_ENTROPY, "0.25");
        d.SetDlgItemText(IDC_TIME_SHIFT, "7");
        dynamic_cast<CButton*>(d.GetDlgItem(IDC_REMEMBER_SETTINGS))->Click();
    });
    EXPECT_EQ(m_view.m_params.dEntropy, 0.25);
    EXPECT_EQ(m_view.m_params.nTimeShift, 7);

    // Set to 6, which differs from the opening value of 4, so that a preset touching the bell
    // reach would be noticed. The dialog is left with Esc here: the preset must have reached the
    // view at the click and must survive the cancel.
    m_view.m_params.nBellReachLog2 = 6;
    Configure(
        m_view, [](CDenoiseDlg& d) { dynamic_cast<CButton*>(d.GetDlgItem(IDC_DEFAULT2))->Click(); }, true);
    EXPECT_EQ(m_view.m_params.dEntropy, 0.0);
    EXPECT_EQ(m_view.m_params.dEntropyRatio, 0.35);
    EXPECT_EQ(m_view.m_params.nTimeShift, 0);
    EXPECT_EQ(m_view.m_params.nBellReachLog2, 6) << "presets leave the bell reach";
    EXPECT_EQ(m_view.m_params.nFreqShifts[0], 19);

    // Opening again shows what the view kept.
    Configure(m_view, [](CDenoiseDlg& d) { EXPECT_EQ(d.GetDlgItem(IDC_ENTROPY_RATIO)->GetWindowText(), "0.35"); });

    CWaveDeskDoc blank;
    blank.m_bAutoDelete = FALSE;
    CWaveDeskView other;
    blank.AddView(&other);
    // The update object still says enabled from the check at the start of the test, so a FALSE
    // afterwards was written by this call.
    other.OnUpdateDenoiseConfigure(&update);
    EXPECT_FALSE(update.m_bEnabled) << "no file loaded";
    blank.RemoveView(&other);
}

// Answers the next Save As dialog with path (empty: cancel), replacing an existing file if asked,
// and then the refusal that may follow when refusal is given.
void AnswerSaveAs(const std::string& path, ModalSeen* refusal)
{
    // The answer runs after this function has returned, so the path is captured by value. The
    // refusal is captured as a pointer and must stay alive until the click that opens the file
    // dialog has returned.
    AnswerNextModal([=](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        if (path.empty()) {
            fd->reject();
            return;
        }
        fd->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(path));
        // Accepting an existing file makes the file dialog ask whether to replace it, and that
        // question blocks inside accept. The timer looks for it every 10 ms and says yes; as a
        // child of the file dialog it disappears with it.
        auto* question = new QTimer(fd);
        QObject::connect(question, &QTimer::timeout, fd, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
        question->start(10);
        // accept is protected in QFileDialog, so it is called by name. On the same thread that is
        // a direct call, and the dialog has been hidden by the time it returns if the path was
        // taken.
        QMetaObject::invokeMethod(fd, "accept");
        ASSERT_FALSE(fd->isVisible()) << "the file dialog did not take " << path;
        // Arranged only now, when the replace question is over, so that this answer meets the
        // refusal the dialog shows next and not that question.
        if (refusal) AnswerNextMessageBox("OK", refusal);
    });
}

TEST_F(DenoiseDialog, AnOutputNamingTheInputOrTheOtherOutputIsRefusedAndTheEarlierChoiceStays)
{
    Open();
    fs::create_directory(m_dir.Path("sub"));
    // The link has another name but leads to the input, so a check that compared only path texts
    // would let it through.
    ASSERT_EQ(::symlink(m_input.c_str(), m_dir.Path("link.wav").c_str()), 0);
    // A FIFO as an output would hold the window in its open until something read it.
    ASSERT_EQ(::mkfifo(m_dir.Path("fifo.wav").c_str(), 0644), 0);
    struct Case {
        UINT button;
        std::string path;
        std::string refusal;  // empty: accepted
        UINT shownIn;
        std::string shown;
    };
    const std::string coherent = m_dir.Path("c.wav");
    // Folder and file name together are 120 + 1 + 134 = 255 characters, and the temporary folder's
    // path in front takes the whole beyond 255. Split this way, neither name passes the 255 bytes
    // a file system usually allows for one name, so the path itself is usable.
    const std::string deep = m_dir.Path(std::string(120, 'd'));
    fs::create_directory(deep);
    const std::string longName = deep + "/" + std::string(130, 'x') + ".wav";
    // The rows build on each other and must keep their order. "c" is accepted with .wav added,
    // after which the same file is refused as noise; n.wav is accepted as noise, after which it is
    // refused as the coherent output. Each row also states what the box shows afterwards, which
    // after a refusal is the earlier choice.
    const Case cases[] = {
        {IDC_SELECT_COHERENT, m_input, kMsgCoherentIsInput, IDC_COHERENT_PATH, kNotSelected},
        {IDC_SELECT_COHERENT, m_dir.Path("sub/../in.wav"), kMsgCoherentIsInput, IDC_COHERENT_PATH, kNotSelected},
        {IDC_SELECT_COHERENT, m_dir.Path("c"), {}, IDC_COHERENT_PATH, coherent},
        {IDC_SELECT_NOISE, coherent, kMsgNoiseIsCoherent, IDC_NOISE_PATH, kNotSelected},
        {IDC_SELECT_NOISE, m_dir.Path("link.wav"), kMsgNoiseIsInput, IDC_NOISE_PATH, kNotSelected},
        {IDC_SELECT_NOISE, m_dir.Path("n.wav"), {}, IDC_NOISE_PATH, m_dir.Path("n.wav")},
        {IDC_SELECT_COHERENT, m_dir.Path("sub/../n.wav"), kMsgCoherentIsNoise, IDC_COHERENT_PATH, coherent},
        {IDC_SELECT_COHERENT, longName, "Please enter no more than 255 characters.", IDC_COHERENT_PATH, coherent},
        {IDC_SELECT_NOISE, m_dir.Path("fifo.wav"),
         m_dir.Path("fifo.wav") + " is a FIFO; outputs must be regular files.", IDC_NOISE_PATH, m_dir.Path("n.wav")},
        {IDC_SELECT_COHERENT, "", {}, IDC_COHERENT_PATH, coherent},  // cancelled
    };
    for (const Case& c : cases) {
        ModalSeen refusal;
        // An answer for a refusal is arranged only where one is expected; left waiting, it would
        // be taken by the next window, which is the following row's file dialog.
        AnswerSaveAs(c.path, c.refusal.empty() ? nullptr : &refusal);
        Click(c.button);
        if (!c.refusal.empty()) {
            EXPECT_EQ(refusal.text.toStdString(), c.refusal) << c.path;
            EXPECT_EQ(refusal.icon, int(QMessageBox::Warning));
        }
        EXPECT_EQ(Text(c.shownIn), c.shown) << c.path;
    }
    EXPECT_TRUE(m_dlg->m_bCoherentChosen);
    EXPECT_EQ(m_dlg->m_strCoherentPath, coherent);
    EXPECT_EQ(m_dlg->m_strNoisePath, m_dir.Path("n.wav"));
    // Several rows named the input or something that leads to it, and its bytes must still be
    // those it was made with.
    EXPECT_EQ(TempDir::Read(m_input), NoisyToneWav(kFrames));
    EXPECT_FALSE(fs::exists(coherent)) << "choosing creates nothing";
}

TEST_F(DenoiseDialog, ARunNeedsBothOutputsAndATimeShiftBelowTheWidth)
{
    m_view.SetWindowWidth(256);
    CDenoiseDlg& dlg = Open();
    struct Case {
        BOOL coherent, noise;
        CString timeShift;
        const char* message;
        const char* caption;
    };
    // The last two rows meet different limits. 5000 already fails the store, whose range is 0 to
    // 2048 whatever the width; 256 passes it and is refused by the run's own limit, which at width
    // 256 is 255.
    const Case cases[] = {
        {FALSE, FALSE, "0", kMsgSelectCoherent, kCaptionOutputMissing},
        {TRUE, FALSE, "0", kMsgSelectNoise, kCaptionOutputMissing},
        {TRUE, TRUE, "5000", "Please enter an integer between 0 and 2048.", "WaveDesk"},
        {TRUE, TRUE, "256", "Please enter an integer between 0 and 255.", "WaveDesk"},
    };
    for (const Case& c : cases) {
        // Both paths are filled in for all rows, so the first two can be refused only because of
        // the flags that say whether an output was chosen.
        dlg.m_bCoherentChosen = c.coherent;
        dlg.m_bNoiseChosen = c.noise;
        dlg.m_strCoherentPath = m_dir.Path("c.wav");
        dlg.m_strNoisePath = m_dir.Path("n.wav");
        dlg.UpdateData(FALSE);
        // Typed after UpdateData(FALSE), which would otherwise put the stored time shift back into
        // the edit.
        Type(IDC_TIME_SHIFT, c.timeShift);
        ModalSeen seen;
        AnswerNextMessageBox("OK", &seen);
        Click(IDC_DENOISE_ALL);
        EXPECT_EQ(seen.text.toStdString(), c.message);
        EXPECT_EQ(seen.title.toStdString(), c.caption);
        if (std::string(c.caption) == kCaptionOutputMissing)
            EXPECT_EQ(seen.icon, int(QMessageBox::NoIcon));
        else
            EXPECT_EQ(Focused(), int(IDC_TIME_SHIFT));
        EXPECT_FALSE(fs::exists(m_dir.Path("c.wav"))) << c.message;
    }
}

TEST_F(DenoiseDialog, DuringARunOnlyStopAndRememberSettingsCanBeClicked)
{
    CDenoiseDlg& dlg = Open();
    dlg.m_pLibrary = &kPassThrough;
    ChooseOutputs(m_dir.Path("c.wav"), m_dir.Path("n.wav"));
    const UINT controls[] = {IDC_SELECT_COHERENT,
                             IDC_SELECT_NOISE,
                             IDC_DEFAULT1,
                             IDC_DEFAULT2,
                             IDC_BELL_REACH,
                             IDC_BELL_REACH_SPIN,
                             IDC_ENERGY_THRESHOLD,
                             IDC_ENERGY_THRESHOLD_SPIN,
                             IDC_ENTROPY,
                             IDC_ENTROPY_SPIN,
                             IDC_ENTROPY_RATIO,
                             IDC_ENTROPY_RATIO_SPIN,
                             IDC_TIME_SHIFT,
                             IDC_TIME_SHIFT_SPIN,
                             IDC_FREQ_SHIFTS,
                             IDC_DENOISE_ALL,
                             IDC_DENOISE_SELECTION,
                             IDCANCEL,
                             IDC_STOP,
                             IDC_WINDOWS,
                             IDC_CURRENT,
                             IDC_REMEMBER_SETTINGS,
                             IDC_SEL_START};
    std::vector<UINT> enabledWhileRunning;
    int focusWhileRunning = -1;
    bool running = false;
    g_onWindow = [&](int32_t step) {
        // One look is enough: the first call with step 0 fills the list, and a list that is no
        // longer empty makes later calls return at once.
        if (step != 0 || !enabledWhileRunning.empty()) return;
        // The state is copied into locals here and compared after the click, because the end of
        // the run changes all of it.
        running = dlg.m_bRunning;
        focusWhileRunning = Focused();
        static_cast<QDialog*>(dlg.m_hWnd)->reject();  // Esc: refused while the run goes on
        for (UINT nID : controls)
            if (Enabled(nID)) enabledWhileRunning.push_back(nID);
    };
    Click(IDC_DENOISE_ALL);
    EXPECT_TRUE(running);
    // Of the buttons in the list, Stop and "Remember settings" stay on. The others here display
    // values; the two counters are enabled for the run and go off again after it, as the loop
    // below expects.
    EXPECT_EQ(enabledWhileRunning,
              (std::vector<UINT>{IDC_STOP, IDC_WINDOWS, IDC_CURRENT, IDC_REMEMBER_SETTINGS, IDC_SEL_START}));
    EXPECT_EQ(focusWhileRunning, int(IDC_STOP));
    EXPECT_TRUE(dlg.m_hWnd->isVisible());

    // Idle again as it opened: "Denoise selection" stays off with no selection; counters keep their figures.
    EXPECT_FALSE(dlg.m_bRunning);
    for (UINT nID : controls) {
        const bool idle = nID != IDC_STOP && nID != IDC_WINDOWS && nID != IDC_CURRENT && nID != IDC_DENOISE_SELECTION;
        EXPECT_EQ(bool(Enabled(nID)), idle) << nID;
    }
    // Stop had the focus during the run and is disabled at its end, so the focus has to move to a
    // control that can take it: "Done".
    EXPECT_EQ(Focused(), int(IDCANCEL));
    EXPECT_EQ(Text(IDC_WINDOWS), "19");
    EXPECT_EQ(Text(IDC_CURRENT), "20");
    // Esc during a run would be ignored; now it closes.
    dlg.OnCancel();
    // The window may already be gone after closing, so the handle is tested before it is used.
    EXPECT_FALSE(dlg.m_hWnd && dlg.m_hWnd->isVisible());
}

// Each run writes beside its targets, which keep the earlier run's files until it ends; a stopped
// run then puts what it processed in place, and the dialog says what each run wrote.
TEST_F(DenoiseDialog, ARunReplacesTheEarlierFilesOnlyWhenItEndsAndSaysWhatItWrote)
{
    CDenoiseDlg& dlg = Open();
    dlg.m_pLibrary = &kPassThrough;
    const std::string coherent = m_dir.Path("c.wav"), noise = m_dir.Path("n.wav");
    ChooseOutputs(coherent, noise);
    Click(IDC_DENOISE_ALL);
    EXPECT_EQ(Text(IDC_RUN_STATUS), "Finished: 20000 frames written to both outputs.");
    const std::string complete = TempDir::Read(coherent);
    // A header of 44 bytes and 20000 frames of 2 bytes make 40044. This is asserted because the
    // complete file is the yardstick for the second run.
    ASSERT_EQ(complete.size(), 44u + 2 * kFrames);

    QWidget* stop = dlg.GetDlgItem(IDC_STOP)->m_hWnd;
    bool keptDuringTheRun = false;
    g_onWindow = [&](int32_t step) {
        if (step != 1) return;
        // Read in the middle of the second run: the target still holds the first run's bytes, and
        // the status line of the first run has already been cleared.
        keptDuringTheRun = TempDir::Read(coherent) == complete && Text(IDC_RUN_STATUS).empty();
        // Posted and not called, so the click is handled when the run next lets the event loop
        // work, as a user's click would be, and not inside the library function.
        QMetaObject::invokeMethod(stop, "click", Qt::QueuedConnection);  // handled by the run's own pump
    };
    Click(IDC_DENOISE_ALL);
    EXPECT_TRUE(keptDuringTheRun) << "the earlier result stays whole while the next run goes on";
    // Four windows of 1024 frames at 2 bytes are 8192 bytes, or 4096 frames, in line with the
    // counter of 4 and the status text below.
    const uint32_t blockBytes = 4 * 1024 * 2;
    for (const std::string& path : {coherent, noise}) {
        const std::string bytes = TempDir::Read(path);
        ASSERT_EQ(bytes.size(), 44 + blockBytes) << path;
        uint32_t riff = 0, data = 0;
        // In a plain WAV header the RIFF size stands at byte 4 and the data size at byte 40. The
        // RIFF size leaves out its own first 8 bytes, so for 44 + 8192 bytes it is 8228. A stopped
        // run must write the sizes of what it kept, not those of the planned run.
        std::memcpy(&riff, bytes.data() + 4, 4);
        std::memcpy(&data, bytes.data() + 40, 4);
        EXPECT_EQ(data, blockBytes);
        EXPECT_EQ(riff, blockBytes + 36);
    }
    EXPECT_EQ(Text(IDC_RUN_STATUS), "Stopped: the first 4096 frames were written to both outputs.");
    EXPECT_EQ(Text(IDC_CURRENT), "4");
    EXPECT_TRUE(Enabled(IDC_DENOISE_ALL));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_dir.Path(""))) names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"c.wav", "in.wav", "n.wav"})) << "no temporary is left";
}

// Each failure names the file and the system's reason, and leaves the files there as they were.
TEST_F(DenoiseDialog, FileErrorsAreReportedAndLeaveTheEarlierFilesAsTheyWere)
{
    const std::string coherent = m_dir.Path("c.wav"), noise = m_dir.Path("n.wav");
    struct Case {
        const char* what;
        std::string coherent, noise;
        std::function<void()> before;
        std::string message;  // part of it
        const char* caption;
    };
    const Case cases[] = {
        {"coherent in a missing folder",
         m_dir.Path("missing/c.wav"),
         noise,
         {},
         m_dir.Path("missing/c.wav") + " was not found",
         kCaptionRunFileError},
        {"noise in a missing folder",
         coherent,
         m_dir.Path("missing/n.wav"),
         {},
         m_dir.Path("missing/n.wav") + " was not found",
         kCaptionRunFileError},
        {"input deleted", coherent, noise, [&] { fs::remove(m_input); }, m_input + " was not found",
         kCaptionRunFileError},
        // A FIFO made after the choice would hold the window in its open until something read it.
        {"noise made a FIFO since it was chosen", coherent, noise,
         [&] {
             fs::remove(noise);
             ::mkfifo(noise.c_str(), 0644);
         },
         noise + " is a FIFO; outputs must be regular files.", "WaveDesk"},
    };
    for (const Case& c : cases) {
        // All three files are made again because a case may delete the input or replace the noise
        // file.
        m_dir.Write("in.wav", NoisyToneWav(kFrames));
        m_dir.Write("c.wav", "earlier coherent");
        // Removed before it is written: if a FIFO stood there, opening it for writing would wait
        // for a reader.
        fs::remove(noise);
        m_dir.Write("n.wav", "earlier noise");
        Open();
        ChooseOutputs(c.coherent, c.noise);
        // Runs after the outputs are chosen and before the click, so the change happens behind the
        // dialog's back and has to be noticed when the run starts.
        if (c.before) c.before();
        ModalSeen seen;
        AnswerNextMessageBox("OK", &seen);
        Click(IDC_DENOISE_ALL);
        EXPECT_NE(seen.text.toStdString().find(c.message), std::string::npos) << seen.text.toStdString();
        EXPECT_EQ(seen.title.toStdString(), c.caption) << c.what;
        EXPECT_FALSE(m_dlg->m_bRunning);
        EXPECT_TRUE(Enabled(IDC_DENOISE_ALL)) << c.what;
        EXPECT_EQ(TempDir::Read(coherent), "earlier coherent") << c.what;
        // In the FIFO case the path is no regular file, and reading it would wait for a writer.
        if (fs::is_regular_file(noise)) {
            EXPECT_EQ(TempDir::Read(noise), "earlier noise") << c.what;
        }
        EXPECT_FALSE(fs::exists(m_dir.Path("missing"))) << c.what;
    }
}

// Another user's file in a folder where only a file's owner may replace it is refused before the
// run, as the tool refuses it (the run acts as nobody here, since the superuser may replace anything).
TEST_F(DenoiseDialog, AnOutputTheUserMayNotReplaceIsRefusedBeforeTheRun)
{
    Open();
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as another user (nobody) for the run";
    // The file and its folder belong to the superuser. The folder's sticky bit lets only a file's
    // owner, the folder's owner or the superuser replace a file in it, while mode 0666 lets
    // anybody write the file. The refusal must therefore come from the replace rule and not from
    // missing write permission.
    constexpr uid_t kNobody = 65534;
    ::chmod(m_dir.Path("").c_str(), 0755);
    ::chmod(m_input.c_str(), 0644);
    fs::create_directory(m_dir.Path("shared"));
    ::chmod(m_dir.Path("shared").c_str(), 01777);
    const std::string theirs = m_dir.Write("shared/theirs.wav", "their file");
    ::chmod(theirs.c_str(), 0666);
    ChooseOutputs(theirs, m_dir.Path("shared/n.wav"));
    ModalSeen seen;
    AnswerNextMessageBox("OK", &seen);
    // Changes the effective user alone. The real and saved users stay 0, which is what permits the
    // second call to switch back before the files are checked and the temporary folder is removed.
    ASSERT_EQ(::setresuid(-1, kNobody, -1), 0);
    Click(IDC_DENOISE_ALL);
    ASSERT_EQ(::setresuid(-1, 0, -1), 0);
    EXPECT_EQ(
        seen.text.toStdString(),
        theirs +
            " cannot be replaced: it belongs to another user in a folder where only a file's owner may replace it.");
    EXPECT_EQ(TempDir::Read(theirs), "their file");
    EXPECT_FALSE(fs::exists(m_dir.Path("shared/n.wav")));
}

TEST_F(DenoiseDialog, AFormatTheEngineCannotSplitFaithfullyIsRefusedBeforeAnyOutputIsCreated)
{
    WavLayout floats;
    floats.formatTag = 3;  // IEEE float
    floats.bits = 64;
    floats.samples.assign(4000, 0);
    m_dir.Write("in.wav", WavBytes(floats));
    // The fixture's document was opened on the tone that stood in this file before, so a second
    // document is opened on the float file and the view is moved to it.
    CWaveDeskDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnOpenDocument(m_input.c_str()));
    m_doc.RemoveView(&m_view);
    doc.AddView(&m_view);
    Open();
    ChooseOutputs(m_dir.Path("c.wav"), m_dir.Path("n.wav"));
    ModalSeen seen;
    AnswerNextMessageBox("OK", &seen);
    Click(IDC_DENOISE_ALL);
    EXPECT_NE(seen.text.indexOf("Only integer PCM"), -1) << seen.text.toStdString();
    EXPECT_EQ(seen.title.toStdString(), kCaptionRunFileError);
    EXPECT_FALSE(fs::exists(m_dir.Path("c.wav")));
    // The view goes back to the fixture's document because TearDown removes it from there, and the
    // local document is destroyed at the end of this test.
    doc.RemoveView(&m_view);
    m_doc.AddView(&m_view);
}

// Past the file size limit the write fails, instead of the signal ending the program mid-run, and
// the earlier files stay as they were.
TEST_F(DenoiseDialog, ARunTheEngineEndsOnAWriteErrorIsReportedAndReplacesNothing)
{
    CDenoiseDlg& dlg = Open();
    dlg.m_pLibrary = &kPassThrough;
    const std::string coherent = m_dir.Write("c.wav", "earlier coherent"), noise = m_dir.Path("n.wav");
    ChooseOutputs(coherent, noise);
    // Files may grow to 10000 bytes: the headers fit, the samples do not.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again after the click; that happens before the checks, whose own file writes would be
    // limited too.
    small.rlim_cur = 10000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    ModalSeen seen;
    std::vector<std::string> shownWith;  // the folder while the message is up
    AnswerNextModal(
        [&](QWidget* box) {
            // The folder is listed while the message is open, since a listing after the click
            // could not tell whether the temporaries were removed before the message or after it.
            for (const auto& entry : fs::directory_iterator(m_dir.Path("")))
                shownWith.push_back(entry.path().filename().string());
            static_cast<QMessageBox*>(box)->accept();
        },
        &seen);
    Click(IDC_DENOISE_ALL);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(seen.title.toStdString(), kCaptionRunFileError);
    EXPECT_EQ(seen.text.toStdString(),
              "The disk is full while accessing " + coherent + ". (File too large) No output was replaced.");
    EXPECT_EQ(TempDir::Read(coherent), "earlier coherent");
    // This output did not exist before the run, so leaving things as they were means that it still
    // does not exist.
    EXPECT_FALSE(fs::exists(noise));
    EXPECT_TRUE(Text(IDC_RUN_STATUS).empty());
    std::sort(shownWith.begin(), shownWith.end());
    EXPECT_EQ(shownWith, (std::vector<std::string>{"c.wav", "in.wav"}))
        << "the temporaries are gone before the message";
}

std::string Quote(const std::string& s)
{
    std::string q = "'";
    // Inside single quotes the shell takes every character as it is except the quote itself, which
    // is written by closing the quotes, adding an escaped quote and opening them again: it's
    // becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

TEST_F(DenoiseDialog, ARunGivesTheSameFilesAsTheCommandLineWithTheSameSettings)
{
    m_view.SetWindowWidth(512);
    m_view.SetSelection(1000, 6000);
    // Set on the view before the dialog opens, and still 5 after "Default 2", because a preset
    // leaves the bell reach alone. The command line therefore has to name it beside the preset.
    m_view.m_params.nBellReachLog2 = 5;
    Open();
    ChooseOutputs(m_dir.Path("c.wav"), m_dir.Path("n.wav"));
    // The preset comes first: it sets the time shift and the frequency shifts as well and would
    // overwrite the values typed below.
    Click(IDC_DEFAULT2);
    Type(IDC_TIME_SHIFT, "3");
    Type(IDC_FREQ_SHIFTS, "7 19");
    struct Case {
        UINT button;
        std::string extra;
    };
    // The selection runs from 1000 up to but not including 6000, so its length is 5000. The second
    // round writes to the same four paths again and compares a run over the whole file.
    for (const Case& c : {Case{IDC_DENOISE_SELECTION, " --start 1000 --length 5000"}, Case{IDC_DENOISE_ALL, ""}}) {
        Click(c.button);
        const std::string command = Quote(WAVEDESK_DENOISE) + " --quiet --window 512 --preset 2 --bell-reach-log2 5" +
                                    " --time-shift 3 --shifts '7 19'" + c.extra + " " + Quote(m_input) + " " +
                                    Quote(m_dir.Path("tc.wav")) + " " + Quote(m_dir.Path("tn.wav"));
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // Compared as a truth value, so that a failure does not print two binary files.
        EXPECT_TRUE(TempDir::Read(m_dir.Path("c.wav")) == TempDir::Read(m_dir.Path("tc.wav"))) << c.extra;
        EXPECT_TRUE(TempDir::Read(m_dir.Path("n.wav")) == TempDir::Read(m_dir.Path("tn.wav"))) << c.extra;
        // Two outputs without samples would be equal as well; a size above the 44 bytes of the
        // header shows that there was something to compare.
        EXPECT_GT(TempDir::Read(m_dir.Path("c.wav")).size(), 44u);
    }
}

// The selection's first frame in a 16-bit stereo file lies 4 bytes per frame into the data.
TEST_F(DenoiseDialog, AStereoSelectionGivesTheSameFilesAsTheCommandLine)
{
    WavLayout stereo;
    stereo.channels = 2;
    // Left and right samples alternate and follow different curves, so a start that is off by one
    // sample, which swaps the channels, changes the files. The added term lies between -300 and
    // 300.
    for (int i = 0; i < 8000; ++i) {
        stereo.samples.push_back(static_cast<int32_t>(std::lround(7000.0 * std::sin(i * 0.03))));
        stereo.samples.push_back(
            static_cast<int32_t>(std::lround(5000.0 * std::cos(i * 0.11)) + (i * 7919) % 601 - 300));
    }
    const std::string input = m_dir.Write("stereo.wav", WavBytes(stereo));
    CWaveDeskDoc doc;
    doc.m_bAutoDelete = FALSE;
    ASSERT_TRUE(doc.OnOpenDocument(input.c_str()));
    m_doc.RemoveView(&m_view);
    doc.AddView(&m_view);
    m_view.SetSelection(1000, 5096);
    Open();
    ChooseOutputs(m_dir.Path("c.wav"), m_dir.Path("n.wav"));
    Click(IDC_DENOISE_SELECTION);
    const std::string command = Quote(WAVEDESK_DENOISE) + " --quiet --start 1000 --length 4096 " + Quote(input) + " " +
                                Quote(m_dir.Path("tc.wav")) + " " + Quote(m_dir.Path("tn.wav"));
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // 4096 frames of two 16-bit channels are 16384 bytes behind the header.
    EXPECT_EQ(TempDir::Read(m_dir.Path("c.wav")).size(), 44u + 4096 * 4);
    EXPECT_TRUE(TempDir::Read(m_dir.Path("c.wav")) == TempDir::Read(m_dir.Path("tc.wav")));
    EXPECT_TRUE(TempDir::Read(m_dir.Path("n.wav")) == TempDir::Read(m_dir.Path("tn.wav")));
    // Moved back for TearDown, as in the float test.
    doc.RemoveView(&m_view);
    m_doc.AddView(&m_view);
}

// A recording in two data chunks with a LIST chunk between (the same frames as the opened file): a
// selection in the second chunk starts at its own frame, as on the command line, through the button
// and through the engine entry given the input at that frame.
TEST_F(DenoiseDialog, ASelectionInASecondDataChunkGivesTheSameFilesAsTheCommandLine)
{
    const std::string whole = NoisyToneWav(kFrames);
    WavLayout layout;
    std::vector<int32_t> second;
    for (int i = 0; i < kFrames; ++i) {
        // The samples start at byte 44 and take 2 bytes each. The first 12000 go to the first data
        // chunk and the other 8000 to the second.
        const int32_t v = DecodeSample(reinterpret_cast<const unsigned char*>(whole.data()) + 44 + 2 * i, 2);
        (i < 12000 ? layout.samples : second).push_back(v);
    }
    // The length of 12 is given because the text contains zero bytes, at which a plain C string
    // would end. The size field 4 counts the four letters after it.
    layout.trailingChunk = std::string("LIST\4\0\0\0abcd", 12) + DataChunk(second, 16);
    m_dir.Write("in.wav", WavBytes(layout));
    m_view.SetWindowWidth(256);
    // Frame 15000 is frame 3000 of the second chunk. The LIST chunk's 12 bytes and the second data
    // chunk's 8-byte header lie in between, so a reader that counted on from the first chunk would
    // start 20 bytes too early.
    m_view.SetSelection(15000, 17000);
    Open();
    ChooseOutputs(m_dir.Path("c.wav"), m_dir.Path("n.wav"));
    Click(IDC_DENOISE_SELECTION);
    const std::string command = Quote(WAVEDESK_DENOISE) + " --quiet --window 256 --start 15000 --length 2000 " +
                                Quote(m_input) + " " + Quote(m_dir.Path("tc.wav")) + " " + Quote(m_dir.Path("tn.wav"));
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_EQ(TempDir::Read(m_dir.Path("c.wav")).size(), 44u + 4000);
    EXPECT_TRUE(TempDir::Read(m_dir.Path("c.wav")) == TempDir::Read(m_dir.Path("tc.wav")));
    EXPECT_TRUE(TempDir::Read(m_dir.Path("n.wav")) == TempDir::Read(m_dir.Path("tn.wav")));

    // The engine entry with the input standing at the selection's first frame gives the same files.
    CFile input(m_input, CFile::modeRead);
    std::optional<WaveDataReader> data = WaveDataReader::Open(input);
    ASSERT_TRUE(data);
    // The engine reads from where the file stands, so the position must be set before the call.
    // FrameOffset turns the frame number into a file position and takes the gap between the chunks
    // into account.
    input.Seek(data->FrameOffset(15000), CFile::begin);
    CFile coherentFile(m_dir.Path("ac.wav"), CFile::modeCreate | CFile::modeWrite);
    CFile noiseFile(m_dir.Path("an.wav"), CFile::modeCreate | CFile::modeWrite);
    WaveFileInfo info{};
    ASSERT_TRUE(m_doc.GetWaveInfo(info));
    CRunOutput coherent(coherentFile, info, info.wFormatTag), noise(noiseFile, info, info.wFormatTag);
    m_dlg->m_bRunning = true;  // as the run sets it; the engine stops where it finds it cleared
    const DenoiseResult result =
        m_dlg->Denoise(&input, &coherentFile, &noiseFile, &info, 2000, 0, &coherent.DataBytes(), &noise.DataBytes());
    EXPECT_EQ(result.status, DenoiseStatus::finished) << result.Message();
    // Complete follows the run, when the byte counts handed to the engine are final, and precedes
    // Close, since it works on the open files. The comparison reads the files by name and so comes
    // last.
    coherent.Complete();
    noise.Complete();
    coherentFile.Close();
    noiseFile.Close();
    EXPECT_TRUE(TempDir::Read(m_dir.Path("ac.wav")) == TempDir::Read(m_dir.Path("tc.wav")));
    EXPECT_TRUE(TempDir::Read(m_dir.Path("an.wav")) == TempDir::Read(m_dir.Path("tn.wav")));
}

// Denoise > Learn Noise from Selection: refused below the frames a sample needs, with that minimum in
// the message; the learnt frames show in the dialog, last with the view's settings, run as the
// command line's --noise-from does, and are forgotten by "Estimate"; "Follow" is the third choice and
// runs as --noise adaptive does.
TEST_F(DenoiseDialog, TheLearntNoiseShowsLastsRunsAsTheCommandLinesAndIsForgottenOnRequest)
{
    CCmdUI update;
    m_view.OnUpdateDenoiseLearnNoise(&update);
    EXPECT_FALSE(update.m_bEnabled) << "no selection";
    m_view.SetSelection(1000, 4000);
    m_view.OnUpdateDenoiseLearnNoise(&update);
    EXPECT_TRUE(update.m_bEnabled);
    ModalSeen refusal;
    AnswerNextMessageBox({}, &refusal);
    m_view.OnCmdMsg(ID_DENOISE_LEARN_NOISE, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(refusal.shown);
    // 7680 frames are seven and a half windows of 1024, and 0.96 s of them means 8000 frames a
    // second. The selection from 1000 to 4000 has the 3000 frames named at the end.
    EXPECT_EQ(refusal.text.toStdString(), "The selection is too short to learn the noise from: at window width 1024 it "
                                          "needs at least 7680 frames (0.96 s); it has 3000.");
    EXPECT_EQ(m_view.m_params.nNoiseChoice, kNoiseEstimated);

    m_view.SetSelection(1000, 10000);
    m_view.OnCmdMsg(ID_DENOISE_LEARN_NOISE, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(m_view.m_params.nNoiseChoice, kNoiseLearnt);
    // The selection is cleared before the dialog opens, so the range shown and used must come from
    // the view's settings and not from what is selected.
    m_view.SetSelection(0, 0);
    Configure(m_view, [&](CDenoiseDlg& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_NOISE_CHOICE)->GetWindowText(), "learnt from frame 1000, 9000 frames");
        // The members are set here because the view made this dialog itself: ChooseOutputs works
        // on the fixture's own dialog, and this test has none.
        d.m_strCoherentPath = m_dir.Path("c.wav");
        d.m_strNoisePath = m_dir.Path("n.wav");
        d.m_bCoherentChosen = d.m_bNoiseChosen = TRUE;
        d.UpdateData(FALSE);
        dynamic_cast<CButton*>(d.GetDlgItem(IDC_DENOISE_ALL))->Click();
    });
    const std::string command = Quote(WAVEDESK_DENOISE) + " --quiet --noise-from 1000:9000 " + Quote(m_input) + " " +
                                Quote(m_dir.Path("tc.wav")) + " " + Quote(m_dir.Path("tn.wav"));
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(TempDir::Read(m_dir.Path("c.wav")) == TempDir::Read(m_dir.Path("tc.wav")));
    EXPECT_TRUE(TempDir::Read(m_dir.Path("n.wav")) == TempDir::Read(m_dir.Path("tn.wav")));
    EXPECT_EQ(m_view.m_params.nNoiseStart, 1000) << "lasts with the view's settings";
    EXPECT_EQ(m_view.m_params.nNoiseLength, 9000);

    Configure(m_view, [](CDenoiseDlg& d) {
        dynamic_cast<CButton*>(d.GetDlgItem(IDC_NOISE_FORGET))->Click();
        EXPECT_EQ(d.GetDlgItem(IDC_NOISE_CHOICE)->GetWindowText(), "estimated from the recording");
    });
    EXPECT_EQ(m_view.m_params.nNoiseChoice, kNoiseEstimated);
    // Forgetting clears the stored length too, not just the choice.
    EXPECT_EQ(m_view.m_params.nNoiseLength, 0);
    Configure(m_view, [](CDenoiseDlg& d) { dynamic_cast<CButton*>(d.GetDlgItem(IDC_NOISE_ADAPTIVE))->Click(); });
    EXPECT_EQ(m_view.m_params.nNoiseChoice, kNoiseAdaptive);
    Configure(m_view, [](CDenoiseDlg& d) {
        EXPECT_EQ(d.GetDlgItem(IDC_NOISE_CHOICE)->GetWindowText(), "followed through the recording");
        // No outputs are chosen in this dialog. The run relies on the view having kept the two
        // paths from the first dialog, and it replaces the files of the learnt run.
        dynamic_cast<CButton*>(d.GetDlgItem(IDC_DENOISE_ALL))->Click();
    });
    // Written under names of its own, because the tc and tn files still hold the learnt noise
    // result.
    const std::string adaptive = Quote(WAVEDESK_DENOISE) + " --quiet --noise adaptive " + Quote(m_input) + " " +
                                 Quote(m_dir.Path("ac.wav")) + " " + Quote(m_dir.Path("an.wav"));
    ASSERT_EQ(std::system(adaptive.c_str()), 0) << adaptive;
    EXPECT_TRUE(TempDir::Read(m_dir.Path("c.wav")) == TempDir::Read(m_dir.Path("ac.wav"))) << "Follow";
    EXPECT_TRUE(TempDir::Read(m_dir.Path("n.wav")) == TempDir::Read(m_dir.Path("an.wav")));
}

}  // namespace
