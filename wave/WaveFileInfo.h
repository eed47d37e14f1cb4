// The header record of a WAV file: the file's first 36 bytes as stored, then where its samples are.
#pragma once

#include "platform/base/WinTypes.h"

#include <cstddef>

struct WaveFileInfo {
    char ckidRiff[4];
    DWORD cksizeRiff;  // as stored; never relied on
    char fccWave[4];
    char ckidFmt[4];
    DWORD cksizeFmt;
    WORD wFormatTag;  // carried, never interpreted here
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;  // bytes per frame, all channels together
    WORD wBitsPerSample;
    DWORD dwDataOffset;  // first body byte of the first "data" chunk; kNoData when there is none
    DWORD dwFrameCount;  // whole frames over every "data" chunk
};

inline constexpr DWORD kNoData = 0xFFFFFFFFu;
// Format tags the readers tell apart; an extensible file's encoding is its sub-format's (ReadWaveHeader).
inline constexpr WORD kWaveFormatPcm = 1;
inline constexpr WORD kWaveFormatFloat = 3;
inline constexpr WORD kWaveFormatExtensible = 0xFFFE;
inline constexpr size_t kWaveHeadBytes = 36;  // fields ckidRiff..wBitsPerSample, one read
inline constexpr size_t kWrittenHeaderBytes = 44;

static_assert(offsetof(WaveFileInfo, dwDataOffset) == kWaveHeadBytes, "the head must fill from one read");
static_assert(sizeof(WaveFileInfo) == 44, "the record has no gaps");
