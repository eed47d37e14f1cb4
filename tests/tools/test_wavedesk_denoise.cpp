// wavedesk-denoise as a user runs it: exit codes and messages for bad arguments, --info, refused
// output paths that leave the input untouched, a run's outputs, and failed or stopped runs that
// leave earlier outputs as they were.
#include "TempDir.h"
#include "ToolRun.h"
#include "WavFixture.h"
#include "wave/WaveHeader.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Sorted because directory iteration has no fixed order, so two listings can be compared directly.
// Names starting with a dot are included, which makes a forgotten temporary show up as a
// difference; the contents of subfolders are not.
std::vector<std::string> Listing(const TempDir& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path(""))) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names of the output temporaries in dir (".NAME.XXXXXX").
std::vector<std::string> Temporaries(const TempDir& dir, const std::string& folder = "")
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path(folder))) {
        const std::string name = entry.path().filename().string();
        // The two excluded names hold captured output streams, not output temporaries. The
        // stopped-run test opens .stderr in the same folder while it counts temporaries, so
        // counting that file would send the signal too early.
        if (name.starts_with(".") && name != ".stdout" && name != ".stderr") names.push_back(name);
    }
    return names;
}

// Makes frames * channels interleaved values from one running index. The amplitude drops to 50 for
// 8 bits so that the sample fits, and the remainder adds 0 to 10. With 16 bits, i = 1 gives 399
// from the sine plus 37 % 11 = 4, so 403.
std::string ToneWav(int frames, int channels = 1, int bits = 16)
{
    WavLayout layout;
    layout.bits = bits;
    layout.channels = channels;
    for (int i = 0; i < frames * channels; ++i)
        layout.samples.push_back(static_cast<int32_t>((bits == 8 ? 50 : 8000) * std::sin(i * 0.05)) + (i * 37) % 11);
    return WavBytes(layout);
}

// Each option row is run with a valid input and two output names, so the option is what the tool
// objects to. Besides the exit code and the message, the folder must still hold just the input:
// arguments are judged before any output is created.
TEST(Tool, BadArgumentsExitWith2AndTheDialogsMessages)
{
    struct Case {
        std::vector<std::string> options;
        const char* message;
    };
    // Some limits follow from another option, whichever comes first on the command line:
    // --time-shift may reach 511 at window 512, and --bell-reach-log2 stops at 10 for window 256
    // even though the window is given after it. The row with --window 16 alone expects a --shifts
    // message, so the shifts in force without that option are checked against the window too.
    const Case cases[] = {
        {{"--window", "100"}, "--window: Please enter a power of two between 16 and 4096."},
        {{"--window", "8"}, "--window: Please enter an integer between 16 and 4096."},
        {{"--window", "1k"}, "--window: Please enter an integer."},
        {{"--preset", "3"}, "--preset: Please enter an integer between 1 and 2."},
        {{"--energy-threshold", "1.5"}, "--energy-threshold: Please enter a number between 0 and 1."},
        {{"--entropy-ratio", "-0.1"}, "--entropy-ratio: Please enter a number between 0 and 1."},
        {{"--entropy", "half"}, "--entropy: Please enter a number."},
        {{"--entropy", "nan"}, "--entropy: Please enter a number."},
        {{"--bell-reach-log2", "13", "--window", "4096"},
         "--bell-reach-log2: Please enter an integer between 2 and 12."},
        {{"--bell-reach-log2", "11", "--window", "256"},
         "--bell-reach-log2: Please enter an integer between 2 and 10."},
        {{"--time-shift", "2049"}, "--time-shift: Please enter an integer between 0 and 2048."},
        {{"--time-shift", "512", "--window", "512"}, "--time-shift: Please enter an integer between 0 and 511."},
        {{"--shifts", "512"}, "--shifts: Only shifts smaller than 1/2 window width are possible."},
        {{"--shifts", "40000"}, "--shifts: Only shifts smaller than 1/2 window width are possible."},
        {{"--shifts", "12a 19"}, "--shifts: Please enter the frequency shifts as whole numbers separated by blanks."},
        {{"--window", "16"}, "--shifts: Only shifts smaller than 1/2 window width are possible."},
        {{"--start", "-1", "--length", "10"}, "--start: Please enter an integer between 0 and 2147483647."},
        {{"--length", "0"}, "--length: Please enter an integer between 1 and 2147483647."},
        {{"--start", "10"}, "--length"},
        {{"--frobnicate"}, "wavedesk-denoise: unknown option: --frobnicate."},
        // The parser's own texts ("At Most 1 required but received 2") are said in the tool's words.
        {{"--window", "512", "--window", "1024"},
         "wavedesk-denoise: --window takes one value; it was given more than one."},
        {{"--format", "mp3"}, "wavedesk-denoise: --format: expected same, wav or flac; got \"mp3\"."},
    };
    TempDir dir;
    dir.Write("in.wav", ToneWav(3000));
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        // The paths go after the options, so an option that lacks its value or is unknown stands
        // before them as a user would type it.
        args.insert(args.end(), {"in.wav", "c.wav", "n.wav"});
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Listing(dir), std::vector<std::string>{"in.wav"}) << c.message;
    }
    // Wrong numbers of paths and options that do not go together. The first element is spelled out
    // as a vector because the list's element type is deduced from it; the bare inner braces have
    // no type of their own.
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"in.wav", "c.wav"},
                                                 {"in.wav", "c.wav", "n.wav", "extra.wav"},
                                                 {"--info", "--out-dir", "out", "in.wav"},
                                                 {"--json", "in.wav"}}) {
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.exitCode, 2) << args.size();
        EXPECT_FALSE(run.err.empty());
    }
}

// Help that was asked for is a success and goes to standard output, unlike the usage errors above,
// which exit with 2 and write to standard error.
TEST(Tool, HelpListsTheOptions)
{
    TempDir dir;
    const ToolRun run = RunTool(dir, {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option :
         {"--window", "--preset", "--bell-reach-log2", "--energy-threshold", "--entropy", "--entropy-ratio", "--shifts",
          "--time-shift", "--start", "--length", "--quiet", "--info"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// Compares the whole text, so a changed label, order or number format fails here. A single file
// gets no "file:" line; the test with two files covers that heading.
TEST(Tool, InfoPrintsTheRecordInFieldOrder)
{
    TempDir dir;
    WavLayout layout;
    layout.channels = 2;
    layout.samples.assign(2 * 5, 1);
    layout.samples.push_back(0);  // half a frame: not counted
    // The explicit length keeps the zero bytes, at which a plain literal would end. The chunk is 8
    // bytes of header, 3 of content and a pad byte, and the RIFF size counts them all: 36 + 22 +
    // 12 = 70.
    layout.trailingChunk = std::string("LIST\3\0\0\0abc\0", 12);
    dir.Write("stereo.wav", WavBytes(layout));
    const ToolRun run = RunTool(dir, {"--info", "stereo.wav"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The data is 22 bytes, five frames of 4 bytes and a half one, so the frame count is 22 / 4
    // rounded down. The duration is 5 / 8000 = 0.000625 s, printed as 0.001.
    EXPECT_EQ(run.out, "ckidRiff: RIFF\n"
                       "cksizeRiff: 70\n"
                       "fccWave: WAVE\n"
                       "ckidFmt: fmt \n"
                       "cksizeFmt: 16\n"
                       "wFormatTag: 1\n"
                       "nChannels: 2\n"
                       "nSamplesPerSec: 8000\n"
                       "nAvgBytesPerSec: 32000\n"
                       "nBlockAlign: 4\n"
                       "wBitsPerSample: 16\n"
                       "dwDataOffset: 44\n"
                       "dwFrameCount: 5\n"
                       "container: WAV (Microsoft)\n"
                       "encoding: Signed 16 bit PCM\n"
                       "channels: 2\n"
                       "rate: 8000\n"
                       "frames declared: 5\n"
                       "frames held: 5\n"
                       "duration: 0.001 s\n");
}

// A file with fewer frames than declared is still described: the exit code stays 0 and the warning
// goes to standard error, which keeps standard output fit for parsing.
TEST(Tool, InfoDescribesSeveralFilesAndWarnsOfFramesTheDataDoesNotHold)
{
    TempDir dir;
    WavLayout layout;
    layout.samples.assign(8000, 1);
    std::string cut = WavBytes(layout);
    cut.resize(44 + 2 * 3000);  // a second declared, 3000 frames held
    dir.Write("cut.wav", cut);
    dir.Write("whole.wav", WavBytes(layout));
    ToolRun run = RunTool(dir, {"--info", "cut.wav", "whole.wav"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("file: cut.wav\n"), 0u) << run.out;
    // The duration comes from the frames held, 3000 / 8000 = 0.375 s, and not from the 8000
    // declared. The blank line between the two records is part of the expected text.
    EXPECT_NE(run.out.find("frames declared: 8000\nframes held: 3000\nduration: 0.375 s\n\nfile: whole.wav\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "wavedesk-denoise: warning: cut.wav declares 8000 frames, but its data holds 3000.\n");

    dir.Write("text.bin", "just text");
    // A good file before a bad one: the first still gets its record, the second gets an object
    // with an error on standard output, and the exit code reports that one failed.
    run = RunTool(dir, {"--info", "--json", "whole.wav", "text.bin"});
    EXPECT_EQ(run.exitCode, 1);
    // Each file's JSON object ends with a line break, so the text up to the first one is the whole
    // record of whole.wav.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "{\"file\":\"whole.wav\",\"container\":\"WAV (Microsoft)\",\"encoding\":\"Signed 16 bit PCM\","
              "\"channels\":1,\"rate\":8000,\"frames_declared\":8000,\"frames_held\":8000,\"duration_seconds\":1.000,"
              "\"header\":{\"wFormatTag\":1,\"nChannels\":1,\"nSamplesPerSec\":8000,\"nAvgBytesPerSec\":16000,"
              "\"nBlockAlign\":2,\"wBitsPerSample\":16,\"dwDataOffset\":44,\"dwFrameCount\":8000}}");
    EXPECT_NE(run.out.find("{\"file\":\"text.bin\",\"error\":\"text.bin: not an audio file"), std::string::npos)
        << run.out;
}

TEST(Tool, InfoRefusals)
{
    TempDir dir;
    dir.Write("text.wav", "RIFF\0\0\0\0AVI LIST");
    ToolRun run = RunTool(dir, {"--info", "text.wav"});
    EXPECT_EQ(run.exitCode, 1);
    // The complete error text is compared, and standard output must be empty: without --json a
    // file that cannot be described leaves nothing there.
    EXPECT_EQ(run.err, "wavedesk-denoise: text.wav: not an audio file that can be read (Format not recognised.)\n");
    EXPECT_TRUE(run.out.empty());

    run = RunTool(dir, {"--info", "missing.wav"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("missing.wav"), std::string::npos) << run.err;
    // The system's reason is looked for as well as the name, so a missing file is told apart from
    // one whose format is not recognised.
    EXPECT_NE(run.err.find("No such file"), std::string::npos) << run.err;
}

// Every spelling of the input, or of the other output, is refused before any file is created.
TEST(Tool, OutputPathsNamingTheInputOrEachOtherAreRefused)
{
    TempDir dir;
    const std::string original = ToneWav(5000);
    dir.Write("in.wav", original);
    // The folder has to exist for "sub/../in.wav" to resolve at all.
    fs::create_directory(dir.Path("sub"));
    fs::create_symlink("in.wav", dir.Path("link.wav"));
    // A hard link shares the file but not the path, so resolving paths cannot reveal that hard.wav
    // is the input; that takes a comparison of the files' identity.
    fs::create_hard_link(dir.Path("in.wav"), dir.Path("hard.wav"));
    // Neither this link's target nor the link's resolved file exists, so there is no file identity
    // to compare: the last case needs the link resolved to a path that is yet to be created.
    fs::create_symlink("nowhere.wav", dir.Path("dangling.wav"));
    // Taken after the links are made, so the comparison below covers them too: a link replaced by
    // another name or a new output changes the listing.
    const auto before = Listing(dir);
    struct Case {
        std::vector<std::string> paths;
        const char* message;
    };
    const Case cases[] = {
        {{"in.wav", "in.wav", "n.wav"}, "coherent output file is identical with input file"},
        {{"in.wav", "./in.wav", "n.wav"}, "coherent output file is identical with input file"},
        {{"in.wav", "sub/../in.wav", "n.wav"}, "coherent output file is identical with input file"},
        {{"in.wav", "c.wav", dir.Path("in.wav")}, "noise output file is identical with input file"},
        {{"in.wav", "link.wav", "n.wav"}, "coherent output file is identical with input file"},
        {{"link.wav", "c.wav", "hard.wav"}, "noise output file is identical with input file"},
        {{"in.wav", "c.wav", "c.wav"}, "noise output file is identical with coherent output file"},
        {{"in.wav", "c.wav", "sub/../c.wav"}, "noise output file is identical with coherent output file"},
        {{"in.wav", "dangling.wav", "nowhere.wav"}, "noise output file is identical with coherent output file"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(dir, c.paths);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The content is checked apart from the listing, because an input truncated or overwritten
        // in place would keep its name.
        EXPECT_EQ(TempDir::Read(dir.Path("in.wav")), original);
        EXPECT_EQ(Listing(dir), before) << "nothing created";
    }
}

// Two runs on a stereo input, the whole of it and then a selection. The second names the same
// outputs as the first, so it also shows that a run with three paths replaces existing outputs
// without --force.
TEST(Tool, RunWritesBothOutputsOfTheInputsLengthAndLeavesTheInput)
{
    TempDir dir;
    const std::string original = ToneWav(6000, 2, 16);
    dir.Write("in.wav", original);
    ToolRun run = RunTool(dir, {"--quiet", "in.wav", "c.wav", "n.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The timing line appears only on request: the second run sets the environment variable and
    // expects it.
    EXPECT_EQ(run.err.find("BENCH_COMPUTE_S="), std::string::npos);
    EXPECT_EQ(TempDir::Read(dir.Path("in.wav")), original);
    for (const char* output : {"c.wav", "n.wav"}) {
        const WrittenWav w = DecodeWritten(TempDir::Read(dir.Path(output)), 16);
        // Samples are counted over both channels: 6000 frames of two make 12000, and at 2 bytes
        // each 24000 bytes of data.
        EXPECT_EQ(w.samples.size(), 12000u) << output;
        EXPECT_EQ(w.dataBytes, 24000u) << output;
    }
    // The input's format fields are repeated in both headers.
    EXPECT_EQ(TempDir::Read(dir.Path("c.wav")).substr(20, 16), original.substr(20, 16));

    run = RunTool(dir, {"--quiet", "--start", "1000", "--length", "2500", "in.wav", "c.wav", "n.wav"},
                  "WAVEDESK_BENCH_COMPUTE=1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("BENCH_COMPUTE_S="), std::string::npos) << run.err;
    // The selection of 2500 stereo frames gives 5000 samples. The 12000 of the first run would
    // show that the output had not been replaced.
    EXPECT_EQ(DecodeWritten(TempDir::Read(dir.Path("n.wav")), 16).samples.size(), 5000u);
}

TEST(Tool, AnExtensibleInputGivesPlainPcmOutputsThatReadBack)
{
    TempDir dir;
    WavLayout layout;
    layout.bits = 24;
    layout.channels = 2;
    // The extensible format tag, with the sub-format saying integer PCM. The amplitude of 300000
    // below is beyond 16 bits, so the samples do use the 24-bit width.
    layout.formatTag = 0xFFFE;
    layout.subFormat = 1;
    for (int i = 0; i < 2 * 3000; ++i) layout.samples.push_back(static_cast<int32_t>(300000 * std::sin(i * 0.01)));
    dir.Write("in.wav", WavBytes(layout));
    ASSERT_EQ(RunTool(dir, {"--quiet", "in.wav", "c.wav", "n.wav"}).exitCode, 0);
    for (const char* output : {"c.wav", "n.wav"}) {
        // The 16-byte format chunk written has no room for the extension: the tag must say PCM.
        CFile file(dir.Path(output), CFile::modeRead);
        // Read back with the same header reader the program has, which checks that an output could
        // serve as an input. Zeroed first so that no field holds a chance value.
        WaveFileInfo info{};
        ASSERT_TRUE(ReadWaveHeader(file, info)) << output;
        EXPECT_EQ(info.wFormatTag, 1) << output;
        EXPECT_EQ(info.cksizeFmt, 16u) << output;
        EXPECT_EQ(info.nChannels, 2) << output;
        EXPECT_EQ(info.wBitsPerSample, 24) << output;
        EXPECT_EQ(info.dwFrameCount, 3000u) << output;
    }
}

// Every case must exit with 1, name the file or the reason, leave the folder's listing as it was,
// and leave earlier.wav untouched. Several cases pair that good output with a bad one, so neither
// output may be replaced unless both can be.
TEST(Tool, FileErrorsExitWith1)
{
    TempDir dir;
    WavLayout alawSpec;
    alawSpec.formatTag = 6;  // A-law: the WAV reader's to refuse
    alawSpec.bits = 8;
    alawSpec.samples.assign(100, 0);
    dir.Write("alaw.wav", WavBytes(alawSpec));
    dir.Write("text.wav", "not a wave file at all, just text");
    dir.Write("in.wav", ToneWav(3000));
    dir.Write("earlier.wav", "an earlier output");
    ASSERT_EQ(::mkfifo(dir.Path("fifo.wav").c_str(), 0644), 0);
    fs::create_directory(dir.Path("folder.wav"));
    // Two data chunks of 3 GiB (sparse): 3221225472 frames of 16-bit mono, more than an output holds.
    {
        // 3 GiB is 3221225472, which fits an unsigned 32-bit size but not a signed one.
        constexpr uint32_t kChunk = 3u << 30;
        WavLayout mono;
        // The two samples are 4 bytes that are cut off again below, so the head ends right after
        // the data chunk's header, whose size field already declares the full 3 GiB.
        mono.samples.assign(2, 0);
        mono.declaredDataBytes = kChunk;
        std::string head = WavBytes(mono);
        head.resize(head.size() - 4);
        head.replace(4, 4, "\xff\xff\xff\xff");  // a RIFF size that takes in both chunks
        dir.Write("huge.wav", head);
        // Growing the file leaves a hole that reads as zeros, so the sample data need not be
        // written out.
        fs::resize_file(dir.Path("huge.wav"), head.size() + kChunk);
        std::string second = "data";
        PutLe(second, kChunk, 4);
        std::ofstream(dir.Path("huge.wav"), std::ios::binary | std::ios::app) << second;
        // The file is now both chunks plus the 8 bytes of the second header. The product needs 64
        // bits: in 32 bits, 2 * 3221225472 would wrap to 2147483648 and cut the file short.
        fs::resize_file(dir.Path("huge.wav"), head.size() + 2 * uint64_t{kChunk} + 8);
    }
    struct Case {
        std::vector<std::string> paths;
        const char* message;
        // Text put in front of the tool's command. A wrapper such as timeout takes the tool as its
        // argument, whereas ulimit is a command of its own and so needs the semicolon.
        std::string env = "";  // shell commands before the tool's
    };
    // The frame limit in the second case follows from the 32-bit RIFF size, which also counts 36
    // bytes of header: (4294967295 - 36) / 2 rounds down to 2147483629. In the last case each
    // output would take 44 + 6000 bytes, more than four blocks whether the shell counts them as
    // 512 or 1024 bytes.
    const Case cases[] = {
        {{"alaw.wav", "c.wav", "n.wav"}, "alaw.wav: Only integer PCM files of 8, 16, 24 or 32 bits and 32-bit float"},
        {{"huge.wav", "c.wav", "n.wav"},
         "The run would write 3221225472 frames to each output, more than a WAV file can hold (2147483629 frames of 2 "
         "bytes)"},
        {{"text.wav", "c.wav", "n.wav"}, "text.wav: not an audio file that can be read (Format not recognised.)"},
        {{"missing.wav", "c.wav", "n.wav"}, "missing.wav was not found"},
        {{"in.wav", "no/such/folder/c.wav", "n.wav"},
         "no/such/folder/c.wav: the folder no/such/folder does not exist."},
        {{"in.wav", "earlier.wav", "no/such/folder/n.wav"},
         "no/such/folder/n.wav: the folder no/such/folder does not exist."},
        {{"in.wav", "earlier.wav", "fifo.wav"}, "fifo.wav is a FIFO; outputs must be regular files."},
        // A FIFO to read from would wait in its open for a writer that never comes.
        {{"fifo.wav", "c.wav", "n.wav"}, "fifo.wav is a FIFO; only a regular file can be read.", "timeout 20"},
        {{"--noise-sample", "fifo.wav", "in.wav", "c.wav", "n.wav"},
         "The noise sample fifo.wav is a FIFO; only a regular file can be read.",
         "timeout 20"},
        {{"--info", "fifo.wav"}, "fifo.wav is a FIFO; only a regular file can be read.", "timeout 20"},
        {{"in.wav", "folder.wav", "n.wav"}, "folder.wav is a folder"},
        {{"in.wav", "/dev/null", "n.wav"}, "/dev/null is not a regular file"},
        // Past the file size limit the write fails with a message instead of a SIGXFSZ kill.
        {{"in.wav", "earlier.wav", "n.wav"}, "File too large", "ulimit -f 4;"},
    };
    for (const Case& c : cases) {
        const auto before = Listing(dir);
        const ToolRun run = RunTool(dir, c.paths, c.env);
        // This also catches a hang on a FIFO, because timeout exits with 124 when it has to end
        // the tool.
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The listing shows temporaries too, so a run that failed midway, as past the file size
        // limit, must have removed its own.
        EXPECT_EQ(Listing(dir), before) << c.message;
        EXPECT_EQ(TempDir::Read(dir.Path("earlier.wav")), "an earlier output") << c.message;
    }
}

// Outputs the user may not replace, refused before the run with nothing changed: the tool runs as
// nobody among files of other owners (the tests run as the superuser, who may replace anything).
TEST(Tool, OutputsTheUserMayNotReplaceAreRefusedBeforeTheRun)
{
    // Giving files to other users and running as one of them both need the superuser, so without
    // that the test is skipped rather than failed.
    if (::geteuid() != 0 || std::system("setpriv --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs the superuser and setpriv to run the tool as another user (nobody)";
    constexpr uid_t kNobody = 65534, kDaemon = 1, kBin = 2;
    // Supplementary groups are dropped as well; otherwise the tool could keep access through a
    // group of the superuser.
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    TempDir dir;
    ::chmod(dir.Path("").c_str(), 0755);
    dir.Write("in.wav", ToneWav(3000));
    ::chmod(dir.Path("in.wav").c_str(), 0644);
    // The mode is set after creation because the umask would take bits from it, and after the
    // change of owner because that can clear special bits.
    auto folder = [&](const std::string& name, uid_t owner, mode_t mode) {
        fs::create_directory(dir.Path(name));
        ::chown(dir.Path(name).c_str(), owner, 0);
        ::chmod(dir.Path(name).c_str(), mode);
    };
    // The content carries the file's own name, so the checks below can tell an untouched file from
    // one replaced or mixed up with another.
    auto file = [&](const std::string& name, uid_t owner, mode_t mode) {
        dir.Write(name, "earlier " + name);
        ::chown(dir.Path(name).c_str(), owner, kNobody);
        ::chmod(dir.Path(name).c_str(), mode);
    };
    // The target is stored as a full path, so the link works from inside any folder. lchown
    // changes the owner of the link itself; chown would follow it and change the target's.
    auto link = [&](const std::string& to, const std::string& name, uid_t owner) {
        fs::create_symlink(dir.Path(to), dir.Path(name));
        ::lchown(dir.Path(name).c_str(), owner, 0);
    };
    // A shared folder as the system's temporary folder is, and the victim's own folder.
    folder("shared", kDaemon, 01777);
    // The user owns this folder, so a rename in it would succeed even over locked.wav. That case
    // therefore shows that the tool respects the file's own read-only mode.
    folder("mine", kNobody, 0755);
    file("mine/keep.wav", kNobody, 0644);
    file("mine/locked.wav", kNobody, 0444);
    // Anyone may write to this file, but in a folder with the sticky bit another user's file
    // cannot be renamed over, so being writable is not enough.
    file("shared/theirs.wav", 0, 0666);
    file("shared/own.wav", kNobody, 0644);
    link("mine/keep.wav", "shared/planted.wav", kBin);
    link("mine", "shared/planted-folder", kBin);
    // Leads to the same file as planted.wav. The owner of the link is what differs: here it is the
    // owner of the shared folder, and this is the link that the run at the end must accept.
    link("mine/keep.wav", "shared/owners-link.wav", kDaemon);

    struct Case {
        std::string coherent, noise;
        std::string message;
    };
    // Each case pairs a refused output with another path, and the refused one stands in either
    // place, so both outputs are checked before the run. The planted folder is met on the way to a
    // file, not as the last name, and the final case reaches the planted link by a roundabout
    // spelling.
    const Case cases[] = {
        {"shared/theirs.wav", "shared/own.wav", "shared/theirs.wav cannot be replaced: it belongs to another user"},
        {"shared/own.wav", "mine/locked.wav", "mine/locked.wav cannot be written: Permission denied."},
        {"shared/planted.wav", "shared/own.wav",
         "shared/planted.wav is a symbolic link of another user in a shared folder, which is not followed"},
        {"shared/planted-folder/keep.wav", "shared/own.wav", "leads through " + dir.Path("shared/planted-folder")},
        {"mine/new.wav", "shared/../shared/planted.wav", "a symbolic link of another user"},
    };
    // planted.wav and the planted folder lead to mine/keep.wav, so following either of them would
    // show in that file's content.
    const std::vector<std::string> watched = {"mine/keep.wav", "mine/locked.wav", "shared/theirs.wav",
                                              "shared/own.wav"};
    for (const Case& c : cases) {
        const ToolRun run = RunTool(dir, {"--quiet", "in.wav", c.coherent, c.noise}, asNobody);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        for (const std::string& name : watched)
            EXPECT_EQ(TempDir::Read(dir.Path(name)), "earlier " + name) << c.message;
        EXPECT_TRUE(Temporaries(dir, "shared").empty() && Temporaries(dir, "mine").empty()) << c.message;
    }
    // The kernel follows a link that the shared folder's owner made: so does the tool.
    const ToolRun run = RunTool(dir, {"--quiet", "in.wav", "shared/owners-link.wav", "shared/own.wav"}, asNobody);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Read through the real path: the 3000 frames must have reached the link's target, not a new
    // file in the link's place.
    EXPECT_EQ(DecodeWritten(TempDir::Read(dir.Path("mine/keep.wav")), 16).samples.size(), 3000u);
}

// Replacing an output writes through its symlink and keeps the mode the file had.
TEST(Tool, AReplacedOutputKeepsItsSymlinkAndMode)
{
    TempDir dir;
    dir.Write("in.wav", ToneWav(3000));
    fs::create_directory(dir.Path("takes"));
    dir.Write("takes/c.wav", "old");
    // A mode other than the common 0644, so that an output created afresh with default permissions
    // would be noticed.
    ASSERT_EQ(::chmod(dir.Path("takes/c.wav").c_str(), 0640), 0);
    fs::create_symlink("takes/c.wav", dir.Path("c.wav"));
    ASSERT_EQ(RunTool(dir, {"--quiet", "in.wav", "c.wav", "n.wav"}).exitCode, 0);
    EXPECT_TRUE(fs::is_symlink(dir.Path("c.wav")));
    // The new samples must be in the target, while the check before makes sure that the link was
    // not itself replaced by a regular file.
    EXPECT_EQ(DecodeWritten(TempDir::Read(dir.Path("takes/c.wav")), 16).samples.size(), 3000u);
    struct stat st {};
    ASSERT_EQ(::stat(dir.Path("takes/c.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(Temporaries(dir).empty());
}

// A run stopped by a signal exits 128 + the signal, says so, and leaves the outputs that were there
// byte for byte, with no temporaries behind; a second signal ends it at once just as cleanly, and a
// batch stops the same way.
TEST(Tool, AStoppedRunLeavesEarlierOutputsByteForByte)
{
    TempDir dir;
    // Long enough that the tool is still at work when the signal arrives; a run that had finished
    // would exit with 0 and replace the outputs.
    dir.Write("in.wav", ToneWav(4'000'000));
    fs::create_directory(dir.Path("out"));
    // Different lengths, so that the earlier outputs cannot be taken for each other or for a
    // result of this run.
    const std::string coherent = ToneWav(500), noise = ToneWav(700);
    const std::vector<std::string> single = {"--quiet", "in.wav", "c.wav", "n.wav"};
    const std::vector<std::string> batch = {"--quiet", "--force", "--out-dir", "out", "in.wav"};
    struct Case {
        std::vector<int> signals;
        const char* message;
        // A reference, so the two argument lists above must outlive the cases. The batch list has
        // --force because its outputs exist already and would otherwise be refused before any
        // temporary was made.
        const std::vector<std::string>& args;
        std::string coherentPath, noisePath;
    };
    // With two signals the expected text leaves out its beginning: the second may arrive after the
    // first was handled, or merge with it while pending, and the wording before the semicolon
    // depends on that. Both wordings end alike.
    const Case cases[] = {
        {{SIGTERM}, "stopped by SIGTERM; no output was replaced.", single, "c.wav", "n.wav"},
        {{SIGINT}, "stopped by SIGINT; no output was replaced.", single, "c.wav", "n.wav"},
        {{SIGHUP}, "stopped by SIGHUP; no output was replaced.", single, "c.wav", "n.wav"},
        {{SIGINT, SIGINT}, "; no output was replaced.", single, "c.wav", "n.wav"},
        {{SIGTERM},
         "stopped by SIGTERM; 0 of 1 file split, the rest left as they were.",
         batch,
         "out/in.coherent.wav",
         "out/in.noise.wav"},
    };
    for (const Case& c : cases) {
        // Empty for "c.wav", which makes Temporaries look in the test's own folder, and "out" for
        // the batch.
        const std::string folder = fs::path(c.coherentPath).parent_path().string();
        dir.Write(c.coherentPath, coherent);
        dir.Write(c.noisePath, noise);
        std::vector<std::string> args = {WAVEDESK_DENOISE};
        // The child is started directly and keeps this process's working directory, so file and
        // folder names are made full paths while options pass unchanged.
        for (const std::string& a : c.args) args.push_back(a.ends_with(".wav") || a == "out" ? dir.Path(a) : a);
        std::vector<char*> argv;
        // The pointers refer into the strings of args, so args must be complete before this loop
        // and stay unchanged until the child has started. The list has to end with a null pointer.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened by the child in place of its standard error. Truncating it keeps the message of
        // an earlier case from satisfying this one.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, dir.Path(".stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The stop signals as a terminal gives them, whatever this process ignores (a run under
        // nohup, or in a background job of a shell without job control, ignores SIGHUP and SIGINT,
        // and the tool keeps a signal ignored that it was started with).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t stops, none;
        sigemptyset(&stops);
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &stops);
        posix_spawnattr_setsigmask(&attributes, &none);
        // The signal set and the mask are used only when these flags ask for them; without the
        // flags the child would inherit what this process ignores and blocks.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t child = -1;
        // posix_spawn returns the error number itself, so 0 is success.
        ASSERT_EQ(posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // Signal it once its temporaries exist, in the middle of the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Two temporaries mean that both outputs are being written. The deadline keeps a tool that
        // never makes them from holding the test forever; the signal is then sent anyway and the
        // checks below decide.
        while (Temporaries(dir, folder).size() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (int signal : c.signals) ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The tool must exit by itself: a process killed by the signal would not have an exit
        // status, nor the chance to remove its temporaries.
        ASSERT_TRUE(WIFEXITED(status)) << c.message;
        // The first signal decides the status, for example 128 + 2 = 130 for SIGINT and 143 for
        // SIGTERM.
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signals.front()) << c.message;
        EXPECT_NE(TempDir::Read(dir.Path(".stderr")).find(c.message), std::string::npos)
            << TempDir::Read(dir.Path(".stderr"));
        EXPECT_EQ(TempDir::Read(dir.Path(c.coherentPath)), coherent) << c.message;
        EXPECT_EQ(TempDir::Read(dir.Path(c.noisePath)), noise) << c.message;
        EXPECT_TRUE(Temporaries(dir, folder).empty()) << c.message;
    }
}

// Two data chunks with a LIST chunk between: the whole run covers both, and a selection that starts
// in the second chunk splits that chunk's samples.
TEST(Tool, ASelectionInALaterDataChunkSplitsThatChunksSamples)
{
    TempDir dir;
    WavLayout layout;
    std::vector<int32_t> second;
    for (int i = 0; i < 3000; ++i) layout.samples.push_back(static_cast<int32_t>(9000 * std::sin(i * 0.05)));
    for (int i = 0; i < 2000; ++i) second.push_back(static_cast<int32_t>(-7000 * std::cos(i * 0.03)) + (i * 37) % 11);
    // The LIST chunk has an even size of 4 and so no pad byte. The second data chunk follows it
    // directly, which makes the file's samples non-contiguous.
    layout.trailingChunk = std::string("LIST\4\0\0\0abcd", 12) + DataChunk(second, 16);
    dir.Write("in.wav", WavBytes(layout));
    // What a reader should see with the LIST chunk skipped: frames 0 to 2999 from the first data
    // chunk and 3000 to 4999 from the second.
    std::vector<int32_t> all = layout.samples;
    all.insert(all.end(), second.begin(), second.end());

    struct Case {
        std::vector<std::string> selection;
        size_t first, count;
    };
    // Frame 3500 is frame 500 of the second chunk. A reader that took the data as one unbroken
    // block would pick up bytes shifted by the chunk headers between them.
    const Case cases[] = {{{}, 0, 5000}, {{"--start", "3500", "--length", "1000"}, 3500, 1000}};
    for (const Case& c : cases) {
        std::vector<std::string> args = c.selection;
        args.insert(args.end(), {"--quiet", "in.wav", "c.wav", "n.wav"});
        const ToolRun run = RunTool(dir, args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const WrittenWav coherent = DecodeWritten(TempDir::Read(dir.Path("c.wav")), 16);
        const WrittenWav noise = DecodeWritten(TempDir::Read(dir.Path("n.wav")), 16);
        ASSERT_EQ(coherent.samples.size(), c.count);
        ASSERT_EQ(noise.samples.size(), c.count);
        // The two outputs add up to the input exactly, so the sum shows which input frames were
        // read whatever the split was. For k = 0 of the selection it must equal second[500].
        for (size_t k = 0; k < c.count; ++k)
            ASSERT_EQ(coherent.samples[k] + noise.samples[k], all[c.first + k]) << "sample " << k;
    }
}

// Where the processor has AVX2 and FMA the loader takes the library's build for them (glibc-hwcaps/
// x86-64-v3 beside it): a run gives the bytes of the build for any x86-64, which the loader takes when
// told to leave that folder out.
TEST(Tool, TheLibrarysBuildForThisProcessorGivesTheBytesOfTheBuildForAny)
{
    // The loader can be run as a program with the tool as its argument, which lets the test pass
    // it options. The prefix given to RunTool does that.
    const std::string loader = "/lib64/ld-linux-x86-64.so.2";
    if (!fs::exists(loader)) GTEST_SKIP() << "no x86-64 loader";
    // The mask names the hardware folders that may be searched; with x86-64-v2 alone the v3 folder
    // is left out.
    const std::string base = loader + " --glibc-hwcaps-mask x86-64-v2";
    TempDir dir;
    // With --list the loader prints the libraries it would load and does not start the tool. The
    // lambda cuts out the path between "=> " and the next blank, and gives an empty string when
    // the library is not listed.
    auto libraryTaken = [&](const std::string& run) {
        const ToolRun listed = RunTool(dir, {}, run + " --list");
        // "libqwcore.so.0 => PATH (address)": the path, whatever the library's version.
        const size_t name = listed.out.find("libqwcore.so");
        const size_t at = name == std::string::npos ? name : listed.out.find("=> ", name);
        return at == std::string::npos ? std::string()
                                       : listed.out.substr(at + 3, listed.out.find(' ', at + 3) - at - 3);
    };
    const std::string wide = libraryTaken(loader);
    // Without the v3 build both runs would load the same library and the comparison would prove
    // nothing.
    if (wide.find("/glibc-hwcaps/x86-64-v3/") == std::string::npos)
        GTEST_SKIP() << "this processor takes the build for any x86-64: " << wide;
    const std::string any = libraryTaken(base);
    // An empty path would also pass the next check, so it is ruled out first.
    ASSERT_NE(any, "");
    EXPECT_EQ(any.find("glibc-hwcaps"), std::string::npos) << any;

    WavLayout layout;
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same samples in
    // every run.
    uint32_t state = 1;
    for (int i = 0; i < 40000; ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 12 bits are 0 to 4095, moved to -2048 to 2047. For i = 0 the state is
        // 1015568748, its top bits are 968, and the sample is -1080.
        layout.samples.push_back(static_cast<int32_t>(6000 * std::sin(i * 0.031) + (state >> 20) - 2048));
    }
    dir.Write("in.wav", WavBytes(layout));
    ASSERT_EQ(RunTool(dir, {"-q", "in.wav", "c1.wav", "n1.wav"}).exitCode, 0);
    ASSERT_EQ(RunTool(dir, {"-q", "in.wav", "c2.wav", "n2.wav"}, base).exitCode, 0);
    const std::vector<int32_t> noise = DecodeWritten(TempDir::Read(dir.Path("n1.wav")), 16).samples;
    // If the noise output were all zeros, equal files would say little about the arithmetic that
    // differs between the builds.
    ASSERT_TRUE(std::any_of(noise.begin(), noise.end(), [](int32_t v) { return v != 0; })) << "nothing was split";
    EXPECT_EQ(TempDir::Read(dir.Path("c1.wav")), TempDir::Read(dir.Path("c2.wav")));
    EXPECT_EQ(TempDir::Read(dir.Path("n1.wav")), TempDir::Read(dir.Path("n2.wav")));
}

// Nothing to split, or an input that ends before its header says: a message and exit 1, never
// "0 frames split" or a short result passed off as success.
TEST(Tool, EmptyOrShortInputsFail)
{
    TempDir dir;
    WavLayout tone;
    for (int i = 0; i < 4000; ++i) tone.samples.push_back(static_cast<int32_t>(8000 * std::sin(i * 0.05)));
    std::string noData = WavBytes(tone);
    // In a header of 44 bytes the data chunk's name is at offset 36. Renamed, the chunk is skipped
    // as unknown and no sample data is found.
    noData.replace(36, 4, "JUNK");
    // A LIST chunk of odd size without its pad byte: the walk steps one byte into the data chunk.
    std::string oddUnpadded = WavBytes(tone);
    // The chunk is 11 bytes, so the data chunk begins at 47, but a reader that allows for the pad
    // byte looks for the next one at 36 + 8 + 3 + 1 = 48.
    oddUnpadded.insert(36, std::string("LIST\3\0\0\0abc", 11));
    std::string truncated = WavBytes(tone);
    // The header still declares 4000 frames while the data ends after 2500.
    truncated.resize(kWrittenHeaderBytes + 2 * 2500);
    dir.Write("tone.wav", WavBytes(tone));
    dir.Write("nodata.wav", noData);
    dir.Write("odd.wav", oddUnpadded);
    dir.Write("short.wav", truncated);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Frames count from 0, so 4000 is the first one past the end of the data: the smallest start
    // that has to be refused.
    const Case cases[] = {
        {{"nodata.wav"}, "The file has no sample data"},
        {{"odd.wav"}, "The file has no sample data"},
        {{"--start", "4000", "--length", "10", "tone.wav"},
         "no sample data from frame 4000 on: the data ends at frame 4000"},
        {{"--start", "9999", "--length", "10", "tone.wav"}, "no sample data from frame 9999 on"},
        {{"short.wav"}, "input ended after 2500 of 4000 frames"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"c.wav", "n.wav"});
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("frames split"), std::string::npos) << run.err;
        for (const char* output : {"c.wav", "n.wav"}) {
            // A failed run may leave no output at all. If there is one, its header must match its
            // size.
            if (!fs::exists(dir.Path(output))) continue;
            const WrittenWav w = DecodeWritten(TempDir::Read(dir.Path(output)), 16);
            EXPECT_EQ(w.fileBytes, kWrittenHeaderBytes + w.dataBytes) << c.message << ": a valid header";
            // Removed so that the next case is judged on its own outputs.
            fs::remove(dir.Path(output));
        }
    }
}

}  // namespace

// --out-dir: each input's outputs in the folder, the same bytes a run of its own writes; a bad file
// is reported and the others done; outputs that exist are kept unless --force.
TEST(Tool, OutDirSplitsEveryFileReportsFailuresAndDoesTheRest)
{
    TempDir dir;
    dir.Write("a.wav", ToneWav(3000));
    dir.Write("bad.wav", "not a wave file at all");
    fs::create_directories(dir.Path("sub"));
    fs::create_directories(dir.Path("out"));
    dir.Write("sub/b.wav", ToneWav(2500, 2));
    ToolRun run = RunTool(dir, {"--quiet", "--out-dir", "out", "a.wav", "bad.wav", "sub/b.wav"});
    EXPECT_EQ(run.exitCode, 1);
    // The bad file stands between two good ones, so the outputs of sub/b.wav show that the batch
    // went on after the failure.
    EXPECT_NE(run.err.find("wavedesk-denoise: bad.wav: not an audio file that can be read"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("1 of 3 files failed; 2 split into out."), std::string::npos) << run.err;
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir.Path("out"))) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    // Output names come from the file name without its folder, so sub/b.wav gives b.coherent.wav
    // directly in out. The exact list also rules out temporaries and outputs for bad.wav.
    EXPECT_EQ(out, (std::vector<std::string>{"a.coherent.wav", "a.noise.wav", "b.coherent.wav", "b.noise.wav"}));
    for (const char* name : {"a", "sub/b"}) {
        // A run on this file alone gives the reference, so nothing may carry over from one file of
        // a batch to the next. The second file has two channels where the first has one.
        ASSERT_EQ(RunTool(dir, {"--quiet", std::string(name) + ".wav", "c.wav", "n.wav"}).exitCode, 0);
        const std::string base = fs::path(name).filename().string();
        EXPECT_EQ(TempDir::Read(dir.Path("out/" + base + ".coherent.wav")), TempDir::Read(dir.Path("c.wav"))) << name;
        EXPECT_EQ(TempDir::Read(dir.Path("out/" + base + ".noise.wav")), TempDir::Read(dir.Path("n.wav"))) << name;
    }

    // A text that no run would write, so any replacement shows. The noise output is remembered as
    // well, because refusing one output must leave the other alone.
    dir.Write("out/a.coherent.wav", "kept");
    const std::string noise = TempDir::Read(dir.Path("out/a.noise.wav"));
    run = RunTool(dir, {"--quiet", "--out-dir", "out", "a.wav"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("out/a.coherent.wav exists; --force replaces it, --skip-existing keeps it when complete."),
              std::string::npos)
        << run.err;
    EXPECT_EQ(TempDir::Read(dir.Path("out/a.coherent.wav")), "kept");
    EXPECT_EQ(TempDir::Read(dir.Path("out/a.noise.wav")), noise);
    ASSERT_EQ(RunTool(dir, {"--quiet", "--force", "--out-dir", "out", "a.wav"}).exitCode, 0);
    // The reference is made anew, because c.wav still holds the result for sub/b.wav from the loop
    // above.
    ASSERT_EQ(RunTool(dir, {"--quiet", "a.wav", "c.wav", "n.wav"}).exitCode, 0);
    EXPECT_EQ(TempDir::Read(dir.Path("out/a.coherent.wav")), TempDir::Read(dir.Path("c.wav")));
}

// These faults can be found from the arguments and the folders alone, so the whole batch exits
// with 2 before the first file, unlike a bad file found while running, which costs just that file
// and ends with 1.
TEST(Tool, OutDirRefusesABatchThatCannotRunWholeBeforeAnyFile)
{
    TempDir dir;
    dir.Write("a.wav", ToneWav(1000));
    // This input has the very name that a.wav's coherent output would get in the same folder. Even
    // --force must not let the batch overwrite one of its inputs.
    dir.Write("a.coherent.wav", ToneWav(1000));
    fs::create_directories(dir.Path("sub"));
    dir.Write("sub/a.wav", ToneWav(1000));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Clashes are judged by the output names, so the same file given twice and two files of equal
    // name from different folders are refused alike. In the first case the folder does not exist
    // either, and the clash is what gets reported.
    const Case cases[] = {
        {{"--out-dir", "missing", "a.wav", "a.wav"}, "a.wav and a.wav would write the same outputs in missing."},
        {{"--out-dir", "a.wav", "a.wav"}, "--out-dir: a.wav is not a folder."},
        {{"--out-dir", "sub", "a.wav", "sub/a.wav"}, "a.wav and sub/a.wav would write the same outputs in sub."},
        {{"--out-dir", ".", "--force", "a.wav", "a.coherent.wav"},
         "is an input of this batch; it cannot be an output."},
        {{"--out-dir", "sub"}, "expected INPUT COHERENT NOISE, --out-dir DIR FILE..."},
        {{"--force", "a.wav", "c.wav", "n.wav"}, "--force goes with --out-dir"},
    };
    const auto before = Listing(dir);
    for (const Case& c : cases) {
        const ToolRun run = RunTool(dir, c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(Listing(dir), before) << c.message;
        // The listing does not look into subfolders, so an output written into sub has to be
        // checked for separately.
        EXPECT_FALSE(fs::exists(dir.Path("sub/a.coherent.wav"))) << c.message;
    }
}

namespace {

// A recording at 8 kHz that starts with a second of noise alone, then a tone in that noise; and the noise
// alone, frames 0 .. 8191 of it, in a file of its own.
struct NoiseLeadIn {
    std::string recording, noise;
};

// The hiss is the top 10 bits of the generator, 0 to 1023, less 512: the first value is 244 - 512
// = -268. The same value goes into both files for the first 8192 frames, so the noise file equals
// the start of the recording sample for sample. The fixed seed makes every call return the same
// bytes.
NoiseLeadIn NoiseLeadInWav()
{
    WavLayout recording, noise;
    uint32_t seed = 7;
    for (int i = 0; i < 40000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int32_t hiss = static_cast<int32_t>(seed >> 22) - 512;
        const int32_t tone = i < 8192 ? 0 : static_cast<int32_t>(6000 * std::sin(i * 0.031));
        recording.samples.push_back(tone + hiss);
        if (i < 8192) noise.samples.push_back(hiss);
    }
    return {WavBytes(recording), WavBytes(noise)};
}

}  // namespace

// Both ways of naming the noise must lead to identical outputs, because pause.wav holds exactly
// frames 0 to 8191 of in.wav.
TEST(Tool, NoiseFromFramesOfTheInputIsTheSampleOfThoseFramesWrittenToAFile)
{
    TempDir dir;
    const NoiseLeadIn wav = NoiseLeadInWav();
    dir.Write("in.wav", wav.recording);
    dir.Write("pause.wav", wav.noise);
    ToolRun run = RunTool(dir, {"-q", "--noise-from", "0:8192", "in.wav", "c1.wav", "n1.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = RunTool(dir, {"-q", "--noise-sample", "pause.wav", "in.wav", "c2.wav", "n2.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TempDir::Read(dir.Path("c1.wav")), TempDir::Read(dir.Path("c2.wav")));
    EXPECT_EQ(TempDir::Read(dir.Path("n1.wav")), TempDir::Read(dir.Path("n2.wav")));
    // A run without either option: its result must differ, or the equality above would also hold
    // for a tool that ignored both.
    run = RunTool(dir, {"-q", "in.wav", "c3.wav", "n3.wav"});
    EXPECT_NE(TempDir::Read(dir.Path("c1.wav")), TempDir::Read(dir.Path("c3.wav")));

    // Exit code 1 is for a range that does not suit this input, which needs the file to be read; 2
    // is for arguments that are wrong by themselves. At 8000 frames a second, 7680 frames are the
    // 0.96 s of the first message, so the 8192 used above are just enough.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } refusals[] = {
        {{"--noise-from", "100:2000"},
         1,
         "The noise from frame 100, 2000 frames long, is too short: at window width 1024 it needs at least 7680 "
         "frames (0.96 s); it has 2000."},
        {{"--noise-from", "39000:5000"}, 1, "is too short"},
        {{"--noise-from", "50000:9000"}, 1, "starts after the data's end (frame 40000)"},
        {{"--noise-from", "8192"}, 2, "--noise-from: expected START:LENGTH"},
        {{"--noise-from", "0:0"}, 2, "--noise-from: expected START:LENGTH"},
        {{"--noise-from", "0:8192", "--noise-sample", "pause.wav"}, 2, "excludes"},
    };
    for (const auto& r : refusals) {
        std::vector<std::string> args = r.args;
        args.insert(args.end(), {"in.wav", "c4.wav", "n4.wav"});
        run = RunTool(dir, args);
        // Each row has at least two arguments, so the second one, the range, can label a failure.
        EXPECT_EQ(run.exitCode, r.exitCode) << r.args[1];
        EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
        // c4.wav is used by none of the successful runs, so its presence would mean that a refused
        // run wrote something.
        EXPECT_FALSE(fs::exists(dir.Path("c4.wav")));
    }
}

// The thread count may change how the work is shared out but not a single byte of the result, so
// one thread serves as the reference for six.
TEST(Tool, AdaptiveNoiseSplitsExactlyAndComesOutTheSameOnAnyThreadCount)
{
    TempDir dir;
    dir.Write("in.wav", NoiseLeadInWav().recording);
    ToolRun run = RunTool(dir, {"-q", "--noise", "adaptive", "--threads", "1", "in.wav", "c1.wav", "n1.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    run = RunTool(dir, {"-q", "--noise", "adaptive", "--threads", "6", "in.wav", "c2.wav", "n2.wav"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(TempDir::Read(dir.Path("c1.wav")), TempDir::Read(dir.Path("c2.wav")));
    const WrittenWav in = DecodeWritten(TempDir::Read(dir.Path("in.wav")), 16);
    const WrittenWav c = DecodeWritten(TempDir::Read(dir.Path("c1.wav")), 16);
    const WrittenWav n = DecodeWritten(TempDir::Read(dir.Path("n1.wav")), 16);
    ASSERT_EQ(c.samples.size(), in.samples.size());
    // Coherent and noise must add up to the input with no rounding error. The input is read with
    // the decoder used for the outputs, so all three are compared as the same kind of sample.
    for (size_t i = 0; i < in.samples.size(); ++i) ASSERT_EQ(c.samples[i] + n.samples[i], in.samples[i]) << i;
    // An unknown word for --noise is an argument error and exits with 2.
    run = RunTool(dir, {"-q", "--noise", "sometimes", "in.wav", "c3.wav", "n3.wav"});
    EXPECT_EQ(run.exitCode, 2);
}
