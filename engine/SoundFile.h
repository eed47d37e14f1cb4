// Recordings in the containers libsndfile handles (FLAC, AIFF, W64, RF64, CAF, Ogg, MP3 ...), read and
// written through a CFile, so that staging, locks and error texts hold for them as for WAV. WAV files
// themselves go through the WAV reader and writers (RunFiles.h).
#pragma once

#include "SampleSource.h"
#include "platform/base/File.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct sf_private_tag SNDFILE;

// libsndfile's format code of a file: container | encoding (SF_FORMAT_*).
using SoundFormat = int;

// "FLAC, signed 24 bit PCM": what a format code names, for messages and --info.
std::string DescribeSoundFormat(SoundFormat format);
// Whether the encoding keeps every sample as written: integer PCM, ALAC and FLAC's, 32-bit float.
bool IsLosslessEncoding(SoundFormat format);

// What libsndfile's calls on a CFile go through: the file and the last error it raised.
struct SoundFileIo {
    CFile* file;
    std::optional<CFileException> error;
};

// An open libsndfile handle over a CFile, closed with it.
class CSoundFile {
public:
    // Reads the header of file (at any position). Nothing, and the library's reason in why, when
    // libsndfile does not know the file.
    static std::unique_ptr<CSoundFile> OpenForReading(CFile& file, std::string* why);
    // Writes a new file of this format to file, which must be empty; throws CFileException naming it.
    static std::unique_ptr<CSoundFile> OpenForWriting(CFile& file, SoundFormat format, int channels, int rate);
    ~CSoundFile();

    SoundFormat Format() const { return m_format; }
    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    int64_t Frames() const { return m_frames; }  // as the header tells; a stream may say none
    SNDFILE* Handle() const { return m_handle; }
    CFile& File() const { return m_file; }
    // Throws the CFileException behind a failed call, or libsndfile's reason as a generic one.
    [[noreturn]] void Fail() const;
    // Closes the handle, writing what a written file still needs; throws as Fail.
    void Close();

private:
    explicit CSoundFile(CFile& file) : m_file(file), m_io{&file, std::nullopt} {}
    // Sets m_frames to the frames the file decodes to, for a container whose header only estimates
    // them (MPEG), and goes back to the start.
    void CountFrames();

    CFile& m_file;
    SoundFileIo m_io;
    SNDFILE* m_handle = nullptr;
    SoundFormat m_format = 0;
    int m_channels = 0, m_rate = 0;
    int64_t m_frames = 0;
};

// The frames of a file libsndfile reads. Integer encodings come out as the integers they hold at the
// width the outputs get (8, 16, 24 or 32 bits); float and lossy ones as 32-bit float samples (their
// bits), as a float WAV carries them; 64-bit floats too (WidenOutputs gives their outputs back their width).
class CSoundFileSource final : public ISampleSource {
public:
    // Nothing, and why, when libsndfile cannot read the file.
    static std::unique_ptr<CSoundFileSource> Open(CFile& file, std::string* why);

    SoundFormat Format() const { return m_sound->Format(); }

    const WaveFileInfo& Info() const override { return m_info; }
    WORD SampleFormat() const override { return m_info.wFormatTag; }
    int64_t FrameCount() const override { return m_sound->Frames(); }
    void SeekFrame(int64_t frame) override;
    int32_t ReadSamples(int32_t* destination, int32_t count) override;

private:
    CSoundFileSource(std::unique_ptr<CSoundFile> sound, int bits, bool isFloat);
    // Reads the next frames into m_pending; false at the end.
    bool Refill();

    std::unique_ptr<CSoundFile> m_sound;
    WaveFileInfo m_info{};
    int m_shift = 0;  // libsndfile's integers are left-justified in 32 bits
    // Whole frames read ahead: libsndfile reads whole frames, the engine asks for samples.
    std::vector<int32_t> m_pending;
    size_t m_next = 0;
    int64_t m_position = 0;  // the frame the next Refill reads
};

// The format a split of a file of inputFormat writes when the outputs keep its container (--format
// same): the container and encoding for lossless inputs, a float WAV for lossy ones. WAV gives WAV.
SoundFormat SameOutputFormat(SoundFormat inputFormat);

// The format of outputs that keep the container of a file of inputFormat but take the sample format
// info and sampleFormat state (a run's promoted source, OutputSampleFormat.h); nothing when the container
// cannot hold it. WAV gives WAV.
std::optional<SoundFormat> SameContainerFormat(SoundFormat inputFormat, const WaveFileInfo& info, WORD sampleFormat);

// The libsndfile code of the WAV files the WAV writers make for samples of this format.
SoundFormat WaveSoundFormat(const WaveFileInfo& info, WORD sampleFormat);

// Whether format holds 64-bit floats, which a run reads as 32-bit ones (CSoundFileSource) and widens
// afterwards (WidenOutputs); DoubleFormat is format's container (0: WAV) with 64-bit float samples.
bool IsDoubleEncoding(SoundFormat format);
SoundFormat DoubleFormat(SoundFormat format);

// The outputs of a run over a 64-bit float input, from the coherent output it wrote at 32 bits
// (coherentWav, as RunFiles completed it): coherent = those samples, noise = the input's own samples
// from firstFrame on minus them, in double, so that the two add up to the input within one unit in
// the last place. coherentTarget may be null (the coherent output went elsewhere). Both targets must
// be empty. File errors propagate as CFileException.
void WidenOutputs(CFile& input, int64_t firstFrame, CFile& coherentWav, CFile* coherentTarget,
                  SoundFormat coherentFormat, CFile& noiseTarget, SoundFormat noiseFormat);

// FLAC at this integer width (8, 16 or 24 bits), or nothing for a width FLAC cannot hold.
std::optional<SoundFormat> FlacFormat(int bits);
// Whether format is a WAV container, which the WAV writers make themselves.
bool IsWaveContainer(SoundFormat format);

// Writes the samples of the completed WAV output wav (as RunFiles wrote it) into target, an empty file,
// in format; the samples are taken over exactly. File errors propagate as CFileException.
void CopyToSoundFile(CFile& wav, CFile& target, SoundFormat format);
