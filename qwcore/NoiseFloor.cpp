#include "qwcore/NoiseFloor.h"

#include <algorithm>
#include <cstring>

namespace qw {

float updateNoiseFloor(float* work1, int work1Length, float windowEstimate) {
    const int capacity = std::min(kFloorHistory, work1Length - kFloorRingWord);
    if (capacity <= 0) return windowEstimate;
    uint32_t recorded;
    std::memcpy(&recorded, work1 + kFloorCountWord, sizeof recorded);
    float* ring = work1 + kFloorRingWord;
    if (windowEstimate > 0.0f) {
        ring[recorded % capacity] = windowEstimate;
        recorded = recorded == UINT32_MAX ? recorded - capacity : recorded + 1;
        std::memcpy(work1 + kFloorCountWord, &recorded, sizeof recorded);
    }
    const int known = static_cast<int>(std::min<uint32_t>(recorded, capacity));
    if (known == 0) return 0.0f;
    float recent[kFloorHistory];
    std::copy(ring, ring + known, recent);
    float* q = recent + static_cast<int>(kFloorQuantile * (known - 1));
    std::nth_element(recent, q, recent + known);
    return windowEstimate > 0.0f ? std::min(windowEstimate, *q) : *q;
}

}  // namespace qw
