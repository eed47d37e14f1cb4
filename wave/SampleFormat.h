// Which sample encoding a WAV file holds, looking through the extensible format to its sub-format.
#pragma once

#include "platform/base/File.h"
#include "wave/WaveFileInfo.h"

inline constexpr WORD kWaveFormatPcm = 1;
inline constexpr WORD kWaveFormatExtensible = 0xFFFE;

// wFormatTag, or for the extensible format the code of its sub-format GUID as found in the file's
// first "fmt " chunk (0 when that chunk is too short or missing). Restores the file position.
// Read errors propagate as CFileException.
WORD ReadSampleFormat(CFile& file, const WaveFileInfo& info);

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
