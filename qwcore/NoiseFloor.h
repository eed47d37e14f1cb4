// The run-wide noise floor, kept in work buffer 1 between calls: recorded noise is stationary far more
// often than its signal, so a low quantile of the recent window estimates keeps windows full of
// high-frequency signal (fricatives, cymbals) from inflating the deviation.
#pragma once

#include <cstdint>
#include <vector>

namespace qw {

// Words of work buffer 1 (4W >= 64 floats): 0 the call count, 1 the estimates recorded, then a ring.
inline constexpr int kFloorCountWord = 1;
inline constexpr int kFloorRingWord = 2;
inline constexpr int kFloorHistory = 128;  // windows remembered (fewer when the buffer is shorter)
inline constexpr float kFloorQuantile = 0.2f;

// The estimates of a run of windows, recorded in window order on one thread, so that each window's
// floor (a quantile of the estimates it sees, which does not depend on their order) can then be taken
// on any thread.
class NoiseFloorHistory {
public:
    // Starts from the estimates work1 holds, with room for `windows` more: up to that many records, a
    // floor may be taken on one thread while later windows are recorded on another.
    NoiseFloorHistory(float* work1, int work1Length, int windows = 1);

    // What one window sees: the `known` estimates ending at `end`, and its own.
    struct View {
        int end = 0;
        int known = 0;
        float estimate = 0.0f;
    };
    // Records a window's estimate (0: none) in work1 and in the history.
    View record(float windowEstimate);
    // The deviation to use for the window: the smaller of its estimate and the floor, or the floor
    // alone when it gave none; 0 while nothing is known. Reads the history only.
    float floor(const View& view) const;

private:
    float* work1_;
    int capacity_;
    std::vector<float> estimates_;  // the ring's, oldest first, then those recorded since
};

// One window's record and floor, as one call of ordinal 1 needs them.
float updateNoiseFloor(float* work1, int work1Length, float windowEstimate);

}  // namespace qw
