#include "qwcore/WienerGain.h"

#include "qwcore/PilotPower.h"

#include <algorithm>

namespace qw {

namespace {

// to[k] = c[k] p[k] / (p[k] + noise(k)), 0 where that sum is not positive. The quotient is taken
// whatever the sum is, so the loop is a vector one; both underflow on values near 1e-20.
template <typename Noise>
void wiener(const float* c, const float* p, Noise noise, int len, float* to)
{
    for (int k = 0; k < len; ++k) {
        const float sum = p[k] + noise(k);
        const float weighed = c[k] * (p[k] / sum);
        to[k] = sum > 0.0f ? weighed : 0.0f;
    }
}

template <typename Noise>
void twoSteps(const float* c, Noise noise, float blind, int len, float* power, float* estimate,
              float* estimatePower, float* out)
{
    auto floored = [noise, blind](int k) { return std::max(noise(k), blind); };
    for (int k = 0; k < len; ++k) {
        const float own = std::max(c[k] * c[k] - kOwnPowerFloor * floored(k), 0.0f);
        power[k] = kPilotShare * power[k] + (1.0f - kPilotShare) * own;
    }
    wiener(c, power, floored, len, estimate);
    smoothPilotPower(estimate, len, estimatePower);
    for (int k = 0; k < len; ++k) {
        estimatePower[k] = kFirstStepShare * power[k] + (1.0f - kFirstStepShare) * estimatePower[k];
    }
    wiener(c, estimatePower, noise, len, out);
}

}  // namespace

void weighSegment(const float* c, const float* deviation, float blind, int len, float* power, float* estimate,
                  float* estimatePower, float* out)
{
    if (deviation) {
        auto noise = [deviation](int k) { return deviation[k] * deviation[k]; };
        twoSteps(c, noise, blind, len, power, estimate, estimatePower, out);
    } else {
        twoSteps(c, [blind](int) { return blind; }, blind, len, power, estimate, estimatePower, out);
    }
}

}  // namespace qw
