// The inner loops of the rule: AVX2 where the processor has it, else SSE2 (the x86-64 baseline), else
// plain C++. Sums are taken in a fixed lane order, so on one machine a result depends only on its input.
#pragma once

namespace qw {

// Whether the AVX2 forms are taken (decided once per process).
bool useAvx2();

double sumSquares(const float* x, int n);
float sumAbs(const float* x, int n);
float sumSqrtAbs(const float* x, int n);
// How many x[i]^2 exceed `level`.
int countSquaresAbove(const float* x, int n, float level);
// sum x^2 and sum x^2 ln x^2 (terms with x = 0 count 0).
void entropySums(const float* x, int n, double& energy, double& weighted);

// The value of rank k (0-based) among x[0..n), the one nth_element would put at k. `histogram` holds
// 2048 ints, `scratch` n floats.
float selectRank(const float* x, int n, int k, int* histogram, float* scratch);

}  // namespace qw
