#pragma once
// Bessel functions of integer order of the special-function library and the Airy functions: J and Y of order 0, 1 and n, the
// modified I and K of order 0 and 1 (plain and exponentially scaled) and K of order n, with the cube root
// and nearest-integer helpers. Rational approximations below 5 and the modulus-phase asymptotic form
// above (J, Y); Chebyshev series (I, K). Failures are reported through mtherr with the fallback values
// documented per routine; nothing throws.

#include <cstdint>

namespace norvatek::cephes {

double j0(double x);
double j1(double x);
// "y0" / "y1" domain error and -MAXNUM for x <= 0.
double y0(double x);
double y1(double x);
// J of integer order: continued fraction for J_n / J_(n-1), then backward recurrence normalised by j0 or
// j1; J_(-n) = (-1)^n J_n. Beyond x = 25, and where J_n lies too far below J_0 for the recurrence, Jv.
double jn(std::int64_t n, double x);
// Y of integer order by forward recurrence from y0 and y1; "yn" singularity and -MAXNUM for x <= 0, n >= 2;
// "yn" overflow and -MAXNUM (times the sign of the order rule) where Y_n leaves the double range.
double yn(std::int64_t n, double x);

double i0(double x);
double i0e(double x);  // exp(-|x|) I0(x)
double i1(double x);
double i1e(double x);  // exp(-|x|) I1(x)
// "k0" / "k0e" / "k1" / "k1e" domain error and MAXNUM for x <= 0.
double k0(double x);
double k0e(double x);  // exp(x) K0(x)
double k1(double x);
double k1e(double x);  // exp(x) K1(x)
// K of integer order: "kn" overflow and MAXNUM for |n| > 31, domain (x < 0) or singularity (x = 0) and
// MAXNUM, underflow and 0 for x > MAXLOG.
double kn(std::int64_t n, double x);

// Airy functions Ai, Ai', Bi, Bi'. Above 25.77: Ai = Ai' = 0, Bi = Bi' = MAXNUM and -1 is returned (no
// report); otherwise 0. Power series near 0, rational forms in 1/zeta (zeta = 2 x^1.5 / 3) above 2.09
// (Bi from 8.3203353) and the modulus-phase forms below -2.09.
int airy(double x, double* ai, double* aip, double* bi, double* bip);

// Cube root; NaN, 0 and the infinities unchanged.
double cbrt(double x);
// Nearest integer, halves away from zero.
double nint_half_away(double x);

}  // namespace norvatek::cephes
