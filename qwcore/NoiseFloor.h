// The run-wide noise floor, kept in work buffer 1 between calls: recorded noise is stationary far more
// often than its signal, so a low quantile of the recent window estimates keeps windows full of
// high-frequency signal (fricatives, cymbals) from inflating the deviation.
#pragma once

#include <cstdint>

namespace qw {

// Words of work buffer 1 (4W >= 64 floats): 0 the call count, 1 the estimates recorded, then a ring.
inline constexpr int kFloorCountWord = 1;
inline constexpr int kFloorRingWord = 2;
inline constexpr int kFloorHistory = 128;   // windows remembered (fewer when the buffer is shorter)
inline constexpr float kFloorQuantile = 0.2f;

// Records this window's estimate (0: none) and returns the deviation to use: the smaller of the
// estimate and the floor, or the floor alone when the window gave none; 0 while nothing is known.
float updateNoiseFloor(float* work1, int work1Length, float windowEstimate);

}  // namespace qw
