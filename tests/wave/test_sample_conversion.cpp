// Sample conversion: rounding, saturation, every width's round trip, and short reads.
#include "wave/SampleConversion.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The bytes WriteSamples produces for the given floats at a width.
std::string Written(const std::vector<float>& values, int16_t bits, const std::vector<float>* minuends = nullptr) {
    TempDir dir;
    const std::string path = dir.Path("out.raw");
    int32_t bytes = 0;
    {
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        bytes = WriteSamples(&out, values.data(), minuends ? minuends->data() : nullptr,
                             static_cast<int32_t>(values.size()), bits);
    }
    const std::string content = TempDir::Read(path);
    EXPECT_EQ(bytes, static_cast<int32_t>(content.size()));
    return content;
}

int16_t AsInt16(const std::string& bytes) {
    return static_cast<int16_t>(static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8);
}

struct Rounding {
    float value;
    int expected;
};

TEST(WriteSamples, RoundsHalvesUpwardAndSaturates16Bit) {
    const Rounding cases[] = {{2.5f, 3},         {2.4999f, 2},         {-2.5f, -2},       {-2.6f, -3},
                              {-0.4f, 0},        {32767.4f, 32767},    {32767.6f, 32767}, {-32768.6f, -32768},
                              {1e9f, 32767},     {-1e9f, -32768},      {-32768.4f, -32768}};
    for (const Rounding& c : cases) EXPECT_EQ(AsInt16(Written({c.value}, 16)), c.expected) << c.value;
}

TEST(WriteSamples, EightBitIsOffsetBinaryAndSaturates) {
    const Rounding cases[] = {{0.0f, 128}, {-128.0f, 0}, {127.0f, 255}, {128.0f, 255}, {-129.0f, 0}, {-0.5f, 128}};
    for (const Rounding& c : cases)
        EXPECT_EQ(static_cast<unsigned char>(Written({c.value}, 8)[0]), c.expected) << c.value;
}

TEST(WriteSamples, WritesMinuendMinusValue) {
    const std::vector<float> minuends = {100.0f, 3.0f};
    const std::string bytes = Written({40.4f, 6.0f}, 16, &minuends);
    EXPECT_EQ(AsInt16(bytes.substr(0, 2)), 60);
    EXPECT_EQ(AsInt16(bytes.substr(2, 2)), -3);
}

TEST(WriteSamples, CountsBytesOfItsWidth) {
    TempDir dir;
    CFile out(dir.Path("count.raw"), CFile::modeCreate | CFile::modeWrite);
    const std::vector<float> samples(4096, 1.0f);
    for (const auto& [bits, bytes] : {std::pair{8, 4096}, {16, 8192}, {24, 12288}, {32, 16384}})
        EXPECT_EQ(WriteSamples(&out, samples.data(), nullptr, 4096, static_cast<int16_t>(bits)), bytes);
    EXPECT_EQ(WriteSamples(&out, samples.data(), nullptr, 0, 16), 0);
    EXPECT_EQ(WriteSamples(&out, samples.data(), nullptr, -5, 16), 0);
    EXPECT_THROW(WriteSamples(&out, samples.data(), nullptr, 1, 12), std::invalid_argument);
}

struct WidthCase {
    int16_t bits;
    std::vector<float> extremes;  // the range ends and values that test sign handling
};

TEST(Samples, EveryWidthRoundTripsItsWholeRange) {
    const WidthCase widths[] = {
        {8, {-128, -1, 0, 1, 127}},
        {16, {-32768, -1, 0, 1, 32767}},
        {24, {-8388608, -65536, -1, 0, 1, 65535, 8388607}},
        {32, {-2147483648.0f, -16777216, -1, 0, 1, 16777216, 2147483520.0f}},  // floats carry 24 bits exactly
    };
    for (const WidthCase& w : widths) {
        TempDir dir;
        const std::string path = dir.Path("trip.raw");
        {
            CFile out(path, CFile::modeCreate | CFile::modeWrite);
            WriteSamples(&out, w.extremes.data(), nullptr, static_cast<int32_t>(w.extremes.size()), w.bits);
        }
        EXPECT_EQ(TempDir::Read(path).size(), w.extremes.size() * SampleBytes(w.bits));
        CFile in(path, CFile::modeRead);
        std::vector<float> back(w.extremes.size() + 3, -7.0f);
        EXPECT_EQ(ReadSamples(&in, back.data(), static_cast<int32_t>(back.size()), w.bits),
                  static_cast<int32_t>(w.extremes.size()));
        back.resize(w.extremes.size());
        EXPECT_EQ(back, w.extremes) << w.bits << "-bit";
    }
}

TEST(ReadSamples, DecodesEightBitAsUnsignedMinus128) {
    TempDir dir;
    CFile in(dir.Write("u8.raw", std::string("\x80\x00\xFF\xC8", 4)), CFile::modeRead);
    float samples[4];
    ASSERT_EQ(ReadSamples(&in, samples, 4, 8), 4);
    EXPECT_EQ(std::vector<float>(samples, samples + 4), (std::vector<float>{0, -128, 127, 72}));
}

TEST(ReadSamples, StopsAtTheEndConsumingAPartialSample) {
    TempDir dir;
    CFile in(dir.Write("five.raw", std::string("\x01\x00\x02\x00\x03", 5)), CFile::modeRead);
    float samples[3] = {9, 9, 9};
    EXPECT_EQ(ReadSamples(&in, samples, 3, 16), 2);
    EXPECT_EQ(samples[0], 1.0f);
    EXPECT_EQ(samples[1], 2.0f);
    EXPECT_EQ(samples[2], 9.0f) << "nothing stored past the count";
    EXPECT_EQ(in.GetPosition(), 5);
    EXPECT_EQ(ReadSamples(&in, samples, 3, 16), 0);
    EXPECT_EQ(ReadSamples(&in, samples, 0, 16), 0);
}

TEST(ReadSamples, LongRunsCrossTheInternalChunks) {
    TempDir dir;
    std::vector<float> ramp(50001);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(static_cast<int>(i % 65536) - 32768);
    const std::string path = dir.Path("ramp.raw");
    {
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        WriteSamples(&out, ramp.data(), nullptr, static_cast<int32_t>(ramp.size()), 16);
    }
    CFile in(path, CFile::modeRead);
    std::vector<float> back(ramp.size());
    EXPECT_EQ(ReadSamples(&in, back.data(), static_cast<int32_t>(back.size()), 16), static_cast<int32_t>(ramp.size()));
    EXPECT_EQ(back, ramp);
}

}  // namespace
