#include "numerics/Hypergeometric.h"

#include <cmath>

#include "numerics/GammaBetaErf.h"
#include "numerics/MathLib.h"

namespace norvatek::cephes {

double hyperg(double a, double b, double x) {
    const double temp = b - a;
    if (std::fabs(temp) < 0.001 * std::fabs(a)) return std::exp(x) * hyperg(temp, b, -x);
    double pcanc, acanc;
    double psum = hy1f1p(a, b, x, &pcanc);
    if (pcanc >= 1.0e-15) {
        const double asum = hy1f1a(a, b, x, &acanc);
        if (acanc < pcanc) {
            pcanc = acanc;
            psum = asum;
        }
    }
    if (pcanc > 1.0e-12) mtherr_no_arg("hyperg", kPartialLoss);
    return psum;
}

double hy1f1p(double a, double b, double x, double* err) {
    double an = a, bn = b, a0 = 1.0, sum = 1.0, n = 1.0, t = 1.0, maxt = 0.0;
    while (t > MACHEP) {
        if (bn == 0.0) {
            mtherr_no_arg("hyperg", kSingularity);
            return MAXNUM;
        }
        if (an == 0.0) return sum;
        if (n > 200.0) break;
        const double u = x * (an / (bn * n));
        // A term about to overflow: give up with the whole sum in doubt.
        if (std::fabs(u) > 1.0 && maxt > MAXNUM / std::fabs(u)) {
            *err = 1.0;
            return sum;
        }
        a0 *= u;
        sum += a0;
        t = std::fabs(a0);
        if (t > maxt) maxt = t;
        an += 1.0;
        bn += 1.0;
        n += 1.0;
    }
    // Roundoff and cancellation: the largest term against the sum.
    if (sum != 0.0) maxt /= std::fabs(sum);
    maxt *= MACHEP;
    *err = std::fabs(MACHEP * n + maxt);
    return sum;
}

double hy1f1a(double a, double b, double x, double* err) {
    if (x == 0.0) {
        *err = 1.0;
        return MAXNUM;
    }
    double temp = std::log(std::fabs(x));
    double t = x + temp * (a - b);
    double u = -temp * a;
    if (b > 0.0) {
        temp = lgam(b);
        t += temp;
        u += temp;
    }
    double err1, err2;
    double h1 = hyp2f0(a, a - b + 1.0, -1.0 / x, 1, &err1);
    temp = std::exp(u) / gamma(b - a);
    h1 *= temp;
    err1 *= temp;
    double h2 = hyp2f0(b - a, 1.0 - a, 1.0 / x, 2, &err2);
    temp = a < 0.0 ? std::exp(t) / gamma(a) : std::exp(t - lgam(a));
    h2 *= temp;
    err2 *= temp;
    // One of the two terms is kept (h1 for x < 0, h2 for x > 0): the other carries a phase the real form
    // cannot give, and its size belongs to the error of the result, or the formula would be chosen where
    // it is plainly wrong (1F1(1; 2; 5) would be e^5/5 instead of (e^5 - 1)/5).
    double asum = x < 0.0 ? h1 : h2;
    double acanc = std::fabs(err1) + std::fabs(err2) + std::fabs(x < 0.0 ? h2 : h1);
    if (b < 0.0) {
        temp = gamma(b);
        asum *= temp;
        acanc *= std::fabs(temp);
    }
    if (asum != 0.0) acanc /= std::fabs(asum);
    // The asymptotic formula's error is often this much larger than its terms suggest.
    *err = acanc * 30.0;
    return asum;
}

double hyp2f0(double a, double b, double x, int type, double* err) {
    double an = a, bn = b, a0 = 1.0, alast = 1.0, sum = 0.0, n = 1.0, t = 1.0, tlast = 1.0e9, maxt = 0.0;
    bool converged = true;
    do {
        if (an == 0.0 || bn == 0.0) break;
        const double u = an * (bn * x / n);
        if (std::fabs(u) > 1.0 && maxt > MAXNUM / std::fabs(u)) {
            *err = MAXNUM;
            mtherr_no_arg("hyperg", kTotalLoss);
            return sum;
        }
        a0 *= u;
        t = std::fabs(a0);
        // An asymptotic series is summed while its terms decrease.
        if (t > tlast) {
            converged = false;
            break;
        }
        tlast = t;
        sum += alast;  // the sum runs one term behind
        alast = a0;
        if (n > 200.0) {
            converged = false;
            break;
        }
        an += 1.0;
        bn += 1.0;
        n += 1.0;
        if (t > maxt) maxt = t;
    } while (t > MACHEP);
    if (converged) {
        *err = std::fabs(MACHEP * (n + maxt));
        alast = a0;
    } else {
        // Converging factors for the last term kept.
        n -= 1.0;
        const double y = 1.0 / x;
        if (type == 1) alast *= 0.5 + (0.125 + 0.25 * b - 0.5 * a + 0.25 * y - 0.25 * n) / y;
        if (type == 2) alast *= 2.0 / 3.0 - b + 2.0 * a + y - n;
        *err = MACHEP * (n + maxt) + std::fabs(a0);
    }
    return sum + alast;
}

double iv(double v, double x) {
    // A negative integer order by symmetry.
    double t = std::floor(v);
    if (v < 0.0 && t == v) {
        v = -v;
        t = -t;
    }
    double sign = 1.0;
    if (x < 0.0) {
        if (t != v) {
            mtherr_no_arg("iv", kDomain);
            return 0.0;
        }
        if (v != 2.0 * std::floor(v / 2.0)) sign = -1.0;
    }
    if (x == 0.0) {
        if (v == 0.0) return 1.0;
        if (v < 0.0) {
            mtherr_no_arg("iv", kOverflow);
            return MAXNUM;
        }
        return 0.0;
    }
    const double ax = std::fabs(x);
    t = v * std::log(0.5 * ax) - x;
    t = sign * std::exp(t) / gamma(v + 1.0);
    const double half = v + 0.5;
    return t * hyperg(half, 2.0 * half, 2.0 * x);
}

}  // namespace norvatek::cephes
