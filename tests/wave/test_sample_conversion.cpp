// Sample conversion: rounding, saturation, every width's round trip, and short reads.
#include "wave/SampleConversion.h"

#include "TempDir.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The bytes WriteSamples produces for the given floats at a width.
std::string Written(const std::vector<float>& values, int16_t bits, const std::vector<int32_t>* minuends = nullptr)
{
    TempDir dir;
    const std::string path = dir.Path("out.raw");
    int32_t bytes = 0;
    {
        // The inner scope ends the life of this CFile, and so closes it, before the bytes are read
        // back by path.
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        bytes = WriteSamples(&out, values.data(), minuends ? minuends->data() : nullptr,
                             static_cast<int32_t>(values.size()), bits);
    }
    const std::string content = TempDir::Read(path);
    // Checked here so that the conversion tests built on this helper also verify the returned byte
    // count.
    EXPECT_EQ(bytes, static_cast<int32_t>(content.size()));
    return content;
}

// Joins the first two bytes, low byte first. Without the casts to unsigned char, a byte such as
// 0xFE could sign-extend and overwrite the high half. For -2 the bytes FE FF give 0xFE | 0xFF00 =
// 0xFFFE, which narrows to -2. Needs at least two bytes.
int16_t AsInt16(const std::string& bytes)
{
    return static_cast<int16_t>(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8);
}

// One input and its stored result. The result is an int so that it can hold an unsigned 8-bit byte
// such as 255 as well as a signed 16-bit value.
struct Rounding {
    float value;
    int expected;
};

TEST(WriteSamples, RoundsHalvesUpwardAndSaturates16Bit)
{
    // Halves go towards positive infinity, not away from zero: 2.5 gives 3 but -2.5 gives -2.
    // Rounding comes before the range check at the low end: -32768.4 rounds to -32768 and fits,
    // while -32768.6 rounds to -32769 and is clamped.
    const Rounding cases[] = {{2.5f, 3},     {2.4999f, 2},      {-2.5f, -2},        {-2.6f, -3},
                              {-0.4f, 0},    {32767.4f, 32767}, {32767.6f, 32767},  {-32768.6f, -32768},
                              {1e9f, 32767}, {-1e9f, -32768},   {-32768.4f, -32768}};
    for (const Rounding& c : cases) EXPECT_EQ(AsInt16(Written({c.value}, 16)), c.expected) << c.value;
}

TEST(WriteSamples, EightBitIsOffsetBinaryAndSaturates)
{
    // The stored byte is the rounded sample plus 128, so -128 becomes 0 and 127 becomes 255. 128
    // and -129 clamp to those same ends, and -0.5 rounds up to 0, stored as 128.
    const Rounding cases[] = {{0.0f, 128}, {-128.0f, 0}, {127.0f, 255}, {128.0f, 255}, {-129.0f, 0}, {-0.5f, 128}};
    for (const Rounding& c : cases)
        EXPECT_EQ(static_cast<unsigned char>(Written({c.value}, 8)[0]), c.expected) << c.value;
}

// Decodes one sample at any supported width. The position counts samples, not bytes, so it is
// scaled by the sample width.
int32_t AsInt(const std::string& bytes, size_t at, int16_t bits)
{
    const int n = SampleBytes(bits);
    return DecodeSample(reinterpret_cast<const unsigned char*>(bytes.data()) + at * n, n);
}

// With minuends the sample is the minuend minus the value as written (rounded and saturated), so
// the two files add up to the minuends even where the value leaves the range.
TEST(WriteSamples, WritesMinuendMinusTheValueAsWritten)
{
    struct Case {
        int16_t bits;
        float value;
        int32_t minuend;
        int32_t expected;
    };
    // Two clamps can apply, first to the value and then to the difference. In the first row 40.4
    // is written as 40, and 100 - 40 = 60. With 1e9 at 16 bits the value becomes 32767, and -32768
    // - 32767 = -65535 is clamped again to -32768.
    const Case cases[] = {
        {16, 40.4f, 100, 60},       {16, 6.0f, 3, -3},
        {16, 40000.0f, 32767, 0},                                // the coherent sample saturates at 32767
        {16, -35000.6f, -32768, 0}, {16, 1e9f, -32768, -32768},  // -65535 itself leaves the range: saturates
        {8, 150.0f, 127, 0},        {8, -0.5f, -128, -128},
        {24, 9e6f, 8388607, 0},     {32, 2147483000.0f, 2147483000, -8},  // the float is 2147483008
        {32, 3e9f, 2147483647, 0},  {32, -16777217.0f, -16777215, 1},     // the float is -16777216
    };
    for (const Case& c : cases) {
        const std::vector<int32_t> minuends = {c.minuend};
        const std::string bytes = Written({c.value}, c.bits, &minuends);
        EXPECT_EQ(AsInt(bytes, 0, c.bits), c.expected) << c.bits << "-bit " << c.value << " from " << c.minuend;
    }
}

TEST(WriteSamples, CountsBytesOfItsWidth)
{
    TempDir dir;
    CFile out(dir.Path("count.raw"), CFile::modeCreate | CFile::modeWrite);
    const std::vector<float> samples(4096, 1.0f);
    // The first element names std::pair so that the type of the list can be deduced; the braced
    // ones after it convert to it. The expected size is 4096 times the width in bytes, for
    // instance 4096 * 3 = 12288 at 24 bits.
    for (const auto& [bits, bytes] : {std::pair{8, 4096}, {16, 8192}, {24, 12288}, {32, 16384}})
        EXPECT_EQ(WriteSamples(&out, samples.data(), nullptr, 4096, static_cast<int16_t>(bits)), bytes);
    // A zero or negative count is not an error: it returns 0 bytes. An unsupported width such as
    // 12 bits throws instead.
    EXPECT_EQ(WriteSamples(&out, samples.data(), nullptr, 0, 16), 0);
    EXPECT_EQ(WriteSamples(&out, samples.data(), nullptr, -5, 16), 0);
    EXPECT_THROW(WriteSamples(&out, samples.data(), nullptr, 1, 12), std::invalid_argument);
}

// A whole raw file as data, one byte per frame.
WaveDataReader RawData(CFile& file)
{
    // The length is taken once, here, so the file must be completely written first. One-byte
    // frames let the data have a length that is no multiple of the sample width.
    return WaveDataReader(file, 1, {WaveDataChunk{0, static_cast<DWORD>(file.GetLength())}});
}

struct WidthCase {
    int16_t bits;
    std::vector<int32_t> extremes;  // the range ends and values that test sign handling
};

TEST(Samples, EveryWidthRoundTripsItsWholeRange)
{
    // At 24 bits, -65536 is stored as 00 00 FF, with the sign in the top byte alone, while 65535
    // is FF FF 00, whose set low bytes must not be taken for a sign. 16777217 is 2^24 + 1, the
    // first positive integer a float cannot hold.
    const WidthCase widths[] = {
        {8, {-128, -1, 0, 1, 127}},
        {16, {-32768, -1, 0, 1, 32767}},
        {24, {-8388608, -65536, -1, 0, 1, 65535, 8388607}},
        {32, {INT32_MIN, -16777217, -1, 0, 1, 16777217, INT32_MAX}},
    };
    for (const WidthCase& w : widths) {
        TempDir dir;
        const std::string path = dir.Path("trip.raw");
        {
            // Floats carry 24 bits: the wider values go out as minuends of zero values.
            const std::vector<float> zeros(w.extremes.size(), 0.0f);
            CFile out(path, CFile::modeCreate | CFile::modeWrite);
            WriteSamples(&out, zeros.data(), w.extremes.data(), static_cast<int32_t>(w.extremes.size()), w.bits);
        }
        EXPECT_EQ(TempDir::Read(path).size(), w.extremes.size() * SampleBytes(w.bits));
        CFile in(path, CFile::modeRead);
        WaveDataReader data = RawData(in);
        // Three slots more than the file can fill, so the returned count must come from the data
        // and not from the request. The filler is cut off before the comparison.
        std::vector<int32_t> back(w.extremes.size() + 3, -7);
        EXPECT_EQ(ReadSamples(data, back.data(), static_cast<int32_t>(back.size()), w.bits),
                  static_cast<int32_t>(w.extremes.size()));
        back.resize(w.extremes.size());
        EXPECT_EQ(back, w.extremes) << w.bits << "-bit";
    }
}

TEST(ReadSamples, DecodesEightBitAsUnsignedMinus128)
{
    TempDir dir;
    // The explicit length keeps the zero byte from ending the string early. The bytes 128, 0, 255
    // and 200 less 128 give the expected 0, -128, 127 and 72.
    CFile in(dir.Write("u8.raw", std::string("\x80\x00\xFF\xC8", 4)), CFile::modeRead);
    WaveDataReader data = RawData(in);
    int32_t samples[4];
    ASSERT_EQ(ReadSamples(data, samples, 4, 8), 4);
    EXPECT_EQ(std::vector<int32_t>(samples, samples + 4), (std::vector<int32_t>{0, -128, 127, 72}));
}

TEST(ReadSamples, StopsAtTheEndConsumingAPartialSample)
{
    TempDir dir;
    // Two whole 16-bit samples and one odd byte. The position afterwards is 5, not 4: the odd byte
    // is used up without being counted, so the next read finds nothing and returns 0.
    CFile in(dir.Write("five.raw", std::string("\x01\x00\x02\x00\x03", 5)), CFile::modeRead);
    WaveDataReader data = RawData(in);
    int32_t samples[3] = {9, 9, 9};
    EXPECT_EQ(ReadSamples(data, samples, 3, 16), 2);
    EXPECT_EQ(samples[0], 1);
    EXPECT_EQ(samples[1], 2);
    EXPECT_EQ(samples[2], 9) << "nothing stored past the count";
    EXPECT_EQ(in.GetPosition(), 5);
    EXPECT_EQ(ReadSamples(data, samples, 3, 16), 0);
    EXPECT_EQ(ReadSamples(data, samples, 0, 16), 0);
}

TEST(ReadSamples, LongRunsCrossTheInternalChunks)
{
    TempDir dir;
    std::vector<float> ramp(50001);
    // The index is cast to int before the subtraction, which would wrap in unsigned size_t. With
    // 50001 entries the modulo never wraps, so the ramp climbs from -32768 to 17232 without
    // repeats, and a sample lost or doubled at a chunk boundary shifts the rest and fails the
    // comparison.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(static_cast<int>(i % 65536) - 32768);
    const std::string path = dir.Path("ramp.raw");
    {
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        WriteSamples(&out, ramp.data(), nullptr, static_cast<int32_t>(ramp.size()), 16);
    }
    CFile in(path, CFile::modeRead);
    WaveDataReader data = RawData(in);
    std::vector<int32_t> back(ramp.size());
    EXPECT_EQ(ReadSamples(data, back.data(), static_cast<int32_t>(back.size()), 16), static_cast<int32_t>(ramp.size()));
    EXPECT_EQ(std::vector<float>(back.begin(), back.end()), ramp);
}

}  // namespace
