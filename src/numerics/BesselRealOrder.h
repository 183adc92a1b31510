#pragma once
// Bessel functions J and Y of real order and the pieces Jv chooses among.

namespace norvatek::cephes {

// J_v(x). "Jv" domain error and NaN for x < 0 with v not an integer; total loss and NaN for orders below
// -500 that the uniform expansion cannot take.
double Jv(double v, double x);
// Y_v(x) = (cos(v pi) J_v(x) - J_-v(x)) / sin(v pi); integer v through yn.
double yv(double v, double x);

// The power series of J_v; "Jv" overflow and MAXNUM when the value overflows.
double jvs(double v, double x);
// The Hankel asymptotic expansion, summed while its terms decrease.
double hankel(double v, double x);
// Continued fraction for J_n / J_(n-1), then backward recurrence down to order *newn, which returns the
// order reached; the value is J at that order relative to J_n. "jv" underflow report after 1000 terms.
double jv_recur(double* n, double x, double* newn, int cancel);
// The uniform expansion for large order in Airy functions (its work arrays are local to each call).
double jnx(double v, double x);
// The expansion in the transition region x near v.
double jnt(double v, double x);

}  // namespace norvatek::cephes
