/*
 * Lays the levels end to end in one array, offsets_ marking each start, so shape() must run before
 * deviations are read, written or summed.
 */
#include "qwcore/NoiseLevels.h"

namespace qw {

void NoiseLevels::shape(const TreeGeometry& g) {
    offsets_.assign(g.levels + 1, 0);
    for (int j = 0; j < g.levels; ++j) offsets_[j + 1] = offsets_[j] + g.segmentLength(j);
    deviations_.assign(offsets_[g.levels], 0.0f);
}

void NoiseLevels::sumWindowEnergy(int n) {
    windowEnergy_ = 0.0;
    const float* d = deviations(0);
    for (int k = 0; k < n; ++k) windowEnergy_ += static_cast<double>(d[k]) * d[k];
}

}  // namespace qw
