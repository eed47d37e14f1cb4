// The Wiener stage's estimate of each coefficient's signal power: the pilot's power smoothed across
// neighbouring coefficients of a segment. A coefficient's own pilot value is one noisy draw; noise that
// passed the extraction leaves isolated pilot coefficients whose gain near 1 lets them through as
// short tones ("musical" noise), while the signal's structure spans neighbours. Averaging the power
// over a few neighbours is the smoothing of the a priori SNR that decision-directed estimators do
// across time, taken here across frequency within the window.
#pragma once

namespace qw {

// Neighbours on each side a coefficient's power is averaged with. On the shared bench, against the
// pilot's own power: 1 each side +0.41 dB on 16-bit audio, 2 each side +0.72 (speech +0.33 to +0.47,
// chord +0.68 to +1.27), 3 and 4 each side less; no case lost.
inline constexpr int kPilotReach = 2;

// power[k] = the mean of pilot[k + d]^2 for |d| <= kPilotReach, where a neighbour outside the segment
// counts as pilot[k]^2. power and pilot must not overlap.
void smoothPilotPower(const float* pilot, int len, float* power);

}  // namespace qw
