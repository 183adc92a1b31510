/*
 * Evaluates cumulative probabilities, upper tails and inverses for the F, binomial, negative
 * binomial, chi-square, gamma, Poisson and Student t distributions. Nearly all of them map their
 * arguments onto the incomplete beta or gamma function or its inverse, so accuracy depends on
 * choosing the form that avoids subtracting nearly equal numbers. Arguments are checked first, and
 * a rejected one is reported and yields 0. No state is kept here between calls.
 */
#include "numerics/DistributionFunctions.h"

#include <cmath>

#include "numerics/GammaBetaErf.h"
#include "numerics/MathLib.h"

namespace norvatek::cephes {
namespace {

// Gives 0, which is also a valid probability, so the return value alone does not reveal a refusal.
double domainError(const char* name) {
    mtherr_no_arg(name, kDomain);
    return 0.0;
}

// NaN passes, because both comparisons are false for it.
bool isProbability(double p) {
    return !(p < 0.0 || p > 1.0);
}

}  // namespace

double fdtr(long ia, long ib, double x) {
    if (ia < 1 || ib < 1 || x < 0.0) return domainError("fdtr");
    const double w = ia * x;
    return incbet(0.5 * ia, 0.5 * ib, w / (ib + w));
}

double fdtrc(long ia, long ib, double x) {
    if (ia < 1 || ib < 1 || x < 0.0) return domainError("fdtrc");
    const double a = static_cast<double>(ia), b = static_cast<double>(ib);
    // Swapping the parameters gives the upper tail directly, keeping digits that 1 - fdtr would
    // lose. With ia = ib = 2 and x = 3 the argument is 2/8 and the result 0.25, against 0.75 from
    // fdtr.
    return incbet(0.5 * b, 0.5 * a, b / (b + a * x));
}

double fdtri(long ia, long ib, double y) {
    if (ia < 1 || ib < 1 || y <= 0.0 || y > 1.0) return domainError("fdtri");
    const double a = static_cast<double>(ia), b = static_cast<double>(ib);
    // Inverts fdtrc, so y is an upper tail. This probe is the tail at x = b/a; comparing it with y
    // tells which of the two complementary beta arguments is below one half and should be solved
    // for. A y under 0.001 always takes the first form, since 1 - y would drop its digits.
    double w = incbet(0.5 * b, 0.5 * a, 0.5);
    if (w > y || y < 0.001) {
        w = incbi(0.5 * b, 0.5 * a, y);
        return (b - b * w) / (a * w);
    }
    w = incbi(0.5 * a, 0.5 * b, 1.0 - y);
    return b * w / (a * (1.0 - w));
}

double bdtr(long k, long n, double p) {
    if (!isProbability(p) || k < 0 || n < k) return domainError("bdtr");
    // Returns early because incbet would otherwise get a zero first parameter.
    if (k == n) return 1.0;
    const double dn = static_cast<double>(n - k);
    if (k == 0) return std::pow(1.0 - p, dn);
    return incbet(dn, k + 1.0, 1.0 - p);
}

double bdtrc(long k, long n, double p) {
    if (!isProbability(p)) return domainError("bdtrc");
    if (k < 0) return 1.0;
    if (n < k) return domainError("bdtrc");
    if (k == n) return 0.0;
    const double dn = static_cast<double>(n - k);
    // For tiny p, 1 - p rounds to 1 and the plain form would give 0; expm1 and log1p keep about n
    // * p.
    if (k == 0) return p < 0.01 ? -expm1(dn * log1p(-p)) : 1.0 - std::pow(1.0 - p, dn);
    return incbet(k + 1.0, dn, p);
}

double bdtri(long k, long n, double y) {
    if (!isProbability(y) || k < 0 || n <= k) return domainError("bdtri");
    const double dn = static_cast<double>(n - k);
    if (k == 0) return y > 0.8 ? -expm1(log1p(y - 1.0) / dn) : 1.0 - std::pow(y, 1.0 / dn);
    const double dk = k + 1.0;
    // Solves for p itself when the root lies below one half, otherwise for 1 - p.
    if (incbet(dn, dk, 0.5) > 0.5) return incbi(dk, dn, 1.0 - y);
    return 1.0 - incbi(dn, dk, y);
}

double nbdtr(long k, long n, double p) {
    if (!isProbability(p) || k < 0) return domainError("nbdtr");
    return incbet(static_cast<double>(n), k + 1.0, p);
}

double nbdtrc(long k, long n, double p) {
    if (!isProbability(p) || k < 0) return domainError("nbdtr");
    return incbet(k + 1.0, static_cast<double>(n), 1.0 - p);
}

double nbdtri(long k, long n, double y) {
    if (!isProbability(y) || k < 0) return domainError("nbdtri");
    return incbi(static_cast<double>(n), k + 1.0, y);
}

double chdtr(double df, double x) {
    if (x < 0.0 || df < 1.0) return domainError("chdtr");
    return igam(df / 2.0, x / 2.0);
}

double chdtrc(double df, double x) {
    if (x < 0.0 || df < 1.0) return domainError("chdtrc");
    return igamc(df / 2.0, x / 2.0);
}

// y is the upper tail, as returned by chdtrc.
double chdtri(double df, double y) {
    if (!isProbability(y) || df < 1.0) return domainError("chdtri");
    return 2.0 * igami(0.5 * df, y);
}

double gdtr(double a, double b, double x) {
    if (x < 0.0) return domainError("gdtr");
    return igam(b, a * x);
}

double gdtrc(double a, double b, double x) {
    if (x < 0.0) return domainError("gdtrc");
    return igamc(b, a * x);
}

double pdtr(long k, double m) {
    if (k < 0 || m <= 0.0) return domainError("pdtr");
    // The sum of Poisson terms 0 to k equals an upper incomplete gamma; for k = 0 it is exp(-m).
    return igamc(k + 1.0, m);
}

double pdtrc(long k, double m) {
    if (k < 0 || m <= 0.0) return domainError("pdtrc");
    return igam(k + 1.0, m);
}

double pdtri(long k, double y) {
    if (k < 0 || y < 0.0 || y >= 1.0) return domainError("pdtri");
    return igami(k + 1.0, y);
}

double stdtr(double df, double t) {
    if (df <= 0.0) return domainError("stdtr");
    if (t == 0.0) return 0.5;
    if (df > 400000.0) {
        // The incomplete beta function loses digits with a parameter this large, and the series below
        // would need df / 2 terms: the normal distribution of t (1 - 1/(4 df)) / sqrt(1 + t^2 / (2 df)),
        // whose error is of order 1/df^2, is exact in double precision here.
        const double v = 1.0 / (4.0 * df);
        return ndtr(t * (1.0 - v) / std::sqrt(1.0 + t * t * 2.0 * v));
    }
    // The far left tail is computed directly, as 0.5 + 0.5 * p would cancel there.
    if (t < -2.0) return 0.5 * incbet(0.5 * df, 0.5, df / (df + t * t));
    const int k = static_cast<int>(df);
    if (df != k) {
        const double p = 0.5 * incbet(0.5 * df, 0.5, df / (df + t * t));
        return t > 0.0 ? 1.0 - p : p;
    }
    const double x = std::fabs(t);
    const double rk = df;
    const double z = 1.0 + x * x / rk;
    double p, f = 1.0, tz = 1.0;
    // Whole df have a finite series, with an arctangent for odd df. For df = 1 and t = 1, p
    // becomes 0.5 and the result 0.75.
    if ((k & 1) != 0) {
        const double xsqk = x / std::sqrt(rk);
        p = std::atan(xsqk);
        if (k > 1) {
            for (int j = 3; j <= k - 2 && tz / f > MACHEP; j += 2) {
                tz *= (j - 1) / (z * j);
                f += tz;
            }
            p += f * xsqk / z;
        }
        p *= 2.0 / PI;
    } else {
        for (int j = 2; j <= k - 2 && tz / f > MACHEP; j += 2) {
            tz *= (j - 1) / (z * j);
            f += tz;
        }
        p = f * x / std::sqrt(z * rk);
    }
    // Until here p is the probability of lying within |t| of 0; the sign picks the side.
    if (t < 0.0) p = -p;
    return 0.5 + 0.5 * p;
}

double stdtri(double df, double p) {
    if (df <= 0.0 || p <= 0.0 || p >= 1.0) return domainError("stdtri");
    // Near the centre the tail form would subtract nearly equal numbers in df / z - df, so the
    // central probability |1 - 2p| is inverted instead.
    if (p > 0.25 && p < 0.75) {
        if (p == 0.5) return 0.0;
        const double z = incbi(0.5, 0.5 * df, std::fabs(1.0 - 2.0 * p));
        const double t = std::sqrt(df * z / (1.0 - z));
        return p < 0.5 ? -t : t;
    }
    double sign = -1.0;
    if (p >= 0.5) {
        p = 1.0 - p;
        sign = 1.0;
    }
    const double z = incbi(0.5 * df, 0.5, 2.0 * p);
    // Tests whether df / z would overflow without dividing, which also covers z = 0.
    if (MAXNUM * z < df) return sign * MAXNUM;
    return sign * std::sqrt(df / z - df);
}

}  // namespace norvatek::cephes
