// Small WAV files built from a formula, and a denoising run over them the way the tool makes it.
#pragma once

#include "WavBytes.h"
#include "engine/RunFiles.h"
#include "wave/SampleConversion.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// The samples of a file written by a run, after its 44-byte header; dataBytes is what the header says.
struct WrittenWav {
    uint32_t dataBytes = 0;
    std::vector<int32_t> samples;
    size_t fileBytes = 0;
};

inline WrittenWav DecodeWritten(const std::string& bytes, int bits)
{
    WrittenWav w;
    w.fileBytes = bytes.size();
    // The samples follow the data chunk's header: at 44, or after a float file's fact chunk.
    const size_t data = bytes.find("data", 36);
    if (bytes.size() < kWrittenHeaderBytes || data == std::string::npos) return w;
    std::memcpy(&w.dataBytes, bytes.data() + data + 4, 4);
    const int n = SampleBytes(bits) ? SampleBytes(bits) : 2;
    for (size_t p = data + 8; p + n <= bytes.size(); p += n) {
        uint32_t u = 0;
        for (int i = 0; i < n; ++i) u |= uint32_t{static_cast<unsigned char>(bytes[p + i])} << (8 * i);
        int32_t v;
        if (n == 1)
            v = static_cast<int32_t>(u) - 128;
        else
            v = static_cast<int32_t>(u << (32 - 8 * n)) >> (32 - 8 * n);
        w.samples.push_back(v);
    }
    return w;
}

struct RunOutcome {
    DenoiseResult result;
    DWORD coherentBytes = 0;
    DWORD noiseBytes = 0;
};

// Runs the engine from frame start (nFrames 0: the whole file) into two files with final headers,
// through the run-files unit as the dialog and the tool do.
inline RunOutcome RunOnFiles(CDenoiseEngine& engine, const std::string& inputPath, const std::string& coherentPath,
                             const std::string& noisePath, uint32_t start, uint32_t nFrames)
{
    CFile input(inputPath, CFile::modeRead | CFile::shareDenyNone);
    std::optional<CWaveSource> source = CWaveSource::Open(input);
    if (!source) throw std::runtime_error("fixture is not a WAV file");
    constexpr UINT kOutput = CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive;
    CFile coherentFile(coherentPath, kOutput);
    CFile noiseFile(noisePath, kOutput);
    CRunOutput coherent(coherentFile, source->Info(), source->SampleFormat());
    CRunOutput noise(noiseFile, source->Info(), source->SampleFormat());
    RunOutcome out;
    out.result = RunFiles(engine, *source, start, nFrames, coherent, noise);
    out.coherentBytes = coherent.DataBytes();
    out.noiseBytes = noise.DataBytes();
    return out;
}

// Progress and pump that do nothing.
struct QuietHost : IDenoiseProgress, IMessagePump {
    void ShowWindowTotal(int32_t, int32_t) override {}
    void ShowCurrent(int32_t) override {}
    void DispatchOne() override {}
};
