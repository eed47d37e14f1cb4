// AVX2 and FMA forms of the hottest loops, compiled apart with -mavx2 -mfma and taken only when the
// processor has both (available(), which is compiled for the baseline in Kernels.cpp). Avx2.cpp defines
// no inline or template code of its own, so no AVX instruction can leak into code that runs on other
// processors.
#pragma once

namespace qw::avx2 {

bool available();

// As in Dct4.cpp, for `count` contiguous segments (one call per level keeps the finest levels' 128
// segments from costing a call each); `half` (= length / 2) a multiple of 8; the tables c and d in the
// order tableOrder() gives them.
void preTwiddle(const float* x, int length, int count, const float* c, const float* d, float* z);
// With sqrtSums, also each segment's sum of sqrt|y| (in an order of its own) into sqrtSums[s].
void postTwiddle(const float* u, int length, int count, const float* c, const float* d, float* y, float* sqrtSums);
// A twiddle table of `count` entries (a multiple of 8) in the lane order the two above take.
void tableOrder(const float* from, int count, float* to);

// As in Kernels.h, for lengths a multiple of 16.
void takeOutLevel(const float* raw, const float* one, int length, int count, float level, float* out, float* sqrtSums);
// As in Kernels.h; lengths a multiple of 8.
double sumSquares(const float* x, int n);
float sumSqrtAbs(const float* x, int n);
// EntropySums::add: the eight lanes of each sum are carried in and out.
void entropySums(const float* x, int n, float* energyLanes, float* weightedLanes);
// The same with the rough logarithm of EntropySums::kRough.
void roughEntropySums(const float* x, int n, float* energyLanes, float* weightedLanes);
// The eight lanes summed in the order the vector sums take.
float horizontal(const float* lanes);

}  // namespace qw::avx2
