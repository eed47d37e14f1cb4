// Reading the data as one run of frames: chunks in file order with what lies between skipped, frame
// positions both ways, reads of any size across chunk boundaries, and a file that ends early.
#include "wave/WaveData.h"
#include "wave/WaveHeader.h"

#include "ChunkBytes.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Frames of the mono 16-bit format: two bytes each, named by letter so a reader can see which
// chunk a frame came from ("aa" "bb" ... in the first chunk, "AA" ... in the second).
std::string Frames(char first, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i) bytes += std::string(2, static_cast<char>(first + i));
    return bytes;
}

struct DataCase {
    const char* name;
    std::string file;
    std::string data;             // every frame's bytes in order, as the reader must deliver them
    int64_t declaredFrames = -1;  // -1: the frames of data
};
void PrintTo(const DataCase& c, std::ostream* os) { *os << c.name; }

std::vector<DataCase> Cases()
{
    const std::string a = Frames('a', 5), b = Frames('A', 3);
    return {
        {"OneChunk", Riff(Format() + Chunk("data", a)), a},
        {"TwoChunksWithAListBetween", Riff(Format() + Chunk("data", a) + Chunk("LIST", "INFOabcd") + Chunk("data", b)),
         a + b},
        {"RemainderByteAndPadSkipped", Riff(Format() + Chunk("data", a + "x") + Chunk("data", b)), a + b},
        {"EmptyChunksSkipped",
         Riff(Format() + Chunk("data", "") + Chunk("data", a) + Chunk("data", "") + Chunk("data", b)), a + b},
        {"StrayChunkAfterRiffEndGainsNothing", Riff(Format() + Chunk("data", a)) + Chunk("data", "JUNKJUNK"), a},
        {"RiffSizeZeroKeepsBoth", Riff(Format() + Chunk("data", a) + Chunk("data", b), 0), a + b},
        {"RiffSizeAllOnesKeepsBoth", Riff(Format() + Chunk("data", a) + Chunk("data", b), 0xFFFFFFFFu), a + b},
        {"RiffSizeBeyondFileKeepsBoth", Riff(Format() + Chunk("data", a) + Chunk("data", b), 1u << 20), a + b},
        {"RiffSizeShortOfTheDataStillFindsIt", Riff(Format() + Chunk("LIST", "abcd") + Chunk("data", a), 4), a},
        {"DeclaredBeyondTheFileEndsWithIt", Riff(Format() + Chunk("data", a, 1000)), a, 500},
        {"NoData", Riff(Format() + Chunk("LIST", "abcd")), ""},
    };
}

class WaveDataCases : public testing::TestWithParam<DataCase> {};

TEST_P(WaveDataCases, ReadsEveryFrameOnceInOrder)
{
    const DataCase& c = GetParam();
    TempDir dir;
    CFile file(dir.Write("case.wav", c.file), CFile::modeRead);
    WaveFileInfo info{};
    std::optional<WaveDataReader> data = WaveDataReader::Open(file, &info);
    ASSERT_TRUE(data);
    const int64_t declared = c.declaredFrames >= 0 ? c.declaredFrames : int64_t(c.data.size() / 2);
    EXPECT_EQ(data->FrameCount(), declared);
    EXPECT_EQ(data->FrameCount(), info.dwFrameCount) << "the reader and the record count alike";

    // Whole, then in reads of 3 bytes (never a whole frame), from every start frame.
    std::string whole(c.data.size() + 10, '?');
    whole.resize(data->Read(whole.data(), UINT(whole.size())));
    EXPECT_EQ(whole, c.data);
    for (int64_t start = 0; start <= int64_t(c.data.size() / 2); ++start) {
        data->SeekFrame(start);
        std::string pieces;
        char piece[3];
        for (UINT got; (got = data->Read(piece, 3)) > 0;) pieces.append(piece, got);
        EXPECT_EQ(pieces, c.data.substr(size_t(start) * 2)) << "from frame " << start;
    }

    // Frame positions map both ways.
    for (int64_t f = 0; f <= data->FrameCount(); ++f)
        EXPECT_EQ(data->FrameAt(data->FrameOffset(f)), f) << "frame " << f;
    if (data->FrameCount() > 0) {
        EXPECT_EQ(c.file.substr(size_t(data->FrameOffset(0)), 2), c.data.substr(0, 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, WaveDataCases, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WaveDataReader, PositionsBetweenChunksMapToTheNextFrame)
{
    // data "aabbcc" at 44..49, LIST 50..61, data "AA" at 70..71.
    const std::string file =
        Riff(Format() + Chunk("data", Frames('a', 3)) + Chunk("LIST", "abcd") + Chunk("data", "AA"));
    TempDir dir;
    CFile in(dir.Write("gap.wav", file), CFile::modeRead);
    std::optional<WaveDataReader> data = WaveDataReader::Open(in);
    ASSERT_TRUE(data);
    const std::pair<int64_t, int64_t> cases[] = {{0, 0},  {44, 0}, {45, 0}, {48, 2}, {49, 2},  {50, 3},
                                                 {60, 3}, {70, 3}, {71, 3}, {72, 4}, {9999, 4}};
    for (auto [position, frame] : cases) EXPECT_EQ(data->FrameAt(position), frame) << "position " << position;
    EXPECT_EQ(data->FrameOffset(3), 70);
    EXPECT_EQ(data->FrameOffset(4), 72);
}

TEST(WaveDataReader, AFileCutWhileReadingEndsTheData)
{
    TempDir dir;
    const std::string path = dir.Write("cut.wav", Riff(Format() + Chunk("data", Frames('a', 10))));
    CFile in(path, CFile::modeRead | CFile::shareDenyNone);
    std::optional<WaveDataReader> data = WaveDataReader::Open(in);
    ASSERT_TRUE(data);
    char first[4];
    ASSERT_EQ(data->Read(first, 4), 4u);
    {
        CFile cutter(path, CFile::modeReadWrite | CFile::shareDenyNone);
        cutter.SetLength(44 + 7);
    }
    char rest[32];
    EXPECT_EQ(data->Read(rest, sizeof rest), 3u) << "only the bytes still in the file";
    EXPECT_EQ(data->Read(rest, sizeof rest), 0u);
}

TEST(ReadWaveHeader, ListsOnlyNonEmptyDataChunks)
{
    std::string chunks = Format();
    for (int i = 0; i < 100000; ++i) chunks += Chunk("data", "");
    chunks += Chunk("data", "abcd");
    TempDir dir;
    CFile in(dir.Write("many.wav", Riff(chunks)), CFile::modeRead);
    WaveFileInfo info{};
    std::vector<WaveDataChunk> list;
    ASSERT_TRUE(ReadWaveHeader(in, info, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].offset, int64_t(chunks.size()) + 12 - 4);
    EXPECT_EQ(list[0].size, 4u);
    EXPECT_EQ(info.dwDataOffset, 44u);
    EXPECT_EQ(info.dwFrameCount, 2u);
}

}  // namespace
