// The denoising library's three entry points, as the engine calls them.
// The full contract (sizes, scaling, what the work buffers hold) is in qwcore/README.md.
#pragma once

#include <cstdint>

extern "C" {

// Ordinal 2: the additive cost of a run of coefficients, which ordinal 1 minimises over
// its bases. The engine never calls it; it only hands its address to ordinal 1.
using QwCostFunction = float (*)(const float* coefficients, int32_t count, float energy,
                                 float entropy, float energyThreshold);

// Ordinal 1: denoises one window of 2^log2Length samples in place.
using QwDenoiseWindowFunction = int32_t (*)(float* window, int32_t log2Length, float energyThreshold,
                                            float entropyRatio, int32_t bellReachLog2, float entropy,
                                            QwCostFunction cost, int32_t step, const int16_t* freqShifts,
                                            int32_t one, float* work1, float* work2, float* work3,
                                            float* work4);

// Ordinal 3: weights a processed window's core with the bell so that overlapping cores sum to the
// coherent signal.
using QwFinishWindowFunction = int32_t (*)(float* core, int32_t halfBell, const float* bellCentre);

// The entry points by ordinal; the engine takes a table so that tests can hand it a stub.
struct QwEntryPoints {
    QwDenoiseWindowFunction denoiseWindow;  // ordinal 1
    QwCostFunction cost;                    // ordinal 2
    QwFinishWindowFunction finishWindow;    // ordinal 3
};

// The library's own table.
const QwEntryPoints* qwEntryPoints();

int32_t qwDenoiseWindow(float* window, int32_t log2Length, float energyThreshold, float entropyRatio,
                        int32_t bellReachLog2, float entropy, QwCostFunction cost, int32_t step,
                        const int16_t* freqShifts, int32_t one, float* work1, float* work2, float* work3,
                        float* work4);
float qwCost(const float* coefficients, int32_t count, float energy, float entropy, float energyThreshold);
int32_t qwFinishWindow(float* core, int32_t halfBell, const float* bellCentre);
}
