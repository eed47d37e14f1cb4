// The tool over the containers and encodings of real archives: each output's container, encoding and
// length, and coherent + noise against the decoded input (exact for integers, one ulp for floats).
#include "TempDir.h"
#include "ToolRun.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int kRate = 16000;
constexpr int kChannels = 2;
constexpr int kFrames = 20000;

// A tone in noise, at three quarters of full scale.
std::vector<double> Signal()
{
    std::vector<double> samples;
    uint32_t seed = 12345;
    for (int i = 0; i < kFrames * kChannels; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.2;
        samples.push_back(0.55 * std::sin(0.07 * (i / kChannels)) + noise);
    }
    return samples;
}

void WriteSound(const std::string& path, int format)
{
    SF_INFO info{};
    info.format = format;
    info.channels = kChannels;
    info.samplerate = kRate;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const std::vector<double> samples = Signal();
    EXPECT_EQ(sf_writef_double(file, samples.data(), kFrames), kFrames);
    sf_close(file);
}

struct Decoded {
    int format = 0;
    std::vector<int> ints;       // left-justified, as libsndfile gives integers
    std::vector<double> floats;  // the same samples as floating point, unscaled for float files
};

Decoded ReadSound(const std::string& path)
{
    Decoded d;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return d;
    d.format = info.format;
    d.ints.resize(static_cast<size_t>(info.frames * info.channels));
    d.floats.resize(d.ints.size());
    sf_readf_int(file, d.ints.data(), info.frames);
    sf_seek(file, 0, SEEK_SET);
    sf_readf_double(file, d.floats.data(), info.frames);
    sf_close(file);
    return d;
}

TEST(ToolFormats, OutputsKeepTheContainerWhereLosslessAndAddUpToTheInput)
{
    struct Case {
        const char* name;
        int input;
        int output;  // the container and encoding both outputs must have
    };
    const Case cases[] = {
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, SF_FORMAT_WAV | SF_FORMAT_PCM_32},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"in.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, SF_FORMAT_WAV | SF_FORMAT_DOUBLE},
        {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        {"in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_24, SF_FORMAT_W64 | SF_FORMAT_PCM_24},
        {"in.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, SF_FORMAT_W64 | SF_FORMAT_FLOAT},
        {"in.w64", SF_FORMAT_W64 | SF_FORMAT_DOUBLE, SF_FORMAT_W64 | SF_FORMAT_DOUBLE},
        {"in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, SF_FORMAT_CAF | SF_FORMAT_PCM_16},
        {"in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, SF_FORMAT_RF64 | SF_FORMAT_PCM_24},
        {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"in.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " format 0x" + std::to_string(c.input));
        TempDir dir;
        WriteSound(dir.Path(c.name), c.input);
        const ToolRun run = RunTool(dir, {"-q", c.name, "c.out", "n.out"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Decoded input = ReadSound(dir.Path(c.name));
        const Decoded coherent = ReadSound(dir.Path("c.out"));
        const Decoded noise = ReadSound(dir.Path("n.out"));
        EXPECT_EQ(coherent.format & ~SF_FORMAT_ENDMASK, c.output);
        EXPECT_EQ(noise.format & ~SF_FORMAT_ENDMASK, c.output);
        ASSERT_EQ(coherent.ints.size(), input.ints.size());
        ASSERT_EQ(noise.ints.size(), input.ints.size());
        const int encoding = c.output & SF_FORMAT_SUBMASK;
        const bool isFloat = encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE;
        size_t wrong = 0;
        for (size_t k = 0; k < input.ints.size(); ++k) {
            if (isFloat) {
                // x - c rounds at the larger one's precision: one unit in its last place, of a float or
                // of a double.
                const double x = input.floats[k], c = coherent.floats[k];
                const double larger = std::max(std::fabs(x), std::fabs(c));
                const double ulp = encoding == SF_FORMAT_FLOAT ? std::nextafter(static_cast<float>(larger),
                                                                                2 * static_cast<float>(larger) + 1) -
                                                                     static_cast<float>(larger)
                                                               : std::nextafter(larger, 2 * larger + 1) - larger;
                const double sum = c + noise.floats[k];
                wrong += std::fabs(sum - x) > ulp;
            } else {
                wrong += int64_t{coherent.ints[k]} + noise.ints[k] != input.ints[k];
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// libsndfile and the codec libraries it pulls in are loaded for the containers it reads, not for WAV
// in and out (the dynamic loader lists what it loads under LD_DEBUG=files).
TEST(ToolFormats, LibsndfileIsLoadedOnlyForOtherContainers)
{
    TempDir dir;
    WriteSound(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    WriteSound(dir.Path("in.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const ToolRun wav = RunTool(dir, {"-q", "in.wav", "c.wav", "n.wav"}, "LD_DEBUG=files");
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    EXPECT_EQ(wav.err.find("libsndfile"), std::string::npos) << wav.err;
    const ToolRun flac = RunTool(dir, {"-q", "in.flac", "c.flac", "n.flac"}, "LD_DEBUG=files");
    ASSERT_EQ(flac.exitCode, 0) << flac.err;
    EXPECT_NE(flac.err.find("libsndfile"), std::string::npos) << flac.err;
    EXPECT_EQ(ReadSound(dir.Path("n.flac")).format & ~SF_FORMAT_ENDMASK, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
}

// Without --format one split's outputs are what their names say; --format overrides the names.
TEST(ToolFormats, FormatOptionChoosesTheContainer)
{
    TempDir dir;
    WriteSound(dir.Path("in.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    WriteSound(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    WriteSound(dir.Path("float.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(RunTool(dir, {"-q", "--format", "wav", "in.flac", "c.wav", "n.wav"}).exitCode, 0);
    EXPECT_EQ(ReadSound(dir.Path("c.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    ASSERT_EQ(RunTool(dir, {"-q", "--format", "flac", "in.wav", "c.flac", "n.flac"}).exitCode, 0);
    EXPECT_EQ(ReadSound(dir.Path("n.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    ASSERT_EQ(RunTool(dir, {"-q", "in.flac", "named.wav", "named.flac"}).exitCode, 0);
    EXPECT_EQ(ReadSound(dir.Path("named.wav")).format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(ReadSound(dir.Path("named.flac")).format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    const ToolRun refused = RunTool(dir, {"--format", "flac", "float.wav", "cf.flac", "nf.flac"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("FLAC holds integer samples of 8, 16 or 24 bits"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("cf.flac")));
}

// A wider sample format for both outputs: the input's samples as that format scales them, so coherent +
// noise is the input exactly (libsndfile's doubles are scaled to full scale 1, exactly, for every width).
TEST(ToolFormats, SampleFormatOptionWidensBothOutputsExactly)
{
    struct Case {
        const char* option;
        const char* coherent;
        const char* noise;
        int output;  // the container and encoding both outputs must have
    };
    const Case cases[] = {
        {"same", "c.wav", "n.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"16", "c.wav", "n.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"float", "c.wav", "n.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"24", "c.flac", "n.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        TempDir dir;
        WriteSound(dir.Path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
        const ToolRun run = RunTool(dir, {"-q", "--sample-format", c.option, "in.wav", c.coherent, c.noise});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Decoded input = ReadSound(dir.Path("in.wav"));
        const Decoded coherent = ReadSound(dir.Path(c.coherent));
        const Decoded noise = ReadSound(dir.Path(c.noise));
        EXPECT_EQ(coherent.format & ~SF_FORMAT_ENDMASK, c.output);
        EXPECT_EQ(noise.format & ~SF_FORMAT_ENDMASK, c.output);
        ASSERT_EQ(coherent.floats.size(), input.floats.size());
        ASSERT_EQ(noise.floats.size(), input.floats.size());
        size_t wrong = 0, kept = 0;
        for (size_t k = 0; k < input.floats.size(); ++k) {
            wrong += coherent.floats[k] + noise.floats[k] != input.floats[k];
            kept += coherent.floats[k] * 128 == std::round(coherent.floats[k] * 128);
        }
        EXPECT_EQ(wrong, 0u);
        // Wider outputs keep the coherent part off the 8-bit grid.
        if (std::string(c.option) != "same") {
            EXPECT_LT(kept, input.floats.size() / 10);
        }
    }
}

// A format that cannot hold the input's samples, or one the container cannot: refused before any output.
TEST(ToolFormats, SampleFormatThatCannotBeWrittenIsRefused)
{
    TempDir dir;
    WriteSound(dir.Path("in24.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    WriteSound(dir.Path("in8.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_U8);
    const std::vector<std::string> refused[] = {
        {"--sample-format", "16", "in24.wav", "c.wav", "n.wav"},
        {"--sample-format", "float", "in8.wav", "c.flac", "n.flac"},
    };
    for (const std::vector<std::string>& args : refused) {
        SCOPED_TRACE(args[1] + " " + args[2] + " " + args[3]);
        const ToolRun run = RunTool(dir, args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("--sample-format"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path(args[3])));
        EXPECT_FALSE(std::filesystem::exists(dir.Path(args[4])));
    }
}

}  // namespace
