/*
 * Gathers what is known of each audio file into a Facts record and prints it as text or as one
 * JSON line. ReadFacts does all the file access and turns refusals and exceptions into a message,
 * so the two printers work from plain values. Whether Facts holds a header is what tells them a
 * WAV file from the rest. InfoCommand goes on after a file that fails and remembers the failure in
 * the exit status.
 */
#include "InfoCommand.h"

#include "Commands.h"
#include "JsonText.h"

#include "engine/RunFiles.h"
#include "engine/SoundFile.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The tag is four bytes with no terminator, so it is walked as an array. Unprintable bytes become
// hex escapes: the bytes f, m, t, 0 give "fmt\x00".
std::string TagText(const char (&tag)[4])
{
    std::string text;
    for (char c : tag) {
        // isprint is undefined for negative values, which a plain char of 0x80 or above may have.
        if (std::isprint(static_cast<unsigned char>(c))) {
            text += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            text += escaped;
        }
    }
    return text;
}

// What --info tells of one file.
struct Facts {
    std::optional<WaveFileInfo> header;  // a WAV file's header record
    std::string container, encoding;
    int channels = 0;
    int64_t rate = 0;
    // Both come from FrameCount for files that are not WAV, so they can differ just for a WAV
    // file.
    int64_t declaredFrames = 0, heldFrames = 0;
    // Counts the frames held, so a cut-off recording shows the length it really has: 96000 frames
    // at 48000 give 2 seconds. A rate of 0 divides by 1 instead.
    double Seconds() const { return static_cast<double>(heldFrames) / static_cast<double>(rate > 0 ? rate : 1); }
};

// The facts, or why the file cannot be read (the file named).
std::optional<Facts> ReadFacts(const std::string& path, std::string& why)
{
    // Comes before the open, which could block on something like a named pipe.
    if (auto refusal = CheckInputFile(path)) {
        why = *refusal;
        return std::nullopt;
    }
    try {
        CFile file(path, kInputMode);
        std::unique_ptr<ISampleSource> source = OpenRunInput(file, &why);
        if (!source) {
            why = path + ": not an audio file that can be read (" + why + ")";
            return std::nullopt;
        }
        Facts facts;
        SoundFormat format;
        // The else branch casts without a check, so OpenRunInput must return one of these two
        // source types; a third would need a branch of its own here.
        if (const auto* wave = dynamic_cast<const CWaveSource*>(source.get())) {
            facts.header = wave->Info();
            format = WaveSoundFormat(wave->Info(), wave->SampleFormat());
            facts.heldFrames = wave->HeldFrameCount();
        } else {
            format = static_cast<const CSoundFileSource*>(source.get())->Format();
            facts.heldFrames = source->FrameCount();
        }
        const std::string name = DescribeSoundFormat(format);
        // Splits at the first ", " alone: "A, B, C" gives container "A" and encoding "B, C".
        // Without a comma the whole name is the container and the encoding is empty.
        const size_t comma = name.find(", ");
        facts.container = name.substr(0, comma);
        facts.encoding = comma == std::string::npos ? "" : name.substr(comma + 2);
        // Searching backwards from position 0 makes this a prefix test. Format 17 with 4 bits then
        // reads "format 17, 4-bit samples".
        if (facts.encoding.rfind("encoding ", 0) == 0)  // a WAV encoding that libsndfile has no name for
            facts.encoding = "format " + std::to_string(source->SampleFormat()) + ", " +
                             std::to_string(source->Info().wBitsPerSample) + "-bit samples";
        facts.channels = source->Info().nChannels;
        facts.rate = source->Info().nSamplesPerSec;
        facts.declaredFrames = source->FrameCount();
        return facts;
    } catch (const CFileException& e) {
        why = e.GetErrorMessage();
        return std::nullopt;
    }
}

void PrintText(const Facts& f)
{
    if (const auto& h = f.header) {
        std::printf("ckidRiff: %s\n", TagText(h->ckidRiff).c_str());
        std::printf("cksizeRiff: %u\n", h->cksizeRiff);
        std::printf("fccWave: %s\n", TagText(h->fccWave).c_str());
        std::printf("ckidFmt: %s\n", TagText(h->ckidFmt).c_str());
        std::printf("cksizeFmt: %u\n", h->cksizeFmt);
        std::printf("wFormatTag: %u\n", h->wFormatTag);
        std::printf("nChannels: %u\n", h->nChannels);
        std::printf("nSamplesPerSec: %u\n", h->nSamplesPerSec);
        std::printf("nAvgBytesPerSec: %u\n", h->nAvgBytesPerSec);
        std::printf("nBlockAlign: %u\n", h->nBlockAlign);
        std::printf("wBitsPerSample: %u\n", h->wBitsPerSample);
        std::printf("dwDataOffset: %u\n", h->dwDataOffset);
        std::printf("dwFrameCount: %u\n", h->dwFrameCount);
    }
    std::printf("container: %s\n", f.container.c_str());
    std::printf("encoding: %s\n", f.encoding.c_str());
    std::printf("channels: %d\n", f.channels);
    // The casts match %lld, as int64_t is plain long on some platforms.
    std::printf("rate: %lld\n", static_cast<long long>(f.rate));
    std::printf("frames declared: %lld\n", static_cast<long long>(f.declaredFrames));
    std::printf("frames held: %lld\n", static_cast<long long>(f.heldFrames));
    std::printf("duration: %.3f s\n", f.Seconds());
}

// Texts pass through JsonString, since a path may hold quotes or backslashes; numbers are written
// bare.
std::string JsonObject(const std::string& path, const Facts& f)
{
    std::string json =
        "{\"file\":" + JsonString(path) + ",\"container\":" + JsonString(f.container) +
        ",\"encoding\":" + JsonString(f.encoding) + ",\"channels\":" + std::to_string(f.channels) +
        ",\"rate\":" + std::to_string(f.rate) + ",\"frames_declared\":" + std::to_string(f.declaredFrames) +
        ",\"frames_held\":" + std::to_string(f.heldFrames) + ",\"duration_seconds\":" + JsonNumber(f.Seconds());
    // The key is left out, not null, for files without a WAV header. The chunk tags and sizes are
    // shown by PrintText alone.
    if (const auto& h = f.header)
        json += ",\"header\":{\"wFormatTag\":" + std::to_string(h->wFormatTag) +
                ",\"nChannels\":" + std::to_string(h->nChannels) +
                ",\"nSamplesPerSec\":" + std::to_string(h->nSamplesPerSec) +
                ",\"nAvgBytesPerSec\":" + std::to_string(h->nAvgBytesPerSec) +
                ",\"nBlockAlign\":" + std::to_string(h->nBlockAlign) +
                ",\"wBitsPerSample\":" + std::to_string(h->wBitsPerSample) +
                ",\"dwDataOffset\":" + std::to_string(h->dwDataOffset) +
                ",\"dwFrameCount\":" + std::to_string(h->dwFrameCount) + "}";
    return json + "}";
}

}  // namespace

int InfoCommand(const std::vector<std::string>& paths, bool json)
{
    int status = kExitOk;
    bool first = true;
    for (const std::string& path : paths) {
        std::string why;
        const std::optional<Facts> facts = ReadFacts(path, why);
        if (!facts) {
            // stdout is buffered when it is not a terminal; flushing keeps the message after the
            // output of earlier files when both streams go to one place.
            std::fflush(stdout);
            Complain(why);
            // A failed file still gets its object, so scripts find one line for each path, in
            // order.
            if (json) std::printf("{\"file\":%s,\"error\":%s}\n", JsonString(path).c_str(), JsonString(why).c_str());
            status = kExitFileError;
            continue;
        }
        if (json) {
            std::printf("%s\n", JsonObject(path, *facts).c_str());
        } else {
            // The blank line separates files. As first is cleared after a file was printed, a
            // failure at the start leaves no blank line on top.
            if (paths.size() > 1) std::printf("%sfile: %s\n", first ? "" : "\n", path.c_str());
            PrintText(*facts);
        }
        first = false;
        // A warning leaves the exit status as it is: the file could be read.
        if (facts->heldFrames < facts->declaredFrames) {
            std::fflush(stdout);
            Complain("warning: " + path + " declares " + std::to_string(facts->declaredFrames) +
                     " frames, but its data holds " + std::to_string(facts->heldFrames) + ".");
        }
    }
    return status;
}
