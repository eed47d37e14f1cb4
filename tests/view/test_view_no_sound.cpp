// A machine with no sound output (SDL finds no audio driver): playing fails at once and quietly,
// and the view stays as usable as before.
#include "view/ViewCommands.h"
#include "view/WaveDeskView.h"

#include "tests/playback/SoundFixture.h"

#include "platform/framework/App.h"

#include <gtest/gtest.h>

TEST(ViewWithoutSound, PlayingFailsQuietlyAndLeavesTheStateAtZero)
{
    CWinApp app("ViewWithoutSoundTest");
    TempDir dir;
    const std::string path = dir.Write("ramp.wav", PlainWave(Ramp(16, 2, 1000)));
    auto* doc = new CWaveDeskDoc;  // goes with its view
    ASSERT_TRUE(doc->OnOpenDocument(path.c_str()));
    doc->SetPathName(path.c_str(), FALSE);
    auto* view = new CWaveDeskView;
    doc->AddView(view);
    ASSERT_TRUE(view->CreateChild(nullptr, CRect(0, 0, 400, 200), AFX_IDW_PANE_FIRST));

    for (UINT nID : {ID_PLAY_ALL, ID_PLAY_SELECTION, ID_PLAY_ALL}) {
        view->OnCmdMsg(nID, CN_COMMAND, nullptr, nullptr);
        EXPECT_EQ(view->m_nPlayState, 0);
        EXPECT_EQ(view->PlayError(), "No sound output is available on this system.");
    }
    view->OnCmdMsg(ID_STOP_PLAYING, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(view->m_nPlayState, 0);
    view->DestroyWindow();
}
