/*
 * Scans an interval for the first segment where a function changes sign, then bisects such a
 * segment; a segment ending exactly on a zero passes both steps.
 */
#pragma once
// Root bracketing and bisection of the odds-ratio estimate and limits (declared in FisherExactTest.h).

#include <cmath>

#include "distributions/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {

template <typename F>
bool bracket_roots(const F& f, int n, double& x1, double& x2) {
    const double dx = (x2 - x1) / n;
    double a = x1, fa = f(a);
    for (int i = 1; i <= n; ++i) {
        // Measured from the unchanged x1, so rounding does not accumulate; x1 and x2 are
        // overwritten only on success.
        const double b = x1 + i * dx, fb = f(b);
        if (fa * fb <= 0.0) {
            x1 = a;
            x2 = b;
            return true;
        }
        a = b;
        fa = fb;
    }
    return false;
}

template <typename F>
double rtbis(const F& f, double x1, double x2, double accuracy) {
    const double f1 = f(x1), f2 = f(x2);
    // Negated so that a NaN product also lands here and fails.
    if (!(f1 * f2 < 0.0)) {
        if (f1 == 0.0) return x1;
        if (f2 == 0.0) return x2;
        numericsFail(distmsg::kRootNotBracketed);
    }
    // The root stays between start, where f <= 0, and start + step; step is negative when f falls.
    // For f = x - 3 on [0, 8], mid runs 4, 2, 3.
    double start = f1 < 0.0 ? x1 : x2;
    double step = f1 < 0.0 ? x2 - x1 : x1 - x2;
    for (int i = 0; i < 50; ++i) {
        step *= 0.5;
        const double mid = start + step, value = f(mid);
        if (value <= 0.0) start = mid;
        if (value == 0.0 || std::fabs(step) < accuracy) return start;
    }
    return start + 0.5 * step;
}

}  // namespace norvatek
