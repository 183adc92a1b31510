#pragma once
// Confluent hypergeometric function 1F1 and the modified Bessel function I of real order through it.
// 1F1 is summed as a power series and, when that loses accuracy to cancellation, by the asymptotic
// formula in two 2F0 series; the result with the smaller error estimate is returned, with a partial-loss
// report above 1e-12.

namespace norvatek::cephes {

// 1F1(a; b; x); Kummer's transformation when |b - a| < 0.001 |a|.
double hyperg(double a, double b, double x);
// The power series; *err the estimated relative error. "hyperg" singularity and MAXNUM when a term's b is 0.
double hy1f1p(double a, double b, double x, double* err);
// The asymptotic formula; *err the estimated relative error (times 30).
double hy1f1a(double a, double b, double x, double* err);
// 2F0(a, b; ; x), summed while its terms decrease, with a converging factor of kind `type` (1 or 2) when
// they start to grow; "hyperg" total loss when they overflow.
double hyp2f0(double a, double b, double x, int type, double* err);

// I_v(x) = (x/2)^v e^-x / Gamma(v + 1) 1F1(v + 1/2; 2v + 1; 2x). "iv" domain error and 0 for x < 0 with
// v not an integer; at x = 0: 1 for v = 0, 0 for v > 0 and negative integers, overflow and MAXNUM otherwise.
double iv(double v, double x);

}  // namespace norvatek::cephes
