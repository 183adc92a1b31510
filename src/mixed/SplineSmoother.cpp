/*
 * Fits a weighted cubic smoothing spline to data with ties and returns it without its weighted
 * linear trend. spline_smoother cuts one work array into the pieces of a SplineFit, collapses the
 * ties, scales the values to [0, 1] and places the knots; smooth_term then runs spline_fit, with
 * retries, and centres the result. spline_fit builds the Gram matrices once and calls
 * spline_fit_at for one parameter or for each trial of the search. The SplineFit carries the state
 * between these steps, so centring works on the sz and lev that the last evaluation left there.
 */
#include "mixed/SplineSmoother.h"

#include <algorithm>
#include <cmath>

#include "numerics/Linpack.h"
#include "platform/StatusLine.h"

namespace norvatek::additive {

namespace {

// Single-precision constants of the parameter search and the leverages.
constexpr double kLowerSpar = 1.000000013351432e-10;  // 1e-10
constexpr double kUpperSpar = 1.5;
constexpr double kSparTolerance = 0.0010000000474974513;       // 0.001
constexpr double kRetryLimit = 0.8999999761581421;             // 0.9
constexpr double kGoldenSection = 0.3819659948348999;          // (3 - sqrt 5) / 2
// Far more steps than the search of a smoothing parameter takes (about 30 to reach its tolerance).
constexpr int kMostSearchSteps = 1000;
constexpr double kRelativeTolerance = 0.00024399999529123306;  // 2.44e-4
constexpr double kInsideKnots = 9.999999960041972e-12;         // 1e-11
constexpr int kRetries = 7;

double transferSign(double magnitude, double sign) {
    return sign >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude);
}

// The fit's criterion from its values and leverages.
double criterion(const SplineFit& fit) {
    const double n = static_cast<double>(fit.nu);
    if (fit.icrit == 3) {
        double tr = 0.0;
        for (Int k = 0; k < fit.nu; ++k) tr += fit.lev[k];
        return 3.0 + (fit.dofoff - tr) * (fit.dofoff - tr);
    }
    double rss = 0.0, cv = 0.0, tr = 0.0;
    for (Int k = 0; k < fit.nu; ++k) {
        const double r = (fit.ybar[k] - fit.sz[k]) * std::sqrt(fit.wbar[k]);
        rss += r * r;
        cv += (r / (1.0 - fit.lev[k])) * (r / (1.0 - fit.lev[k]));
        tr += fit.lev[k];
    }
    if (fit.icrit == 1) {
        const double denominator = 1.0 - (fit.dofoff + fit.penalt * tr) / n;
        return (rss / n) / (denominator * denominator);
    }
    return cv / n;
}

// lev(k) = wbar(k) b^T Sigma b over the four B-splines non-zero at xbar(k).
void leverages(SplineFit& fit, BsplineState& state) {
    const Int nk = fit.nk;
    const double* t = fit.knots;
    // Half of the symmetric inverse is stored, in the column of the smaller index, so the pair is
    // ordered first: (5, 3) becomes (3, 5) and reads slot 2 + 2 * 4 = 10. The four splines of one
    // interval are at most 3 apart, which keeps the offset inside the 4 rows.
    const auto sigma = [&](Int a, Int b) {
        if (a > b) std::swap(a, b);
        return fit.p1ip[(b - a) + (a - 1) * 4];
    };
    double b[4];
    for (Int k = 0; k < fit.nu; ++k) {
        double xv = fit.xbar[k];
        // Both ends are kept inside the knot range: the largest distinct value scales to 1, which
        // equals t[nk], and is moved just below that closing knot.
        if (xv >= t[nk]) xv = t[nk] - kInsideKnots;
        if (xv < t[3]) xv = t[3] + kInsideKnots;
        Int flag = 0;
        const Int left = knot_interval(t, nk + 1, xv, flag, state);
        bspline_values(t, 4, 1, xv, left, b, state);
        double sum = 0.0;
        for (Int a = 0; a < 4; ++a)
            for (Int c = 0; c < 4; ++c) sum += b[a] * b[c] * sigma(left - 3 + a, left - 3 + c);
        fit.lev[k] = fit.wbar[k] * sum;
    }
}

// Brent's minimization of the criterion over spar in [lower, upper].
void searchSpar(SplineFit& fit, double& spar, double lower, double upper, double tol, BsplineState& state) {
    const auto f = [&](double at) {
        spar = at;
        spline_fit_at(fit, at, state);
        return fit.crit;
    };
    double a = lower, b = upper;
    double v = a + kGoldenSection * (b - a);
    double w = v, x = v;
    double d = 0.0, e = 0.0;
    double fx = f(x);
    double fv = fx, fw = fx;
    // Each step shrinks [a, b] by at least tol1; the count bounds a search whose criterion gives no numbers,
    // and a stop request ends it where it stands.
    for (int step = 0; step < kMostSearchSteps && !platform::pollStopRequest(); ++step) {
        const double xm = 0.5 * (a + b);
        const double tol1 = kRelativeTolerance * std::fabs(x) + tol / 3.0;
        const double tol2 = 2.0 * tol1;
        // The test holds once both ends of [a, b] lie within tol2 of x, as the distance to the
        // farther end is |x - xm| + (b - a) / 2.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;

        bool golden = true;
        if (std::fabs(e) > tol1) {
            // Parabola through x, w and v.
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            r = e;
            e = d;
            // The parabola's step p / q is taken only if it is shorter than half the step before
            // last and lands strictly inside (a, b); otherwise the golden section cuts the longer
            // side of x.
            if (std::fabs(p) < std::fabs(0.5 * q * r) && p > q * (a - x) && p < q * (b - x)) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = transferSign(tol1, xm - x);
                golden = false;
            }
        }
        if (golden) {
            e = x >= xm ? a - x : b - x;
            d = kGoldenSection * e;
        }
        const double u = x + (std::fabs(d) >= tol1 ? d : transferSign(tol1, d));
        const double fu = f(u);
        // A tie counts as an improvement. The best point x stays inside the interval, while w and
        // v remember the next best points for the coming parabola.
        if (fu <= fx) {
            if (u >= x) {
                a = x;
            } else {
                b = x;
            }
            v = w, fv = fw;
            w = x, fw = fx;
            x = u, fx = fu;
        } else {
            if (u < x) {
                a = u;
            } else {
                b = u;
            }
            if (fu <= fw || w == x) {
                v = w, fv = fw;
                w = u, fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u, fv = fu;
            }
        }
    }
    // Each trial has overwritten spar, and the last trial need not be the best, so spar and crit
    // are put back to those of x.
    spar = x;
    fit.crit = fx;
}

// The first attempt's criterion: a given spar fits at it; else df matching for a target, or
// cross-validation.
void chooseCriterion(SplineFit& fit, double spar, double dfTarget, Int& ispar) {
    if (spar != 0.0) {
        ispar = 1;
        fit.icrit = 3;
        fit.dofoff = 0.0;
    } else if (dfTarget != 0.0) {
        ispar = 0;
        fit.icrit = 3;
        // centre reports df as the trace of the leverages minus 1, so a target of 4 asks the
        // search for a trace of 5.
        fit.dofoff = dfTarget + 1.0;
    } else {
        ispar = 0;
        fit.icrit = 2;
        fit.dofoff = 0.0;
    }
    fit.penalt = 1.0;
}

// Removes the weighted mean and linear trend from sz; var(k) and df from the leverages.
void centre(SplineFit& fit, double& df, double* var) {
    const Int nu = fit.nu;
    if (nu <= 0) {
        df = 1.0;
        return;
    }
    const double* xbar = fit.xbar;
    const double* wbar = fit.wbar;
    double sw = 0.0;
    for (Int k = 0; k < nu; ++k) sw += wbar[k];
    const double sbar = weighted_mean(nu, fit.sz, wbar);
    const double xm = weighted_mean(nu, xbar, wbar);
    double cxs = 0.0, vx = 0.0;
    if (sw > 0.0) {
        for (Int k = 0; k < nu; ++k) {
            cxs += wbar[k] * (xbar[k] - xm) * fit.sz[k];
            vx += wbar[k] * (xbar[k] - xm) * (xbar[k] - xm);
        }
        cxs /= sw;
        vx /= sw;
    }
    double sum = 0.0;
    for (Int k = 0; k < nu; ++k) {
        const double dx = xbar[k] - xm;
        // Taking out the mean and the slope lowers the factor by their own shares, 1 / sw and dx^2
        // / (sw vx). Weighted and summed these come to 1 each, so with positive weights df = trace
        // - 2 + 1. A value without weight gets the factor 0.
        var[k] = wbar[k] > 0.0 ? fit.lev[k] / wbar[k] - 1.0 / sw - dx * dx / (sw * vx) : 0.0;
        sum += var[k] * wbar[k];
        fit.sz[k] -= sbar + dx * cxs / vx;
    }
    df = sum + 1.0;
}

}  // namespace

// The count equals nu below 50, then grows more slowly: the exponent runs linearly between log2 of
// 50, 100, 140 and 200 as nu passes 50, 200, 800 and 3200. For nu = 125 the exponent is 0.5 +
// 5.644 = 6.144, 2^6.144 is about 70.7 and the cast cuts it to 70.
Int spline_knot_positions(Int nu) {
    const double v = static_cast<double>(nu);
    if (nu < 50) return nu;
    if (nu >= 3200) return static_cast<Int>(200.0 + std::pow(v - 3200.0, 0.2));
    double e;
    if (nu < 200) {
        e = static_cast<float>(v - 50.0) / 150.0 + 5.643856048583984;
    } else if (nu < 800) {
        e = static_cast<float>(v - 200.0) * 0.4854269027709961 / 600.0 + 6.643856048583984;
    } else {
        e = static_cast<float>(v - 800.0) * 0.5145730972290039 / 2400.0 + 7.1292829513549805;
    }
    return static_cast<Int>(std::pow(2.0, e));
}

Int spline_coefficient_count(Int nu) {
    return spline_knot_positions(nu) + 2;
}

Int spline_work_size(Int n, Int nu) {
    // Must equal what spline_smoother cuts from work: 5 pieces of nu + 1, n + 6 for the knots and
    // 18 nk for the rest. n = nu = 10 gives nk = 12 and 50 + 10 + 216 + 11 = 287.
    return 5 * nu + n + 18 * spline_coefficient_count(nu) + 11;
}

void collapse_ties(Int n, Int nu, const Int* match, const double* x, const double* y, const double* w,
                   double* xbar, double* ybar, double* wbar) {
    std::fill(xbar, xbar + nu + 1, 0.0);
    std::fill(ybar, ybar + nu + 1, 0.0);
    std::fill(wbar, wbar + nu + 1, 0.0);
    for (Int i = 0; i < n; ++i) {
        const Int k = match[i] - 1;
        wbar[k] += w[i];
        ybar[k] += w[i] * y[i];
        xbar[k] = x[i];
    }
    for (Int k = 0; k <= nu; ++k) ybar[k] = wbar[k] > 0.0 ? ybar[k] / wbar[k] : 0.0;
}

void spline_knots(const double* xbar, Int nu, double* knots, Int& nknots) {
    const Int m = spline_knot_positions(nu);
    Int j = 0;
    for (int r = 0; r < 3; ++r) knots[j++] = xbar[0];
    // Integer division spreads the positions over the ranks and hits both ends exactly, which with
    // the three extra copies on each side makes four. For nu = 125 and m = 70, i = 2 picks index 2
    // * 124 / 69 = 3.
    for (Int i = 0; i < m; ++i) knots[j++] = m == 1 ? xbar[0] : xbar[(i * (nu - 1)) / (m - 1)];
    for (int r = 0; r < 3; ++r) knots[j++] = xbar[nu - 1];
    nknots = j;
}

void spline_fit_at(SplineFit& fit, double spar, BsplineState& state) {
    const Int nk = fit.nk;
    // spar = 1/3 gives lambda = ratio, and each further 1/6 multiplies it by 16.
    const double lambda = fit.ratio * std::pow(16.0, 6.0 * spar - 2.0);
    // A = H + lambda G in band storage (leading dimension 4, three super-diagonals).
    const double* hs[4] = {fit.hs0, fit.hs1, fit.hs2, fit.hs3};
    const double* sg[4] = {fit.sg0, fit.sg1, fit.sg2, fit.sg3};
    // Row 3 - r of column j holds A(j - r, j): for j = 5 and r = 2, A(3, 5) goes to slot 1 + 16 =
    // 17. The factorization overwrites abd, so the band is rebuilt for each spar.
    for (Int j = 1; j <= nk; ++j)
        for (Int r = 0; r <= 3; ++r)
            if (j - r >= 1) fit.abd[(3 - r) + (j - 1) * 4] = hs[r][j - r - 1] + lambda * sg[r][j - r - 1];
    const Int info = linpack::dpbfa(fit.abd, 4, nk, 3);
    if (info != 0) {
        fit.ier = info;
        return;
    }
    fit.ier = 0;
    // dpbsl solves in place; the copy keeps xwy for the next spar.
    std::copy(fit.xwy, fit.xwy + nk, fit.coef);
    linpack::dpbsl(fit.abd, 4, nk, 3, fit.coef);
    for (Int k = 0; k < fit.nu; ++k)
        fit.sz[k] = bspline_value(fit.knots, fit.coef, nk, 4, fit.xbar[k], 0, state);
    if (fit.icrit == 0) return;
    band_inverse(fit.abd, 4, nk, fit.p1ip, nullptr, 0);
    leverages(fit, state);
    fit.crit = criterion(fit);
}

void spline_fit(SplineFit& fit, double& spar, Int ispar, double lower, double upper, double tol, Int& isetup,
                BsplineState& state) {
    if (isetup == 0) {
        weighted_gram(fit.xbar, fit.ybar, fit.wbar, fit.nu, fit.knots, fit.nk, fit.xwy, fit.hs0, fit.hs1,
                      fit.hs2, fit.hs3, state);
        penalty_gram(fit.sg0, fit.sg1, fit.sg2, fit.sg3, fit.knots, fit.nk, state);
        double t1 = 0.0, t2 = 0.0;
        // The outermost diagonal entries are left out of the ratio. With nu = 4, nk is 6 and i = 3
        // is the only term; with fewer values both sums would be empty and the ratio 0 / 0.
        for (Int i = 3; i <= fit.nk - 3; ++i) {
            t1 += fit.hs0[i - 1];
            t2 += fit.sg0[i - 1];
        }
        fit.ratio = t1 / t2;
        isetup = 1;
    }
    if (ispar == 1) {
        spline_fit_at(fit, spar, state);
        return;
    }
    searchSpar(fit, spar, lower, upper, tol, state);
}

void smooth_term(const double* y, const double* w, Int n, const Int* match, Int nu, double& spar, double& df,
                 double* s, double& c, double* var, SplineFit& fit, BsplineState& state) {
    const double dfTarget = df;
    Int ispar = 0;
    chooseCriterion(fit, spar, dfTarget, ispar);
    double upper = kUpperSpar;
    Int isetup = 0;
    fit.ier = 0;
    spline_fit(fit, spar, ispar, kLowerSpar, upper, kSparTolerance, isetup, state);
    // Each retry halves the upper bound's distance from 0.9: 1.5, 1.2, 1.05, 0.975 and so on. A
    // given spar that failed is dropped in favour of the search, and isetup stays 1, so the Gram
    // matrices are reused.
    for (int retry = 0; fit.ier != 0 && retry < kRetries; ++retry) {
        spar = 0.0;
        fit.crit = 0.0;
        chooseCriterion(fit, 0.0, dfTarget, ispar);
        upper = (upper - kRetryLimit) * 0.5 + kRetryLimit;
        fit.ier = 0;
        spline_fit(fit, spar, ispar, kLowerSpar, upper, kSparTolerance, isetup, state);
    }

    centre(fit, df, var);
    var[nu] = 0.0;

    double sw = 0.0, swy = 0.0;
    for (Int i = 0; i < n; ++i) {
        sw += w[i];
        swy += w[i] * y[i];
    }
    c = sw > 0.0 ? swy / sw : 0.0;
    expand_by_match(n, nu, match, fit.sz, s);
}

Int spline_smoother(const double* x, const double* y, const double* w, Int n, const Int* match, Int nu,
                    double& spar, double& df, double* s, double& c, double* var, double* work,
                    BsplineState& state) {
    if (nu < 4) return kTooFewDistinctValues;
    const Int nk = spline_coefficient_count(nu);
    double* xbar = work;
    double* ybar = xbar + (nu + 1);
    double* wbar = ybar + (nu + 1);
    double* knots = wbar + (nu + 1);
    double* next = knots + (n + 6);
    SplineFit fit;
    fit.coef = next, next += nk;
    fit.sz = next, next += nu + 1;
    fit.lev = next, next += nu + 1;
    fit.xwy = next, next += nk;
    double** gram[8] = {&fit.hs0, &fit.hs1, &fit.hs2, &fit.hs3, &fit.sg0, &fit.sg1, &fit.sg2, &fit.sg3};
    for (double** g : gram) *g = next, next += nk;
    fit.abd = next, next += 4 * nk;
    fit.p1ip = next;

    collapse_ties(n, nu, match, x, y, w, xbar, ybar, wbar);
    const double x1 = xbar[0];
    const double range = xbar[nu - 1] - x1;
    for (Int k = 0; k < nu; ++k) xbar[k] = (xbar[k] - x1) / range;
    Int nknots = 0;
    spline_knots(xbar, nu, knots, nknots);

    fit.xbar = xbar;
    fit.ybar = ybar;
    fit.wbar = wbar;
    fit.nu = nu;
    fit.knots = knots;
    fit.nk = nknots - 4;
    smooth_term(y, w, n, match, nu, spar, df, s, c, var, fit, state);
    return 0;
}

}  // namespace norvatek::additive
