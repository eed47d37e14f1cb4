// The mark ordinal 1 leaves just before a window's core for ordinal 3: a NaN bit pattern, which no
// sample or estimate can take, so a window without it is never mistaken for the run's first.
#pragma once

#include <cstdint>
#include <cstring>

namespace qw {

inline constexpr uint32_t kLeadMarkBits = 0x7FC05157u;  // quiet NaN with the payload "QW"

inline void setLeadMark(float* slot, bool lead) {
    if (lead) {
        std::memcpy(slot, &kLeadMarkBits, sizeof kLeadMarkBits);
    } else {
        *slot = 0.0f;
    }
}

inline bool hasLeadMark(const float* slot) {
    uint32_t bits;
    std::memcpy(&bits, slot, sizeof bits);
    return bits == kLeadMarkBits;
}

}  // namespace qw
