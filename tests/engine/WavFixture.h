// Small WAV files built from a formula, and a denoising run over them the way the tool makes it:
// input opened read-only at the first frame, provisional headers, the engine, final headers.
#pragma once

#include "engine/DenoiseEngine.h"
#include "wave/SampleConversion.h"
#include "wave/SampleFormat.h"
#include "wave/WaveHeader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct WavLayout {
    int bits = 16;
    int channels = 1;
    WORD formatTag = 1;
    WORD subFormat = 0;  // non-zero: an extensible header (40-byte format) with this sub-format code
    std::vector<int32_t> samples;  // interleaved
    std::string trailingChunk;     // whole chunk bytes put after the data chunk
    int64_t declaredDataBytes = -1;  // -1: the real size
};

inline void PutLe(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

inline std::string WavBytes(const WavLayout& layout)
{
    const int sampleBytes = SampleBytes(layout.bits) ? SampleBytes(layout.bits) : 2;
    std::string data;
    for (int32_t v : layout.samples)
        PutLe(data, layout.bits == 8 ? static_cast<uint32_t>(v + 128) : static_cast<uint32_t>(v), sampleBytes);
    const uint32_t dataBytes =
        layout.declaredDataBytes >= 0 ? static_cast<uint32_t>(layout.declaredDataBytes) : static_cast<uint32_t>(data.size());
    const uint32_t blockAlign = static_cast<uint32_t>(layout.channels * sampleBytes);
    const uint32_t formatBytes = layout.subFormat ? 40 : 16;
    std::string s = "RIFF";
    PutLe(s, static_cast<uint32_t>(20 + formatBytes + data.size() + layout.trailingChunk.size()), 4);
    s += "WAVEfmt ";
    PutLe(s, formatBytes, 4);
    PutLe(s, layout.subFormat ? 0xFFFE : layout.formatTag, 2);
    PutLe(s, static_cast<uint32_t>(layout.channels), 2);
    PutLe(s, 8000, 4);
    PutLe(s, 8000 * blockAlign, 4);
    PutLe(s, blockAlign, 2);
    PutLe(s, static_cast<uint32_t>(layout.bits), 2);
    if (layout.subFormat) {
        PutLe(s, 22, 2);                                   // extension size
        PutLe(s, static_cast<uint32_t>(layout.bits), 2);     // valid bits
        PutLe(s, layout.channels == 2 ? 3 : 4, 4);           // speaker mask
        PutLe(s, layout.subFormat, 2);                       // the GUID ...-0000-0010-8000-00AA00389B71
        s += std::string("\0\0\0\x10\0\x80\0\0\xAA\0\x38\x9B\x71", 14);
    }
    s += "data";
    PutLe(s, dataBytes, 4);
    return s + data + layout.trailingChunk;
}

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
    if (bytes.size() < kWrittenHeaderBytes)
        return w;
    std::memcpy(&w.dataBytes, bytes.data() + 40, 4);
    const int n = SampleBytes(bits) ? SampleBytes(bits) : 2;
    for (size_t p = kWrittenHeaderBytes; p + n <= bytes.size(); p += n) {
        uint32_t u = 0;
        for (int i = 0; i < n; ++i)
            u |= uint32_t{static_cast<unsigned char>(bytes[p + i])} << (8 * i);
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

// Runs the engine from frame start (nFrames 0: the whole file) into two files with final headers.
inline RunOutcome RunOnFiles(CDenoiseEngine& engine, const std::string& inputPath, const std::string& coherentPath,
                             const std::string& noisePath, uint32_t start, uint32_t nFrames)
{
    CFile input(inputPath, CFile::modeRead | CFile::shareDenyNone);
    WaveFileInfo info{};
    if (!ReadWaveHeader(input, info))
        throw std::runtime_error("fixture is not a WAV file");
    input.Seek(int64_t{info.dwDataOffset} + int64_t{start} * info.nBlockAlign, CFile::begin);
    constexpr UINT kOutput = CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive;
    CFile coherent(coherentPath, kOutput);
    CFile noise(noisePath, kOutput);
    for (CFile* f : {&coherent, &noise}) {
        WriteWaveHeader(*f, 0, OutputFormatTag(info.wFormatTag), info.nChannels, info.nSamplesPerSec, info.nAvgBytesPerSec,
                        info.nBlockAlign, info.wBitsPerSample);
        WriteDataChunkHeader(*f, 0);
    }
    RunOutcome out;
    out.result = engine.Denoise(&input, &coherent, &noise, &info, nFrames, &out.coherentBytes, &out.noiseBytes);
    for (auto [f, n] : {std::pair{&coherent, out.coherentBytes}, std::pair{&noise, out.noiseBytes}}) {
        f->SeekToBegin();
        WriteWaveHeader(*f, n, OutputFormatTag(info.wFormatTag), info.nChannels, info.nSamplesPerSec, info.nAvgBytesPerSec,
                        info.nBlockAlign, info.wBitsPerSample);
        WriteDataChunkHeader(*f, n);
    }
    noise.Close();
    coherent.Close();
    input.Close();
    return out;
}

// Progress and pump that do nothing.
struct QuietHost : IDenoiseProgress, IMessagePump {
    void ShowWindowTotal(int32_t, int32_t) override {}
    void ShowCurrent(int32_t) override {}
    void DispatchOne() override {}
};
