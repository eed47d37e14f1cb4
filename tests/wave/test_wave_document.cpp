// The wave document: opening with its three failures, the header record, and Save / Save As.
#include "wave/WaveDeskDoc.h"

#include "TempDir.h"
#include "platform/framework/App.h"
#include "platform/framework/testing/ModalAnswer.h"
#include "wave/WaveHeader.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

namespace {

// Stand-alone texts for the messages these tests compare with, so the expectations depend on this
// table.
constexpr StringResource kStrings[] = {
    {IDS_NOT_A_WAVE_FILE, "This file cannot be loaded. Maybe not a .WAV file."},
    {IDS_NOTHING_TO_SAVE, "nothing to save"},
    {IDS_SAVE_AS_OWN_FILE, "not over its own file"},
};

// Value-initialised first, so the tables other than the strings stay empty.
const ResourceTables kTables = [] {
    ResourceTables tables{};
    tables.strings = kStrings;
    return tables;
}();

// A mono 16-bit file at 22050 frames per second with `frames` frames of a ramp.
std::string MonoWave(uint32_t frames)
{
    // Two bytes per frame, low byte first, counting up from 0; the pattern repeats after 65536
    // frames.
    std::string samples;
    for (uint32_t i = 0; i < frames; ++i) {
        samples += static_cast<char>(i);
        samples += static_cast<char>(i >> 8);
    }
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // The RIFF size of 36 plus the samples covers "WAVE" (4), the format chunk (8 + 16) and the
    // data chunk's header (8). With the 8 bytes before it, the samples start at offset 44. 1000
    // frames give 2000 sample bytes and a RIFF size of 2036.
    return "RIFF" + u32(uint32_t(36 + samples.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) + u32(22050) +
           u32(44100) + u16(2) + u16(16) + "data" + u32(uint32_t(samples.size())) + samples;
}

// Answers message boxes while it lives: "Yes" to the file dialog's replace question, the default button
// to any other box, which it records.
class BoxAnswers {
public:
    explicit BoxAnswers(ModalSeen* seen) : m_seen(seen)
    {
        // A modal box blocks the call under test but runs its own event loop, in which this timer
        // still fires. The timer is a member, so the callback cannot outlive the captured object.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The file dialog is no QMessageBox, so the cast yields null for it and the tick does
            // nothing.
            if (!box || !box->isVisible()) return;
            // Answered without being recorded, so a test can still assert that no other box was
            // shown after replacing a file.
            if (box->text().contains("already exists")) {
                box->button(QMessageBox::Yes)->click();
                return;
            }
            *m_seen = {true, box->windowTitle(), box->text(), int(box->icon()), {}};
            // The box was recorded before this click, which may close it. A box without a default
            // button gets its first one.
            box->defaultButton() ? box->defaultButton()->click() : box->buttons().front()->click();
        });
        m_timer.start(10);
    }

private:
    // Not owned; it must outlive this object.
    ModalSeen* m_seen;
    QTimer m_timer;
};

// File > Save As to path, every box after the file dialog answered; the last such box in *seen.
void SaveAs(CWaveDeskDoc& doc, const std::string& path, ModalSeen* seen)
{
    // Both answers must be in place before OnFileSaveAs, which does not return until its dialogs
    // are closed. The timer stops when this object goes out of scope.
    BoxAnswers answers(seen);
    const QString name = QString::fromStdString(path);
    AnswerNextFileDialog(name);
    doc.OnFileSaveAs();
}

// Gives each test its own application object, string table and folders, with the recent file list
// starting out empty.
class WaveDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the application loads its profile settings, so that they come from the
        // temporary folder and not from the configuration of whoever runs the tests.
        setenv("XDG_CONFIG_HOME", m_config.Path("").c_str(), 1);
        AfxRegisterResources(kTables);
        m_app = std::make_unique<CWinApp>("WaveDocTest");
        m_app->LoadStdProfileSettings(4);
    }
    void TearDown() override
    {
        // The application goes before the resources it was created with, the reverse of SetUp.
        m_app.reset();
        AfxResetResources();
    }

    // Nobody else may hold the file: an exclusive writer can open it.
    static bool FileIsFree(const std::string& path)
    {
        CFile probe;
        return probe.Open(path, CFile::modeReadWrite | CFile::shareExclusive);
    }

    // Kept apart from m_dir because two tests count the entries of m_dir, and a settings file
    // there would upset the count.
    TempDir m_config;
    TempDir m_dir;
    std::unique_ptr<CWinApp> m_app;
};

TEST_F(WaveDocument, OpensAWaveFileByItsHeaderAndLetsItGo)
{
    const std::string path = m_dir.Write("22050-1-16.wav", MonoWave(1000));
    CWaveDeskDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));

    EXPECT_TRUE(doc.m_bLoaded);
    EXPECT_EQ(doc.m_waveInfo.nSamplesPerSec, 22050u);
    EXPECT_EQ(doc.m_waveInfo.dwDataOffset, 44u);
    EXPECT_EQ(doc.m_waveInfo.dwFrameCount, 1000u);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_EQ(doc.GetTitle(), "22050-1-16.wav");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ((*m_app->m_pRecentFileList)[0], path);
    // Checked while the document is still open: loading must not leave a handle that blocks an
    // exclusive writer.
    EXPECT_TRUE(FileIsFree(path));

    WaveFileInfo info{};
    ASSERT_TRUE(doc.GetWaveInfo(info));
    EXPECT_EQ(std::memcmp(&info, &doc.m_waveInfo, sizeof info), 0);
}

TEST_F(WaveDocument, ReopensItsSampleSourceWhenTheFileChanged)
{
    const std::string path = m_dir.Write("grows.wav", MonoWave(1000));
    CWaveDeskDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    ASSERT_NE(doc.GetSampleSource(), nullptr);
    EXPECT_EQ(doc.GetSampleSource()->FrameCount(), 1000);

    m_dir.Write("grows.wav", MonoWave(3000));
    EXPECT_EQ(doc.GetSampleSource()->FrameCount(), 1000) << "the held file until told";
    // Reopening renews the sample source and the header record together; both must report 3000
    // frames.
    ASSERT_TRUE(doc.ReopenSampleSource());
    EXPECT_EQ(doc.GetSampleSource()->FrameCount(), 3000);
    EXPECT_EQ(doc.m_waveInfo.dwFrameCount, 3000u);

    // The two failures differ: content that is no wave file returns false, while a missing file
    // throws CFileException. After either, the document keeps the 3000 frames it last read.
    m_dir.Write("grows.wav", "no longer a wave file, but long enough to be read as one");
    EXPECT_FALSE(doc.ReopenSampleSource());
    EXPECT_EQ(doc.GetSampleSource()->FrameCount(), 3000) << "the last good source stays";
    std::remove(path.c_str());
    EXPECT_THROW(doc.ReopenSampleSource(), CFileException);
    EXPECT_EQ(doc.m_waveInfo.dwFrameCount, 3000u);
}

TEST_F(WaveDocument, RefusesATextFileWithTheNotAWaveMessage)
{
    const std::string path = m_dir.Write("notes.wav", "These are notes, not samples; more than 36 bytes of them.");
    CWaveDeskDoc doc;
    ModalSeen seen;
    // Queued before the call because the message box is modal and would otherwise wait for a user.
    AnswerNextMessageBox({}, &seen);
    EXPECT_FALSE(doc.OnOpenDocument(path.c_str()));

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QString::fromStdString(path) + "\nThis file cannot be loaded. Maybe not a .WAV file.");
    EXPECT_EQ(seen.icon, int(QMessageBox::Information));
    EXPECT_FALSE(doc.m_bLoaded);
    // An empty first entry means that the refused file was not added to the recent list.
    EXPECT_TRUE((*m_app->m_pRecentFileList)[0].empty());
    EXPECT_TRUE(FileIsFree(path));
}

TEST_F(WaveDocument, ReportsFilesThatCannotBeOpened)
{
    const std::string wave = m_dir.Write("held.wav", MonoWave(10));
    // Held open for the whole loop. This opener denies nothing to others, so the refusal has to
    // come from the document's own way of opening the file.
    CFile writer(wave, CFile::modeWrite | CFile::shareDenyNone);  // another opener is writing to it

    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {m_dir.Path("missing.wav"), "missing"},
        {m_dir.Path("no-such-folder/a.wav"), "bad path"},
        {wave, "open for writing elsewhere"},
        {m_dir.Path(""), "a folder"},
    };
    for (const Case& c : cases) {
        // A fresh document per case, so that no state carries over from the failure before.
        CWaveDeskDoc doc;
        ModalSeen seen;
        AnswerNextMessageBox({}, &seen);
        EXPECT_FALSE(doc.OnOpenDocument(c.path.c_str())) << c.why;
        EXPECT_TRUE(seen.shown) << c.why;
        EXPECT_FALSE(seen.text.isEmpty()) << c.why;
        // A file that cannot be opened must get a different message from one that opens but has no
        // wave header.
        EXPECT_FALSE(seen.text.endsWith("This file cannot be loaded. Maybe not a .WAV file.")) << c.why;
        EXPECT_FALSE(doc.m_bLoaded) << c.why;
    }
    EXPECT_TRUE((*m_app->m_pRecentFileList)[0].empty());
}

TEST_F(WaveDocument, NewDocumentHoldsNoFile)
{
    CWaveDeskDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(doc.m_bLoaded);
    WaveFileInfo info{};
    info.nChannels = 7;
    EXPECT_FALSE(doc.GetWaveInfo(info));
    EXPECT_EQ(info.nChannels, 7);  // untouched

    // Saving it asks for no name and writes nothing.
    ModalSeen seen;
    // No file dialog answer is queued here, just one for the message box, since a document without
    // a file must be refused before a name is asked for.
    AnswerNextMessageBox({}, &seen);
    EXPECT_FALSE(doc.DoSave(nullptr));
    EXPECT_EQ(seen.text, "nothing to save");
}

TEST_F(WaveDocument, SaveLeavesTheFileAlone)
{
    const std::string bytes = MonoWave(300);
    const std::string path = m_dir.Write("a.wav", bytes);
    struct stat before {};
    ::stat(path.c_str(), &before);

    CWaveDeskDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    // Saving under the document's own name reports success without writing.
    EXPECT_TRUE(doc.DoSave(doc.GetPathName().c_str()));

    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(TempDir::Read(path), bytes);
    // The nanoseconds are compared as well, since a rewrite with the same bytes within the same
    // second would leave the content and the seconds equal.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
}

TEST_F(WaveDocument, SaveAsWritesAByteCopyAndRenamesTheDocument)
{
    // The extra eight bytes lie beyond the RIFF size that MonoWave declares, so a copy limited to
    // the declared size would lose them.
    const std::string bytes = MonoWave(5000) + "LIST" + std::string(4, '\0');  // trailing chunk copied too
    const std::string path = m_dir.Write("a.wav", bytes);
    // The target exists already, so the file dialog's replace question can come up; BoxAnswers
    // says yes to it and leaves the record empty.
    const std::string copy = m_dir.Write("b.wav", "an older file that the copy replaces");
    CWaveDeskDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));

    ModalSeen seen;
    SaveAs(doc, copy, &seen);
    EXPECT_FALSE(seen.shown) << seen.text.toStdString();

    EXPECT_EQ(TempDir::Read(copy), bytes);
    EXPECT_EQ(TempDir::Read(path), bytes);
    EXPECT_EQ(doc.GetPathName(), copy);
    // The two entries are a.wav and b.wav; a leftover working file would make three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path("")), {}), 2) << "no temporary left";
}

TEST_F(WaveDocument, SaveAsRefusesTheDocumentsOwnFileHoweverNamed)
{
    const std::string bytes = MonoWave(64);
    const std::string path = m_dir.Write("own.wav", bytes);
    std::filesystem::create_symlink(path, m_dir.Path("link.wav"));
    CWaveDeskDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));

    // The same file by its plain path, through a symbolic link and with a redundant "./".
    // Comparing the names as text would miss the last two, and writing to any of them would
    // overwrite the source of the copy.
    for (const std::string& name : {path, m_dir.Path("link.wav"), m_dir.Path("./own.wav")}) {
        ModalSeen seen;
        SaveAs(doc, name, &seen);
        EXPECT_EQ(seen.text, "not over its own file") << name;
        EXPECT_EQ(TempDir::Read(path), bytes) << name;
        EXPECT_EQ(doc.GetPathName(), path);
    }
}

TEST_F(WaveDocument, AFailedSaveAsLeavesTheTargetUntouched)
{
    const std::string path = m_dir.Write("a.wav", MonoWave(64));
    CWaveDeskDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.c_str()));
    std::filesystem::remove(path);  // the source is gone: the copy cannot be made

    const std::string target = m_dir.Write("keep.wav", "precious");
    ModalSeen seen;
    AnswerNextMessageBox({}, &seen);
    // Called directly, past the file dialog, so the error message is the one box to answer.
    EXPECT_FALSE(doc.OnSaveDocument(target.c_str()));
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(TempDir::Read(target), "precious");
    // a.wav was removed above, so keep.wav is the single entry expected.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path("")), {}), 1) << "no temporary left";
}

}  // namespace
