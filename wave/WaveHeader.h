// Reading and writing the RIFF WAVE header.
#pragma once

#include "WaveFileInfo.h"
#include "platform/base/File.h"

// Fills *info and returns TRUE when file (open for reading, at its start) is a WAV file; returns
// FALSE and leaves *info untouched otherwise. Read errors of the file propagate as CFileException.
BOOL ReadWaveHeader(CFile& file, WaveFileInfo& info);

// Writes the 36 bytes RIFF..wBitsPerSample at the current position, with RIFF size dwDataBytes + 36.
void WriteWaveHeader(CFile& file, DWORD dwDataBytes, WORD wFormatTag, WORD nChannels, DWORD nSamplesPerSec,
                     DWORD nAvgBytesPerSec, WORD nBlockAlign, WORD wBitsPerSample);

// Writes the 8 bytes "data", dwDataBytes at the current position.
void WriteDataChunkHeader(CFile& file, DWORD dwDataBytes);
