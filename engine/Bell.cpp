/*
 * Samples the bell curve at the midpoints of equal steps from -1 to 0: halfBell 1 gives x = -0.75
 * and -0.25.
 */
#include "Bell.h"

#include <cmath>

void MakeBell(float* table, int16_t halfBell)
{
    if (halfBell <= 0) return;
    constexpr double kPiOver8 = 0.39269908169872414;
    const int n = 2 * halfBell;
    const double step = 1.0 / n;
    double x = 0.5 / n - 1.0;
    for (int i = 0; i < n; ++i, x += step) {
        const double ax = std::fabs(x);
        table[i] = static_cast<float>(std::sin(kPiOver8 * (4.0 - 12.0 * x * x + 8.0 * ax * ax * ax)));
    }
}
