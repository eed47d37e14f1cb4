// Which sample encodings the program plays and draws: one check for the player and the pictures.
#pragma once

#include "WaveFileInfo.h"

#include <optional>
#include <string>

// The most channels a file may have to be played or drawn (what the sound output's conversion takes).
inline constexpr int kMaxPlayableChannels = 8;

// How a playable file's samples are stored.
struct SampleEncoding {
    int bytes;     // per sample
    bool isFloat;  // IEEE 754 single precision, else integer PCM
};

// The encoding of a file with this header and format code (as ReadWaveHeader finds it) when it can be
// played and drawn: integer PCM of 8, 16, 24 or 32 bits or 32-bit float, 1 to kMaxPlayableChannels
// channels, each frame's samples at its start.
std::optional<SampleEncoding> PlayableEncoding(const WaveFileInfo& info, WORD formatCode);

// Why a file with this header and format code has no PlayableEncoding, worded to be followed by
// "cannot be drawn or played": "64-bit float samples", "10 channels (8 at most)". Empty when it has one.
std::string UnplayableReason(const WaveFileInfo& info, WORD formatCode);
