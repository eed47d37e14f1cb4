// The waveform device on SDL's audio output. SDL calls Fill on its own thread for each buffer;
// the commands change the range under SDL's device lock, so the two never see half a change.
#include "WaveDevice.h"

#include "wave/SampleEncoding.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Buffers of 20 to 32 ms: SDL drains two buffers in real time when an output closes, and its
// audio thread sleeps a buffer between calls, so this is also how long a stop holds the interface;
// any longer and a stop would be felt.
Uint16 BufferFrames(DWORD rate)
{
    Uint16 frames = 256;
    while (frames < 8192 && frames < rate / 50) frames *= 2;
    return frames;
}

// Below this rate a buffer in time would be a few frames, or less than one, and some outputs take
// no such rates: slower recordings go to the output at a whole multiple of their rate, each frame
// held for that many output frames.
constexpr DWORD kMinOutputRate = 8000;

DWORD FrameRepeat(DWORD rate) { return rate >= kMinOutputRate ? 1 : (kMinOutputRate + rate - 1) / rate; }

// The notification is sent when SDL has asked for this many buffers after the one holding the
// last frames: by then that buffer has been played, not only handed over.
constexpr int kDrainCallbacks = 2;

class AudioLock {
public:
    explicit AudioLock(SDL_AudioDeviceID output) : m_output(output)
    {
        if (m_output) SDL_LockAudioDevice(m_output);
    }
    ~AudioLock()
    {
        if (m_output) SDL_UnlockAudioDevice(m_output);
    }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID m_output;
};

}  // namespace

WaveDevice::~WaveDevice()
{
    if (m_output) SDL_CloseAudioDevice(m_output);
}

MCIERROR WaveDevice::Open(const std::string& path, std::unique_ptr<WaveDevice>& device)
{
    std::unique_ptr<WaveDevice> opened(new WaveDevice);
    // Others may read the file while it plays, nobody may rewrite it under the sound.
    if (!opened->m_file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return MCIERR_FILE_NOT_FOUND;
    WaveFileInfo& info = opened->m_info;
    WORD sampleFormat = 0;
    try {
        opened->m_data = WaveDataReader::Open(opened->m_file, &info, &sampleFormat);
        if (!opened->m_data) return MCIERR_INVALID_FILE;
    } catch (const CFileException&) {
        return MCIERR_FILE_READ;
    }

    if (info.nChannels > kMaxPlayableChannels || info.nSamplesPerSec > INT32_MAX) return MCIERR_WAVE_OUTPUTSUNSUITABLE;
    const std::optional<SampleEncoding> encoding = PlayableEncoding(info, sampleFormat);
    if (!encoding || info.nSamplesPerSec == 0) return MCIERR_INVALID_FILE;
    static constexpr SDL_AudioFormat kIntegerFormats[] = {AUDIO_U8, AUDIO_S16LSB, AUDIO_S32LSB, AUDIO_S32LSB};
    opened->m_format = encoding->isFloat ? AUDIO_F32LSB : kIntegerFormats[encoding->bytes - 1];
    opened->m_sampleBytes = encoding->bytes;
    opened->m_outputBytes = encoding->bytes == 3 ? 4 : encoding->bytes;
    opened->m_frameCount = static_cast<DWORD>(std::min<int64_t>(opened->m_data->FrameCount(), UINT32_MAX));
    device = std::move(opened);
    return 0;
}

MCIERROR WaveDevice::OpenOutput()
{
    m_repeat = FrameRepeat(m_info.nSamplesPerSec);
    const DWORD outputRate = m_info.nSamplesPerSec * m_repeat;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(outputRate);
    wanted.format = m_format;
    wanted.channels = static_cast<Uint8>(m_info.nChannels);
    wanted.samples = BufferFrames(outputRate);
    wanted.callback = &WaveDevice::FillCallback;
    wanted.userdata = this;
    // No changes allowed: SDL converts the file's rate, channels and format to the hardware's.
    SDL_AudioSpec obtained{};
    m_output = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_output == 0) return SDL_GetNumAudioDevices(0) <= 0 ? MCIERR_CANNOT_LOAD_DRIVER : MCIERR_WAVE_OUTPUTSINUSE;
    m_silence = obtained.silence;
    m_fileBuffer.resize(size_t{obtained.samples} * m_info.nBlockAlign);
    m_held.resize(size_t(m_outputBytes) * m_info.nChannels);
    return 0;
}

DWORD WaveDevice::Position() const
{
    AudioLock lock(m_output);
    return m_next;
}

MCIERROR WaveDevice::Play(DWORD from, DWORD to, std::optional<Notify> notify)
{
    to = std::min(to, FrameCount());
    if (from > to) return MCIERR_OUTOFRANGE;
    if (!m_output)
        if (MCIERROR error = OpenOutput()) return error;

    std::optional<Notify> replaced;
    {
        AudioLock lock(m_output);
        replaced = std::exchange(m_pending, std::move(notify));
        m_next = from;
        m_end = to;
        m_data->SeekFrame(from);
        m_phase = Phase::playing;
        m_heldLeft = 0;
        m_drainedCallbacks = 0;
    }
    if (replaced) replaced->callback(m_pending ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED, replaced->device);
    SDL_PauseAudioDevice(m_output, 0);
    return 0;
}

void WaveDevice::Close()
{
    std::optional<Notify> pending;
    {
        AudioLock lock(m_output);
        pending = std::exchange(m_pending, std::nullopt);
        m_phase = Phase::idle;
    }
    if (m_output) SDL_CloseAudioDevice(std::exchange(m_output, 0));
    if (pending) pending->callback(MCI_NOTIFY_ABORTED, pending->device);
}

void SDLCALL WaveDevice::FillCallback(void* self, Uint8* stream, int len)
{
    static_cast<WaveDevice*>(self)->Fill(stream, len);
}

void WaveDevice::Fill(Uint8* stream, int len)
{
    const int frameBytes = m_outputBytes * m_info.nChannels;
    const int frames = len / frameBytes;
    int filled = 0;
    bool ended = false;
    if (m_phase == Phase::playing) {
        try {
            filled = m_repeat == 1 ? FillFrames(stream, frames) : FillHeldFrames(stream, frames);
        } catch (const CFileException&) {
            std::memset(stream, m_silence, static_cast<size_t>(len));
            m_phase = Phase::idle;
            Finish(MCI_NOTIFY_FAILURE);
            return;
        }
        // A file that ends before its header says simply ends the sound there.
        if ((m_next == m_end && m_heldLeft == 0) || filled < frames) {
            m_phase = Phase::draining;
            ended = true;
        }
    }
    std::memset(stream + filled * frameBytes, m_silence, static_cast<size_t>(len - filled * frameBytes));
    if (m_phase == Phase::draining && !ended && ++m_drainedCallbacks >= kDrainCallbacks) {
        m_phase = Phase::idle;
        Finish(MCI_NOTIFY_SUCCESSFUL);
    }
}

int WaveDevice::FillFrames(Uint8* stream, int frames)
{
    const int frameBytes = m_outputBytes * m_info.nChannels;
    const int wanted = static_cast<int>(std::min<DWORD>(static_cast<DWORD>(frames), m_end - m_next));
    const int bufferFrames = static_cast<int>(m_fileBuffer.size() / m_info.nBlockAlign);
    int filled = 0;
    while (filled < wanted) {
        const int step = std::min(wanted - filled, bufferFrames);
        const int got = ReadFrames(stream + filled * frameBytes, step);
        filled += got;
        m_next += static_cast<DWORD>(got);
        if (got < step) break;
    }
    return filled;
}

int WaveDevice::FillHeldFrames(Uint8* stream, int frames)
{
    const size_t frameBytes = m_held.size();
    int filled = 0;
    while (filled < frames) {
        if (m_heldLeft == 0) {
            if (m_next == m_end || ReadFrames(m_held.data(), 1) == 0) break;
            ++m_next;
            m_heldLeft = m_repeat;
        }
        const int n = static_cast<int>(std::min<DWORD>(m_heldLeft, static_cast<DWORD>(frames - filled)));
        for (int k = 0; k < n; ++k) std::memcpy(stream + size_t(filled + k) * frameBytes, m_held.data(), frameBytes);
        filled += n;
        m_heldLeft -= static_cast<DWORD>(n);
    }
    return filled;
}

int WaveDevice::ReadFrames(Uint8* out, int frames)
{
    const int blockAlign = m_info.nBlockAlign;
    const int channels = m_info.nChannels;
    const bool packed = blockAlign == channels * m_sampleBytes && m_sampleBytes == m_outputBytes;
    Uint8* const target = packed ? out : m_fileBuffer.data();
    const int whole = static_cast<int>(m_data->Read(target, static_cast<UINT>(frames * blockAlign))) / blockAlign;
    if (packed) return whole;
    // Padded frames, or 24-bit samples that SDL takes as the top three bytes of 32.
    const int widen = m_outputBytes - m_sampleBytes;
    for (int f = 0; f < whole; ++f) {
        for (int c = 0; c < channels; ++c) {
            Uint8* sample = out + (f * channels + c) * m_outputBytes;
            std::memset(sample, 0, static_cast<size_t>(widen));
            std::memcpy(sample + widen, m_fileBuffer.data() + f * blockAlign + c * m_sampleBytes,
                        static_cast<size_t>(m_sampleBytes));
        }
    }
    return whole;
}

void WaveDevice::Finish(UINT code)
{
    if (auto pending = std::exchange(m_pending, std::nullopt)) pending->callback(code, pending->device);
}
