#pragma once
// Cubic B-splines and symmetric band numerics of the smoothing-spline term smoother (de Boor, "A Practical
// Guide to Splines", Springer 1978): knot search, B-spline values and derivatives by the Cox-de Boor
// recurrence, spline values, the weighted Gram matrix of the basis at the data and the Gram matrix of its
// second derivatives, and the band of the inverse of a factored band matrix (Hutchinson and de Hoog,
// "Smoothing noisy data with spline functions", Numer. Math. 47, 1985). The band Cholesky factor and solve
// are linpack::dpbfa and linpack::dpbsl.
//
// Knot sequences t(1 .. nk + 4) are non-decreasing; the B-splines of order 4 non-zero on [t(l), t(l + 1))
// are those numbered l - 3 to l. Band storage with m super-diagonals: abd(m + 1, j) = A(j, j),
// abd(m + 1 - r, j) = A(j - r, j). A Gram matrix with three off-diagonals is four vectors,
// g0(i) = G(i, i), g1(i) = G(i, i + 1), g2(i) = G(i, i + 2), g3(i) = G(i, i + 3). Arrays hold their
// elements from the first one; the descriptions count from 1.

#include <array>
#include <cstdint>

namespace norvatek::additive {

using Int = std::int64_t;

inline constexpr Int kMaxSplineOrder = 20;

// What the knot search and the recurrence keep from one call to the next: the interval found last (the
// next search starts there) and the order reached with its differences (index 2 of bspline_values goes on
// from there). One per fit, held by the fit's context.
struct BsplineState {
    Int lastInterval = 1;
    Int order = 1;
    std::array<double, kMaxSplineOrder> deltal{};
    std::array<double, kMaxSplineOrder> deltar{};
};

// left with t(left) <= x < t(left + 1) among t(1 .. lt); flag -1 when x < t(1) (left 1), 1 when
// x >= t(lt) (left lt), else 0.
Int knot_interval(const double* t, Int lt, double x, Int& flag, BsplineState& state);

// Values b(1 .. jhigh) of the jhigh B-splines of order jhigh non-zero at x in [t(left), t(left + 1)).
// index 1 starts from order 1; index 2 raises the order reached by the previous call.
void bspline_values(const double* t, Int jhigh, Int index, double x, Int left, double* b,
                    BsplineState& state);

// Values and derivatives up to order nderiv - 1 (nderiv clamped into [1, k]) of the k B-splines of order k
// non-zero at x: d(i, m) (k x nderiv, column m the derivative of order m - 1). work: k x k.
void bspline_derivs(const double* t, Int k, double x, Int left, double* work, double* d, Int nderiv,
                    BsplineState& state);

// Value at x of derivative jderiv of the spline of order k with coefficients coef(1 .. n) on t(1 .. n + k);
// 0 outside the knots or when jderiv >= k. x = t(n + 1) = t(n + k) belongs to the last interval.
double bspline_value(const double* t, const double* coef, Int n, Int k, double x, Int jderiv,
                     BsplineState& state);
// s(i) = bspline_value(t, coef, nk, 4, x(i), jderiv).
void bspline_value_vector(Int n, const double* t, const double* coef, Int nk, const double* x, double* s,
                          Int jderiv, BsplineState& state);

// Weighted Gram matrix of the nk cubic B-splines at the points x(1 .. n) (hs0 .. hs3) and the right-hand
// side xwy(j) = sum w y B_j. A point more than 1e-10 beyond t(nk + 1) ends the accumulation.
void weighted_gram(const double* x, const double* y, const double* w, Int n, const double* t, Int nk,
                   double* xwy, double* hs0, double* hs1, double* hs2, double* hs3, BsplineState& state);

// Gram matrix of the second derivatives of the nk cubic B-splines (sg0 .. sg3), integrated interval by
// interval.
void penalty_gram(double* sg0, double* sg1, double* sg2, double* sg3, const double* t, Int nk,
                  BsplineState& state);

// The band of Sigma = A^-1 from the band factor R (R^T R = A, three super-diagonals, leading dimension
// ld >= 4): p1ip(1 + r, j) = Sigma(j, j + r), r = 0 .. 3 (4 x nk). With flag != 0 also the whole inverse
// into p2ip (nk x nk, leading dimension nk).
void band_inverse(const double* abd, Int ld, Int nk, double* p1ip, double* p2ip, Int flag);

// sum w x / sum w, or 0 when sum w <= 0.
double weighted_mean(Int n, const double* x, const double* w);
// s(nu + 1) = 0 when nu < n, then out(i) = s(match(i)).
void expand_by_match(Int n, Int nu, const Int* match, double* s, double* out);
// sums(1 .. nu) cleared, then sums(match(i)) += s(i) (observations with match nu + 1 are left out).
void collapse_by_match(Int n, Int nu, const Int* match, const double* s, double* sums);

}  // namespace norvatek::additive
