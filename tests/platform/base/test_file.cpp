// The file layer: reads, writes, errors with their causes, and share modes between openers.
#include "platform/base/File.h"

#include "TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Others may read beside an open document but not write.
constexpr UINT kDocumentOpen = CFile::modeRead | CFile::shareDenyWrite;
constexpr UINT kRunInput = CFile::modeRead | CFile::shareDenyNone;
// Creating without modeNoTruncate empties an existing file, so the share check has to come before
// the truncation.
constexpr UINT kRunOutput = CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive;

TEST(File, ReadReturnsShortCountAtTheEndAndZeroAfter)
{
    TempDir dir;
    CFile file(dir.Write("five.bin", "abcde"), CFile::modeRead);
    char buffer[8];
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    // Only two of the five bytes are left, so a request for eight returns 2 without an error. The
    // next read returns 0, which marks the end.
    EXPECT_EQ(file.Read(buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(file.Read(buffer, 8), 0u);
}

TEST(File, WriteSeekAndLength)
{
    TempDir dir;
    const std::string path = dir.Path("out.bin");
    {
        // The inner scope ends the file's use before its contents are read back from disk by path.
        CFile file(path, CFile::modeCreate | CFile::modeReadWrite);
        file.Write("0123456789", 10);
        EXPECT_EQ(file.GetPosition(), 10);
        EXPECT_EQ(file.Seek(2, CFile::begin), 2);
        file.Write("xy", 2);
        file.StartWriteBack();  // moves nothing
        EXPECT_EQ(file.GetPosition(), 4);
        // One before the end of ten bytes is offset 9, the base of the relative seek that follows.
        EXPECT_EQ(file.Seek(-1, CFile::end), 9);
        EXPECT_EQ(file.GetLength(), 10);
        // Beyond 31 bits a relative seek still goes forward.
        EXPECT_EQ(file.Seek(int64_t{0xFFFFFFFF}, CFile::current), int64_t{0xFFFFFFFF} + 9);
        file.Close();
        EXPECT_FALSE(file.IsOpen());
    }
    // "xy" replaced only offsets 2 and 3. The far seek wrote nothing, so the file is still ten
    // bytes long.
    EXPECT_EQ(TempDir::Read(path), "01xy456789");
}

TEST(File, WriteBackOfAPipeIsNothing)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    CFile reader(ends[0]), writer(ends[1]);
    writer.Write("ab", 2);
    // A pipe has no file data to bring to disk, so the call must neither throw nor disturb the two
    // bytes waiting for the reader.
    writer.StartWriteBack();
    char buffer[2];
    EXPECT_EQ(reader.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
}

TEST(File, CreateTruncatesUnlessNoTruncate)
{
    TempDir dir;
    const std::string path = dir.Write("old.bin", "old contents");
    // The temporary is closed within the statement, so the read on the next line sees the finished
    // file.
    CFile(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite).Close();
    EXPECT_EQ(TempDir::Read(path), "old contents");
    CFile(path, CFile::modeCreate | CFile::modeWrite).Close();
    EXPECT_EQ(TempDir::Read(path), "");
}

TEST(File, OpenFailuresCarryCauseAndPath)
{
    TempDir dir;
    CFile file;
    CFileException error;
    const std::string missing = dir.Path("missing.wav");
    // Given an exception object, Open returns FALSE and fills it in; the constructor at the end of
    // this test throws for the same failure.
    EXPECT_FALSE(file.Open(missing, CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_strFileName, missing);
    EXPECT_NE(error.GetErrorMessage().find(missing), std::string::npos);

    EXPECT_FALSE(file.Open(dir.Path(""), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);  // a folder is not a file

    EXPECT_THROW(CFile(missing, CFile::modeRead), CFileException);
}

TEST(File, UnreadableFileIsAccessDenied)
{
    // Permission bits don't stop root, so the open below would succeed and the test would fail.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    TempDir dir;
    const std::string path = dir.Write("locked.wav", "RIFF");
    chmod(path.c_str(), 0);
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(path, CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::accessDenied);
}

TEST(File, WriteToFullDiskIsDiskFull)
{
    // On Linux this device opens normally and fails each write for lack of space, so the error
    // comes from Write and not from the open.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP();
    CFile file("/dev/full", CFile::modeWrite);
    try {
        file.Write("x", 1);
        FAIL() << "a write to a full device must throw";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_cause, CFileException::diskFull);
    }
}

// The first file stays open while the second open is tried on the same path; secondOpens is the
// expected answer.
struct ShareCase {
    const char* name;
    UINT first;
    UINT second;
    bool secondOpens;
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class FileShare : public testing::TestWithParam<ShareCase> {};

TEST_P(FileShare, SecondOpenerIsAdmittedOnlyWhenCompatible)
{
    const ShareCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.Write("shared.wav", "keep me");
    // When the first mode creates, this open already empties the file, whatever happens to the
    // second.
    CFile first(path, c.first);
    CFile second;
    CFileException error;
    EXPECT_EQ(second.Open(path, c.second, &error), c.secondOpens ? TRUE : FALSE);
    if (!c.secondOpens) {
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    }
    first.Close();
    // This also runs after a refused open, so Abort has to accept a file that never opened.
    second.Abort();
    // A refused creating open must not have truncated the file.
    const bool truncated = (c.first & CFile::modeCreate) || (c.secondOpens && (c.second & CFile::modeCreate));
    // For OutputOverOpenDocument the refused second open leaves "keep me"; for
    // OutputOverOtherOutput the first open has already left the file empty.
    EXPECT_EQ(TempDir::Read(path), truncated ? "" : "keep me");
}

// Admission is checked in both directions. OutputOverRunInput is refused although the input denies
// nothing, because the newcomer asks for exclusive use of a file that is already open. The last
// argument turns the case names into test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, FileShare,
                         testing::Values(ShareCase{"DocumentThenRunInput", kDocumentOpen, kRunInput, true},
                                         ShareCase{"TwoDocuments", kDocumentOpen, kDocumentOpen, true},
                                         ShareCase{"OutputOverOpenDocument", kDocumentOpen, kRunOutput, false},
                                         ShareCase{"OutputOverRunInput", kRunInput, kRunOutput, false},
                                         ShareCase{"OutputOverOtherOutput", kRunOutput, kRunOutput, false},
                                         ShareCase{"ReaderOfOpenOutput", kRunOutput, kRunInput, false},
                                         ShareCase{"WriterBesideDenyNoneReader", kRunInput,
                                                   CFile::modeWrite | CFile::shareDenyNone, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(File, OutputNamingAnOpenInputInAnotherSpellingIsRefusedUntruncated)
{
    TempDir dir;
    const std::string input = dir.Write("input.wav", "samples");
    // A symbolic link can be resolved to the input's path, but a hard link is an equal name for
    // the same file. Comparing paths would miss it, so the clash has to be found by the file's own
    // identity.
    std::filesystem::create_symlink(input, dir.Path("link.wav"));
    std::filesystem::create_hard_link(input, dir.Path("hard.wav"));
    CFile in(input, kRunInput);
    for (const std::string& spelling : {dir.Path("link.wav"), dir.Path("hard.wav"), dir.Path("./input.wav")}) {
        CFile out;
        CFileException error;
        EXPECT_FALSE(out.Open(spelling, kRunOutput, &error)) << spelling;
        EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
    }
    EXPECT_EQ(TempDir::Read(input), "samples");
}

TEST(File, ClosingReleasesTheShare)
{
    TempDir dir;
    const std::string path = dir.Write("a.wav", "x");
    {
        // No Close here: the destructor at the end of the scope has to give up the share, or the
        // exclusive open below would be refused.
        CFile doc(path, kDocumentOpen);
    }
    CFile out;
    EXPECT_TRUE(out.Open(path, kRunOutput));
}

}  // namespace
