// The view's defaults, its selection and width setters, and what activation tells the main window.
#include "view/PositionDisplay.h"
#include "view/WaveDeskView.h"

#include "platform/framework/App.h"

#include <gtest/gtest.h>

namespace {

// A main window that records what the view shows in it.
class RecordingFrame : public CWnd, public CPositionDisplay {
public:
    // Keeps only the latest call's values and counts the calls, so a test can compare one whole
    // report and still notice an extra one.
    void ShowPosition(int nStart, int nLength, int nWindowWidth, int nSampleRate, BOOL bForce) override
    {
        shown = {nStart, nLength, nWindowWidth, nSampleRate, bForce};
        ++calls;
    }
    struct Shown {
        int start, length, width, rate;
        BOOL force;
        bool operator==(const Shown&) const = default;
    } shown{};
    int calls = 0;
};

class ViewState : public ::testing::Test {
protected:
    void SetUp() override { m_app.m_pMainWnd = &m_frame; }
    // m_frame is declared after m_app and so is destroyed first; clearing the pointer here keeps
    // the application from holding a dead window in between.
    void TearDown() override { m_app.m_pMainWnd = nullptr; }

    CWinApp m_app{"ViewStateTest"};
    RecordingFrame m_frame;
};

TEST_F(ViewState, StartsWithTheDefaults)
{
    CWaveDeskView view;
    EXPECT_EQ(view.m_nPlayState, 0);
    EXPECT_EQ(view.m_nFirstFrame, 0);
    EXPECT_EQ(view.m_nVertZoom, 1);
    EXPECT_EQ(view.m_nFramesPerPixel, 1);
    EXPECT_EQ(view.m_nSelStart, 0);
    EXPECT_EQ(view.m_nSelLength, 0);
    EXPECT_EQ(view.m_nWindowWidth, 1024);
    // The logarithm has to match the width: 1024 is 2 to the power 10.
    EXPECT_EQ(view.m_nWindowLog2, 10);
    EXPECT_EQ(view.m_params.nBellReachLog2, 4);
    EXPECT_STREQ(view.m_params.szCoherentPath, "[not selected]");
}

TEST_F(ViewState, SetSelectionAndSetWindowWidth)
{
    CWaveDeskView view;
    view.SetSelection(9, 5);
    EXPECT_EQ(view.m_nSelStart, 5);
    EXPECT_EQ(view.m_nSelLength, 5);

    // Puts the reach above what a window of 8 allows, so that narrowing has something to lower: 12
    // comes down to 5.
    view.m_params.nBellReachLog2 = 12;
    view.SetWindowWidth(8);
    EXPECT_EQ(view.m_nWindowWidth, 8);
    EXPECT_EQ(view.m_nWindowLog2, 3);
    EXPECT_EQ(view.m_params.nBellReachLog2, 5);
    view.SetWindowWidth(4096);  // widening never raises the reach
    EXPECT_EQ(view.m_nWindowLog2, 12);
    EXPECT_EQ(view.m_params.nBellReachLog2, 5);
    EXPECT_EQ(m_frame.calls, 0) << "the setters tell no one";
}

TEST_F(ViewState, ActivationShowsThePositionWithTheFilesRateOrOne)
{
    CWaveDeskView view;
    view.SetSelection(1000, 1500);
    view.SetWindowWidth(256);

    view.OnActivateView(TRUE, &view, nullptr);  // no document: rate 1
    EXPECT_EQ(m_frame.shown, (RecordingFrame::Shown{1000, 500, 256, 1, TRUE}));
    EXPECT_EQ(g_pActiveView, &view);

    // Deactivation clears the global pointer but must not report a position again, hence the count
    // of 1 below.
    view.OnActivateView(FALSE, nullptr, &view);
    EXPECT_EQ(g_pActiveView, nullptr);
    EXPECT_EQ(m_frame.calls, 1);

    {
        // The inner scope destroys this view while it is still the active one. Its destructor has
        // to clear the global pointer, which would otherwise dangle.
        CWaveDeskView other;
        other.OnActivateView(TRUE, &other, nullptr);
        EXPECT_EQ(g_pActiveView, &other);
    }
    EXPECT_EQ(g_pActiveView, nullptr) << "a destroyed view is no longer the spin's target";
}

}  // namespace
