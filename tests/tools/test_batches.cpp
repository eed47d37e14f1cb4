// Batches as archives and clusters run them: resumed with --skip-existing, trees mirrored with
// --recursive, lists from --files-from, a JSON Lines --report, and --shard's shares.
#include "TempDir.h"
#include "ToolRun.h"
#include "WavFixture.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Builds a mono 16-bit recording at 8000 Hz from WavLayout's defaults: 3000 frames, so a 44-byte
// header and 6000 data bytes. Different seeds give different samples, and the same seed always
// gives the same file.
std::string ShortWav(int seed)
{
    WavLayout layout;
    // The remainder is 0 to 2000, so samples stay within -1000 to 1000: with seed 1, i = 1 gives
    // 63352 % 2001 - 1000 = 321. The product must fit an int, which holds for seeds from 0 up to
    // 83.
    for (int i = 0; i < 3000; ++i) layout.samples.push_back((i * (seed + 7) * 7919) % 2001 - 1000);
    return WavBytes(layout);
}

// One line of a report as its fields' texts (strings unquoted, numbers and null as written); empty when
// the line is not one flat JSON object.
std::map<std::string, std::string> ParseObject(const std::string& line)
{
    std::map<std::string, std::string> fields;
    size_t at = 0;
    // Reads a quoted string starting at the shared position and leaves that position just past the
    // closing quote. It returns false when no string starts there or the line ends inside it.
    auto string = [&](std::string& out) {
        if (at >= line.size() || line[at] != '"') return false;
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            // An escape drops the backslash and keeps the next character, so an escaped quote
            // joins the text and does not end the string.
            if (line[at] == '\\' && ++at >= line.size()) return false;
            out += line[at];
        }
        return at++ < line.size();
    };
    if (line.empty() || line[at++] != '{') return {};
    for (;;) {
        std::string key, value;
        if (!string(key) || at >= line.size() || line[at++] != ':') return {};
        // When the colon ends the line, at equals size(), where std::string yields a null
        // character; the branch below then finds an empty value and rejects the line.
        if (line[at] == '"') {
            if (!string(value)) return {};
        } else {
            // Takes bare words and numbers such as null, 0.375 or -1. A space, bracket or brace
            // stops it, so a nested value comes out empty and is rejected.
            while (at < line.size() &&
                   (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '.' || line[at] == '-'))
                value += line[at++];
            if (value.empty()) return {};
        }
        fields[key] = value;
        if (at < line.size() && line[at] == ',') {
            ++at;
            continue;
        }
        // The closing brace must be the last character; anything after it makes the whole line
        // count as malformed.
        return at + 1 == line.size() && line[at] == '}' ? fields : std::map<std::string, std::string>{};
    }
}

// A malformed line stays in the result as an empty map, so the size still equals the number of
// lines. A report that cannot be opened gives no records.
std::vector<std::map<std::string, std::string>> ReadReport(const std::string& path)
{
    std::vector<std::map<std::string, std::string>> records;
    std::istringstream lines(TempDir::Read(path));
    for (std::string line; std::getline(lines, line);) records.push_back(ParseObject(line));
    return records;
}

// Every file below folder with its modification time.
std::map<std::string, fs::file_time_type> Stamps(const std::string& folder)
{
    // Subfolders are stamped too, so creating or removing a file inside one shows up even if the
    // files left are unchanged.
    std::map<std::string, fs::file_time_type> stamps;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        stamps[entry.path().string()] = entry.last_write_time();
    return stamps;
}

TEST(ToolBatches, ARecursiveBatchMirrorsTheTreeAndASecondRunWithSkipExistingTouchesNothing)
{
    TempDir dir;
    fs::create_directories(dir.Path("archive/day1"));
    fs::create_directories(dir.Path("archive/day2/late"));
    dir.Write("archive/day1/take.wav", ShortWav(1));
    dir.Write("archive/day2/take.wav", ShortWav(2));
    dir.Write("archive/day2/late/take.wav", ShortWav(3));
    dir.Write("archive/day2/notes.txt", "not a recording");
    // The output folder lies inside the input tree, so the second run meets the first run's
    // outputs while it walks the archive.
    const std::vector<std::string> args = {"-q",          "--out-dir", "archive/split",
                                           "--recursive", "archive",   "--skip-existing"};
    const ToolRun first = RunTool(dir, args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    for (const char* name : {"day1/take", "day2/take", "day2/late/take"})
        for (const char* kind : {".coherent.wav", ".noise.wav"})
            EXPECT_TRUE(fs::exists(dir.Path(std::string("archive/split/") + name + kind))) << name << kind;
    EXPECT_FALSE(fs::exists(dir.Path("archive/split/day2/notes.coherent.wav")));

    // RunTool keeps its capture files in the scratch folder itself, above archive, so they do not
    // disturb these stamps.
    const auto before = Stamps(dir.Path("archive"));
    const ToolRun second = RunTool(dir, args);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(Stamps(dir.Path("archive")), before);  // the outputs inside the tree were not taken as inputs

    // An output cut short is no finished split: it is made again, the others stay.
    fs::resize_file(dir.Path("archive/split/day1/take.noise.wav"), 1000);
    ASSERT_EQ(RunTool(dir, args).exitCode, 0);
    // Input and output are both 16-bit mono with 3000 frames, so a complete output is back at the
    // input's 6044 bytes, up from the 1000 left by the cut.
    EXPECT_EQ(fs::file_size(dir.Path("archive/split/day1/take.noise.wav")),
              fs::file_size(dir.Path("archive/day1/take.wav")));
    EXPECT_EQ(fs::last_write_time(dir.Path("archive/split/day2/take.noise.wav")),
              before.at(dir.Path("archive/split/day2/take.noise.wav")));
}

TEST(ToolBatches, TheReportHasOneJsonLinePerInputFailuresIncluded)
{
    TempDir dir;
    dir.Write("a.wav", ShortWav(1));
    dir.Write("b.wav", ShortWav(2));
    dir.Write("bad.wav", "not audio at all");
    // The length is explicit because the names end in null characters: 6 + 8 + 6 = 20 bytes.
    // Without it the string would stop after a.wav.
    dir.Write("list", std::string("a.wav\0bad.wav\0b.wav\0", 20));
    const ToolRun run =
        RunTool(dir, {"-q", "--out-dir", "new/out", "--files-from", "list", "-0", "--report", "r.jsonl"});
    // The bad input sits between two good ones: the batch must go on to b.wav and still exit with
    // 1.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const auto records = ReadReport(dir.Path("r.jsonl"));
    ASSERT_EQ(records.size(), 3u);
    // Records are looked up by input name, so the test does not depend on the order of the
    // report's lines.
    std::map<std::string, std::map<std::string, std::string>> byInput;
    for (const auto& record : records) {
        ASSERT_FALSE(record.empty());
        byInput[record.at("input")] = record;
    }
    EXPECT_EQ(byInput["a.wav"].at("status"), "done");
    EXPECT_EQ(byInput["a.wav"].at("frames"), "3000");
    // 3000 frames at 8000 Hz last 0.375 seconds.
    EXPECT_EQ(byInput["a.wav"].at("audio_seconds"), "0.375");
    EXPECT_EQ(byInput["a.wav"].at("coherent"), "new/out/a.coherent.wav");
    EXPECT_EQ(byInput["a.wav"].at("format"), "WAV (Microsoft), Signed 16 bit PCM");
    EXPECT_EQ(byInput["a.wav"].at("error"), "null");
    EXPECT_EQ(byInput["bad.wav"].at("status"), "failed");
    EXPECT_NE(byInput["bad.wav"].at("error").find("bad.wav: not an audio file"), std::string::npos);
    EXPECT_EQ(byInput["b.wav"].at("status"), "done");
    EXPECT_TRUE(fs::is_directory(dir.Path("new/out")));  // a missing --out-dir is made
}

TEST(ToolBatches, ShardsCoverEveryInputExactlyOnce)
{
    TempDir dir;
    std::string list;
    for (int i = 0; i < 7; ++i) {
        const std::string name = "in" + std::to_string(i) + ".wav";
        dir.Write(name, ShortWav(i));
        list += name + "\n";
    }
    std::map<std::string, int> runs;
    for (int shard = 0; shard < 3; ++shard) {
        const std::string report = "r" + std::to_string(shard) + ".jsonl";
        // RunTool ties standard input to /dev/null, so this command is put together by hand to
        // pipe the list in. The shell returns the status of the pipeline's last command, which is
        // the tool. The names hold no quote, percent sign or backslash that the shell or printf
        // would interpret.
        const std::string command = "cd " + Quote(dir.Path("")) + " && printf '" + list + "' | " +
                                    Quote(WAVEDESK_DENOISE) + " -q --out-dir out --files-from - --shard " +
                                    std::to_string(shard) + "/3 --report " + report;
        ASSERT_EQ(std::system(command.c_str()), 0);
        const auto records = ReadReport(dir.Path(report));
        // Seven inputs over three shards split as 3 + 2 + 2, with the extra one in shard 0.
        EXPECT_EQ(records.size(), shard == 0 ? 3u : 2u);
        for (const auto& record : records) ++runs[record.at("input")];
    }
    // Seven distinct inputs show that none was left out; a count of 1 for each shows that no two
    // shards took the same one.
    EXPECT_EQ(runs.size(), 7u);
    for (const auto& [input, count] : runs) EXPECT_EQ(count, 1) << input;

    // Shards count from 0, so 3/3 is the first index out of range. A refused command line exits
    // with 2, unlike the 1 for an input that failed.
    const ToolRun bad = RunTool(dir, {"--out-dir", "out", "--shard", "3/3", "in0.wav"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("--shard: expected I/N"), std::string::npos) << bad.err;
}

TEST(ToolBatches, AFolderWithoutRecursiveAndBatchOptionsWithoutOutDirAreRefused)
{
    TempDir dir;
    fs::create_directories(dir.Path("archive"));
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The recordings and list named here are never created; only the archive folder exists. The
    // second case must therefore be refused for its options, not for an unreadable input.
    const Case cases[] = {
        {{"--out-dir", "out", "archive"}, "archive is a folder; --recursive splits the recordings in it"},
        {{"--skip-existing", "a.wav", "c.wav", "n.wav"}, "--skip-existing goes with --out-dir."},
        {{"--out-dir", "out", "--files-from", "missing.txt"}, "--files-from: missing.txt cannot be read"},
    };
    for (const Case& c : cases) {
        const ToolRun run = RunTool(dir, c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // The cases share one scratch folder, so this single check shows that no refusal left an
    // output folder behind.
    EXPECT_FALSE(fs::exists(dir.Path("out")));
}

}  // namespace
