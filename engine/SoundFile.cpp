/*
 * Reads and writes sound files through libsndfile, with all file access going through a CFile. One
 * class owns the library handle, a source built on it delivers samples as integers or float bits,
 * and two functions at the end of a run turn its WAV outputs into other formats. File errors take
 * a detour: the callbacks store the exception and return a failure, and Fail throws it again once
 * the library call has returned. The remaining functions choose container and encoding codes for
 * the outputs.
 */
#include "SoundFile.h"

#include "wave/SampleConversion.h"
#include "wave/SampleFormat.h"
#include "wave/WaveData.h"

#include <sndfile.h>

#include <algorithm>
#include <bit>
#include <climits>

namespace {

// Counted in frames, so buffers are this times the channel count.
constexpr sf_count_t kReadFrames = 4096;

// libsndfile's calls on the CFile; an error is kept for Fail and reported to the library as a failure.
template <typename Call> sf_count_t Guarded(void* user, Call call)
{
    // An exception must not unwind through the library's C code, so it stops here; -1 tells the
    // library that the call failed.
    auto* io = static_cast<SoundFileIo*>(user);
    try {
        return call(*io->file);
    } catch (const CFileException& e) {
        io->error = e;
        return -1;
    }
}

// The entries follow the order of SF_VIRTUAL_IO: length, seek, read, write, position. The user
// pointer is the SoundFileIo given to sf_open_virtual.
SF_VIRTUAL_IO kVirtualIo = {
    [](void* user) { return Guarded(user, [](CFile& f) { return sf_count_t{f.GetLength()}; }); },
    [](sf_count_t offset, int whence, void* user) {
        return Guarded(user, [&](CFile& f) {
            const UINT from = whence == SEEK_SET ? CFile::begin : whence == SEEK_CUR ? CFile::current : CFile::end;
            return sf_count_t{f.Seek(offset, from)};
        });
    },
    [](void* ptr, sf_count_t count, void* user) {
        // The library's count is 64 bits wide and CFile's is not, so one read is capped at INT_MAX
        // bytes.
        return Guarded(user, [&](CFile& f) {
            return sf_count_t{f.Read(ptr, static_cast<UINT>(std::min<sf_count_t>(count, INT_MAX)))};
        });
    },
    [](const void* ptr, sf_count_t count, void* user) {
        // Write gives no count back; a failure arrives as an exception, so reaching the return
        // means the whole block was taken.
        return Guarded(user, [&](CFile& f) {
            f.Write(ptr, static_cast<UINT>(count));
            return count;
        });
    },
    [](void* user) { return Guarded(user, [](CFile& f) { return sf_count_t{f.GetPosition()}; }); },
};

// The integer width an encoding's samples are read and written at; 0 for float and lossy encodings.
int IntegerBits(SoundFormat format)
{
    // Widths that are not whole bytes round up: 12-bit DWVW is read at 16 bits and 20-bit ALAC at
    // 24. The u-law and A-law codes decode to 16-bit values although the encodings are lossy,
    // which IsLosslessEncoding has to allow for.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_DPCM_8: return 8;
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_ALAC_16:
    case SF_FORMAT_DPCM_16:
    case SF_FORMAT_DWVW_12:
    case SF_FORMAT_DWVW_16:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW: return 16;
    case SF_FORMAT_PCM_24:
    case SF_FORMAT_ALAC_20:
    case SF_FORMAT_ALAC_24:
    case SF_FORMAT_DWVW_24: return 24;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_ALAC_32: return 32;
    default: return 0;
    }
}

}  // namespace

std::string DescribeSoundFormat(SoundFormat format)
{
    // The library's own names, looked up in its tables of containers and of encodings.
    auto name = [](int countCommand, int entryCommand, int code, const char* kind) {
        int count = 0;
        sf_command(nullptr, countCommand, &count, sizeof count);
        for (int i = 0; i < count; ++i) {
            SF_FORMAT_INFO info{};
            // The field goes in as a table index and comes back as the format code, which is then
            // compared. A code found in neither table is shown as its kind and number.
            info.format = i;
            if (sf_command(nullptr, entryCommand, &info, sizeof info) == 0 && info.format == code && info.name)
                return std::string(info.name);
        }
        return std::string(kind) + " " + std::to_string(code);
    };
    return name(SFC_GET_FORMAT_MAJOR_COUNT, SFC_GET_FORMAT_MAJOR, format & SF_FORMAT_TYPEMASK, "container") + ", " +
           name(SFC_GET_FORMAT_SUBTYPE_COUNT, SFC_GET_FORMAT_SUBTYPE, format & SF_FORMAT_SUBMASK, "encoding");
}

// Float and double have no integer width but are lossless, while u-law and A-law have a width but
// are not; both pairs are therefore named explicitly.
bool IsLosslessEncoding(SoundFormat format)
{
    const int encoding = format & SF_FORMAT_SUBMASK;
    return encoding == SF_FORMAT_FLOAT || encoding == SF_FORMAT_DOUBLE ||
           (IntegerBits(format) != 0 && encoding != SF_FORMAT_ULAW && encoding != SF_FORMAT_ALAW);
}

std::unique_ptr<CSoundFile> CSoundFile::OpenForReading(CFile& file, std::string* why)
{
    std::unique_ptr<CSoundFile> sound(new CSoundFile(file));
    file.SeekToBegin();
    SF_INFO info{};
    // The library keeps the address of m_io for as long as the handle is open, so the object is
    // created on the heap and stays in place.
    sound->m_handle = sf_open_virtual(&kVirtualIo, SFM_READ, &info, &sound->m_io);
    if (!sound->m_handle) {
        // A CFile error is thrown; a file the library does not recognise gives null and a reason.
        // With no handle, sf_strerror(nullptr) reports the failed open.
        if (sound->m_io.error) throw *sound->m_io.error;
        if (why) *why = sf_strerror(nullptr);
        return nullptr;
    }
    sound->m_format = info.format;
    sound->m_channels = info.channels;
    sound->m_rate = info.samplerate;
    // SF_COUNT_MAX means that the library does not know the length; it is stored as 0.
    sound->m_frames = info.frames == SF_COUNT_MAX ? 0 : info.frames;
    // For MPEG the count comes from decoding the whole file, so opening such a file takes time in
    // proportion to its length. CountFrames needs m_channels, set above.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG) sound->CountFrames();
    return sound;
}

std::unique_ptr<CSoundFile> CSoundFile::OpenForWriting(CFile& file, SoundFormat format, int channels, int rate)
{
    std::unique_ptr<CSoundFile> sound(new CSoundFile(file));
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = rate;
    sound->m_handle = sf_open_virtual(&kVirtualIo, SFM_WRITE, &info, &sound->m_io);
    // Unlike opening for reading, a refusal here is always an exception, so callers never get
    // null.
    if (!sound->m_handle) sound->Fail();
    sound->m_format = format;
    sound->m_channels = channels;
    sound->m_rate = rate;
    return sound;
}

void CSoundFile::CountFrames()
{
    std::vector<float> frames(static_cast<size_t>(kReadFrames * std::max(m_channels, 1)));
    int64_t counted = 0;
    for (sf_count_t got; (got = sf_readf_float(m_handle, frames.data(), kReadFrames)) > 0;) counted += got;
    // The loop ends on zero frames both at the end and on an error, and sf_error tells them apart.
    // The seek back to 0 lets the first real read start at the first frame.
    if (sf_error(m_handle) != SF_ERR_NO_ERROR || sf_seek(m_handle, 0, SEEK_SET) != 0) Fail();
    m_frames = counted;
}

// The status of the close is dropped here because a destructor should not throw; writers call
// Close to learn of a failure.
CSoundFile::~CSoundFile()
{
    if (m_handle) sf_close(m_handle);
}

// The stored file error goes first, being the cause of whatever the library reports. Without one,
// the library's own message is attached to the file's path.
void CSoundFile::Fail() const
{
    if (m_io.error) throw *m_io.error;
    throw CFileException(CFileException::generic, 0, m_file.GetFilePath() + " (" + sf_strerror(m_handle) + ")");
}

// Closing writes what is still buffered, so some write errors show only here. The handle is
// cleared before Fail can throw, or the destructor would close it a second time.
void CSoundFile::Close()
{
    const int status = sf_close(m_handle);
    m_handle = nullptr;
    if (status != 0 || m_io.error) Fail();
}

std::unique_ptr<CSoundFileSource> CSoundFileSource::Open(CFile& file, std::string* why)
{
    std::unique_ptr<CSoundFile> sound = CSoundFile::OpenForReading(file, why);
    if (!sound) return nullptr;
    if (sound->Channels() < 1) {
        if (why) *why = DescribeSoundFormat(sound->Format()) + ": no channels.";
        return nullptr;
    }
    const int bits = IntegerBits(sound->Format());
    // Encodings without an integer width, 64-bit float and the lossy ones among them, are read as
    // 32-bit floats.
    return std::unique_ptr<CSoundFileSource>(new CSoundFileSource(std::move(sound), bits != 0 ? bits : 32, bits == 0));
}

// sf_readf_int delivers samples aligned to the top of 32 bits, so 24-bit samples need a shift down
// by 8 and 32-bit ones by 0. The header record is made up as a WAV file of that width would state
// it: 24-bit stereo gives frames of 3 * 2 = 6 bytes.
CSoundFileSource::CSoundFileSource(std::unique_ptr<CSoundFile> sound, int bits, bool isFloat)
    : m_sound(std::move(sound)), m_shift(isFloat ? 0 : 32 - bits)
{
    const int bytes = bits / 8;
    m_info.wFormatTag = isFloat ? kWaveFormatFloat : kWaveFormatPcm;
    m_info.nChannels = static_cast<WORD>(m_sound->Channels());
    m_info.nSamplesPerSec = static_cast<DWORD>(m_sound->Rate());
    m_info.nBlockAlign = static_cast<WORD>(bytes * m_sound->Channels());
    m_info.nAvgBytesPerSec = m_info.nSamplesPerSec * m_info.nBlockAlign;
    m_info.wBitsPerSample = static_cast<WORD>(bits);
    // The field has 32 bits, so a longer recording is capped here.
    m_info.dwFrameCount = static_cast<DWORD>(std::min<int64_t>(m_sound->Frames(), UINT32_MAX));
}

void CSoundFileSource::SeekFrame(int64_t frame)
{
    // m_position is the library's place, after the last block read, not the caller's. If 100
    // frames of a first full block have been taken, it is 4096: seeking to 4096 only drops the
    // buffer, while seeking to 100 needs a real seek. The buffer must be emptied in both cases, or
    // the next read would deliver old samples.
    frame = std::clamp<int64_t>(frame, 0, FrameCount());
    m_pending.clear();
    m_next = 0;
    if (frame == m_position) return;
    if (sf_seek(m_sound->Handle(), frame, SEEK_SET) < 0) m_sound->Fail();
    m_position = frame;
}

// Replaces the buffer with the next block and returns false at the end of the recording. The
// buffer must have been used up, since what it still holds is lost.
bool CSoundFileSource::Refill()
{
    const int channels = m_sound->Channels();
    m_pending.resize(static_cast<size_t>(kReadFrames * channels));
    m_next = 0;
    sf_count_t got;
    // The floats are read straight into the integer buffer, so each slot holds a float's bits.
    // Integers are shifted down to their own width: a 16-bit 5 arrives as 327680 and becomes 5
    // again.
    if (m_info.wFormatTag == kWaveFormatFloat) {
        got = sf_readf_float(m_sound->Handle(), reinterpret_cast<float*>(m_pending.data()), kReadFrames);
    } else {
        got = sf_readf_int(m_sound->Handle(), m_pending.data(), kReadFrames);
        for (sf_count_t k = 0; k < got * channels; ++k) m_pending[k] >>= m_shift;
    }
    if (got == 0 && sf_error(m_sound->Handle()) != SF_ERR_NO_ERROR) m_sound->Fail();
    // Cut to what was read, because ReadSamples takes the buffer's size as the end of the valid
    // samples.
    m_pending.resize(static_cast<size_t>(got * channels));
    m_position += got;
    return got > 0;
}

// Copies from the buffer and refills it when it is used up, so count need not match the block size
// or be whole frames. A result below count means the recording has ended.
int32_t CSoundFileSource::ReadSamples(int32_t* destination, int32_t count)
{
    int32_t stored = 0;
    while (stored < count) {
        if (m_next == m_pending.size() && !Refill()) break;
        const size_t n = std::min<size_t>(count - stored, m_pending.size() - m_next);
        std::copy_n(m_pending.data() + m_next, n, destination + stored);
        m_next += n;
        stored += static_cast<int32_t>(n);
    }
    return stored;
}

bool IsDoubleEncoding(SoundFormat format) { return (format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE; }

SoundFormat DoubleFormat(SoundFormat format)
{
    // Keeps the container and drops encoding and byte order; format 0 stands for WAV.
    return (format == 0 ? SF_FORMAT_WAV : format & SF_FORMAT_TYPEMASK) | SF_FORMAT_DOUBLE;
}

// Makes the 64-bit outputs of a run that was computed at 32 bits. coherentWav must hold 32-bit
// float samples, and its length decides how many frames are written. The noise is recomputed from
// the input's doubles instead of being widened, so it also takes up what the 32-bit reading
// rounded away. With coherentTarget null, only the noise is written.
void WidenOutputs(CFile& input, int64_t firstFrame, CFile& coherentWav, CFile* coherentTarget,
                  SoundFormat coherentFormat, CFile& noiseTarget, SoundFormat noiseFormat)
{
    std::unique_ptr<CSoundFile> in = CSoundFile::OpenForReading(input, nullptr);
    if (!in) throw CFileException(CFileException::invalidFile, 0, input.GetFilePath());
    // The coherent file begins at the run's first frame, so the input must be moved there for the
    // two to line up in the subtraction.
    if (firstFrame > 0 && sf_seek(in->Handle(), firstFrame, SEEK_SET) < 0) in->Fail();
    WaveFileInfo info{};
    std::optional<WaveDataReader> coherent = WaveDataReader::Open(coherentWav, &info);
    if (!coherent) throw CFileException(CFileException::invalidFile, 0, coherentWav.GetFilePath());
    const int channels = in->Channels();
    std::unique_ptr<CSoundFile> coherentOut =
        coherentTarget ? CSoundFile::OpenForWriting(*coherentTarget, coherentFormat, channels, in->Rate()) : nullptr;
    std::unique_ptr<CSoundFile> noiseOut = CSoundFile::OpenForWriting(noiseTarget, noiseFormat, channels, in->Rate());
    std::vector<int32_t> bits(static_cast<size_t>(kReadFrames * channels));
    std::vector<double> x(bits.size()), c(bits.size());
    for (;;) {
        // Width 32 fetches each float's bits unchanged as an integer; the bit_cast below turns
        // them back into a value.
        const sf_count_t frames = ReadSamples(*coherent, bits.data(), static_cast<int32_t>(bits.size()), 32) / channels;
        if (frames == 0) break;
        // The input must supply as many frames as the coherent file; a shorter read ends in an
        // exception.
        if (sf_readf_double(in->Handle(), x.data(), frames) != frames) in->Fail();
        for (sf_count_t k = 0; k < frames * channels; ++k) {
            c[k] = std::bit_cast<float>(bits[k]);
            x[k] -= c[k];  // the noise: the input's own double minus the coherent sample as written
        }
        if (coherentOut && sf_writef_double(coherentOut->Handle(), c.data(), frames) != frames) coherentOut->Fail();
        if (sf_writef_double(noiseOut->Handle(), x.data(), frames) != frames) noiseOut->Fail();
    }
    // Closed explicitly so that an error in the final writes is thrown and not lost in the
    // destructor.
    if (coherentOut) coherentOut->Close();
    noiseOut->Close();
}

// A lossy input gets WAV with 32-bit floats, since its own encoding would change the samples
// again. FLAC, float and double keep their format apart from the byte order flag. Other integer
// encodings become PCM of the same width: 24-bit ALAC in a CAF file gives CAF with 24-bit PCM. A
// container that does not take that PCM is replaced by WAV.
SoundFormat SameOutputFormat(SoundFormat inputFormat)
{
    const int container = inputFormat & SF_FORMAT_TYPEMASK;
    if (!IsLosslessEncoding(inputFormat)) return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (container == SF_FORMAT_FLAC || IntegerBits(inputFormat) == 0) return inputFormat & ~SF_FORMAT_ENDMASK;
    // ALAC, DPCM and other integer codecs become the container's plain PCM where it has one.
    const int bits = IntegerBits(inputFormat);
    const int pcm = bits == 8    ? SF_FORMAT_PCM_S8
                    : bits == 16 ? SF_FORMAT_PCM_16
                    : bits == 24 ? SF_FORMAT_PCM_24
                                 : SF_FORMAT_PCM_32;
    // sf_format_check wants a complete record; one channel at 44100 Hz only fills it, so the
    // answer is about container and encoding.
    SF_INFO probe{};
    probe.format = container | pcm;
    probe.channels = 1;
    probe.samplerate = 44100;
    return sf_format_check(&probe) ? container | pcm : SF_FORMAT_WAV | pcm;
}

// Joins the input's container with the encoding of a run's WAV output: an AIFF input and a 24-bit
// PCM output give AIFF with 24-bit PCM. Nothing is returned when the library cannot write that
// pair.
std::optional<SoundFormat> SameContainerFormat(SoundFormat inputFormat, const WaveFileInfo& info, WORD sampleFormat)
{
    SF_INFO probe{};
    probe.format = (inputFormat & SF_FORMAT_TYPEMASK) | (WaveSoundFormat(info, sampleFormat) & SF_FORMAT_SUBMASK);
    probe.channels = 1;
    probe.samplerate = 44100;
    if (!sf_format_check(&probe)) return std::nullopt;
    return probe.format;
}

SoundFormat WaveSoundFormat(const WaveFileInfo& info, WORD sampleFormat)
{
    if (sampleFormat == kWaveFormatFloat)
        return SF_FORMAT_WAV | (info.wBitsPerSample == 64 ? SF_FORMAT_DOUBLE : SF_FORMAT_FLOAT);
    // An encoding or width not listed gives the bare container code with no encoding set.
    if (sampleFormat != kWaveFormatPcm) return SF_FORMAT_WAV;
    switch (info.wBitsPerSample) {
    // WAV stores 8-bit samples unsigned, whereas FLAC takes them signed, as in FlacFormat.
    case 8: return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    case 16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    case 32: return SF_FORMAT_WAV | SF_FORMAT_PCM_32;
    default: return SF_FORMAT_WAV;
    }
}

std::optional<SoundFormat> FlacFormat(int bits)
{
    switch (bits) {
    case 8: return SF_FORMAT_FLAC | SF_FORMAT_PCM_S8;
    case 16: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    default: return std::nullopt;
    }
}

bool IsWaveContainer(SoundFormat format) { return (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV; }

// Copies a finished WAV file block by block into another format; the caller chooses one that can
// hold the samples. A file that is not WAV raises an exception before the target is opened.
void CopyToSoundFile(CFile& wav, CFile& target, SoundFormat format)
{
    WaveFileInfo info{};
    std::optional<WaveDataReader> data = WaveDataReader::Open(wav, &info);
    if (!data) throw CFileException(CFileException::invalidFile, 0, wav.GetFilePath());
    const bool isFloat = info.wFormatTag == kWaveFormatFloat;
    const int bits = info.wBitsPerSample;
    const int channels = info.nChannels;
    std::unique_ptr<CSoundFile> out =
        CSoundFile::OpenForWriting(target, format, channels, static_cast<int>(info.nSamplesPerSec));
    std::vector<int32_t> samples(static_cast<size_t>(kReadFrames * channels));
    for (;;) {
        const int32_t got =
            ReadSamples(*data, samples.data(), static_cast<int32_t>(samples.size()), static_cast<int16_t>(bits));
        const sf_count_t frames = got / channels;
        if (frames == 0) break;
        sf_count_t written;
        // Float samples were read as bits and are passed on as floats. Integers are moved to the
        // top of 32 bits, where sf_writef_int expects them: a 16-bit 5 is shifted by 16 to 327680,
        // and the library stores its upper 16 bits, 5.
        if (isFloat) {
            written = sf_writef_float(out->Handle(), reinterpret_cast<const float*>(samples.data()), frames);
        } else {
            for (int32_t k = 0; k < got; ++k)
                samples[k] = static_cast<int32_t>(static_cast<uint32_t>(samples[k]) << (32 - bits));
            written = sf_writef_int(out->Handle(), samples.data(), frames);
        }
        if (written != frames) out->Fail();
    }
    out->Close();  // writes the trailer and the final header
}
