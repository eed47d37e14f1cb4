// Staged outputs: both put in place or neither, whatever fails when, and every temporary found by a
// stop at once however many are open.
#include "TempDir.h"
#include "denoise/StagedOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void Stage(StagedOutput& output, const std::string& bytes) { output.File().Write(bytes.data(), UINT(bytes.size())); }

// A second rename that fails after the checks passed gives the first target back what it held, or
// takes away the file it created: the second's folder went away, or its target became a folder.
TEST(StagedOutput, ASecondRenameThatFailsPutsTheFirstBack)
{
    struct Case {
        bool firstExisted;
        bool folderRemoved;  // else the target became a folder
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(std::string(c.firstExisted ? "an earlier first target, " : "a new first target, ") +
                     (c.folderRemoved ? "the second's folder removed" : "the second's target became a folder"));
        TempDir dir;
        fs::create_directory(dir.Path("sub"));
        if (c.firstExisted) dir.Write("n.wav", "earlier noise");
        {
            StagedOutput noise(dir.Path("n.wav")), coherent(dir.Path("sub/c.wav"));
            Stage(noise, "new noise");
            Stage(coherent, "new coherent");
            noise.File().Close();
            coherent.File().Close();
            if (c.folderRemoved) {
                fs::remove_all(dir.Path("sub"));
            } else {
                fs::create_directory(dir.Path("sub/c.wav"));
                dir.Write("sub/c.wav/inside", "x");
            }
            const auto why = RenameBoth(noise, coherent);
            ASSERT_TRUE(why.has_value());
            EXPECT_NE(why->find("c.wav could not be replaced"), std::string::npos) << *why;
            EXPECT_NE(why->find("No output was replaced."), std::string::npos) << *why;
        }
        if (c.firstExisted)
            EXPECT_EQ(TempDir::Read(dir.Path("n.wav")), "earlier noise");
        else
            EXPECT_FALSE(fs::exists(dir.Path("n.wav")));
        std::vector<std::string> expected = {"n.wav", "sub"};
        if (!c.firstExisted) expected.erase(expected.begin());
        if (c.folderRemoved) expected.pop_back();
        EXPECT_EQ(Listing(dir.Path("")), expected) << "no temporary is left";
        if (!c.folderRemoved) {
            EXPECT_EQ(Listing(dir.Path("sub")), std::vector<std::string>{"c.wav"});
        }
    }
}

// More temporaries than any fixed table would hold: a stop at once still finds every one.
TEST(StagedOutput, AStopAtOnceRemovesEveryOpenTemporary)
{
    constexpr int kOutputs = 600;
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < kOutputs + 64) {
        if (limit.rlim_max < kOutputs + 64) GTEST_SKIP() << "this process may not open " << kOutputs << " files";
        limit.rlim_cur = kOutputs + 64;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    }
    TempDir dir;
    std::vector<std::unique_ptr<StagedOutput>> outputs;
    for (int k = 0; k < kOutputs; ++k)
        outputs.push_back(std::make_unique<StagedOutput>(dir.Path("out" + std::to_string(k) + ".wav")));
    ASSERT_EQ(Listing(dir.Path("")).size(), size_t(kOutputs));
    RemoveStagedFilesNow();
    EXPECT_TRUE(Listing(dir.Path("")).empty()) << Listing(dir.Path("")).size() << " temporaries left";
}

// A folder made read-only while the outputs were written: neither is put in place, and the
// temporary that can no longer be removed is emptied. Run as another user, since the superuser may
// write any folder.
TEST(StagedOutput, AFolderMadeReadOnlyDuringTheRunReplacesNeither)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser to act as another user (nobody) in a child process";
    TempDir dir;
    ::chmod(dir.Path("").c_str(), 0755);
    for (const char* folder : {"a", "b"}) {
        fs::create_directory(dir.Path(folder));
        ASSERT_EQ(::chown(dir.Path(folder).c_str(), kNobody, kNobody), 0);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(10);
        dir.Write("b/n.wav", "earlier noise");
        bool refused = false;
        {
            StagedOutput noise(dir.Path("b/n.wav")), coherent(dir.Path("a/c.wav"));
            Stage(noise, "new noise");
            Stage(coherent, std::string(100000, 'c'));
            ::chmod(dir.Path("a").c_str(), 0555);
            const auto why = CommitBoth(noise, coherent);
            refused = why && why->find("a/c.wav cannot be replaced: its folder") != std::string::npos;
        }
        ::_exit(refused ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become nobody; 11: the commit was not refused";
    EXPECT_EQ(TempDir::Read(dir.Path("b/n.wav")), "earlier noise");
    EXPECT_EQ(Listing(dir.Path("b")), std::vector<std::string>{"n.wav"});
    const std::vector<std::string> left = Listing(dir.Path("a"));
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(fs::file_size(dir.Path("a") + "/" + left[0]), 0u) << "the temporary's space is given back";
}

}  // namespace
