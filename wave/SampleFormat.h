// The format of the outputs a run writes, from its input's header record.
#pragma once

#include "platform/base/File.h"
#include "wave/WaveFileInfo.h"

// The format tag the written outputs carry. Their 16-byte format chunk cannot hold the extensible
// format's extension, so an extensible input gives outputs tagged with its sub-format (PCM or float,
// which the engine checked); any other tag is repeated.
inline WORD OutputFormatTag(WORD inputTag, WORD sampleFormat)
{
    return inputTag == kWaveFormatExtensible ? sampleFormat : inputTag;
}

// The bytes of an output's header, before its samples: 44, or 58 for float samples (WriteOutputHeader).
size_t OutputHeaderBytes(const WaveFileInfo& input, WORD sampleFormat);

// Writes, at the file's start, the header of an output that repeats input's format
// (through OutputFormatTag, sampleFormat the input's encoding) and states dwDataBytes of samples.
void WriteOutputHeader(CFile& file, DWORD dwDataBytes, const WaveFileInfo& input, WORD sampleFormat);
