#pragma once
// The backtracking line search of the quasi-Newton and Broyden solvers (Dennis and Schnabel, Numerical
// Methods for Unconstrained Optimization and Nonlinear Equations, 1983, section 6.3): from xold along the
// descent direction p it tries the full step, then cuts it to the minimiser of a quadratic and later of a
// cubic model of the objective along p, until the value has fallen by at least 1e-4 of the slope times
// the step (sufficient decrease).
//
// It serves the econometric maximisers (matrix/Maximisers.cpp) and the finite-mixture engine's solvers
// (segmentation/finitemixture/FiniteMixNumerics.cpp), which take the same step but for the two rules that
// `LineSearchRules` names. The other optimisers search in ways of their own and keep their code: the
// econometrics engine's BFGS cuts its step by 0.2 until the criterion rises by 1e-7 of the slope times
// the step, and its Newton-Raphson halves the step (econometrics/estimators/Maximisers.cpp); the
// learners' bound-constrained minimiser also keeps the variables within their bounds, tests the
// curvature condition and may lengthen a step (classifiers/regression/Optimization.cpp).

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/Messages.h"
#include "numerics/NumVector.h"
#include "numerics/NumericsError.h"

namespace norvatek {

// Where the two users of `lnsrch` differ; the defaults are the econometric maximisers'.
struct LineSearchRules {
    // A cut from the quadratic model (the first one, or one after a point without a value) is held to at
    // most half the step as the cuts from the cubic model are; without the cap the first may come to a
    // little over a half (1 / (2 (1 - 1e-4)) at most).
    bool capQuadraticCut = true;
    // When the step has become too small to matter, f is fold, the value at xold, where x is put back;
    // without it f keeps the value of the last trial point.
    bool oldValueWhenStuck = true;
};

// x, f <- the accepted point xold + lambda p and the objective's value there. p is first shortened to
// length stpmax when it is longer. check is set when lambda fell below the smallest step that still moves
// x (x is then xold). Throws NumericsError "Roundoff problem in lnsrch." when p is no descent direction
// (the slope g.p is not negative, n = 0 included). A value that is NaN or +infinity counts as infinitely
// bad: the search never accepts it, cuts the step by ten from such a point and models the objective only
// through finite values (f is NaN only when the search ends stuck there without oldValueWhenStuck).
template <typename Objective>
void lnsrch(const NumVector<double>& xold, double fold, const NumVector<double>& g, NumVector<double>& p,
            NumVector<double>& x, double& f, double stpmax, bool& check, Objective&& phi,
            LineSearchRules rules = {}) {
    constexpr double kAlf = 1e-4;
    constexpr double kTolx = std::numeric_limits<double>::epsilon();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const long n = xold.size();
    check = false;
    double sum = 0.0;
    for (long i = 0; i < n; ++i) sum += p[i] * p[i];
    const double length = std::sqrt(sum);
    if (length > stpmax)
        for (long i = 0; i < n; ++i) p[i] *= stpmax / length;
    double slope = 0.0;
    for (long i = 0; i < n; ++i) slope += g[i] * p[i];
    if (n <= 0 || !(slope < 0.0)) numericsFail(messages::kRoundoffLnsrch);
    double test = 0.0;
    for (long i = 0; i < n; ++i) test = std::max(test, std::fabs(p[i]) / std::max(std::fabs(xold[i]), 1.0));
    const double alamin = kTolx / test;
    double alam = 1.0, alam2 = 0.0, f2 = 0.0;
    for (;;) {
        for (long i = 0; i < n; ++i) x[i] = xold[i] + alam * p[i];
        f = phi(x);
        const double value = std::isnan(f) ? kInfinity : f;
        if (alam < alamin) {
            for (long i = 0; i < n; ++i) x[i] = xold[i];
            if (rules.oldValueWhenStuck) f = fold;
            check = true;
            return;
        }
        if (value <= fold + kAlf * alam * slope) return;
        double tmplam;
        if (value == kInfinity) {
            // No value to model: the largest cut allowed.
            tmplam = 0.1 * alam;
        } else if (alam == 1.0 || f2 == kInfinity) {
            // Quadratic through fold, the slope and f (at alam = 1 the same numbers as -slope / (2 (f - fold
            // - slope))).
            tmplam = -slope * alam * alam / (2.0 * (value - fold - slope * alam));
            if (rules.capQuadraticCut) tmplam = std::min(tmplam, 0.5 * alam);
        } else {
            // Cubic through fold, the slope, f and the previous value f2.
            const double rhs1 = value - fold - alam * slope, rhs2 = f2 - fold - alam2 * slope;
            const double a = (rhs1 / (alam * alam) - rhs2 / (alam2 * alam2)) / (alam - alam2);
            const double b = (-alam2 * rhs1 / (alam * alam) + alam * rhs2 / (alam2 * alam2)) / (alam - alam2);
            if (a == 0.0) {
                tmplam = -slope / (2.0 * b);
            } else {
                const double disc = b * b - 3.0 * a * slope;
                if (disc < 0.0)
                    tmplam = 0.5 * alam;
                else if (b <= 0.0)
                    tmplam = (-b + std::sqrt(disc)) / (3.0 * a);
                else
                    tmplam = -slope / (b + std::sqrt(disc));
            }
            tmplam = std::min(tmplam, 0.5 * alam);
        }
        alam2 = alam;
        f2 = value;
        alam = std::max(tmplam, 0.1 * alam);
    }
}

}  // namespace norvatek
