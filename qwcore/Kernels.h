// The inner loops of the rule, in SSE2 where the target has it (the x86-64 baseline), else plain C++.
// Sums are taken in a fixed lane order, so a result depends only on its input.
#pragma once

namespace qw {

double sumSquares(const float* x, int n);
float sumAbs(const float* x, int n);
float sumSqrtAbs(const float* x, int n);
// How many x[i]^2 exceed `level`.
int countSquaresAbove(const float* x, int n, float level);
// sum x^2 and sum x^2 ln x^2 (terms with x = 0 count 0).
void entropySums(const float* x, int n, double& energy, double& weighted);

}  // namespace qw
