#pragma once
// The smoothing-spline term smoother of backfitting: a cubic smoothing spline of a partial residual against
// one term's variable. The observations are collapsed to the variable's distinct values, the knots placed,
// the smoothing parameter chosen (to match a target number of degrees of freedom, or by cross-validation,
// with Brent's minimization without derivatives), the penalized B-spline fitted, and its constant and
// linear trend removed (they belong to the parametric part of the model). The returned smooth comes per
// observation with its variance factors and the degrees of freedom achieved.
//
// The smoothing parameter is on the spar scale: the penalty is lambda = r 16^(6 spar - 2), r the ratio of
// the traces of the weighted and the penalty Gram matrices. Single-precision constants are kept as they
// are, so that a fit repeats exactly.
//
// Arrays hold their elements from the first one; match holds 1-based ranks: match(i) in 1 .. nu is the rank
// of observation i's value among the nu distinct values, nu + 1 marks a missing value (smooth value 0,
// left out of the fit). A term needs at least 4 distinct values; its caller refuses or linearises fewer.

#include <cstdint>

#include "mixed/BSplines.h"

namespace norvatek::additive {

using Int = std::int64_t;

// Number of interior knot positions for nu distinct values.
Int spline_knot_positions(Int nu);
// Number of B-spline coefficients (knot positions + 2).
Int spline_coefficient_count(Int nu);
// Doubles of work that spline_smoother needs: 5 nu + n + 18 nk + 11.
Int spline_work_size(Int n, Int nu);

// One smoothing-spline fit: the distinct values, the knots, the fitted coefficients with the values and
// leverages at the distinct values, the criterion and the Gram and band work arrays.
struct SplineFit {
    const double* xbar = nullptr;  // distinct values scaled into [0, 1]
    const double* ybar = nullptr;  // weighted means of the response per distinct value
    const double* wbar = nullptr;  // summed weights per distinct value
    Int nu = 0;
    const double* knots = nullptr;  // nk + 4 knots
    Int nk = 0;
    double* coef = nullptr;  // nk
    double* sz = nullptr;    // fitted values at the distinct values
    double* lev = nullptr;   // leverages at the distinct values
    double crit = 0.0;
    Int icrit = 0;          // 0 none, 1 generalized cross-validation, 2 cross-validation, 3 df matching
    double penalt = 1.0;    // weight of the trace in generalized cross-validation
    double dofoff = 0.0;    // the df target (icrit 3) or the added constant (icrit 1)
    double ratio = 0.0;     // trace ratio of the Gram matrices, set up by spline_fit
    Int ier = 0;            // 0, or the column at which the band factorization failed
    double* xwy = nullptr;  // nk each:
    double *hs0 = nullptr, *hs1 = nullptr, *hs2 = nullptr, *hs3 = nullptr;
    double *sg0 = nullptr, *sg1 = nullptr, *sg2 = nullptr, *sg3 = nullptr;
    double* abd = nullptr;   // 4 x nk band matrix and its factor
    double* p1ip = nullptr;  // 4 x nk band of the inverse
};

// The term smoother: s (n) the centred smooth per observation, c the w-weighted mean of y, var (nu + 1) the
// variance factor per distinct value, df in: the target (0 = none), out: the df achieved; spar in: the
// parameter to fit at (0 = choose it), out: the parameter used. work: spline_work_size(n, nu) doubles.
// Returns 0, or kTooFewDistinctValues (nothing written) when nu < 4, where no cubic smoothing spline
// with a penalty exists.
inline constexpr Int kTooFewDistinctValues = 1;
Int spline_smoother(const double* x, const double* y, const double* w, Int n, const Int* match, Int nu,
                    double& spar, double& df, double* s, double& c, double* var, double* work,
                    BsplineState& state);

// wbar(k) = sum of w, xbar(k) = the value, ybar(k) = sum w y / wbar(k) (0 when wbar(k) <= 0) over the
// observations of rank k, k = 1 .. nu + 1.
void collapse_ties(Int n, Int nu, const Int* match, const double* x, const double* y, const double* w,
                   double* xbar, double* ybar, double* wbar);

// Knots for the scaled distinct values: four copies of each end and the interior positions between;
// nknots = positions + 6.
void spline_knots(const double* xbar, Int nu, double* knots, Int& nknots);

// Parameter choice with the retry rule, centring and variance factors (on the fit's distinct values).
void smooth_term(const double* y, const double* w, Int n, const Int* match, Int nu, double& spar, double& df,
                 double* s, double& c, double* var, SplineFit& fit, BsplineState& state);

// One fit: with ispar = 1 at spar, otherwise searching spar in [lower, upper] (spar and crit of the best
// point; coef, sz and lev of the last evaluation). isetup = 0 sets up the Gram matrices and the ratio
// first (and becomes 1).
void spline_fit(SplineFit& fit, double& spar, Int ispar, double lower, double upper, double tol, Int& isetup,
                BsplineState& state);

// The fit and its criterion at one spar. A failed band factorization sets ier and changes nothing else.
void spline_fit_at(SplineFit& fit, double spar, BsplineState& state);

}  // namespace norvatek::additive
