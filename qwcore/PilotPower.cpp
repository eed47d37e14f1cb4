/*
 * Averages squares over a sliding window, with bounds checks only near the segment's ends.
 */
#include "qwcore/PilotPower.h"

namespace qw {

void smoothPilotPower(const float* pilot, int len, float* power) {
    constexpr int r = kPilotReach;
    constexpr float scale = 1.0f / (2 * r + 1);
    auto square = [pilot](int k) { return pilot[k] * pilot[k]; };
    auto edge = [&](int k) {
        float sum = 0.0f;
        for (int d = -r; d <= r; ++d) {
            const int i = k + d;
            sum += square(i >= 0 && i < len ? i : k);
        }
        power[k] = sum * scale;
    };
    // Clamping last to first keeps short segments in range: len 3 with r 2 gives first = last = 2,
    // so the middle loop is empty and edge() handles each coefficient once.
    const int first = r < len ? r : len;
    const int last = len - r > first ? len - r : first;
    for (int k = 0; k < first; ++k) edge(k);
    for (int k = first; k < last; ++k) {
        float sum = 0.0f;
        for (int d = -r; d <= r; ++d) sum += square(k + d);
        power[k] = sum * scale;
    }
    for (int k = last; k < len; ++k) edge(k);
}

}  // namespace qw
