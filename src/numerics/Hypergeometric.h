#pragma once
// Confluent and Gauss hypergeometric functions, the Struve function, and the modified Bessel function I of
// real order through 1F1.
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

// Gauss 2F1(a, b; c; x) for |x| <= 1. "hyp2f1" overflow and MAXNUM when c is a non-positive integer not
// cancelled by a or b, or the series diverges; partial loss when the error estimate exceeds 1e-12.
double hyp2f1(double a, double b, double c, double x);
// The transformations and the psi expansion near x = 1; *loss the estimated relative error.
double hyt2f1(double a, double b, double c, double x, double* loss);
// The defining power series; *loss the estimated relative error.
double hys2f1(double a, double b, double c, double x, double* loss);

// Struve function H_v(x): the 1F2 series unless |x| > 30 and |x| > 1.5 |v|, the 3F0 asymptotic series with
// yv from x = 18, the smaller error estimate winning; negative half-integer v through Jv.
double struve(double v, double x);
// 1F2(a; b, c; x) and 3F0(a, b, c; ; x) with their error estimates (1e38 when a series fails).
double onef2(double a, double b, double c, double x, double* err);
double threef0(double a, double b, double c, double x, double* err);

// I_v(x) = (x/2)^v e^-x / Gamma(v + 1) 1F1(v + 1/2; 2v + 1; 2x). "iv" domain error and 0 for x < 0 with
// v not an integer; at x = 0: 1 for v = 0, 0 for v > 0 and negative integers, overflow and MAXNUM otherwise.
double iv(double v, double x);

}  // namespace norvatek::cephes
