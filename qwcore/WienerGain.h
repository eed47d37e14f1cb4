// The Wiener stage's gain for one segment, in two steps. The first takes the signal's power from the
// pilot (smoothed across neighbours, PilotPower) with a hundredth of the coefficient's own power above
// the noise: the decision-directed estimator's mix, the pilot standing for the previous frame's
// estimate, as the pilot misses weak speech that the coefficient itself still shows. The second step
// takes the first estimate's power, smoothed the same way, as the signal's power (the two-step
// estimator), with a quarter of the first step's: a noise outlier that the pilot does not hold got a
// small gain in the first step, and that gain squares in the second.
#pragma once

namespace qw {

// The pilot's share of the first step's signal power. On the shared bench, with the second step:
// 0.99 lifts every white speech case, 0.98 lifts speech more but loses up to 0.07 dB on chords, 0.9
// loses 2 dB on clicks and chords.
inline constexpr float kPilotShare = 0.99f;
// The coefficient's own power counts above this many times the noise power (|c| above twice the
// deviation). At 1 speech gained 0.03 dB more, but with a sample of brown noise the pauses' loudest
// remnants rose by 8 dB: there the lowest coefficients' noise wanders above the sample's mean.
inline constexpr float kOwnPowerFloor = 4.0f;
// The first step's share of the second step's signal power. 0 removes the most in pauses but loses
// 0.2 dB on a sustained tone with clicks, where the pilot is right; 0.5 keeps more noise in pauses.
inline constexpr float kFirstStepShare = 0.25f;

// out[k] = c[k] P2[k] / (P2[k] + N[k]), N[k] = deviation[k]^2 (or `blind` without deviations), where
//   F[k] = max(N[k], blind),
//   P1 = kPilotShare power[k] + (1 - kPilotShare) max(c[k]^2 - kOwnPowerFloor F[k], 0),
//   P2 = kFirstStepShare P1 + (1 - kFirstStepShare) the smoothed power of c P1 / (P1 + F),
// and a coefficient whose P + N (or P1 + F) is not positive is 0. `blind` is the blind noise power, also
// with deviations: a noise sample quieter than the recording's noise must not let the noise through the
// first step. `power` holds the pilot's smoothed power and is rewritten; `estimate` and `estimatePower`
// are len floats of scratch; `out` may be `power`.
void weighSegment(const float* c, const float* deviation, float blind, int len, float* power, float* estimate,
                  float* estimatePower, float* out);

}  // namespace qw
