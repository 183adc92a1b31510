#pragma once
// Modified Bessel function K of real order (the K_nu routine of Cody and Stoltz).

#include <vector>

namespace norvatek::cephes {

// K_alpha(x), scaled by exp(x) when expo is 2. NaN in x or alpha gives x + alpha; "netlib_bessel_K"
// domain error and NaN for x < 0; alpha counts as |alpha|; the orders alpha - floor(alpha), ... are
// computed into a workspace, and fewer orders than asked are reported (total loss when the routine
// refused, partial loss when it stopped early).
double netlib_bessel_K(double x, double alpha, double expo);
// K(alpha + i, x), i = 0 .. nb - 1, for 0 <= alpha < 1 into bk (ize 1 plain, 2 scaled by exp(x)).
// *ncalc: nb on success; below 0 for a bad argument combination ("bessel_k" domain report); otherwise the
// number of orders that came out accurately. Unscaled, x above 705.342 gives zeros.
void bessel_k(double x, double alpha, long nb, long ize, double* bk, long* ncalc);
// A zeroed workspace of n doubles; empty after an "allocation" report when it cannot be made.
std::vector<double> bessel_k_workspace(long n);

}  // namespace norvatek::cephes
