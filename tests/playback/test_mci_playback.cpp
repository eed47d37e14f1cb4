// The waveform device on SDL's disk driver: the range played, the formats, the data chunks, the
// notifications and the refusals.
#include "SoundFixture.h"
#include "TempDir.h"
#include "playback/Mci.h"
#include "tests/wave/ChunkBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The notifications a command asked for, as the callback received them.
class Notifications {
public:
    // The returned function keeps a pointer to this object, so the object must outlive every
    // device that may still call it. It takes the lock because a notification can arrive while the
    // test's thread is waiting in Next.
    MciCallback Callback()
    {
        return [this](UINT code, MCIDEVICEID device) {
            std::lock_guard lock(m_mutex);
            m_seen.push_back({code, device});
            m_changed.notify_all();
        };
    }
    // The defaulted comparison covers both members, so an expected notification must match in code
    // and in device id.
    struct Seen {
        UINT code;
        MCIDEVICEID device;
        bool operator==(const Seen&) const = default;
    };
    // The next one; none if nothing comes in a long while (the test then fails, it does not hang).
    std::optional<Seen> Next()
    {
        std::unique_lock lock(m_mutex);
        // The predicate is tested before the first wait, so a notification that came before this
        // call is found at once, and a wake-up without a new one goes back to waiting.
        if (!m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_taken < m_seen.size(); }))
            return std::nullopt;
        return m_seen[m_taken++];
    }
    // Counts what has arrived but was not taken by Next, without waiting for more.
    size_t Pending()
    {
        std::lock_guard lock(m_mutex);
        return m_seen.size() - m_taken;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Seen> m_seen;
    // Index of the next entry Next hands out. Entries are never removed from m_seen and this never
    // passes its size, so the subtraction in Pending cannot wrap below zero.
    size_t m_taken = 0;
};

class MciPlayback : public ::testing::Test {
protected:
    void SetUp() override { UseDiskSound(m_output); }
    // Closes what a test left open when an ASSERT ended it early. After a test that closed its
    // device this is refused as an unknown name, and the result is ignored.
    void TearDown() override { mciSendStringA("close theFile", nullptr, 0, {}); }

    // Hands over the callback with every command, even one without "notify", so a notification
    // nobody asked for would show up in m_notified.
    MCIERROR Send(const std::string& command)
    {
        return mciSendStringA(command.c_str(), nullptr, 0, m_notified.Callback());
    }
    // Puts the path between quotes as it is, so it must not contain a double quote itself.
    MCIERROR Open(const std::string& path) { return Send("open \"" + path + "\" alias theFile"); }

    // Plays a command to its end and closes the device; the notification must be the successful one.
    void PlayToTheEnd(const std::string& play)
    {
        // The id must be fetched while the device is open, because the name yields 0 once it is
        // closed.
        const MCIDEVICEID id = mciGetDeviceIDA("theFile");
        ASSERT_NE(id, 0u);
        ASSERT_EQ(Send(play), 0u) << play;
        EXPECT_EQ(m_notified.Next(), (Notifications::Seen{MCI_NOTIFY_SUCCESSFUL, id})) << play;
        // Frees the alias, so that a loop can open its next file under the same name instead of
        // getting MCIERR_DUPLICATE_ALIAS.
        ASSERT_EQ(Send("close theFile"), 0u);
    }

    TempDir m_dir;
    // Built from m_dir, which therefore has to be declared first.
    std::string m_output = m_dir.Path("device.raw");
    Notifications m_notified;
};

struct Format {
    int bits;
    int channels;
    uint16_t formatTag = 1;  // 3: float, whose bits go to the device as they are
};
constexpr Format kFormats[] = {{8, 1}, {8, 2}, {16, 1}, {16, 2}, {16, 6}, {24, 1}, {24, 2}, {32, 2}, {32, 2, 3}};

// Only the tag changes, not the samples: for the float format the same 32-bit patterns are written
// and later compared as integers, so no conversion may touch them.
Recording RampIn(const Format& f, int frames, uint32_t rate)
{
    Recording r = Ramp(f.bits, f.channels, frames, rate);
    r.formatTag = f.formatTag;
    return r;
}

TEST_F(MciPlayback, ASelectionInSamplesHandsExactlyItsFrames)
{
    for (const Format f : kFormats) {
        SCOPED_TRACE(std::to_string(f.bits) + " bits, " + std::to_string(f.channels) + " channels, format " +
                     std::to_string(f.formatTag));
        const Recording r = RampIn(f, 3000, 8000);
        const std::string path = m_dir.Write("ramp.wav", PlainWave(r));
        ASSERT_EQ(Open(path), 0u);
        EXPECT_EQ(Send("set theFile time format samples "), 0u);
        // The end is exclusive: 1000 to 2024 is 1024 frames. With 6 channels that is samples 6000
        // up to 12144 of the interleaved ramp.
        PlayToTheEnd("play theFile from 1000 to 2024 notify");

        const Output out = ReadOutput(m_output, f.bits);
        const std::vector<int32_t> expected(r.samples.begin() + 1000 * f.channels,
                                            r.samples.begin() + 2024 * f.channels);
        EXPECT_EQ(out.sound, expected);
        EXPECT_GT(out.trailing.size(), 0u) << "the device is handed whole buffers, padded with silence";
    }
}

TEST_F(MciPlayback, PlayFromOneMillisecondHandsEverythingFromThere)
{
    for (const Format f : kFormats) {
        SCOPED_TRACE(std::to_string(f.bits) + " bits, " + std::to_string(f.channels) + " channels, format " +
                     std::to_string(f.formatTag));
        const Recording r = RampIn(f, 5000, 22050);
        ASSERT_EQ(Open(m_dir.Write("ramp.wav", PlainWave(r))), 0u);
        // No time format was set, so the 1 counts in milliseconds, the unit of a newly opened
        // device. Without "to" the play runs to the end of the file.
        PlayToTheEnd("play theFile from 1 notify");

        // 1 ms of 22050 Hz is frame 22.05, so the sound starts at frame 22.
        const Output out = ReadOutput(m_output, f.bits);
        EXPECT_EQ(out.sound, std::vector<int32_t>(r.samples.begin() + 22 * f.channels, r.samples.end()));
    }
}

TEST_F(MciPlayback, ARecordingSlowerThanTheOutputHoldsEachFrameForAWholeMultiple)
{
    struct Case {
        uint32_t rate;
        size_t repeat;  // output frames per recorded frame: the output runs at 8000 Hz or more
    };
    // The repeat is 8000 divided by the rate, rounded up: 8000 / 3 gives 2667 and an output of
    // 8001 Hz, 8000 / 5000 gives 2 and 10000 Hz.
    for (const Case c : {Case{1, 8000}, Case{3, 2667}, Case{5000, 2}}) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz");
        const Recording r = Ramp(16, 2, 5, c.rate);
        ASSERT_EQ(Open(m_dir.Write("slow.wav", PlainWave(r))), 0u);
        ASSERT_EQ(Send("set theFile time format samples"), 0u);
        PlayToTheEnd("play theFile from 1 to 4 notify");
        std::vector<int32_t> expected;
        // Frames 1, 2 and 3 are expected, each as its pair of samples repeated whole. At 1 Hz that
        // makes 24000 output frames from three recorded ones.
        for (size_t f = 1; f < 4; ++f)
            for (size_t k = 0; k < c.repeat; ++k)
                expected.insert(expected.end(), r.samples.begin() + 2 * f, r.samples.begin() + 2 * f + 2);
        EXPECT_EQ(ReadOutput(m_output, 16).sound, expected);
    }
}

TEST_F(MciPlayback, ClosingASlowRecordingInRealTimeTakesNoLongerThanAFewBuffers)
{
    // The disk driver's own pace: a buffer of sound each buffer's time, as a sound card takes it.
    unsetenv("SDL_DISKAUDIODELAY");
    const Recording r = Ramp(16, 1, 600, 1);  // ten minutes
    ASSERT_EQ(Open(m_dir.Write("one-hertz.wav", PlainWave(r))), 0u);
    ASSERT_EQ(Send("play theFile from 0 notify"), 0u);
    // Gives the playback time to get going, so that the close has to interrupt a running one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Send("close theFile"), 0u);
    const auto took = std::chrono::steady_clock::now() - start;
    // The environment belongs to the whole process, so the pace is set back for the tests that
    // follow.
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    EXPECT_LT(took, std::chrono::seconds(1)) << "a buffer of 256 frames would hold the window for 256 s";
    EXPECT_EQ(m_notified.Next()->code, UINT{MCI_NOTIFY_ABORTED});
}

TEST_F(MciPlayback, OnlyDataFramesSoundThroughEveryDataChunkInFileOrder)
{
    // Three data chunks, the second of odd length with its pad byte, a list chunk between them and
    // a stray half frame at the end of the first: only whole frames of data chunks are played.
    const Recording r = Ramp(16, 2, 900);
    // Counted in samples, two to a frame: the first chunk holds 300 frames, the second 250 and the
    // third the remaining 350. The two extra bytes after the first are half of a 4-byte frame, and
    // the "x" makes the second 1001 bytes long.
    const size_t a = 300 * 2, b = 250 * 2;
    const std::string wave =
        Riff(r.FormatChunk() + Chunk("data", r.Data(0, a) + "\x7f\x7f") + Chunk("LIST", "INFOISFT\x05\0\0\0rec\0\0") +
             Chunk("data", r.Data(a, b) + "x") + Chunk("data", r.Data(a + b)));
    ASSERT_EQ(Open(m_dir.Write("chunks.wav", wave)), 0u);
    ASSERT_EQ(Send("set theFile time format samples"), 0u);
    PlayToTheEnd("play theFile from 0 notify");
    EXPECT_EQ(ReadOutput(m_output, 16).sound, r.samples);

    // A range that starts inside the second chunk and ends inside the third.
    ASSERT_EQ(Open(m_dir.Write("chunks.wav", wave)), 0u);
    ASSERT_EQ(Send("set theFile time format samples"), 0u);
    // Frame 400 lies in the second chunk, which holds frames 300 to 549, and 700 in the third. Two
    // samples a frame make that 800 to 1400 of the ramp.
    PlayToTheEnd("play theFile from 400 to 700 notify");
    EXPECT_EQ(ReadOutput(m_output, 16).sound, std::vector<int32_t>(r.samples.begin() + 800, r.samples.begin() + 1400));
}

TEST_F(MciPlayback, AnExtensibleHeaderIsPlayedByItsSubFormat)
{
    const Recording r = Ramp(24, 2, 600);
    auto extensible = [&r](uint16_t subFormat) {
        // The length is given because the bytes begin with a zero, at which a plain C string would
        // already end.
        const std::string guidTail("\0\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
        // The outer tag is the same for both files; only the sub-format differs. A frame is 2
        // channels of 3 bytes, hence the 6, and the 22 is the size of what follows it: 2 + 4 + 16
        // bytes.
        const std::string format = U16(0xFFFE) + U16(2) + U32(r.rate) + U32(r.rate * 6) + U16(6) + U16(24) + U16(22) +
                                   U16(24) + U32(3) + U16(subFormat) + guidTail;
        return Riff(Chunk("fmt ", format) + Chunk("data", r.Data()));
    };
    ASSERT_EQ(Open(m_dir.Write("pcm.wav", extensible(1))), 0u);
    PlayToTheEnd("play theFile from 0 notify");
    EXPECT_EQ(ReadOutput(m_output, 24).sound, r.samples);
    EXPECT_EQ(Open(m_dir.Write("adpcm.wav", extensible(2))), MCIERR_INVALID_FILE);
}

TEST_F(MciPlayback, APathWithBlanksAndLettersBeyondAsciiPlays)
{
    const Recording r = Ramp(16, 2, 400);
    std::filesystem::create_directories(m_dir.Path("Meine Aufnahmen · été"));
    // The name contains "play from 1", which must stay part of the path and not be read as
    // keywords.
    const std::string path = m_dir.Write("Meine Aufnahmen · été/Grüße aus Åre play from 1.wav", PlainWave(r));
    ASSERT_EQ(Open(path), 0u);
    PlayToTheEnd("play theFile from 0 notify");
    EXPECT_EQ(ReadOutput(m_output, 16).sound, r.samples);
}

// An end past the last frame is cut back without an error: of 512 to 1536 the 488 frames up to
// 1000 are played. A start past the end is refused instead, as
// PositionsOutsideTheRecordingAreRefused shows.
TEST_F(MciPlayback, TheEndOfARangeBeyondTheFileIsTheFilesEnd)
{
    const Recording r = Ramp(16, 1, 1000);
    ASSERT_EQ(Open(m_dir.Write("short.wav", PlainWave(r))), 0u);
    ASSERT_EQ(Send("set theFile time format samples"), 0u);
    PlayToTheEnd("play theFile from 512 to 1536 notify");  // a snapped selection may reach past the end
    EXPECT_EQ(ReadOutput(m_output, 16).sound, std::vector<int32_t>(r.samples.begin() + 512, r.samples.end()));
}

TEST_F(MciPlayback, AFileShorterThanItsHeaderSaysPlaysWhatItHolds)
{
    const Recording r = Ramp(16, 1, 1000);
    std::string bytes = PlainWave(r);
    // A frame is 2 bytes, so 801 bytes go and 1199 of the 2000 remain, while the header still
    // announces 1000 frames.
    bytes.resize(bytes.size() - 2 * 400 - 1);  // 599 whole frames and half of one
    ASSERT_EQ(Open(m_dir.Write("cut.wav", bytes)), 0u);
    PlayToTheEnd("play theFile from 0 notify");
    EXPECT_EQ(ReadOutput(m_output, 16).sound, std::vector<int32_t>(r.samples.begin(), r.samples.begin() + 599));
}

// Equal ends are a valid range of no frames: the play is accepted and still notifies success,
// unlike an end before the start, which is refused.
TEST_F(MciPlayback, AnEmptyRangeEndsAtOnce)
{
    ASSERT_EQ(Open(m_dir.Write("ramp.wav", PlainWave(Ramp(16, 1, 1000)))), 0u);
    ASSERT_EQ(Send("set theFile time format samples"), 0u);
    PlayToTheEnd("play theFile from 300 to 300 notify");
    EXPECT_TRUE(ReadOutput(m_output, 16).sound.empty());
}

TEST_F(MciPlayback, PositionsOutsideTheRecordingAreRefused)
{
    ASSERT_EQ(Open(m_dir.Write("ramp.wav", PlainWave(Ramp(16, 1, 800)))), 0u);  // 100 ms
    // The same limit is tried in both units: 800 frames last 100 ms, so 101 is outside in
    // milliseconds and 801 in samples.
    EXPECT_EQ(Send("play theFile from 101 notify"), MCIERR_OUTOFRANGE);
    ASSERT_EQ(Send("set theFile time format samples"), 0u);
    EXPECT_EQ(Send("play theFile from 801 notify"), MCIERR_OUTOFRANGE);
    EXPECT_EQ(Send("play theFile from 500 to 400 notify"), MCIERR_OUTOFRANGE);
    EXPECT_EQ(m_notified.Pending(), 0u) << "a refused command notifies nobody";
}

// A recording long enough that it is still playing when the next command comes.
std::string HourOfSound(const TempDir& dir)
{
    Recording r{8, 1, 8000, 1, {}};
    const uint32_t frames = 3600 * 8000;
    // The data chunk's header is written by hand with the full size, which spares building 28.8
    // million bytes in memory. One byte is one frame here, so the frame count serves as the byte
    // count.
    const std::string path = dir.Write("hour.wav", Riff(r.FormatChunk() + "data" + U32(frames)));
    // Growing the file fills it with zero bytes up to the length the header announces.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) + frames);
    return path;
}

TEST_F(MciPlayback, EveryNotifyingCommandGetsOneNotificationNamingItsDevice)
{
    // The output is not read in this test, so it is thrown away instead of filling the disk.
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ASSERT_EQ(Open(HourOfSound(m_dir)), 0u);
    // Looked up in another case on purpose: names match regardless of it.
    const MCIDEVICEID first = mciGetDeviceIDA("THEFILE");
    ASSERT_NE(first, 0u);

    ASSERT_EQ(Send("play theFile from 0 notify"), 0u);
    // A play that replaces another reports the old one as superseded if it asks for a notification
    // itself, and as aborted if it does not, as the next play shows.
    ASSERT_EQ(Send("play theFile from 0 notify"), 0u);
    EXPECT_EQ(m_notified.Next(), (Notifications::Seen{MCI_NOTIFY_SUPERSEDED, first}));
    ASSERT_EQ(Send("play theFile from 0"), 0u);
    EXPECT_EQ(m_notified.Next(), (Notifications::Seen{MCI_NOTIFY_ABORTED, first}))
        << "replaced by a play without notify";
    // The play replaced here had no "notify", so nothing is sent for it. Anything sent would be
    // the next one taken below and fail the comparison.
    ASSERT_EQ(Send("play theFile from 0 notify"), 0u);
    ASSERT_EQ(Send("close theFile"), 0u);
    EXPECT_EQ(m_notified.Next(), (Notifications::Seen{MCI_NOTIFY_ABORTED, first}));
    EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u);

    ASSERT_EQ(Open(HourOfSound(m_dir)), 0u);
    EXPECT_GT(mciGetDeviceIDA("theFile"), first) << "a new device has a new id";
    ASSERT_EQ(Send("close theFile"), 0u);
    EXPECT_EQ(m_notified.Pending(), 0u) << "closing a device that was not asked to notify sends nothing";
}

TEST_F(MciPlayback, RefusesFilesItCannotPlayAndNamesItDoesNotKnow)
{
    const std::string wave = m_dir.Write("ok.wav", PlainWave(Ramp(16, 1, 100)));
    EXPECT_EQ(Open(m_dir.Path("missing.wav")), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(Open(m_dir.Write("text.wav", "not a recording")), MCIERR_INVALID_FILE);
    Recording adpcm = Ramp(16, 1, 100);
    // The samples stay plain 16-bit ones; the tag alone must be enough for the refusal.
    adpcm.formatTag = 2;
    EXPECT_EQ(Open(m_dir.Write("adpcm.wav", PlainWave(adpcm))), MCIERR_INVALID_FILE);
    EXPECT_EQ(Open(m_dir.Write("twelve.wav", PlainWave(Ramp(12, 1, 100)))), MCIERR_INVALID_FILE);
    // Nine channels get a code of their own: the complaint is about the output, not about the
    // file.
    EXPECT_EQ(Open(m_dir.Write("nine.wav", PlainWave(Ramp(16, 9, 100)))), MCIERR_WAVE_OUTPUTSUNSUITABLE);
    EXPECT_EQ(mciGetDeviceIDA("theFile"), 0u) << "a refused open leaves no device";

    EXPECT_EQ(Send("play theFile from 1 notify"), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(Send("set theFile time format samples"), MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(Send("close theFile"), MCIERR_INVALID_DEVICE_NAME);

    ASSERT_EQ(Open(wave), 0u);
    EXPECT_EQ(Open(wave), MCIERR_DUPLICATE_ALIAS) << "one device per alias";
    // The same file can be open twice as long as the aliases differ.
    EXPECT_EQ(Send("open \"" + wave + "\" alias second"), 0u);
    // Has to be closed here, since TearDown closes only theFile.
    EXPECT_EQ(Send("close second"), 0u);
    EXPECT_EQ(m_notified.Pending(), 0u);
}

}  // namespace
