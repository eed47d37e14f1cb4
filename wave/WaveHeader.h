// Reading and writing the RIFF WAVE header.
#pragma once

#include "WaveData.h"
#include "WaveFileInfo.h"
#include "platform/base/File.h"

#include <vector>

// Fills *info and returns TRUE when file (open for reading, at its start) is a WAV file; returns
// FALSE and leaves *info untouched otherwise. Read errors of the file propagate as CFileException.
// The chunks are walked through a buffer, from byte 12 (so format chunks of 18 or 40 bytes and
// chunks before the format are stepped over), and only inside the RIFF chunk when its declared
// size is plausible: not 0, not all ones, not beyond the file, and reaching a data chunk.
BOOL ReadWaveHeader(CFile& file, WaveFileInfo& info);

// The same, and on TRUE also lists the non-empty "data" chunks in file order for WaveDataReader and,
// when sampleFormat is given, stores there the sample encoding: wFormatTag, or for the extensible
// format the code of its sub-format GUID from the first "fmt " chunk of the walk (0 when that chunk
// is too short to hold one, or the walk meets none).
BOOL ReadWaveHeader(CFile& file, WaveFileInfo& info, std::vector<WaveDataChunk>& dataChunks,
                    WORD* sampleFormat = nullptr);

// Writes the 36 bytes RIFF..wBitsPerSample at the current position, with RIFF size dwDataBytes + 36.
void WriteWaveHeader(CFile& file, DWORD dwDataBytes, WORD wFormatTag, WORD nChannels, DWORD nSamplesPerSec,
                     DWORD nAvgBytesPerSec, WORD nBlockAlign, WORD wBitsPerSample);

// Writes the 8 bytes "data", dwDataBytes at the current position.
void WriteDataChunkHeader(CFile& file, DWORD dwDataBytes);
