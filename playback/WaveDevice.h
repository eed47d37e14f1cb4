// One open waveform device: a WAV file streamed from disk into an SDL audio output, a buffer at a
// time, so memory does not grow with the file's length.
#pragma once

#include "platform/base/File.h"
#include "playback/Mci.h"
#include "wave/WaveData.h"
#include "wave/WaveFileInfo.h"

#include <SDL2/SDL_audio.h>

#include <memory>
#include <optional>
#include <vector>

class WaveDevice {
public:
    // Opens the file and checks that it can be played (integer PCM of 8, 16, 24 or 32 bits or
    // 32-bit float, 1 to 8 channels, a rate above 0). 0 or an error code.
    static MCIERROR Open(const std::string& path, std::unique_ptr<WaveDevice>& device);
    // Stops the sound; a pending notification is dropped, not sent.
    ~WaveDevice();
    WaveDevice(const WaveDevice&) = delete;
    WaveDevice& operator=(const WaveDevice&) = delete;

    // Data frames, over every data chunk.
    DWORD FrameCount() const { return m_frameCount; }
    DWORD SampleRate() const { return m_info.nSamplesPerSec; }
    // Where the next play without "from" starts: after the last frame handed to the output.
    DWORD Position() const;

    struct Notify {
        MciCallback callback;
        MCIDEVICEID device = 0;
    };
    // Plays frames [from, to) (to clipped to the end; from must not lie beyond it, nor after to),
    // replacing any play in progress, whose notification is then sent as superseded (when this
    // one notifies) or aborted. The output is opened by the first play.
    MCIERROR Play(DWORD from, DWORD to, std::optional<Notify> notify);
    // Stops the sound and closes the output; a pending notification is sent as aborted.
    void Close();

private:
    WaveDevice() = default;
    MCIERROR OpenOutput();
    static void SDLCALL FillCallback(void* self, Uint8* stream, int len);
    // The audio thread's part: the next frames of the range, converted, then silence.
    void Fill(Uint8* stream, int len);
    // The next frames of the range into an output buffer of frames frames; how many were filled.
    int FillFrames(Uint8* stream, int frames);
    // The same for a recording slower than the output takes, each frame repeated m_repeat times.
    int FillHeldFrames(Uint8* stream, int frames);
    // Up to frames frames from where the data stands, as SDL takes them; the whole frames read.
    int ReadFrames(Uint8* out, int frames);
    // Sends the pending notification, if any, with code.
    void Finish(UINT code);

    enum class Phase { idle, playing, draining };

    CFile m_file;
    WaveFileInfo m_info{};
    std::optional<WaveDataReader> m_data;  // read by the audio thread only while a range plays
    DWORD m_frameCount = 0;
    int m_sampleBytes = 0;  // in the file
    int m_outputBytes = 0;  // per sample handed to SDL (24-bit samples widen to 32)
    SDL_AudioFormat m_format = 0;
    SDL_AudioDeviceID m_output = 0;
    Uint8 m_silence = 0;
    std::vector<Uint8> m_fileBuffer;
    DWORD m_repeat = 1;         // output frames per recorded frame
    std::vector<Uint8> m_held;  // the recorded frame being repeated, as handed to SDL

    // Shared with the audio thread, under SDL's device lock.
    Phase m_phase = Phase::idle;
    DWORD m_next = 0;
    DWORD m_end = 0;
    DWORD m_heldLeft = 0;  // output frames m_held is still to fill
    int m_drainedCallbacks = 0;
    std::optional<Notify> m_pending;
};
