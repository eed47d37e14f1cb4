// "-" as the tool's input and coherent output: the same samples as a run on files, and never a file
// named "-"; a reader that goes away ends the run with a message and a failure.
#include "TempDir.h"
#include "ToolRun.h"
#include "WavFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Builds interleaved stereo, so the loop makes two values per frame. The remainder term adds a
// spread of -200 to 200 to the sine, which keeps samples within about 3200 of zero. At i = 1 the
// sine gives 30, 7919 % 401 is 300, and the sample is 130.
std::string Tone(int frames, int bits)
{
    WavLayout layout;
    layout.bits = bits;
    layout.channels = 2;
    for (int i = 0; i < frames * 2; ++i)
        layout.samples.push_back(static_cast<int32_t>(std::lround(3000 * std::sin(0.01 * i) + (i * 7919 % 401) - 200)));
    return WavBytes(layout);
}

TEST(ToolStreams, StandardInputAndOutputGiveTheFileRunsSamples)
{
    TempDir dir;
    dir.Write("in.wav", Tone(20000, 16));
    ASSERT_EQ(RunTool(dir, {"-q", "in.wav", "c.wav", "n.wav"}).exitCode, 0);
    const std::string coherent = TempDir::Read(dir.Path("c.wav"));
    const std::string noise = TempDir::Read(dir.Path("n.wav"));
    struct Case {
        const char* command;  // run in the folder through the shell
    };
    // The commands differ in where the coherent output goes, but each leaves it in out.wav and the
    // noise in sn.wav, so the loop can compare fixed names.
    const Case cases[] = {
        {"cat in.wav | \"$TOOL\" -q - sc.wav sn.wav && cp sc.wav out.wav"},
        {"\"$TOOL\" -q in.wav - sn.wav > out.wav"},
        {"cat in.wav | \"$TOOL\" -q - - sn.wav | cat > out.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string command =
            "cd " + Quote(dir.Path("")) + " && TOOL=" + Quote(WAVEDESK_DENOISE) + " && " + c.command;
        ASSERT_EQ(std::system(command.c_str()), 0);
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole sound files.
        EXPECT_TRUE(TempDir::Read(dir.Path("out.wav")) == coherent);
        EXPECT_TRUE(TempDir::Read(dir.Path("sn.wav")) == noise);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("-")));
        // Without the removal a later case that wrote nothing could pass on the files of the one
        // before.
        std::filesystem::remove(dir.Path("out.wav"));
        std::filesystem::remove(dir.Path("sn.wav"));
    }
}

TEST(ToolStreams, AStreamThatCannotBeUsedIsRefusedAndNothingIsNamedDash)
{
    TempDir dir;
    dir.Write("in.wav", Tone(20000, 16));
    dir.Write("n.wav", "an earlier output");
    struct Case {
        const char* command;
        int exitCode;
        const char* message;
    };
    const Case cases[] = {
        {"\"$TOOL\" in.wav c.wav - > /dev/null", 2, "the noise output must be a file"},
        {"printf 'not audio' | \"$TOOL\" - c.wav n.wav", 1, "standard input: not an audio file that can be read"},
        {"\"$TOOL\" - c.wav n.wav < /dev/null", 1, "standard input: not an audio file that can be read"},
        // The reader takes the header and goes: the run fails and the noise output stays as it was.
        {"\"$TOOL\" in.wav - n.wav | head -c 10 > /dev/null; exit ${PIPESTATUS[0]}", 1,
         "standard output was closed by its reader"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The braces put the whole command under one redirection, so messages from any part of a
        // pipeline reach err.txt.
        const std::string command = "cd " + Quote(dir.Path("")) + " && TOOL=" + Quote(WAVEDESK_DENOISE) + " && { " +
                                    c.command + "; } 2> err.txt";
        // Bash is named because PIPESTATUS is its own array: in the last case it yields the tool's
        // status where the pipeline's would be that of head.
        const int status = std::system(("bash -c " + Quote(command)).c_str());
        // A shell ended by a signal has no exit status; -1 matches no expected code.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode);
        const std::string err = TempDir::Read(dir.Path("err.txt"));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path("-")));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("c.wav")));
        EXPECT_EQ(TempDir::Read(dir.Path("n.wav")), "an earlier output");
    }
}

}  // namespace
