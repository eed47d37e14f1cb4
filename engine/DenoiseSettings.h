// What the library is given on every call of a run, and the defaults: a new view's, the tool's, and
// the settings dialog's Default 1 are these.
#pragma once

#include <cstdint>

inline constexpr int kShiftBlockWords = 11;  // entries 0..9, then the entry count

struct DenoiseSettings {
    int32_t nWindowWidth = 1024;  // W, a power of two 16..4096
    int32_t nWindowLog2 = 10;     // log2 W; the library is told log2 W + 2
    double dEnergyThreshold = 0.0001;
    double dEntropyRatio = 0.7;
    int32_t nBellReachLog2 = 4;
    double dEntropy = 0.5;
    // Entry 0 is always 0, then the shifts, the count (1 + shifts) at index 10.
    int16_t nFreqShifts[kShiftBlockWords] = {0, 19, 31, 0, 0, 0, 0, 0, 0, 0, 3};
    int16_t nTimeShift = 0;  // T: zero samples put before the input; 0 <= T < W
    // The noise's level followed through the run's own samples per band, blind, instead of one level
    // per window (ignored when the run is given a noise sample).
    bool bFollowNoise = false;
};
