#pragma once
// Gamma, beta and error functions of the special-function library: gamma and its logarithm, digamma,
// the regularized incomplete gamma and beta integrals and their inverses, the error function, the
// standard normal distribution and its inverse, and exp(x) - 1, ln(1 + x), cos(x) - 1 accurate near 0.
// Errors are reported through mtherr (numerics/MathLib.h) with the fallback values documented per
// routine; nothing throws.

namespace norvatek::cephes {

// Gamma(x); sets sgngam. 0 and negative integers: domain error, NaN.
double gamma(double x);
// Gamma(x) by Stirling's formula, x > 33.
double stirf(double x);
// ln |Gamma(x)|; sets sgngam. 0 and negative integers: singularity, +infinity.
double lgam(double x);
// Digamma. 0 and negative integers: singularity, MAXNUM.
double psi(double x);

// Regularized lower and upper incomplete gamma integrals P(a, x), Q(a, x).
double igam(double a, double x);
double igamc(double a, double x);
// x with igamc(a, x) = y.
double igami(double a, double y);

// Regularized incomplete beta integral I_x(a, b).
double incbet(double a, double b, double x);
// x with incbet(a, b, x) = y.
double incbi(double a, double b, double y);
double pseries(double a, double b, double x);
double incbcf(double a, double b, double x);
double incbd(double a, double b, double x);

double erf(double x);
double erfc(double x);
// exp(x^2) (sign > 0) or exp(-x^2) (sign < 0) without cancellation in x^2.
double expx2(double x, int sign);
// Standard normal cdf.
double ndtr(double x);
// Standard normal quantile. y <= 0: domain error, -MAXNUM; y >= 1: domain error, MAXNUM.
double ndtri(double y);

double expm1(double x);
double log1p(double x);
double cosm1(double x);

}  // namespace norvatek::cephes
