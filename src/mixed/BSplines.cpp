/*
 * Evaluates B-spline bases and splines and builds the banded matrices of a penalised cubic fit.
 * knot_interval locates x; bspline_values turns that position into basis values, bspline_derivs
 * builds derivatives on top of them, and weighted_gram and penalty_gram add products of four
 * neighbouring functions into the bands. bspline_value starts from the same search but combines
 * coefficients directly, without basis values. The search start and the recurrence's progress live
 * in the caller's BsplineState, so calls sharing one state must not overlap, and an index 2 call
 * must follow the bspline_values call it continues. band_inverse and the helpers after it use no
 * state.
 */
#include "mixed/BSplines.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

#include "mixed/Messages.h"
#include "platform/Log.h"

namespace norvatek::additive {

namespace {

// 1e-10 in single precision: how far beyond the last knot a point may lie and still count.
constexpr double kBeyondLastKnot = 1.000000013351432e-10;
// 0.333 in single precision: the weight of the product of the two slopes in the penalty integral.
constexpr double kSlopeProductWeight = 0.3330000042915344;

}  // namespace

// Tries the remembered interval first, then widens around it and bisects, so neighbouring points
// cost few comparisons. With flag 0 the result has t(left) < t(left + 1) even among repeated
// knots: for knots 0, 0, 0, 0, 1 and x = 0 it is 4. The recurrences divide by knot differences
// that span this interval and rely on it being non-empty. lt must be at least 1.
Int knot_interval(const double* t, Int lt, double x, Int& flag, BsplineState& state) {
    const auto T = [t](Int i) { return t[i - 1]; };
    Int& ilo = state.lastInterval;
    if (ilo < 1) ilo = 1;
    Int ihi = ilo + 1;
    // The remembered interval may come from a search in a longer knot sequence, so it is pulled
    // back to the last interval before t(ihi) is read.
    if (ihi >= lt) {
        if (x >= T(lt)) {
            flag = 1;
            return lt;
        }
        if (lt <= 1) {
            flag = -1;
            return 1;
        }
        ilo = lt - 1;
        ihi = lt;
    }
    if (x < T(ihi)) {
        if (x >= T(ilo)) {
            flag = 0;
            return ilo;
        }
        // Widen downward by doubling steps until t(ilo) <= x.
        for (Int step = 1;; step *= 2) {
            // The old lower end is known to lie above x, so it becomes the upper end. From ilo =
            // 10 the lower ends tried are 9, 7, 3 and then 1.
            ihi = ilo;
            ilo = ihi - step;
            if (ilo <= 1) {
                ilo = 1;
                if (x < T(1)) {
                    flag = -1;
                    return 1;
                }
                break;
            }
            if (x >= T(ilo)) break;
        }
    } else {
        // Widen upward by doubling steps until x < t(ihi).
        for (Int step = 1;; step *= 2) {
            ilo = ihi;
            ihi = ilo + step;
            if (ihi >= lt) {
                if (x >= T(lt)) {
                    flag = 1;
                    return lt;
                }
                ihi = lt;
                break;
            }
            if (x < T(ihi)) break;
        }
    }
    // Bisect t(ilo) <= x < t(ihi).
    for (;;) {
        const Int middle = (ilo + ihi) / 2;
        // The midpoint rounds down, so it equals ilo exactly when the two ends are adjacent, as in
        // (6 + 7) / 2 = 6.
        if (middle == ilo) {
            flag = 0;
            return ilo;
        }
        if (x < T(middle)) {
            ihi = middle;
        } else {
            ilo = middle;
        }
    }
}

// Works in place: each pass turns the j values of order j in b into j + 1 values of order j + 1.
// The differences to the knots right and left of x stay in the state, so a continuing call has to
// compute only the newest pair. t(left) < t(left + 1) is required, and x, left and t must be
// unchanged between an index 1 call and its continuations.
void bspline_values(const double* t, Int jhigh, Int index, double x, Int left, double* b,
                    BsplineState& state) {
    const auto T = [t](Int i) { return t[i - 1]; };
    Int& j = state.order;
    if (index == 1) {
        j = 1;
        b[0] = 1.0;
        if (j >= jhigh) return;
    }
    // The test comes after the body, so a call with index 2 raises the order at least once
    // whatever jhigh is.
    do {
        const Int jp1 = j + 1;
        state.deltar[j - 1] = T(left + j) - x;
        state.deltal[j - 1] = x - T(left + 1 - j);
        double saved = 0.0;
        for (Int i = 1; i <= j; ++i) {
            // The divisor is t(left + i) - t(left + i - j), a span that contains [t(left), t(left
            // + 1)] and is therefore positive.
            const double term = b[i - 1] / (state.deltar[i - 1] + state.deltal[jp1 - i - 1]);
            b[i - 1] = saved + state.deltar[i - 1] * term;
            // Each old value is split between two neighbours, and saved carries the share of the
            // next one. On the interval [0, 1] with x = 0.25, the order 1 value 1 becomes 0.75 and
            // 0.25.
            saved = state.deltal[jp1 - i - 1] * term;
        }
        b[jp1 - 1] = saved;
        j = jp1;
    } while (j < jhigh);
}

void bspline_derivs(const double* t, Int k, double x, Int left, double* work, double* d, Int nderiv,
                    BsplineState& state) {
    const auto T = [t](Int i) { return t[i - 1]; };
    const auto A = [work, k](Int i, Int j) -> double& { return work[(i - 1) + (j - 1) * k]; };
    const auto D = [d, k](Int i, Int j) -> double& { return d[(i - 1) + (j - 1) * k]; };
    const Int mhigh = std::max<Int>(std::min(nderiv, k), 1);
    const Int kp1 = k + 1;

    // Values of increasing order; the lower orders are kept in the later columns of d.
    bspline_values(t, kp1 - mhigh, 1, x, left, d, state);
    if (mhigh == 1) return;
    Int ideriv = mhigh;
    for (Int m = 2; m <= mhigh; ++m) {
        Int jp1mid = 1;
        // Column 1 is overwritten by the next order, so its values are moved first, to the bottom
        // of column ideriv. With k = 4 and nderiv = 3, the two values of order 2 go to rows 3 and
        // 4 of column 3, then the three of order 3 to rows 2 to 4 of column 2, and order 4 stays
        // in column 1.
        for (Int j = ideriv; j <= k; ++j) D(j, ideriv) = D(jp1mid++, 1);
        --ideriv;
        bspline_values(t, kp1 - ideriv, 2, x, left, d, state);
    }

    // The coefficients of the derivatives of the B-splines in terms of the lower-order ones, differenced
    // once per derivative.
    Int jlow = 1;
    for (Int i = 1; i <= k; ++i) {
        // Clearing starts one row above the diagonal (jlow lags by one) because the differencing
        // below reads A(i - 1, i). Entries higher up are not set and not read.
        for (Int j = jlow; j <= k; ++j) A(j, i) = 0.0;
        jlow = i;
        A(i, i) = 1.0;
    }
    for (Int m = 2; m <= mhigh; ++m) {
        const Int kp1mm = kp1 - m;
        const double fkp1mm = static_cast<double>(kp1mm);
        Int il = left;
        Int i = k;
        for (Int step = 1; step <= kp1mm; ++step) {
            const double factor = fkp1mm / (T(il + kp1mm) - T(il));
            // Rows are handled from k downward, so row i - 1 still holds the coefficients of the
            // previous derivative when row i is differenced against it.
            for (Int j = 1; j <= i; ++j) A(i, j) = (A(i, j) - A(i - 1, j)) * factor;
            --il;
            --i;
        }
        for (i = 1; i <= k; ++i) {
            double sum = 0.0;
            for (Int j = std::max(i, m); j <= k; ++j) sum += A(j, i) * D(j, m);
            // Overwriting row i is harmless, since the sums for later rows read column m only from
            // their own row down.
            D(i, m) = sum;
        }
    }
}

// Loads the k coefficients that act at x into aj and reduces them in place to one number. Only the
// search position in the state is used, so a pending index 2 sequence of bspline_values is not
// disturbed. k may not exceed kMaxSplineOrder, the size of the local arrays.
double bspline_value(const double* t, const double* coef, Int n, Int k, double x, Int jderiv,
                     BsplineState& state) {
    if (jderiv >= k) return 0.0;
    const Int lent = n + k;
    Int i = n;
    // At the right end of a sequence whose last k knots coincide, the search would report x as
    // outside; taking i = n gives the value of the last piece instead.
    if (x != t[n] || t[n] != t[lent - 1]) {
        Int flag = 0;
        i = knot_interval(t, lent, x, flag, state);
        if (flag != 0) return 0.0;
    }
    const Int km1 = k - 1;
    if (km1 <= 0) return coef[i - 1];

    // A knot index past the end cannot arise for x inside the knots; it is logged and clamped.
    const auto T = [&](Int index) {
        if (index > lent) {
            platform::logMessage(platform::LogLevel::Warning,
                                 fmt::sprintf(mixedmsg::kKnotIndexPastEnd, index, lent));
            index = lent;
        }
        return t[std::max<Int>(index, 1) - 1];
    };
    std::array<double, kMaxSplineOrder> aj{}, dm{}, dp{};
    Int jcmin = 1;
    const Int imk = i - k;
    if (imk < 0) {
        // Near the left end fewer than k coefficients exist. The absent ones count as 0 and the
        // last real difference is repeated to keep divisors usable: with k = 4 and i = 2, aj[0]
        // and aj[1] are 0 and coef[0] and coef[1] go to aj[2] and aj[3]. The branch for nmi < 0
        // mirrors this on the right.
        jcmin = 1 - imk;
        for (Int j = 1; j <= i; ++j) dm[j - 1] = x - T(i + 1 - j);
        for (Int j = i; j <= km1; ++j) {
            aj[k - j - 1] = 0.0;
            dm[j - 1] = dm[i - 1];
        }
    } else {
        for (Int j = 1; j <= km1; ++j) dm[j - 1] = x - T(i + 1 - j);
    }
    Int jcmax = k;
    const Int nmi = n - i;
    if (nmi < 0) {
        jcmax = k + nmi;
        for (Int j = 1; j <= jcmax; ++j) dp[j - 1] = T(i + j) - x;
        for (Int j = jcmax; j <= km1; ++j) {
            aj[j] = 0.0;
            dp[j - 1] = dp[jcmax - 1];
        }
    } else {
        for (Int j = 1; j <= km1; ++j) dp[j - 1] = T(i + j) - x;
    }
    for (Int jc = jcmin; jc <= jcmax; ++jc) aj[jc - 1] = coef[imk + jc - 1];

    // Difference the coefficients jderiv times, then combine them by convex combinations.
    for (Int j = 1; j <= jderiv; ++j) {
        const Int kmj = k - j;
        const double fkmj = static_cast<double>(kmj);
        Int ilo = kmj;
        // Ascending jj lets aj[jj] be read before it is replaced. Each pass leaves one coefficient
        // fewer, until aj[0] alone remains after k - 1 passes over both loops.
        for (Int jj = 1; jj <= kmj; ++jj, --ilo)
            aj[jj - 1] = ((aj[jj] - aj[jj - 1]) / (dm[ilo - 1] + dp[jj - 1])) * fkmj;
    }
    for (Int j = jderiv + 1; j <= km1; ++j) {
        const Int kmj = k - j;
        Int ilo = kmj;
        for (Int jj = 1; jj <= kmj; ++jj, --ilo)
            aj[jj - 1] = (aj[jj] * dm[ilo - 1] + aj[jj - 1] * dp[jj - 1]) / (dm[ilo - 1] + dp[jj - 1]);
    }
    return aj[0];
}

void bspline_value_vector(Int n, const double* t, const double* coef, Int nk, const double* x, double* s,
                          Int jderiv, BsplineState& state) {
    for (Int i = 0; i < n; ++i) s[i] = bspline_value(t, coef, nk, 4, x[i], jderiv, state);
}

void weighted_gram(const double* x, const double* y, const double* w, Int n, const double* t, Int nk,
                   double* xwy, double* hs0, double* hs1, double* hs2, double* hs3, BsplineState& state) {
    std::fill(xwy, xwy + nk, 0.0);
    std::fill(hs0, hs0 + nk, 0.0);
    std::fill(hs1, hs1 + nk, 0.0);
    std::fill(hs2, hs2 + nk, 0.0);
    std::fill(hs3, hs3 + nk, 0.0);
    double b[4];
    for (Int i = 0; i < n; ++i) {
        Int flag = 0;
        Int left = knot_interval(t, nk + 1, x[i], flag, state);
        if (flag == 1) {
            // A point at the last knot, or within the tolerance past it, is assigned to interval
            // nk. For one further out, the sums gathered so far stay as they are and later points
            // are not visited.
            if (!(x[i] <= t[left - 1] + kBeyondLastKnot)) return;
            --left;
        } else if (flag == -1) {
            continue;  // before the first knot no B-spline is non-zero
        }
        bspline_values(t, 4, 1, x[i], left, b, state);
        // left must be at least 4 here or the index turns negative; knots whose first four values
        // coincide guarantee that. Interval 4 feeds elements 0 to 3.
        const Int j = left - 4;  // 0-based position of B-spline left - 3
        const double wi = w[i];
        for (int a = 0; a < 4; ++a) {
            xwy[j + a] += wi * y[i] * b[a];
            hs0[j + a] += wi * b[a] * b[a];
            if (a < 3) hs1[j + a] += wi * b[a] * b[a + 1];
            if (a < 2) hs2[j + a] += wi * b[a] * b[a + 2];
        }
        hs3[j] += wi * b[0] * b[3];
    }
}

void penalty_gram(double* sg0, double* sg1, double* sg2, double* sg3, const double* t, Int nk,
                  BsplineState& state) {
    std::fill(sg0, sg0 + nk, 0.0);
    std::fill(sg1, sg1 + nk, 0.0);
    std::fill(sg2, sg2 + nk, 0.0);
    std::fill(sg3, sg3 + nk, 0.0);
    double* sg[4] = {sg0, sg1, sg2, sg3};
    double work[16], values[12];
    for (Int i = 1; i <= nk; ++i) {
        Int flag = 0;
        const Int left = knot_interval(t, nk + 1, t[i - 1], flag, state);
        // Repeated knots give h = 0, so such an interval adds nothing.
        const double h = t[i] - t[i - 1];
        // Second derivatives at both ends of the interval, on the interval's own cubic pieces: they are
        // linear in between, u at the start and u + v at the end.
        double u[4], v[4];
        bspline_derivs(t, 4, t[i - 1], left, work, values, 3, state);
        for (int a = 0; a < 4; ++a) u[a] = values[8 + a];
        bspline_derivs(t, 4, t[i], left, work, values, 3, state);
        for (int a = 0; a < 4; ++a) v[a] = values[8 + a] - u[a];
        const auto integral = [&](int a, int b) {
            // Integral of (u_a + v_a s)(u_b + v_b s) over s from 0 to 1, times the length h. With
            // all four slopes and starts equal to 1 and h = 1 it gives 1 + 1 + 0.333 = 2.333.
            return h * (u[a] * u[b] + (v[a] * u[b] + v[b] * u[a]) * 0.5 + v[a] * v[b] * kSlopeProductWeight);
        };
        // B-spline a (0 .. 3) is number left - 3 + a; only those numbered from 1 on exist.
        for (int a = 0; a < 4; ++a) {
            const Int first = left - 3 + a;
            if (first < 1) continue;
            for (int r = 0; a + r < 4; ++r) sg[r][first - 1] += integral(a, a + r);
        }
    }
}

// Uses R Sigma = R^-T, whose right side is lower triangular with 1 / R(j, j) on the diagonal, so
// row j of Sigma follows from the rows below it. The diagonal of R must be non-zero. For A = [4 2;
// 2 5], R = [2 1; 0 2] gives Sigma(2, 2) = 0.25, Sigma(1, 2) = -0.125 and Sigma(1, 1) = 0.25 +
// 0.0625 = 0.3125.
void band_inverse(const double* abd, Int ld, Int nk, double* p1ip, double* p2ip, Int flag) {
    // R(j, j + r) of the factor, 0 beyond the last coefficient.
    const auto R = [&](Int j, Int r) { return j + r <= nk ? abd[(3 - r) + (j + r - 1) * ld] : 0.0; };
    // Sigma(a, b), a <= b <= a + 3, from the rows already found; 0 beyond the last coefficient.
    const auto band = [&](Int a, Int b) -> double& { return p1ip[(b - a) + (a - 1) * 4]; };
    const auto sigma = [&](Int a, Int b) { return b > nk ? 0.0 : a <= b ? band(a, b) : band(b, a); };

    for (Int j = nk; j >= 1; --j) {
        const double c0 = 1.0 / R(j, 0);
        const double c[4] = {0.0, R(j, 1) * c0, R(j, 2) * c0, R(j, 3) * c0};
        for (Int r = 3; r >= 1; --r) {
            if (j + r > nk) {
                band(j, j + r) = 0.0;
                continue;
            }
            double sum = 0.0;
            for (Int s = 1; s <= 3; ++s)
                if (j + s <= nk) sum += c[s] * sigma(j + s, j + r);
            band(j, j + r) = -sum;
        }
        double sum = 0.0;
        for (Int s = 1; s <= 3; ++s)
            if (j + s <= nk) sum += c[s] * band(j, j + s);
        // Needs the off-diagonal entries of the same row, which is why they are computed first.
        band(j, j) = c0 * c0 - sum;
    }
    if (flag == 0) return;

    // The rest of the inverse, column by column, by the same recursion on the rows below.
    const auto full = [&](Int a, Int b) -> double& { return p2ip[(a - 1) + (b - 1) * nk]; };
    for (Int b = 1; b <= nk; ++b)
        for (Int a = std::max<Int>(1, b - 3); a <= b; ++a) full(a, b) = full(b, a) = band(a, b);
    for (Int b = nk; b >= 1; --b) {
        // Rows must go upward from the band, as each entry needs the three below it in its column.
        // Here j + 3 < b, so no check against nk is needed.
        for (Int j = b - 4; j >= 1; --j) {
            const double c0 = 1.0 / R(j, 0);
            double sum = 0.0;
            for (Int s = 1; s <= 3; ++s) sum += R(j, s) * c0 * full(j + s, b);
            full(j, b) = -sum;
            full(b, j) = -sum;
        }
    }
}

double weighted_mean(Int n, const double* x, const double* w) {
    double sw = 0.0, swx = 0.0;
    for (Int i = 0; i < n; ++i) {
        sw += w[i];
        swx += w[i] * x[i];
    }
    return sw > 0.0 ? swx / sw : 0.0;
}

// s is modified and needs room for nu + 1 elements when nu < n; observations matched to that extra
// slot receive 0. With nu = n there is no such slot, and each match must lie in 1 to nu.
void expand_by_match(Int n, Int nu, const Int* match, double* s, double* out) {
    if (nu < n) s[nu] = 0.0;
    for (Int i = 0; i < n; ++i) out[i] = s[match[i] - 1];
}

void collapse_by_match(Int n, Int nu, const Int* match, const double* s, double* sums) {
    std::fill(sums, sums + nu, 0.0);
    for (Int i = 0; i < n; ++i)
        if (match[i] >= 1 && match[i] <= nu) sums[match[i] - 1] += s[i];
}

}  // namespace norvatek::additive
