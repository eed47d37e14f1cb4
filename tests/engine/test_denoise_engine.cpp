// The engine around a stub library: geometry, bell, overlap-add figures, output length, call order
// and arguments, progress, stop, and file failures.
#include "engine/Bell.h"
#include "engine/DenoiseEngine.h"
#include "engine/WindowGeometry.h"
#include "wave/SampleFormat.h"

#include "TempDir.h"
#include "WavFixture.h"

#include <bit>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the stub library saw, in call order: 'd' ordinal 1, 'f' ordinal 3, 'p' a pump dispatch.
struct Call {
    // A record fills only the fields of its own kind; the others keep the defaults below.
    char kind;
    int32_t log2Length = 0;
    float energyThreshold = 0, entropyRatio = 0, entropy = 0;
    int32_t bellReachLog2 = 0;
    QwCostFunction cost = nullptr;
    int32_t step = -1;
    const int16_t* shifts = nullptr;
    int32_t one = 0;
    bool work4Zero = false;
    float work1Mark = 0;  // what the previous call left in work buffer 1
    int32_t halfBell = 0;
    const float* bellCentre = nullptr;
    std::vector<float> bell = {};  // bellCentre[-halfBell .. halfBell - 1] as handed over
};

std::vector<Call> g_calls;
int g_workLength = 0;
// A batched run finishes its windows on the engine's block job while the pump dispatches.
std::mutex g_callsLock;

void Record(const Call& c)
{
    std::lock_guard<std::mutex> guard(g_callsLock);
    g_calls.push_back(c);
}

int32_t StubDenoise(float*, int32_t log2Length, float energyThreshold, float entropyRatio, int32_t bellReachLog2,
                    float entropy, QwCostFunction cost, int32_t step, const int16_t* shifts, int32_t one, float* work1,
                    float*, float*, float* work4)
{
    Call c{'d'};
    c.log2Length = log2Length;
    c.energyThreshold = energyThreshold;
    c.entropyRatio = entropyRatio;
    c.bellReachLog2 = bellReachLog2;
    c.entropy = entropy;
    c.cost = cost;
    c.step = step;
    c.shifts = shifts;
    c.one = one;
    const int n = 1 << log2Length;
    c.work4Zero = std::all_of(work4, work4 + n, [](float v) { return v == 0.0f; });
    c.work1Mark = work1[n - 1];
    work1[n - 1] += 1.0f;
    std::fill(work4, work4 + n, 7.0f);  // the engine must clear this before the next call
    g_workLength = n;
    Record(c);
    return 0;
}

// The stubs do not call this; only its address matters, to show that the engine passes the
// library's own cost function on.
float StubCost(const float*, int32_t, float, float, float) { return 0; }

int32_t StubFinish(float*, int32_t halfBell, const float* bellCentre)
{
    Call c{'f'};
    c.halfBell = halfBell;
    c.bellCentre = bellCentre;
    c.bell.assign(bellCentre - halfBell, bellCentre + halfBell);
    Record(c);
    return 0;
}

const QwEntryPoints kPassThrough{StubDenoise, StubCost, StubFinish};

// The same with a batch entry (windows left as they are), so that a run reads ahead in the background.
int32_t StubDenoiseWindows(float* const*, const int32_t*, int32_t, int32_t, float, float, int32_t, float,
                           QwCostFunction, const int16_t*, const QwNoiseProfile*, float*)
{
    return 1;
}
int32_t StubBatchSize() { return 8; }
const QwBatchEntryPoints kStubBatch{StubDenoiseWindows, StubBatchSize, nullptr, nullptr, nullptr, 0, nullptr, nullptr};
const QwEntryPoints kPassThroughBatched{StubDenoise, StubCost, StubFinish, &kStubBatch};

struct RecordingHost : IDenoiseProgress, IMessagePump {
    std::vector<int32_t> current;
    int32_t windows = -1, steps = -1;
    std::atomic<bool>* clearOnDispatch = nullptr;
    std::function<void()> onFirstDispatch;
    void ShowWindowTotal(int32_t w, int32_t s) override { windows = w, steps = s; }
    void ShowCurrent(int32_t step) override { current.push_back(step); }
    void DispatchOne() override
    {
        Record(Call{'p'});
        if (clearOnDispatch) *clearOnDispatch = false;
        if (onFirstDispatch) std::exchange(onFirstDispatch, nullptr)();
    }
};

DenoiseSettings SettingsForWidth(int width, int timeShift = 0)
{
    DenoiseSettings s;
    s.nWindowWidth = width;
    // The conversion cuts off the fraction: 16 gives 4, and 48 gives 5, a pair the engine has to
    // refuse. Fields not set here keep their defaults.
    s.nWindowLog2 = static_cast<int32_t>(std::log2(width));
    s.nTimeShift = static_cast<int16_t>(timeShift);
    return s;
}

std::vector<int32_t> Ramp(int count, int modulus)
{
    std::vector<int32_t> v(count);
    for (int i = 0; i < count; ++i) v[i] = (i * 7) % modulus - modulus / 2;
    return v;
}

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }

    // Writes the input, runs the engine and decodes both outputs into the fixture. RunOnFiles has
    // completed the headers and closed the files by the time they are read back. start and nFrames
    // count frames, and 0 frames means everything from start on.
    RunOutcome Run(const DenoiseSettings& settings, const WavLayout& layout, uint32_t start = 0, uint32_t nFrames = 0)
    {
        input = dir.Write("in.wav", WavBytes(layout));
        CDenoiseEngine engine(kPassThrough, settings, host, host, running);
        RunOutcome out = RunOnFiles(engine, input, dir.Path("coherent.wav"), dir.Path("noise.wav"), start, nFrames);
        coherent = DecodeWritten(TempDir::Read(dir.Path("coherent.wav")), layout.bits);
        noise = DecodeWritten(TempDir::Read(dir.Path("noise.wav")), layout.bits);
        return out;
    }

    TempDir dir;
    std::string input;
    RecordingHost host;
    // A run that was stopped leaves this false, so a test that runs again has to set it first.
    std::atomic<bool> running{true};
    WrittenWav coherent, noise;
};

// The hop is W / 2, the half bell W / 8 and the extended window 4W, with the core of W samples in
// its middle: (64 - 16) / 2 = 24 up to 39. A block of four steps has eight windows, and 64 + 7 * 8
// = 120 samples hold them all.
TEST(WindowGeometry, Width16)
{
    const WindowGeometry g = WindowGeometry::ForWidth(16);
    EXPECT_EQ(g.hop, 8);
    EXPECT_EQ(g.halfBell, 2);
    EXPECT_EQ(g.windowLength, 64);
    EXPECT_EQ(g.coreStart, 24);
    EXPECT_EQ(g.coreStart + g.width - 1, 39);
    EXPECT_EQ(g.streamLength, 120);
    EXPECT_TRUE(WindowGeometry::IsValidWidth(16) && WindowGeometry::IsValidWidth(4096));
    EXPECT_FALSE(WindowGeometry::IsValidWidth(8) || WindowGeometry::IsValidWidth(8192) ||
                 WindowGeometry::IsValidWidth(48));
}

TEST(Bell, Width16ValuesAndPowerComplementarity)
{
    float table[4];
    MakeBell(table, 2);
    const float expected[] = {0.067444f, 0.476799f, 0.879012f, 0.997723f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(table[i], expected[i], 5e-7) << i;

    for (int16_t b : {1, 2, 128, 512}) {
        std::vector<float> bell(2 * b);
        MakeBell(bell.data(), b);
        for (int i = 0; i < 2 * b; ++i)
            EXPECT_NEAR(bell[i] * bell[i] + bell[2 * b - 1 - i] * bell[2 * b - 1 - i], 1.0, 1e-6) << b << " " << i;
        EXPECT_TRUE(std::is_sorted(bell.begin(), bell.end()));
    }

    float untouched = -1;
    MakeBell(&untouched, 0);
    MakeBell(&untouched, -3);
    EXPECT_EQ(untouched, -1);
}

TEST(AddSamples, AddsTheAddendToASourceRunAtEachIndex)
{
    const float source[] = {1, 2, 3, 4, 5};
    const float addend[] = {10, 20};
    float destination[] = {0, 0, 0, 0};
    // The three numbers are the first source index, the count and the first destination index:
    // destination[1] = source[3] + addend[0] = 4 + 10 and destination[2] = 5 + 20. The neighbours
    // stay 0.
    AddSamples(source, addend, destination, 3, 2, 1);
    EXPECT_EQ(std::vector<float>(destination, destination + 4), (std::vector<float>{0, 14, 25, 0}));
    // A count of zero touches nothing; one sample too many would put 1 + 10 = 11 into
    // destination[0].
    AddSamples(source, addend, destination, 0, 0, 0);
    EXPECT_EQ(destination[0], 0);
}

// A library that leaves every window unchanged makes every output sample the sum of the two window
// cores over it: the input once where only the first window of the run reaches (the first H - T
// samples), twice after; the noise is input minus that. Both outputs hold exactly the processed input.
struct PassThroughCase {
    const char* name;
    int width, timeShift, bits, channels;
    // Counts samples over all channels, unlike start and nFrames: 250 stereo frames are 500 here.
    int dataSamples;
    uint32_t start = 0, nFrames = 0;  // frames
    std::string trailingChunk = {};
    int64_t declaredDataBytes = -1;
    int expectedSamples = -1;  // -1: the data from start on
    // 1 is the PCM tag of an extensible format, and 0 leaves the plain format.
    WORD subFormat = 0;
    int secondDataSamples = 0;  // a second data chunk after a LIST chunk, continuing the data
};

// Makes a failing case appear by its name; GoogleTest would otherwise dump the bytes of the
// struct.
void PrintTo(const PassThroughCase& c, std::ostream* os) { *os << c.name; }

// The length 8 is given because the size field contains zero bytes, at which a plain string
// literal would end. The size is 4, stored low byte first, and matches the four bytes after it.
const std::string kListChunk = std::string("LIST\4\0\0\0", 8) + "abcd";

class PassThrough : public EngineTest, public ::testing::WithParamInterface<PassThroughCase> {};

TEST_P(PassThrough, CoherentIsInputThenTwiceInputAndOutputsMatchTheInputLength)
{
    const PassThroughCase& c = GetParam();
    WavLayout layout;
    layout.bits = c.bits;
    layout.channels = c.channels;
    // The engine doubles the samples, so the ramp has to stay within half the range. For 8 bits
    // -30..29 becomes -60..58, and for the wider formats -1000..999 becomes -2000..1998, so
    // nothing is clipped.
    layout.samples = Ramp(c.dataSamples, c.bits == 8 ? 60 : 2000);
    layout.trailingChunk = c.trailingChunk;
    std::vector<int32_t> data = layout.samples;  // the data as the engine must read it
    // The expected data is the two chunks joined without the LIST chunk between them. The second
    // ramp has another modulus, so reading the first chunk again would not pass for it.
    if (c.secondDataSamples > 0) {
        const std::vector<int32_t> second = Ramp(c.secondDataSamples, c.bits == 8 ? 50 : 1500);
        layout.trailingChunk += kListChunk + DataChunk(second, c.bits);
        data.insert(data.end(), second.begin(), second.end());
    }
    layout.declaredDataBytes = c.declaredDataBytes;
    layout.subFormat = c.subFormat;
    const RunOutcome out = Run(SettingsForWidth(c.width, c.timeShift), layout, c.start, c.nFrames);
    ASSERT_EQ(out.result.status, DenoiseStatus::finished) << out.result.Message();

    // start is in frames and the data is interleaved, hence the factor.
    const int first = static_cast<int>(c.start) * c.channels;
    const int expectedCount = c.expectedSamples >= 0 ? c.expectedSamples : int(data.size()) - first;
    ASSERT_EQ(coherent.samples.size(), size_t(expectedCount));
    ASSERT_EQ(noise.samples.size(), size_t(expectedCount));
    // This length is in samples, not frames, for stereo too: the engine windows the interleaved
    // stream as it is. Width 16 with shift 5 gives 8 - 5 = 3 single samples; shift 15 gives -7, so
    // every sample is doubled from the first on.
    const int single = c.width / 2 - c.timeShift;
    for (int k = 0; k < expectedCount; ++k) {
        const int32_t x = data[first + k];
        ASSERT_EQ(coherent.samples[k], k < single ? x : 2 * x) << "coherent sample " << k;
        // The noise is x - x = 0 where one window reaches and x - 2x = -x where two do.
        ASSERT_EQ(noise.samples[k], k < single ? 0 : -x) << "noise sample " << k;
    }
    const DWORD bytes = static_cast<DWORD>(expectedCount * SampleBytes(c.bits));
    EXPECT_EQ(out.coherentBytes, bytes);
    EXPECT_EQ(out.noiseBytes, bytes);
    EXPECT_EQ(coherent.dataBytes, bytes);
    EXPECT_EQ(coherent.fileBytes, bytes + kWrittenHeaderBytes);
    EXPECT_EQ(noise.fileBytes, bytes + kWrittenHeaderBytes);
    // The count is taken from the samples processed, not from the whole file, and the last step
    // shown has to reach it even when that step is only partly filled.
    EXPECT_EQ(host.steps, DenoiseStepCount(expectedCount, c.width, c.timeShift));
    EXPECT_EQ(host.current.back(), host.steps);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, PassThrough,
    ::testing::Values(
        PassThroughCase{"mono16_partial_last_step", 16, 0, 16, 1, 100},
        PassThroughCase{"mono16_time_shift", 16, 5, 16, 1, 300},
        PassThroughCase{"mono16_time_shift_largest", 16, 15, 16, 1, 130},
        PassThroughCase{"several_blocks_exact_multiple", 64, 0, 16, 1, 64 * 12},
        PassThroughCase{"stereo8", 32, 3, 8, 2, 2 * 250}, PassThroughCase{"mono24", 16, 0, 24, 1, 77},
        PassThroughCase{"mono32", 16, 2, 32, 1, 77}, PassThroughCase{"input_shorter_than_a_hop", 64, 0, 16, 1, 5},
        PassThroughCase{"chunk_after_data_is_not_read", 16, 0, 16, 1, 40, 0, 0, kListChunk},
        PassThroughCase{"two_data_chunks", 16, 3, 16, 1, 100, 0, 0, "", -1, -1, 0, 77},
        PassThroughCase{"selection_in_the_second_data_chunk", 16, 0, 16, 1, 100, 120, 40, "", -1, 40, 0, 77},
        PassThroughCase{"selection_across_both_data_chunks", 16, 0, 24, 2, 2 * 50, 30, 40, "", -1, 80, 0, 2 * 60},
        PassThroughCase{"selection", 1024, 0, 16, 1, 9000, 1000, 2500, "", -1, 2500},
        PassThroughCase{"selection_stereo_with_shift", 32, 7, 16, 2, 2 * 700, 10, 101, "", -1, 202},
        PassThroughCase{"selection_clipped_to_the_data_end", 16, 0, 16, 1, 200, 150, 1000, kListChunk, -1, 50},
        PassThroughCase{"extensible_pcm24_stereo", 16, 1, 24, 2, 2 * 150, 0, 0, "", -1, -1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// 32-bit float samples go through as floats: with a library that leaves every window unchanged the
// coherent file holds x then 2x and the noise 0 then -x, exactly, as for integers; NaN and the
// infinities are kept in the noise, never fed to the library; the outputs are float WAV files, an
// extensible input's too.
TEST_F(EngineTest, FloatSamplesPassThroughExactlyAndStayFloat)
{
    const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (const WORD subFormat : {WORD{0}, WORD{3}}) {
        WavLayout layout;
        layout.formatTag = 3;
        layout.subFormat = subFormat;
        layout.bits = 32;
        std::vector<float> x;
        for (int i = 0; i < 100; ++i)
            x.push_back(i == 60 ? special[0] : i == 61 ? special[1] : 0.01f * static_cast<float>(i % 13) - 0.06f);
        for (float v : x) layout.samples.push_back(std::bit_cast<int32_t>(v));
        const RunOutcome out = Run(SettingsForWidth(16), layout);
        ASSERT_EQ(out.result.status, DenoiseStatus::finished) << out.result.Message();
        ASSERT_EQ(coherent.samples.size(), x.size());
        for (size_t k = 0; k < x.size(); ++k) {
            const float c = std::bit_cast<float>(coherent.samples[k]), n = std::bit_cast<float>(noise.samples[k]);
            if (!std::isfinite(x[k])) {
                EXPECT_EQ(c, 0.0f) << k;
                EXPECT_EQ(std::bit_cast<int32_t>(n), std::bit_cast<int32_t>(x[k])) << k;
                continue;
            }
            EXPECT_EQ(c, k < 8 ? x[k] : 2 * x[k]) << k;
            EXPECT_EQ(n, k < 8 ? 0.0f : -x[k]) << k;
        }
        // A float file's format chunk with its cbSize, and the fact chunk with the frames.
        const std::string bytes = TempDir::Read(dir.Path("noise.wav"));
        EXPECT_EQ(bytes.substr(0, 4) + bytes.substr(8, 8) + bytes.substr(38, 4) + bytes.substr(50, 4),
                  "RIFFWAVEfmt factdata");
        EXPECT_EQ(bytes[16], 18);
        EXPECT_EQ(static_cast<unsigned char>(bytes[20]) | static_cast<unsigned char>(bytes[21]) << 8, 3) << subFormat;
        EXPECT_EQ(static_cast<unsigned char>(bytes[46]), 100);  // frames, mono
        EXPECT_EQ(bytes.size(), 58u + 400);
    }
}

// A run with nothing to split is a failure the user is told of, not "0 frames split".
TEST_F(EngineTest, NothingToSplitIsReportedBeforeAnyCall)
{
    struct Case {
        const char* name;
        std::string file;
        uint32_t start, nFrames;
    };
    WavLayout empty, some, noData;
    some.samples = Ramp(200, 100);
    noData.samples = Ramp(10, 100);
    std::string noDataFile = WavBytes(noData);
    // In a plain PCM file the data chunk's id stands at byte 36, after 12 bytes of RIFF header and
    // 24 of format chunk. Renaming it leaves a well-formed file that has no data chunk.
    noDataFile.replace(36, 4, "LIST");
    // Frames count from 0, so with 200 frames a start of 200 is already past the last one.
    const Case cases[] = {
        {"empty data chunk", WavBytes(empty), 0, 0},
        {"no data chunk", noDataFile, 0, 0},
        {"selection beyond the data", WavBytes(some), 300, 10},
        {"selection at the data's end", WavBytes(some), 200, 10},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        const std::string in = dir.Write("in.wav", c.file);
        const DenoiseSettings settings = SettingsForWidth(16);
        CDenoiseEngine engine(kPassThrough, settings, host, host, running);
        const RunOutcome out = RunOnFiles(engine, in, dir.Path("c.wav"), dir.Path("n.wav"), c.start, c.nFrames);
        EXPECT_EQ(out.result.status, DenoiseStatus::noData) << c.name;
        EXPECT_FALSE(out.result.Succeeded()) << c.name;
        EXPECT_NE(out.result.Message().find("no sample data"), std::string::npos) << out.result.Message();
        EXPECT_EQ(out.coherentBytes + out.noiseBytes, 0u) << c.name;
        // The emptiness has to be noticed before the first window is handed to the library.
        EXPECT_TRUE(g_calls.empty()) << c.name;
    }
}

// A file shorter than its header says, or cut while it is read, ends the run with what was read
// written in whole frames and a failure that names how far the input went.
TEST_F(EngineTest, AnInputThatEndsEarlyIsReportedWithWholeFramesWritten)
{
    struct Case {
        const char* name;
        int channels;
        int fileSamples;    // samples the file holds (its data chunk declares 640)
        bool cutWhileRead;  // declared and present at the start, cut at the first dispatch
        uint32_t written;   // frames in each output
    };
    const Case cases[] = {
        {"declared beyond the file", 1, 90, false, 90},
        {"declared beyond the file mid-frame", 2, 91, false, 45},
        {"cut while reading", 1, 100, true, 100},
        {"cut while reading mid-frame", 2, 101, true, 50},
        // 50 samples a frame, more than a block reads ahead of what it writes: the first block has
        // written 64 samples when the refill finds the input ending after 98.
        {"frames wider than the read-ahead", 50, 98, false, 1},
    };
    for (const QwEntryPoints* library : {&kPassThrough, &kPassThroughBatched}) {
        for (const Case& c : cases) {
            // A batched run reads the next block while this one is denoised: a cut then comes too late.
            if (library->batch && c.cutWhileRead) continue;
            WavLayout layout;
            layout.channels = c.channels;
            layout.samples = Ramp(640, 100);
            std::string bytes = WavBytes(layout);
            const size_t cut = kWrittenHeaderBytes + 2 * size_t(c.fileSamples);
            if (!c.cutWhileRead) bytes.resize(cut);
            const std::string in = dir.Write("in.wav", bytes);
            if (c.cutWhileRead) host.onFirstDispatch = [&] { ASSERT_EQ(::truncate(in.c_str(), off_t(cut)), 0); };
            const DenoiseSettings settings = SettingsForWidth(16);
            CDenoiseEngine engine(*library, settings, host, host, running);
            const RunOutcome out = RunOnFiles(engine, in, dir.Path("c.wav"), dir.Path("n.wav"), 0, 0);
            EXPECT_EQ(out.result.status, DenoiseStatus::inputEnded) << c.name;
            EXPECT_FALSE(out.result.Succeeded()) << c.name;
            const std::string expected = "input ended after " + std::to_string(c.written) + " of " +
                                         std::to_string(640 / c.channels) + " frames";
            EXPECT_NE(out.result.Message().find(expected), std::string::npos) << out.result.Message();
            const uint32_t bytesWritten = c.written * c.channels * 2;
            EXPECT_EQ(out.coherentBytes, bytesWritten) << c.name;
            EXPECT_EQ(out.noiseBytes, bytesWritten) << c.name;
            const WrittenWav noiseFile = DecodeWritten(TempDir::Read(dir.Path("n.wav")), 16);
            EXPECT_EQ(noiseFile.dataBytes, bytesWritten) << c.name;
            EXPECT_EQ(noiseFile.fileBytes, kWrittenHeaderBytes + bytesWritten) << c.name;
        }
    }
}

// A write cut short by a full device (here a file size limit) leaves nothing beyond the bytes
// counted, so the completed header describes the whole file.
TEST_F(EngineTest, AFailedPartialWriteLeavesNoUncountedBytes)
{
    WavLayout layout;
    layout.samples = Ramp(64 * 40, 100);
    // The input is 44 + 5120 bytes long, beyond the limit set below, so it has to be written
    // first.
    const std::string in = dir.Write("in.wav", WavBytes(layout));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with an error that the engine can report.
    auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // The limit is at byte 1044. The first block ends at 44 + 512 = 556 and the second would end
    // at 1068, so 488 bytes of it fit before the write fails. Only the soft limit is lowered,
    // which lets the process raise it again.
    limited.rlim_cur = kWrittenHeaderBytes + 1000;  // not a multiple of a block's 4 x 128 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const DenoiseSettings settings = SettingsForWidth(64);
    CDenoiseEngine engine(kPassThrough, settings, host, host, running);
    const RunOutcome out = RunOnFiles(engine, in, dir.Path("c.wav"), dir.Path("n.wav"), 0, 0);
    // Restored before the checks, so that neither their output nor later tests run under the
    // limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(out.result.status, DenoiseStatus::writeError);
    EXPECT_EQ(out.coherentBytes, 4 * 128u);  // the first block; the second did not fit
    const WrittenWav coherentFile = DecodeWritten(TempDir::Read(dir.Path("c.wav")), 16);
    EXPECT_EQ(coherentFile.dataBytes, out.coherentBytes);
    EXPECT_EQ(coherentFile.fileBytes, kWrittenHeaderBytes + out.coherentBytes);
}

TEST_F(EngineTest, LibraryCallsComeInOrderWithTheSettingsAndStepNumbers)
{
    DenoiseSettings s = SettingsForWidth(32, 3);
    s.dEnergyThreshold = 0.25;
    s.dEntropyRatio = 0.375;
    s.dEntropy = 0.125;
    s.nBellReachLog2 = 3;
    WavLayout layout;
    layout.samples = Ramp(32 * 9 + 1, 100);  // ten steps: three blocks, the last one short
    Run(s, layout);

    const int steps = 10;
    ASSERT_EQ(g_calls.size(), size_t(6 * steps));
    const float* bellCentre = g_calls[4].bellCentre;
    ASSERT_NE(bellCentre, nullptr);
    std::vector<float> bell(8);
    MakeBell(bell.data(), 4);
    int denoiseCalls = 0;
    for (int step = 0; step < steps; ++step) {
        const std::string kinds{g_calls[6 * step].kind,     g_calls[6 * step + 1].kind, g_calls[6 * step + 2].kind,
                                g_calls[6 * step + 3].kind, g_calls[6 * step + 4].kind, g_calls[6 * step + 5].kind};
        ASSERT_EQ(kinds, "dpdpff") << "step " << step;
        for (int j : {0, 2}) {
            const Call& c = g_calls[6 * step + j];
            EXPECT_EQ(c.step, step);
            EXPECT_EQ(c.log2Length, 7);
            EXPECT_EQ(c.energyThreshold, 0.25f);
            EXPECT_EQ(c.entropyRatio, 0.375f);
            EXPECT_EQ(c.entropy, 0.125f);
            EXPECT_EQ(c.bellReachLog2, 3);
            EXPECT_EQ(c.cost, &StubCost);
            EXPECT_EQ(c.shifts, s.nFreqShifts);
            EXPECT_EQ(c.one, 1);
            EXPECT_TRUE(c.work4Zero) << "call " << denoiseCalls;
            EXPECT_EQ(c.work1Mark, static_cast<float>(denoiseCalls)) << "work buffer 1 kept between calls";
            ++denoiseCalls;
        }
        for (int j : {4, 5}) {
            EXPECT_EQ(g_calls[6 * step + j].halfBell, 4);
            EXPECT_EQ(g_calls[6 * step + j].bellCentre, bellCentre);
            EXPECT_EQ(g_calls[6 * step + j].bell, bell);
        }
    }
    EXPECT_EQ(g_workLength, 128);
    EXPECT_EQ(host.windows, (32 * 9 + 1) / 32);
    EXPECT_EQ(host.steps, steps);
    std::vector<int32_t> shown{0};
    for (int i = 1; i <= steps; ++i) shown.push_back(i);
    EXPECT_EQ(host.current, shown);
}

// The first block's four steps are kept, in whole frames: 4W - T samples mono, and in stereo the
// one sample of a frame that the block's last step began is taken back.
TEST_F(EngineTest, StopDuringTheFirstBlockFinishesThatBlockInWholeFrames)
{
    // Mono keeps 64 - 3 = 61 samples. In stereo 61 would end in the middle of a frame, so 60
    // remain.
    for (const auto& [channels, samples] : {std::pair{1, 4 * 16 - 3}, std::pair{2, 4 * 16 - 4}}) {
        g_calls.clear();
        // The previous pass cleared the flag; without this the second run would stop before its
        // first block.
        running = true;
        host.clearOnDispatch = &running;
        WavLayout layout;
        layout.channels = channels;
        layout.samples = Ramp(16 * 40, 100);
        const RunOutcome out = Run(SettingsForWidth(16, 3), layout);
        EXPECT_EQ(out.result.status, DenoiseStatus::stopped);
        EXPECT_TRUE(out.result.Succeeded());
        EXPECT_EQ(coherent.samples.size(), size_t(samples)) << channels;
        EXPECT_EQ(noise.samples.size(), size_t(samples)) << channels;
        EXPECT_EQ(out.coherentBytes, samples * 2u) << channels;
        EXPECT_EQ(out.noiseBytes, samples * 2u) << channels;
        EXPECT_EQ(coherent.fileBytes, kWrittenHeaderBytes + samples * 2u) << channels;
        // The stop arrives during the first of the four steps, yet all four are completed and
        // shown, since the engine heeds the flag between blocks.
        EXPECT_EQ(host.current.back(), 4);
    }
}

TEST_F(EngineTest, StopBeforeTheRunWritesNothing)
{
    running = false;
    WavLayout layout;
    layout.samples = Ramp(100, 100);
    const RunOutcome out = Run(SettingsForWidth(16), layout);
    // Being stopped takes effect before any window is processed. The output files then consist of
    // their headers with a data size of 0.
    EXPECT_EQ(out.result.status, DenoiseStatus::stopped);
    EXPECT_EQ(out.coherentBytes, 0u);
    EXPECT_TRUE(coherent.samples.empty());
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EngineTest, RefusalsComeBeforeAnythingIsReadOrWritten)
{
    struct Case {
        const char* name;
        DenoiseSettings settings;
        WORD formatTag;
        int bits;
        DenoiseStatus status;
        WORD subFormat = 0;
    };
    DenoiseSettings badLog2 = SettingsForWidth(64);
    badLog2.nWindowLog2 = 5;
    DenoiseSettings badReach = SettingsForWidth(16);
    badReach.nBellReachLog2 = 7;
    const Case cases[] = {
        {"64-bit float samples", SettingsForWidth(16), 3, 64, DenoiseStatus::unsupportedFormat},
        {"12-bit samples", SettingsForWidth(16), 1, 12, DenoiseStatus::unsupportedFormat},
        {"extensible 64-bit float", SettingsForWidth(16), 1, 64, DenoiseStatus::unsupportedFormat, 3},
        {"extensible A-law", SettingsForWidth(16), 1, 16, DenoiseStatus::unsupportedFormat, 6},
        {"time shift of the width", SettingsForWidth(16, 16), 1, 16, DenoiseStatus::badSettings},
        {"negative time shift", SettingsForWidth(16, -1), 1, 16, DenoiseStatus::badSettings},
        {"width not a power of two", SettingsForWidth(48), 1, 16, DenoiseStatus::badSettings},
        {"log2 not the width's", badLog2, 1, 16, DenoiseStatus::badSettings},
        {"bell reach beyond log2 W + 2", badReach, 1, 16, DenoiseStatus::badSettings},
    };
    for (const Case& c : cases) {
        g_calls.clear();
        WavLayout layout;
        layout.formatTag = c.formatTag;
        layout.subFormat = c.subFormat;
        layout.bits = c.bits;
        layout.samples = Ramp(100, 100);
        const RunOutcome out = Run(c.settings, layout);
        EXPECT_EQ(out.result.status, c.status) << c.name;
        EXPECT_FALSE(out.result.Succeeded()) << c.name;
        EXPECT_FALSE(out.result.Message().empty()) << c.name;
        EXPECT_EQ(out.coherentBytes + out.noiseBytes, 0u) << c.name;
        const bool floats = c.formatTag == 3 || c.subFormat == 3;  // a float header holds a fact chunk
        EXPECT_EQ(coherent.fileBytes, floats ? 58u : kWrittenHeaderBytes) << c.name;
        EXPECT_TRUE(g_calls.empty()) << c.name;
    }
}

// An output on a full device: the failed write adds nothing, the noise write of a step whose coherent
// write failed is not made, and the result says so.
TEST_F(EngineTest, WriteFailureIsReportedWithTheCompletedWritesCounted)
{
    WavLayout layout;
    layout.samples = Ramp(500, 100);
    const std::string in = dir.Write("in.wav", WavBytes(layout));
    for (const QwEntryPoints* library : {&kPassThrough, &kPassThroughBatched}) {
        for (bool coherentFails : {false, true}) {
            CFile input(in, CFile::modeRead);
            std::optional<CWaveSource> source = CWaveSource::Open(input);
            ASSERT_TRUE(source);
            CFile good(dir.Path("good.wav"), CFile::modeCreate | CFile::modeWrite);
            CFile full(::open("/dev/full", O_WRONLY), "/dev/full");
            const DenoiseSettings s = SettingsForWidth(16, 4);
            CDenoiseEngine engine(*library, s, host, host, running);
            DWORD coherentBytes = 99, noiseBytes = 99;
            const DenoiseResult r = coherentFails
                                        ? engine.Denoise(*source, 0, 0, &full, &good, &coherentBytes, &noiseBytes)
                                        : engine.Denoise(*source, 0, 0, &good, &full, &coherentBytes, &noiseBytes);
            EXPECT_EQ(r.status, DenoiseStatus::writeError);
            ASSERT_TRUE(r.error.has_value());
            EXPECT_EQ(r.error->m_cause, CFileException::diskFull);
            EXPECT_NE(r.Message().find("could not be written"), std::string::npos);
            // A block is written to each file at once: window by window four steps, the first step's 16 - 4
            // samples and three more; with a batch the whole file, which one block holds.
            const DWORD firstBlockBytes = library->batch ? 500 * 2 : (16 - 4 + 3 * 16) * 2;
            EXPECT_EQ(coherentBytes, coherentFails ? 0u : firstBlockBytes);
            EXPECT_EQ(noiseBytes, 0u);
            EXPECT_EQ(good.GetLength(), coherentFails ? 0 : firstBlockBytes);
        }
    }
}

// A source whose samples cannot be read, as a file on a failing device.
class UnreadableSource : public ISampleSource {
public:
    UnreadableSource()
    {
        m_info.wFormatTag = kWaveFormatPcm;
        m_info.nChannels = 1;
        m_info.nSamplesPerSec = 8000;
        m_info.nBlockAlign = 2;
        m_info.wBitsPerSample = 16;
        m_info.dwFrameCount = 500;
    }
    const WaveFileInfo& Info() const override { return m_info; }
    WORD SampleFormat() const override { return kWaveFormatPcm; }
    int64_t FrameCount() const override { return m_info.dwFrameCount; }
    void SeekFrame(int64_t) override {}
    int32_t ReadSamples(int32_t*, int32_t) override { throw CFileException(CFileException::generic, EIO, "in.wav"); }

private:
    WaveFileInfo m_info{};
};

// A source that fails after its first `good` samples, as a device failing during the run.
class FailingSource : public UnreadableSource {
public:
    explicit FailingSource(int32_t good, uint32_t frames) : m_good(good) { m_frames = frames; }
    int64_t FrameCount() const override { return m_frames; }
    int32_t ReadSamples(int32_t* to, int32_t count) override
    {
        if (count > m_good) return UnreadableSource::ReadSamples(to, count);
        std::fill(to, to + count, 100);
        m_good -= count;
        return count;
    }

private:
    int32_t m_good;
    uint32_t m_frames;
};

// A read failing after the first blocks: the blocks before it are written, whole, and the failure is
// the run's, window by window and with a batch (whose reads run beside the library's work).
TEST_F(EngineTest, ReadFailureDuringTheRunKeepsTheBlocksBeforeIt)
{
    for (const QwEntryPoints* library : {&kPassThrough, &kPassThroughBatched}) {
        FailingSource input(5000, 6144);
        CFile coherentFile(dir.Path("c.wav"), CFile::modeCreate | CFile::modeWrite);
        CFile noiseFile(dir.Path("n.wav"), CFile::modeCreate | CFile::modeWrite);
        const DenoiseSettings s = SettingsForWidth(16);
        CDenoiseEngine engine(*library, s, host, host, running);
        DWORD coherentBytes = 0, noiseBytes = 0;
        const DenoiseResult r = engine.Denoise(input, 0, 0, &coherentFile, &noiseFile, &coherentBytes, &noiseBytes);
        const char* path = library->batch ? "batched" : "window by window";
        EXPECT_EQ(r.status, DenoiseStatus::readError) << path;
        EXPECT_GT(coherentBytes, 0u) << path;
        EXPECT_LT(coherentBytes, 6144u * 2) << path;
        EXPECT_EQ(noiseBytes, coherentBytes) << path;
        EXPECT_EQ(coherentFile.GetLength(), coherentBytes) << path;
        EXPECT_EQ(noiseFile.GetLength(), noiseBytes) << path;
    }
}

TEST_F(EngineTest, ReadFailureEndsTheRunBeforeAnyWrite)
{
    UnreadableSource input;
    CFile coherentFile(dir.Path("c.wav"), CFile::modeCreate | CFile::modeWrite);
    CFile noiseFile(dir.Path("n.wav"), CFile::modeCreate | CFile::modeWrite);
    const DenoiseSettings s = SettingsForWidth(16);
    CDenoiseEngine engine(kPassThrough, s, host, host, running);
    DWORD coherentBytes = 0, noiseBytes = 0;
    const DenoiseResult r = engine.Denoise(input, 0, 0, &coherentFile, &noiseFile, &coherentBytes, &noiseBytes);
    EXPECT_EQ(r.status, DenoiseStatus::readError);
    EXPECT_TRUE(r.error.has_value());
    EXPECT_EQ(coherentBytes + noiseBytes, 0u);
    EXPECT_EQ(coherentFile.GetLength(), 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(host.current.empty()) << "labels not set";
}

}  // namespace
