// The format of the outputs a run writes, from its input's header record.
#pragma once

#include "platform/base/File.h"
#include "wave/WaveFileInfo.h"

// The format tag the written outputs carry. Their 16-byte format chunk cannot hold the extensible
// format's extension, so an extensible input (whose sub-format the engine checked is PCM) gives
// plain PCM outputs; any other tag is repeated.
inline WORD OutputFormatTag(WORD inputTag)
{
    return inputTag == kWaveFormatExtensible ? kWaveFormatPcm : inputTag;
}

// Writes, at the file's start, the 44-byte header of an output that repeats input's format
// (through OutputFormatTag) and states dwDataBytes of samples.
void WriteOutputHeader(CFile& file, DWORD dwDataBytes, const WaveFileInfo& input);
