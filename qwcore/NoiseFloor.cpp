/*
 * Keeps positive window estimates in a ring inside work1, beside their count, so a later history
 * built on the same memory resumes from them. The constructor copies the ring into estimates_, and
 * record() appends to both. floor() reads only estimates_ through a View, so windows recorded
 * later leave an earlier view's result unchanged.
 */
#include "qwcore/NoiseFloor.h"

#include "qwcore/Kernels.h"

#include <algorithm>
#include <cstring>

namespace qw {

namespace {

uint32_t recordedIn(const float* work1) {
    uint32_t recorded;
    std::memcpy(&recorded, work1 + kFloorCountWord, sizeof recorded);
    return recorded;
}

}  // namespace

NoiseFloorHistory::NoiseFloorHistory(float* work1, int work1Length, int windows)
    : work1_(work1), capacity_(std::min(kFloorHistory, work1Length - kFloorRingWord)) {
    if (capacity_ <= 0) return;
    const uint32_t recorded = recordedIn(work1);
    const int known = static_cast<int>(std::min<uint32_t>(recorded, capacity_));
    estimates_.reserve(static_cast<size_t>(known) + std::max(windows, 0));
    const float* ring = work1 + kFloorRingWord;
    // Oldest first: with capacity 8 and 10 recorded, the slots are read 2 .. 7, then 0 and 1.
    for (int i = known; i > 0; --i) estimates_.push_back(ring[(recorded - i) % capacity_]);
}

NoiseFloorHistory::View NoiseFloorHistory::record(float windowEstimate) {
    if (capacity_ <= 0) return {-1, 0, windowEstimate};
    uint32_t recorded = recordedIn(work1_);
    // A zero, negative or NaN estimate is not stored, which also keeps the values fit for
    // selectNonNegative.
    if (windowEstimate > 0.0f) {
        work1_[kFloorRingWord + recorded % capacity_] = windowEstimate;
        recorded = recorded == UINT32_MAX ? recorded - capacity_ : recorded + 1;
        std::memcpy(work1_ + kFloorCountWord, &recorded, sizeof recorded);
        estimates_.push_back(windowEstimate);
    }
    return {static_cast<int>(estimates_.size()), static_cast<int>(std::min<uint32_t>(recorded, capacity_)),
            windowEstimate};
}

float NoiseFloorHistory::floor(const View& view) const {
    if (view.end < 0) return view.estimate;  // no room for a ring: the window's own estimate
    if (view.known == 0) return 0.0f;
    float recent[kFloorHistory];
    std::copy(estimates_.begin() + (view.end - view.known), estimates_.begin() + view.end, recent);
    // The cast truncates, so a single estimate has rank 0; selection reorders its input, hence the
    // copy.
    const float q = selectNonNegative(recent, view.known, static_cast<int>(kFloorQuantile * (view.known - 1)));
    return view.estimate > 0.0f ? std::min(view.estimate, q) : q;
}

float updateNoiseFloor(float* work1, int work1Length, float windowEstimate) {
    NoiseFloorHistory history(work1, work1Length);
    return history.floor(history.record(windowEstimate));
}

}  // namespace qw
