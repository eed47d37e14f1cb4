// The rising bell table that the library's finishing call weights window cores with.
#pragma once

#include <cstdint>

// Fills the 2B entries of table: entry i is sin(pi/8 (4 - 12x^2 + 8|x|^3)) at x = -1 + (2i + 1)/(4B),
// rising from near 0 to near 1; entries i and 2B-1-i are power complementary. The library is
// handed table + B. Does nothing when halfBell is 0 or less.
void MakeBell(float* table, int16_t halfBell);
