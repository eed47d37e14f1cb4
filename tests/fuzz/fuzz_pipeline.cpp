// The whole split on any bytes: header and data through the engine and the real library into both
// outputs. No crash, no sanitizer report, and whenever the run splits anything, both outputs hold
// exactly the frames it reports in valid headers, and coherent + noise is the input sample for
// sample (where the difference itself fits the sample range).
//
// Input: five bytes of settings (window width, time shift, selection, parameters, noise sample),
// then either a whole file (when it starts with "RIFF") or, so that the fuzzer reaches the samples
// without first finding a header, two bytes of format (width, channels, chunking) and the sample
// bytes, which are wrapped in a header here. The noise sample, when the fifth byte asks for one, is
// the input again, its samples repeated so that it can be long enough, its channel count maybe
// rewritten; a run with a sample that loads must hold the same invariants.
#include "engine/NoiseSample.h"
#include "engine/RunFiles.h"
#include "wave/SampleConversion.h"
#include "wave/WaveData.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

struct Quiet : IDenoiseProgress, IMessagePump {
    void ShowWindowTotal(int32_t, int32_t) override {}
    void ShowCurrent(int32_t) override {}
    void DispatchOne() override {}
};

// Names the invariant that broke before the fuzzer keeps the input.
#define Check(condition)                                                                               \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "fuzz_pipeline: %s does not hold (line %d)\n", #condition, __LINE__); \
            std::abort();                                                                              \
        }                                                                                              \
    } while (false)

void PutLe(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// A PCM header for the sample bytes, in one data chunk or split in two around a LIST chunk.
std::string WrapSamples(const uint8_t* format, const uint8_t* samples, size_t size)
{
    static constexpr int kBits[] = {8, 16, 24, 32};
    const int bits = kBits[format[0] % 4];
    const int channels = 1 + format[1] % 3;
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bits / 8);
    const bool split = format[0] & 4;
    std::string chunks = "fmt ";
    PutLe(chunks, 16, 4);
    PutLe(chunks, 1, 2);
    PutLe(chunks, static_cast<uint32_t>(channels), 2);
    PutLe(chunks, 8000, 4);
    PutLe(chunks, 8000 * blockAlign, 4);
    PutLe(chunks, blockAlign, 2);
    PutLe(chunks, static_cast<uint32_t>(bits), 2);
    const size_t half = split ? size / 2 : size;
    auto data = [&](const uint8_t* body, size_t bytes) {
        chunks += "data";
        PutLe(chunks, static_cast<uint32_t>(bytes), 4);
        chunks.append(reinterpret_cast<const char*>(body), bytes);
        if (bytes % 2) chunks += '\0';
    };
    data(samples, half);
    if (split) {
        chunks += std::string("LIST\3\0\0\0abc\0", 12);
        data(samples + half, size - half);
    }
    std::string file = "RIFF";
    PutLe(file, static_cast<uint32_t>(4 + chunks.size()), 4);
    return file + "WAVE" + chunks;
}

int MemoryFile(const std::string& bytes)
{
    const int fd = memfd_create("pipeline", MFD_CLOEXEC);
    Check(fd >= 0);
    Check(bytes.empty() || write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    lseek(fd, 0, SEEK_SET);
    return fd;
}

// The samples of a written output after its 44-byte header, checking that the header counts them all.
std::vector<int32_t> WrittenSamples(CFile& file, DWORD dataBytes, int sampleBytes)
{
    Check(file.GetLength() == static_cast<int64_t>(kWrittenHeaderBytes) + dataBytes);
    std::string bytes(dataBytes, '\0');
    file.Seek(kWrittenHeaderBytes, CFile::begin);
    Check(file.Read(bytes.data(), dataBytes) == dataBytes);
    std::vector<int32_t> samples;
    for (size_t p = 0; p + sampleBytes <= bytes.size(); p += sampleBytes)
        samples.push_back(DecodeSample(reinterpret_cast<const unsigned char*>(bytes.data()) + p, sampleBytes));
    return samples;
}

// Window width, time shift and reach from bytes 0 and 1, the parameters and up to two shifts from byte 3.
DenoiseSettings SettingsFrom(const uint8_t* bytes)
{
    DenoiseSettings settings;
    settings.nWindowLog2 = 4 + bytes[0] % 5;  // 16..256 keeps a run short
    settings.nWindowWidth = 1 << settings.nWindowLog2;
    settings.nTimeShift = static_cast<int16_t>(bytes[1] % settings.nWindowWidth);
    settings.nBellReachLog2 = 2 + (bytes[0] >> 3) % (settings.nWindowLog2 + 1);
    settings.dEntropyRatio = bytes[3] & 1 ? 0.35 : 0.7;
    settings.dEntropy = bytes[3] & 2 ? 0.0 : 0.5;
    settings.dEnergyThreshold = bytes[3] & 4 ? 0.01 : 0.0001;
    const int shifts = (bytes[3] >> 3) % 3;
    std::fill(std::begin(settings.nFreqShifts), std::end(settings.nFreqShifts), int16_t{0});
    for (int i = 1; i <= shifts; ++i)
        settings.nFreqShifts[i] = static_cast<int16_t>(1 + (bytes[3] >> (3 + i)) % (settings.nWindowWidth / 2 - 1));
    settings.nFreqShifts[kShiftBlockWords - 1] = static_cast<int16_t>(1 + shifts);
    return settings;
}

// Both outputs hold exactly the frames the run reports in valid headers, and coherent + noise is the
// input sample for sample (where the difference itself fits the sample range).
void CheckTheSplit(CFile& input, CFile& coherentFile, CFile& noiseFile, DWORD coherentBytes, DWORD noiseBytes,
                   uint32_t start, int64_t expected, const DenoiseResult& result, const WaveFileInfo& info)
{
    const int sampleBytes = SampleBytes(info.wBitsPerSample);
    Check(coherentBytes == noiseBytes && coherentBytes % info.nBlockAlign == 0);
    const int64_t frames = coherentBytes / info.nBlockAlign;
    Check(result.status == DenoiseStatus::finished ? frames == expected : frames < expected);
    const std::vector<int32_t> c = WrittenSamples(coherentFile, coherentBytes, sampleBytes);
    const std::vector<int32_t> n = WrittenSamples(noiseFile, noiseBytes, sampleBytes);

    // The input read again through the data chunks' own reader, apart from the source the run used.
    std::optional<WaveDataReader> data = WaveDataReader::Open(input);
    Check(data.has_value());
    std::string inputBytes(coherentBytes, '\0');
    data->SeekFrame(start);
    Check(data->Read(inputBytes.data(), coherentBytes) == coherentBytes);
    const int64_t high = (int64_t{1} << (8 * sampleBytes - 1)) - 1;
    for (size_t k = 0; k < c.size(); ++k) {
        const int64_t x =
            DecodeSample(reinterpret_cast<const unsigned char*>(inputBytes.data()) + k * sampleBytes, sampleBytes);
        Check(n[k] == std::clamp<int64_t>(x - c[k], -high - 1, high));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qwSetThreadCount(1);  // one input at a time is already fast; threads would only add noise
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 7) return 0;
    const DenoiseSettings settings = SettingsFrom(bytes);
    const bool selection = bytes[2] & 1;
    const uint32_t start = selection ? (bytes[2] >> 1) * 13u : 0;
    const uint32_t nFrames = selection ? 1u + bytes[3] * 7u : 0;

    const uint8_t noiseByte = bytes[4];
    const uint8_t* rest = bytes + 5;
    const size_t restSize = size - 5;
    const bool whole = restSize >= 4 && std::memcmp(rest, "RIFF", 4) == 0;
    const std::string file =
        whole ? std::string(reinterpret_cast<const char*>(rest), restSize) : WrapSamples(rest, rest + 2, restSize - 2);
    std::string noiseSampleBytes = file;
    if (!whole) {
        std::string repeated;
        for (int k = 0; k <= noiseByte >> 4; ++k)
            repeated.append(reinterpret_cast<const char*>(rest + 2), restSize - 2);
        noiseSampleBytes = WrapSamples(rest, reinterpret_cast<const uint8_t*>(repeated.data()), repeated.size());
    }
    if (noiseByte & 2 && noiseSampleBytes.size() >= 24) {
        // nChannels, where the format chunk comes first
        noiseSampleBytes[22] = static_cast<char>((noiseByte >> 2) & 3);
        noiseSampleBytes[23] = 0;
    }

    CFile input(MemoryFile(file), "input.wav");
    std::optional<CWaveSource> source = CWaveSource::Open(input);
    if (!source) return 0;
    const WaveFileInfo& info = source->Info();
    CFile coherentFile(MemoryFile({}), "coherent.wav"), noiseFile(MemoryFile({}), "noise.wav");
    CRunOutput coherent(coherentFile, info, source->SampleFormat()), noise(noiseFile, info, source->SampleFormat());

    Quiet host;
    const std::atomic<bool> running{true};
    CDenoiseEngine engine(*qwEntryPoints(), settings, host, host, running);
    CNoiseSample noiseSample(*qwEntryPoints());
    const int noiseSampleFd = MemoryFile(noiseSampleBytes);
    if (noiseByte & 1 && !noiseSample.Load("/proc/self/fd/" + std::to_string(noiseSampleFd), info, settings))
        engine.UseNoiseSample(&noiseSample);
    close(noiseSampleFd);
    const DenoiseResult result = RunFiles(engine, *source, start, nFrames, coherent, noise);
    const DWORD coherentBytes = coherent.DataBytes(), noiseBytes = noise.DataBytes();

    const int64_t expected =
        std::min<int64_t>(std::max<int64_t>(0, source->FrameCount() - start), nFrames ? int64_t{nFrames} : INT64_MAX);
    switch (result.status) {
    case DenoiseStatus::unsupportedFormat:
    case DenoiseStatus::noData:
        Check(coherentBytes == 0 && noiseBytes == 0);
        Check(result.status == DenoiseStatus::unsupportedFormat || expected == 0);
        return 0;
    case DenoiseStatus::finished:
    case DenoiseStatus::inputEnded: break;
    default:
        // Nothing here can fail to read or write, run out of memory, or stop.
        std::fprintf(stderr, "fuzz_pipeline: unexpected result: %s\n", result.Message().c_str());
        std::abort();
    }

    CheckTheSplit(input, coherentFile, noiseFile, coherentBytes, noiseBytes, start, expected, result, info);
    return 0;
}
