// The view's playback on SDL's disk driver: what Play all and Play selection hand to the device, the
// play state through the end notification, restarts, stops and deactivation, and the failures.
#include "tests/playback/SoundFixture.h"
#include "view/ViewCommands.h"
#include "view/WaveDeskView.h"

#include "platform/framework/App.h"
#include "playback/Mci.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class ViewPlayback : public ::testing::Test {
protected:
    void SetUp() override { UseDiskSound(m_output); }
    // A document goes with its last view.
    void TearDown() override
    {
        for (CWaveDeskView* view : m_views) view->DestroyWindow();
    }

    // A view in a window of its own on a document that has the file open.
    CWaveDeskView& ViewOf(const std::string& path)
    {
        auto* doc = new CWaveDeskDoc;
        if (!path.empty()) {
            EXPECT_TRUE(doc->OnOpenDocument(path.c_str()));
            doc->SetPathName(path.c_str(), FALSE);
        }
        auto* view = new CWaveDeskView;
        m_views.push_back(view);
        doc->AddView(view);
        EXPECT_TRUE(view->CreateChild(nullptr, CRect(0, 0, 400, 200), AFX_IDW_PANE_FIRST));
        return *view;
    }

    static void Command(CWaveDeskView& view, UINT nID) { view.OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr); }
    static BOOL Enabled(CWaveDeskView& view, UINT nID)
    {
        CCmdUI state;
        state.m_nID = nID;
        state.DoUpdate(&view, TRUE);
        return state.m_bEnabled;
    }

    // Lets the posted notifications arrive until the view's play has ended (or a long while passed).
    static void UntilIdle(CWaveDeskView& view)
    {
        QElapsedTimer clock;
        clock.start();
        while (view.m_nPlayState != 0 && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    CWinApp m_app{"ViewPlaybackTest"};
    TempDir m_dir;
    std::string m_output = m_dir.Path("device.raw");
    std::vector<CWaveDeskView*> m_views;
};

struct Format {
    int bits;
    int channels;
};
constexpr Format kFormats[] = {{8, 1}, {8, 2}, {16, 1}, {16, 2}, {24, 1}, {24, 2}};

TEST_F(ViewPlayback, PlaySelectionAndPlayAllHandTheDeviceExactlyTheirFrames)
{
    std::filesystem::create_directories(m_dir.Path("Mes enregistrements"));
    for (const Format f : kFormats) {
        SCOPED_TRACE(std::to_string(f.bits) + " bits, " + std::to_string(f.channels) + " channels");
        const Recording r = Ramp(f.bits, f.channels, 4000, 11025);
        const std::string path =
            m_dir.Write("Mes enregistrements/Prise n° " + std::to_string(f.bits) + ".wav", PlainWave(r));
        CWaveDeskView& view = ViewOf(path);

        view.SetSelection(1000, 3048);
        Command(view, ID_PLAY_SELECTION);
        EXPECT_EQ(view.m_nPlayState, 3);
        EXPECT_TRUE(Enabled(view, ID_STOP_PLAYING));
        UntilIdle(view);
        EXPECT_EQ(view.m_nPlayState, 0) << "the end notification closes the device";
        EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u);
        EXPECT_FALSE(Enabled(view, ID_STOP_PLAYING));
        EXPECT_EQ(ReadOutput(m_output, f.bits).sound,
                  std::vector<int32_t>(r.samples.begin() + 1000 * f.channels, r.samples.begin() + 3048 * f.channels));

        Command(view, ID_PLAY_ALL);
        EXPECT_EQ(view.m_nPlayState, 3);
        UntilIdle(view);
        EXPECT_EQ(view.m_nPlayState, 0);
        // From 1 ms: frame 11 of 11025 per second.
        EXPECT_EQ(ReadOutput(m_output, f.bits).sound,
                  std::vector<int32_t>(r.samples.begin() + 11 * f.channels, r.samples.end()));
        EXPECT_TRUE(view.PlayError().empty()) << view.PlayError();
    }
}

TEST_F(ViewPlayback, PlayWhilePlayingStartsAgainFromTheBeginning)
{
    const Recording r = Ramp(16, 1, 20000, 8000);
    CWaveDeskView& view = ViewOf(m_dir.Write("ramp.wav", PlainWave(r)));
    Command(view, ID_PLAY_ALL);
    const MCIDEVICEID first = mciGetDeviceIDA("theFile");
    // The first device's news is still on its way when the second play starts: it must not end it.
    Command(view, ID_PLAY_ALL);
    EXPECT_EQ(view.m_nPlayState, 3);
    EXPECT_NE(mciGetDeviceIDA("theFile"), first);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.m_nPlayState, 3) << "a notification about the closed device stopped the new one";
    UntilIdle(view);
    EXPECT_EQ(ReadOutput(m_output, 16).sound, std::vector<int32_t>(r.samples.begin() + 8, r.samples.end()));
}

TEST_F(ViewPlayback, StopDeactivationAndClosingEndThePlayAndStopWhileIdleSendsNothing)
{
    const std::string path = m_dir.Write("ramp.wav", PlainWave(Ramp(16, 1, 20000, 8000)));
    CWaveDeskView& view = ViewOf(path);

    // A device opened by someone else stays open: a stop with nothing playing sends no close.
    ASSERT_EQ(mciSendStringA(("open \"" + path + "\" alias theFile").c_str(), nullptr, 0, {}), 0u);
    Command(view, ID_STOP_PLAYING);
    EXPECT_NE(mciGetDeviceIDA("theFile"), 0u);
    ASSERT_EQ(mciSendStringA("close theFile", nullptr, 0, {}), 0u);

    Command(view, ID_PLAY_ALL);
    ASSERT_EQ(view.m_nPlayState, 3);
    Command(view, ID_STOP_PLAYING);
    EXPECT_EQ(view.m_nPlayState, 0);
    EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u);

    Command(view, ID_PLAY_SELECTION);
    ASSERT_EQ(view.m_nPlayState, 3);
    view.OnActivateView(FALSE, nullptr, &view);  // another window became active
    EXPECT_EQ(view.m_nPlayState, 0);
    EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u);

    Command(view, ID_PLAY_ALL);
    ASSERT_NE(mciGetDeviceIDA("theFile"), 0u);
    std::erase(m_views, &view);
    view.DestroyWindow();  // the window closes while it plays
    EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u);
    QCoreApplication::processEvents();  // the aborted play's news finds no window and is dropped
}

TEST_F(ViewPlayback, TheEndOfItsDeviceClosesOnlyTheViewsOwnDevice)
{
    const std::string path = m_dir.Write("ramp.wav", PlainWave(Ramp(16, 1, 20000, 8000)));
    CWaveDeskView& view = ViewOf(path);
    Command(view, ID_PLAY_ALL);
    ASSERT_EQ(view.m_nPlayState, 3);
    // Someone else closes the view's device and opens one of their own under the alias.
    ASSERT_EQ(mciSendStringA("close theFile", nullptr, 0, {}), 0u);
    ASSERT_EQ(mciSendStringA(("open \"" + path + "\" alias theFile").c_str(), nullptr, 0, {}), 0u);
    UntilIdle(view);  // the aborted play's notification arrives
    EXPECT_EQ(view.m_nPlayState, 0);
    EXPECT_NE(mciGetDeviceIDA("theFile"), 0u) << "the other device was closed";
    ASSERT_EQ(mciSendStringA("close theFile", nullptr, 0, {}), 0u);
}

TEST_F(ViewPlayback, AnEmptySelectionPlaysNothingAndEndsClosed)
{
    CWaveDeskView& view = ViewOf(m_dir.Write("ramp.wav", PlainWave(Ramp(16, 1, 2000))));
    Command(view, ID_PLAY_SELECTION);
    UntilIdle(view);
    EXPECT_EQ(view.m_nPlayState, 0);
    EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u);
    EXPECT_TRUE(ReadOutput(m_output, 16).sound.empty());
}

TEST_F(ViewPlayback, WhatCannotBePlayedLeavesTheStateAtZeroAndItsReasonInPlayError)
{
    const std::string path = m_dir.Write("ramp.wav", PlainWave(Ramp(16, 1, 2000)));
    CWaveDeskView& gone = ViewOf(path);
    std::filesystem::remove(path);
    Command(gone, ID_PLAY_ALL);
    EXPECT_EQ(gone.m_nPlayState, 0);
    EXPECT_EQ(gone.PlayError(), "The file cannot be found or opened.");

    std::filesystem::create_directories(m_dir.Path("say \"cheese\""));
    CWaveDeskView& quoted = ViewOf(m_dir.Write("say \"cheese\"/a.wav", PlainWave(Ramp(16, 1, 2000))));
    Command(quoted, ID_PLAY_ALL);
    EXPECT_EQ(quoted.m_nPlayState, 0);
    EXPECT_FALSE(quoted.PlayError().empty());

    // Beyond the end of the recording: the open succeeds, the play does not, the device is closed.
    CWaveDeskView& beyond = ViewOf(m_dir.Write("short.wav", PlainWave(Ramp(16, 1, 100))));
    beyond.SetSelection(500, 600);
    Command(beyond, ID_PLAY_SELECTION);
    EXPECT_EQ(beyond.m_nPlayState, 0);
    EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u);
    EXPECT_EQ(beyond.PlayError(), "The position lies outside the recording.");

    // Play all starts at 1 ms: a recording without frames, or of fewer than 1 ms (7 frames at
    // 8000 Hz), holds no sound to play; no device is opened for it.
    for (int frames : {0, 7}) {
        CWaveDeskView& brief =
            ViewOf(m_dir.Write("brief" + std::to_string(frames) + ".wav", PlainWave(Ramp(16, 1, frames, 8000))));
        Command(brief, ID_PLAY_ALL);
        EXPECT_EQ(brief.m_nPlayState, 0) << frames;
        EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u) << frames;
        EXPECT_EQ(brief.PlayError(), "The recording holds no sound to play.") << frames;
    }

    // The sound output cannot be opened (here: the disk driver's file cannot be made): the play
    // command fails and the device opened for it is closed again.
    CWaveDeskView& refused = ViewOf(m_dir.Write("ok.wav", PlainWave(Ramp(16, 1, 100))));
    setenv("SDL_DISKAUDIOFILE", m_dir.Path("no such folder/device.raw").c_str(), 1);
    Command(refused, ID_PLAY_ALL);
    EXPECT_EQ(refused.m_nPlayState, 0);
    EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u);
    EXPECT_EQ(refused.PlayError(), "The sound output device cannot be opened; it may be in use.");

    CWaveDeskView& untitled = ViewOf("");
    Command(untitled, ID_PLAY_ALL);
    EXPECT_EQ(untitled.m_nPlayState, 0);
    EXPECT_TRUE(untitled.PlayError().empty()) << "a document without a file has nothing to play";
}

}  // namespace
