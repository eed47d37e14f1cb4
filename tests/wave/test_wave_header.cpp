// The header reader's refusals and chunk walk, and write/read round trips of the header writers.
#include "wave/WaveHeader.h"

#include "ChunkBytes.h"
#include "TempDir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// One file and what the reader must make of it. Refused rows carry zeros for the offset and count,
// because the test returns before comparing them.
struct HeaderCase {
    const char* name;
    std::string bytes;
    bool accepted;
    // Position of the first sample byte counted from the start of the file: 12 bytes of RIFF
    // header, 24 of a plain format chunk and 8 of data chunk header give 44. kNoData marks an
    // accepted file in which the walk reaches no data chunk.
    uint32_t dataOffset;
    // Whole 2-byte frames over the data chunks the walk reaches, by declared size: chunks of 10
    // and 4 bytes give 7, and a declared 1000 gives 500 although only 10 bytes follow.
    uint32_t frameCount;
};
// GoogleTest finds this by argument-dependent lookup, so a failure shows the row's name instead of
// a dump of the struct.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

std::vector<HeaderCase> Cases()
{
    // Five frames of a byte value the test looks for at the data offset, so an offset that lands
    // in a chunk header shows.
    const std::string samples(10, '\x11');
    // Chunks ahead of the samples move the offset by their 8-byte header, body and pad: "abc"
    // takes 8 + 3 + 1 bytes, so 44 becomes 56. A stray chunk of 40 bytes after the RIFF end would
    // add 20 frames if it were counted.
    return {
        {"Written", Riff(Format() + Chunk("data", samples)), true, 44, 5},
        {"ListBeforeData", Riff(Format() + Chunk("LIST", "INFOabcd") + Chunk("data", samples)), true, 60, 5},
        {"OddChunkWithPad", Riff(Format() + Chunk("odd ", "abc") + Chunk("data", samples)), true, 56, 5},
        {"TwoDataChunks", Riff(Format() + Chunk("data", samples) + Chunk("data", "1234")), true, 44, 7},
        {"NoData", Riff(Format() + Chunk("LIST", "abcd")), true, kNoData, 0},
        {"RemainderBytesNotCounted", Riff(Format() + Chunk("data", samples.substr(0, 5))), true, 44, 2},
        {"DeclaredSizeBeyondFile", Riff(Format() + Chunk("data", samples, 1000)), true, 44, 500},
        {"StrayBytesAfterLastChunk", Riff(Format() + Chunk("data", samples) + "xyz"), true, 44, 5},
        {"HugeSizeSkippedForward", Riff(Format() + Chunk("JUNK", "ab", 0x80000000u) + Chunk("data", samples)), true,
         kNoData, 0},
        {"Format18", Riff(Format(18) + Chunk("data", samples)), true, 46, 5},
        {"Format40", Riff(Format(40) + Chunk("data", samples)), true, 68, 5},
        {"JunkBeforeFormat", Riff(Chunk("JUNK", "1234") + Format() + Chunk("data", samples)), true, 56, 5},
        {"MisstatedFormatSize", Riff(Chunk("fmt ", Format().substr(8), 0) + Chunk("data", samples)), true, 44, 5},
        {"EmptyDataChunksBetween",
         Riff(Format() + Chunk("data", samples) + Chunk("data", "") + Chunk("data", "") + Chunk("data", "1234")), true,
         44, 7},
        // The RIFF size bounds the walk only when it is plausible and reaches a data chunk.
        {"StrayChunkAfterRiffEnd", Riff(Format() + Chunk("data", samples)) + Chunk("data", std::string(40, 'J')), true,
         44, 5},
        {"RiffSizeZero", Riff(Format() + Chunk("data", samples) + Chunk("data", "1234"), 0), true, 44, 7},
        {"RiffSizeAllOnes", Riff(Format() + Chunk("data", samples) + Chunk("data", "1234"), 0xFFFFFFFFu), true, 44, 7},
        {"RiffSizeBeyondFile", Riff(Format() + Chunk("data", samples) + Chunk("data", "1234"), 4000), true, 44, 7},
        {"RiffSizeShortOfTheData", Riff(Format() + Chunk("LIST", "abcd") + Chunk("data", samples), 4), true, 56, 5},
        {"Shorter36", Riff(Format()).substr(0, 35), false, 0, 0},
        {"NotRiff", "RIFX" + Riff(Format() + Chunk("data", samples)).substr(4), false, 0, 0},
        {"NotWave", Riff(Format() + Chunk("data", samples)).replace(8, 4, "AVI "), false, 0, 0},
        {"BlockAlignZero", Riff(Format(16, 0) + Chunk("data", samples)), false, 0, 0},
        {"Empty", "", false, 0, 0},
    };
}

class ReadWaveHeaderCases : public testing::TestWithParam<HeaderCase> {};

TEST_P(ReadWaveHeaderCases, AcceptsOrRefuses)
{
    const HeaderCase& c = GetParam();
    TempDir dir;
    CFile file(dir.Write("case.wav", c.bytes), CFile::modeRead);
    WaveFileInfo info;
    // A fill that is not zero makes a write to a refused file's record visible, even a write of
    // zeros.
    std::memset(&info, 0x5A, sizeof info);
    const WaveFileInfo untouched = info;
    ASSERT_EQ(ReadWaveHeader(file, info), c.accepted ? TRUE : FALSE);
    if (!c.accepted) {
        EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0) << "a refused file leaves the record alone";
        return;
    }
    EXPECT_EQ(info.dwDataOffset, c.dataOffset);
    EXPECT_EQ(info.dwFrameCount, c.frameCount);
    // These values hold for each accepted row, including those with a chunk before the format or a
    // wrong format size, so the fields must come from the format chunk itself.
    EXPECT_EQ(info.nSamplesPerSec, 8000u);
    EXPECT_EQ(info.nBlockAlign, 2);
    EXPECT_EQ(info.wBitsPerSample, 16);
    if (c.dataOffset != kNoData) {
        // An absolute seek, so the check does not depend on where the reader left the file
        // position.
        file.Seek(c.dataOffset, CFile::begin);
        char first = 0;
        file.Read(&first, 1);
        EXPECT_EQ(first, '\x11') << "the data offset points at the first sample byte";
    }
}

// The generator's names become part of the test names, as in
// Files/ReadWaveHeaderCases.AcceptsOrRefuses/Written, so row names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, ReadWaveHeaderCases, testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWaveHeader, HeadIsTheFirst36BytesAsStored)
{
    TempDir dir;
    const std::string bytes = Riff(Format() + Chunk("data", "abcd"));
    CFile file(dir.Write("a.wav", bytes), CFile::modeRead);
    WaveFileInfo info{};
    ASSERT_TRUE(ReadWaveHeader(file, info));
    // With the format chunk first, the record's leading bytes mirror the file's, which pins the
    // order and packing of those fields as well as their values.
    EXPECT_EQ(std::memcmp(&info, bytes.data(), kWaveHeadBytes), 0);
}

struct RoundTrip {
    uint32_t dataBytes;
    uint16_t channels, blockAlign, bits;
    uint32_t rate;
};

// Writes a file the way a run does, checks its raw bytes, then reads it back, so that a mistake
// shared by writer and reader still shows in the sizes.
TEST(WriteWaveHeader, RoundTripsThroughTheReader)
{
    // The rows cover no samples at all, several frame sizes, and 13 bytes in frames of 4, which
    // leave one byte over.
    for (const RoundTrip& r :
         {RoundTrip{0, 1, 1, 8, 11025}, RoundTrip{10, 1, 2, 16, 44100}, RoundTrip{13, 2, 4, 16, 48000},
          RoundTrip{18, 2, 6, 24, 96000}, RoundTrip{16, 1, 4, 32, 8000}}) {
        TempDir dir;
        const std::string path = dir.Path("written.wav");
        {
            // The inner block ends this exclusive handle before the file is opened again for
            // reading.
            CFile out(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
            // The run's sequence: provisional header, samples, then the final header over it.
            WriteWaveHeader(out, 0, 1, r.channels, r.rate, r.rate * r.blockAlign, r.blockAlign, r.bits);
            WriteDataChunkHeader(out, 0);
            out.Write(std::string(r.dataBytes, '\x7F').data(), r.dataBytes);
            // Both passes write the same 44 bytes of header, so the second replaces the first
            // exactly and the samples behind it stay as they are.
            out.Seek(0, CFile::begin);
            WriteWaveHeader(out, r.dataBytes, 1, r.channels, r.rate, r.rate * r.blockAlign, r.blockAlign, r.bits);
            WriteDataChunkHeader(out, r.dataBytes);
        }
        const std::string bytes = TempDir::Read(path);
        // Exactly 44 bytes more than the samples: the final header was not appended, and the odd
        // 13-byte row gets no pad byte.
        ASSERT_EQ(bytes.size(), r.dataBytes + 44u);
        // The RIFF size leaves out its own 8-byte chunk header: 10 sample bytes make a 54-byte
        // file that declares 46.
        EXPECT_EQ(bytes.substr(4, 4), U32(r.dataBytes + 36));
        EXPECT_EQ(bytes.substr(36, 8), "data" + U32(r.dataBytes));

        CFile in(path, CFile::modeRead);
        WaveFileInfo info{};
        ASSERT_TRUE(ReadWaveHeader(in, info));
        EXPECT_EQ(std::string(info.ckidFmt, 4), "fmt ");
        EXPECT_EQ(info.cksizeFmt, 16u);
        EXPECT_EQ(info.wFormatTag, 1);
        EXPECT_EQ(info.nChannels, r.channels);
        EXPECT_EQ(info.nSamplesPerSec, r.rate);
        EXPECT_EQ(info.nAvgBytesPerSec, r.rate * r.blockAlign);
        EXPECT_EQ(info.nBlockAlign, r.blockAlign);
        EXPECT_EQ(info.wBitsPerSample, r.bits);
        EXPECT_EQ(info.dwDataOffset, 44u);
        // The division drops an incomplete last frame: 13 bytes in frames of 4 count as 3.
        EXPECT_EQ(info.dwFrameCount, r.dataBytes / r.blockAlign);
    }
}

// A format chunk's body: tag, mono 16-bit 8 kHz fields, then (for `size` of 40) the extensible
// extension whose GUID starts with subFormat.
std::string FormatBody(uint16_t tag, uint32_t size = 16, uint16_t subFormat = 0)
{
    std::string body = U16(tag) + U16(1) + U32(8000) + U32(16000) + U16(2) + U16(16);
    // The 22 counts the bytes after itself: 2 + 4 + 2 + 14. With the 16 before and the 2 of the
    // count, the body is 40 bytes.
    if (size >= 40) body += U16(22) + U16(16) + U32(4) + U16(subFormat) + std::string(14, '\x01');
    // A size of 18 gains two zero bytes here, an empty extension; 16 and 40 are already exact.
    body.resize(size, '\0');
    return body;
}

TEST(ReadWaveHeader, TellsTheSampleEncodingFromTheSameWalk)
{
    const std::string data = Chunk("data", "abcd");
    const struct {
        const char* name;
        std::string bytes;
        // The tag itself for 1 and 3; for 0xFFFE the sub-format, or 0 when the chunk's declared
        // size is too short to hold one. A sub-format under tag 1 is ignored.
        WORD expected;
    } cases[] = {
        {"pcm", Riff(Chunk("fmt ", FormatBody(1)) + data), 1},
        {"float tag", Riff(Chunk("fmt ", FormatBody(3)) + data), 3},
        {"pcm tag with a 40-byte chunk", Riff(Chunk("fmt ", FormatBody(1, 40, 3)) + data), 1},
        {"extensible pcm", Riff(Chunk("fmt ", FormatBody(0xFFFE, 40, 1)) + data), 1},
        {"extensible float", Riff(Chunk("fmt ", FormatBody(0xFFFE, 40, 3)) + data), 3},
        {"extensible too short", Riff(Chunk("fmt ", FormatBody(0xFFFE, 18)) + data), 0},
        {"extensible after junk", Riff(Chunk("JUNK", "12") + Chunk("fmt ", FormatBody(0xFFFE, 40, 3)) + data), 3},
        {"first format chunk counts",
         Riff(Chunk("fmt ", FormatBody(0xFFFE, 40, 1)) + Chunk("fmt ", FormatBody(0xFFFE, 40, 3)) + data), 1},
        {"misstated format size", Riff(Chunk("fmt ", FormatBody(0xFFFE), 0) + data), 0},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CFile file(dir.Write("case.wav", c.bytes), CFile::modeRead);
        WaveFileInfo info{};
        std::vector<WaveDataChunk> chunks;
        // Matches no expected value, so a result the reader never stored fails the comparison.
        WORD sampleFormat = 0x5A5A;
        ASSERT_TRUE(ReadWaveHeader(file, info, chunks, &sampleFormat)) << c.name;
        EXPECT_EQ(sampleFormat, c.expected) << c.name;
        EXPECT_EQ(info.dwFrameCount, 2u) << c.name << ": the sub-format changes nothing of the record";
    }
}

}  // namespace
