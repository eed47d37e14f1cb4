// A run's parameters typed as text, as the command-line tool takes them: read and checked in the
// settings dialog's order, with its messages, into the record the dialog keeps.
#pragma once

#include "DenoiseParams.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

// One typed parameter: the name a refusal starts with, and the text as typed (none: not given).
struct TypedField {
    std::string name;
    std::optional<std::string> text;
};

struct RunFieldTexts {
    TypedField window, preset, bellReach, energyThreshold, entropy, entropyRatio, shifts, timeShift, start, length;
};

// What a run is asked to do.
struct RunChoice {
    DenoiseParams params;  // paths and their flags unused
    int windowWidth = DenoiseSettings{}.nWindowWidth;
    uint32_t start = 0;
    uint32_t nFrames = 0;  // 0: to the end of the data
};

// Reads every given text into choice; a field not given keeps the preset's value (preset 1 or 2,
// Default 1 when none is given), or the default. Returns the first refusal as "name: message".
std::optional<std::string> ReadRunFields(const RunFieldTexts& texts, RunChoice& choice);

// "START:LENGTH" in frames, START from 0 and LENGTH from 1, both within a WAV file's frame count.
std::optional<std::pair<int64_t, int64_t>> ReadFrameRange(const std::string& text);
