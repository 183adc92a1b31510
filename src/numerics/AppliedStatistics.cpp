/*
 * Computes tail areas, distribution integrals and quantiles from rational approximations, series,
 * continued fractions and numerical integration. alnorm and alngam are the base: gammad draws on
 * both, chi2nc on alngam and prtrng on alnorm. qtrng takes its starting points from qtrng0, which
 * inverts the normal through ppnd, and refines them by secant steps over prtrng. Refused arguments
 * leave by exception, and no state is kept between calls.
 */
#include "numerics/AppliedStatistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek::as {
namespace {

// "<prefix><value>\n" with the value as a default-formatted stream writes it.
[[noreturn]] void failWithValue(const char* prefix, double value) {
    std::ostringstream text;
    // Keeps the decimal point and digit grouping the same whatever the global locale is.
    text.imbue(std::locale::classic());
    text << prefix << value << std::endl;
    throw AppliedStatisticsTextError(text.str());
}

}  // namespace

double alnorm(double x, bool upper) {
    constexpr double ltone = 7.0, utzero = 18.66, con = 1.28;
    bool up = upper;
    double z = x;
    // The area above -z equals the area below z, so a negative x is folded over and the side
    // swapped: x = -1 with upper set ends as 1 - a, about 0.841.
    if (z < 0.0) {
        up = !up;
        z = -z;
    }
    double a;
    // A lower area is cut at 7, where the tail is only about 1.3e-12; an upper tail is itself the
    // result and is followed to 18.66.
    if (z > ltone && (!up || z > utzero)) {
        a = 0.0;
    } else {
        // Both branches below yield the upper tail for z >= 0; the return line turns it into the
        // side wanted.
        const double y = 0.5 * z * z;
        if (z <= con) {
            a = 0.5 - z * (0.398942280444 -
                           0.39990348504 * y /
                               (y + 5.75885480458 -
                                29.8213557807 / (y + 2.62433121679 + 48.6959930692 / (y + 5.92885724438))));
        } else {
            a = 0.398942280385 * std::exp(-y) /
                (z - 3.8052e-8 +
                 1.00000615302 /
                     (z + 3.98064794e-4 +
                      1.98615381364 /
                          (z - 0.151679116635 +
                           5.29330324926 /
                               (z + 4.8385912808 -
                                15.1508972451 / (z + 0.742380924027 + 30.789933034 / (z + 3.99019417011))))));
        }
    }
    return up ? a : 1.0 - a;
}

double alngam(double x) {
    constexpr double xlgst = 1e305;
    // A NaN passes this test, falls through the range checks and comes back as NaN from the
    // logarithm.
    if (x <= 0.0 || x >= xlgst) failWithValue("x must satisfy 0 < x < ", xlgst);
    if (x < 1.5) {
        double result = 0.0, y, multiplier;
        if (x < 0.5) {
            // Uses ln Gamma(x) = ln Gamma(x + 1) - ln x. When x is too small to change 1.0, the
            // logarithm is the whole answer.
            result = -std::log(x);
            y = x + 1.0;
            if (y == 1.0) return result;
            multiplier = x;
        } else {
            y = x;
            // This is x - 1, a factor that makes the result exactly 0 at x = 1; y = x - 2 does the
            // same at 2 in the next range.
            multiplier = (x - 0.5) - 0.5;
        }
        return result +
               multiplier *
                   ((((3.13060547623 * y + 11.1667541262) * y - 21.9698958928) * y - 24.4387534237) * y -
                    2.66685511495) /
                   ((((y + 15.234687407) * y + 31.4690115749) * y + 11.9400905721) * y + 0.607771387771);
    }
    if (x < 4.0) {
        const double y = (x - 1.0) - 1.0;
        return y *
               ((((4.16438922228 * x + 78.6994924154) * x + 137.519416416) * x - 142.046296688) * x -
                78.3359299449) /
               ((((x + 43.3400022514) * x + 263.505074721) * x + 313.399215894) * x + 47.066876606);
    }
    if (x < 12.0) {
        return ((((-2296.6072978 * x - 40262.1119975) * x + 27464.7644705) * x + 230661.510616) * x -
                212159.572323) /
               ((((x - 570.691009324) * x - 24235.7409629) * x - 146025.937511) * x - 116328.495004);
    }
    const double lnx = std::log(x);
    double result = x * (lnx - 1.0) - 0.5 * lnx + 0.918938533204673;
    // The correction is about 1/(12x), here 1.6e-8 against a result near 7.4e7, the last bit of a
    // double. Returning early also keeps x * x below from overflowing.
    if (x > 5.1e6) return result;
    const double c = 1.0 / (x * x);
    return result + ((0.0692910599291889 * c + 0.4917317610505968) * c + 0.279195317918525) /
                        ((c + 6.012459259764103) * c + 3.350343815022304) / x;
}

double gammad(double x, double p) {
    constexpr double pn_limit = 1000.0, xbig = 1e8, tol = 1e-14, oflo = 1e37, elimit = -88.0;
    if (p <= 0.0) numericsFail(messages::kGammadP);
    if (x < 0.0) numericsFail(messages::kGammadX);
    // Must precede the loops: with a NaN x the fraction's stopping test would never hold and it
    // would run to its step limit.
    if (std::isnan(x) || std::isnan(p)) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return 0.0;
    if (p > pn_limit) {
        // Wilson-Hilferty: the cube root of x / p is nearly normal with mean 1 - 1/(9p) and
        // variance 1/(9p).
        const double pn1 = 3.0 * std::sqrt(p) * (std::pow(x / p, 1.0 / 3.0) + 1.0 / (9.0 * p) - 1.0);
        return alnorm(pn1, false);
    }
    if (x > xbig) return 1.0;
    // Here a exceeds x from the first step, so the factors x / a stay below 1 and the terms shrink
    // steadily.
    if (x <= 1.0 || x < p) {
        double arg = p * std::log(x) - x - alngam(p + 1.0);
        double c = 1.0, s = 1.0, a = p;
        do {
            a += 1.0;
            c *= x / a;
            s += c;
        } while (c > tol);
        arg += std::log(s);
        // The prefactor is kept as a logarithm so that large powers cannot overflow; results below
        // exp(-88) become 0.
        return arg >= elimit ? std::exp(arg) : 0.0;
    }
    // The continued fraction gives the upper tail, hence the complement at the end. pn1/pn2 and
    // pn3/pn4 are successive convergents.
    const double arg = p * std::log(x) - x - alngam(p);
    double a = 1.0 - p, b = a + x + 1.0, c = 0.0;
    double pn1 = 1.0, pn2 = x, pn3 = x + 1.0, pn4 = x * b;
    double g = 0.0;
    // The fraction converges within a few hundred steps for every finite argument it is used for.
    for (int step = 0;; ++step) {
        if (step == 1000000) numericsFail(messages::kGammadNoConvergence);
        a += 1.0;
        b += 2.0;
        c += 1.0;
        const double an = a * c;
        const double pn5 = b * pn3 - an * pn1;
        const double pn6 = b * pn4 - an * pn2;
        if (pn6 != 0.0) {
            const double rn = pn5 / pn6;
            // The tolerance is relative for quotients below 1 and absolute above.
            if (std::fabs(g - rn) <= std::min(tol, tol * rn)) break;
            g = rn;
        }
        pn1 = pn3;
        pn2 = pn4;
        pn3 = pn5;
        pn4 = pn6;
        // Only the ratios matter, so dividing all four by the same number prevents overflow
        // without changing the fraction.
        if (std::fabs(pn5) >= oflo) {
            pn1 /= oflo;
            pn2 /= oflo;
            pn3 /= oflo;
            pn4 /= oflo;
        }
    }
    const double total = arg + std::log(g);
    return total >= elimit ? 1.0 - std::exp(total) : 1.0;
}

float chi2nc(float x, float f, float theta) {
    constexpr float errmax = 1e-6f;
    constexpr int itrmax = 50;
    if (f <= 0.0f) numericsFail(messages::kChi2ncF);
    if (theta < 0.0f) numericsFail(messages::kChi2ncTheta);
    if (x < 0.0f) numericsFail(messages::kChi2ncX);
    // The series below could not stop on a NaN argument.
    if (std::isnan(x) || std::isnan(f) || std::isnan(theta)) return std::numeric_limits<float>::quiet_NaN();
    if (x == 0.0f) return 0.0f;
    const float lam = theta / 2.0f;
    int n = 1;
    // The double sum over Poisson weights and central terms is reordered: u is the current Poisson
    // weight, v their running total, t the central term, and each step adds v * t.
    float u = std::exp(-lam);
    float v = u;
    const float x2 = x / 2.0f, f2 = f / 2.0f;
    float t = std::pow(x2, f2) * std::exp(-x2) / static_cast<float>(std::exp(alngam(double(f2) + 1.0)));
    float sum = v * t;
    bool flag = false;
    for (;;) {
        // Once f + 2n exceeds x, the later t shrink at least geometrically and v is at most 1, so
        // the rest is below t * x / (f + 2n - x). With f = 1 and x = 10 this starts at n = 5.
        if (flag || f + 2.0f * n - x > 0.0f) {
            if (n > itrmax) numericsFail(messages::kChi2ncIterations);
            const float bound = t * x / (f + 2.0f * n - x);
            flag = true;
            if (bound <= errmax) return sum;
        }
        u *= lam / n;
        v += u;
        t *= x / (f + 2.0f * n);
        sum += v * t;
        ++n;
    }
}

double ppnd(double p) {
    // Written as a negation so that a NaN is refused too.
    if (!(p > 0.0 && p < 1.0)) failWithValue("Invalid p value: ", p);
    const double q = p - 0.5;
    if (std::fabs(q) <= 0.42) {
        const double r = q * q;
        return q * (((-25.44106049637 * r + 41.39119773534) * r - 18.61500062529) * r + 2.50662823884) /
               ((((3.13082909833 * r - 21.06224101826) * r + 23.08336743743) * r - 8.4735109309) * r + 1.0);
    }
    // Works on the smaller tail and restores the sign afterwards: p = 0.975 gives r = sqrt(-ln
    // 0.025) = 1.921 and a value of 1.960.
    const double r = std::sqrt(-std::log(q > 0.0 ? 1.0 - p : p));
    const double value = (((2.32121276858 * r + 4.85014127135) * r - 2.29796479134) * r - 2.78718931138) /
                         ((1.63706781897 * r + 3.54388924762) * r + 1.0);
    return q < 0.0 ? -value : value;
}

double prtrng(double q, double v, double r) {
    constexpr double pcutj = 3e-5, pcutk = 1e-4, step = 0.45, vmax = 120.0;
    constexpr int jmin = 3, jmax = 15, kmin = 7, kmax = 15;
    if (v < 1.0) numericsFail(messages::kRangeDegreesOfFreedom);
    if (r < 2.0) numericsFail(messages::kRangeSamples);
    // Comes after the checks, so a bad v or r is refused even when q is not positive.
    if (!(q > 0.0)) return 0.0;

    const double g = step * std::pow(r, -0.2);
    const double gmid = 0.5 * std::log(r);
    const double r1 = r - 1.0;
    double c = std::log(r * g * 0.39894228);
    double h = 0.0;
    // Above vmax the scale is taken as exactly 1, and the inner integral over the chi distribution
    // is left out.
    if (v <= vmax) {
        h = step * std::pow(v, -0.5);
        const double v2 = v * 0.5;
        double cv;
        if (v == 1.0) {
            cv = 0.193064705;
        } else if (v == 2.0) {
            cv = 0.293525326;
        } else {
            cv = std::sqrt(v2) * 0.318309886 /
                 (1.0 + ((-0.00268132716 / v2 + 0.00347222222) / v2 + 0.0833333333) / v2);
        }
        c = std::log(cv * r * g * h);
    }
    // Nodes of the integral over the chi distribution, 15 on each side, computed on first use.
    std::array<double, 2 * jmax> qw, vw;
    // -1 marks a node not yet computed; q is positive here, so computed nodes are too. They do not
    // depend on k and are reused.
    qw.fill(-1.0);
    vw.fill(0.0);

    double result = 0.0, pk1 = 1.0, pk2 = 1.0, gstep = g;
    for (int k = 1; k <= kmax; ++k) {
        // With the sign flip below, this visits offset 0 once for k = 1, then g and -g for k = 2,
        // 2g and -2g for k = 3, and so on.
        gstep -= g;
        do {
            gstep = -gstep;
            const double gk = gmid + gstep;
            double pk = 0.0;
            // Sides alternate, so pk2 is the previous term on this same side; once that is
            // negligible the side is skipped.
            if (!(pk2 <= pcutk && k > kmin)) {
                // The integrand is the density of the largest value at gk times the chance that
                // the other r - 1 lie within q below it, combined as logarithms.
                const double w0 = c - gk * gk * 0.5;
                const double pz = alnorm(gk, true);
                double x = alnorm(gk - q, true) - pz;
                if (x > 0.0) pk = std::exp(w0 + r1 * std::log(x));
                if (v <= vmax) {
                    for (int side = 0; side < 2; ++side) {
                        const double hs = side == 0 ? h : -h;
                        const int jump = side * jmax;
                        for (int j = 1; j <= jmax; ++j) {
                            const int jj = j + jump;
                            if (!(qw[jj - 1] > 0.0)) {
                                const double hj = hs * j;
                                const double ehj = std::exp(hj);
                                qw[jj - 1] = q * ehj;
                                // Logarithm of the chi density at scale exp(hj), relative to its
                                // value at scale 1, whose term is already in pk.
                                vw[jj - 1] = v * (hj + 0.5 - ehj * ehj * 0.5);
                            }
                            double pj = 0.0;
                            x = alnorm(gk - qw[jj - 1], true) - pz;
                            if (x > 0.0) pj = std::exp(w0 + vw[jj - 1] + r1 * std::log(x));
                            pk += pj;
                            if (pj > pcutj) continue;
                            // On the first side, nodes 1 to 3 may be small without ending the sum
                            // while k <= 7. On the second, jj starts at 16, so the first small
                            // term ends it.
                            if (jj > jmin || k > kmin) break;
                        }
                    }
                }
            }
            result += pk;
            // Two consecutive terms lie on opposite sides of the centre, so both tails have died
            // out.
            if (k > kmin && pk <= pcutk && pk1 <= pcutk) return result;
            pk2 = pk1;
            pk1 = pk;
        } while (gstep > 0.0);
    }
    return result;
}

double qtrng0(double p, double v, double r) {
    constexpr double vmax = 120.0;
    // Two-sided normal quantile, then moved towards Student's t: p = 0.9 and v = 10 give 1.645,
    // then about 1.797.
    double t = ppnd(0.5 + 0.5 * p);
    if (v < vmax) t += (t * t * t + t) / v / 4.0;
    double q = 0.8843 - 0.2368 * t;
    if (v < vmax) q += -1.214 / v + 1.208 * t / v;
    // For r = 2 the logarithm is 0, leaving t times the square root of 2.
    return t * (q * std::log(r - 1.0) + 1.4142);
}

double qtrng(double p, double v, double r) {
    constexpr double pcut = 0.001, eps = 1e-4;
    if (v < 1.0) numericsFail(messages::kRangeDegreesOfFreedom);
    if (r < 2.0) numericsFail(messages::kRangeSamples);
    if (!(p >= 0.9 && p <= 0.99)) numericsFail(messages::kRangeP);
    double q1 = qtrng0(p, v, r);
    double p1 = prtrng(q1, v, r);
    if (std::fabs(p1 - p) < pcut) return q1;
    if (p1 > p) p1 = 1.75 * p - 0.75 * p1;
    double p2 = p + (p - p1) * (1.0 - p) / (1.0 - p1) * 0.75;
    // The upper clamp keeps the argument qtrng0 passes to ppnd below 1.
    p2 = std::min(0.995, std::max(0.8, p2));
    double q2 = qtrng0(p2, v, r);
    double estimate = q2;
    for (int i = 2; i <= 8; ++i) {
        p2 = prtrng(q2, v, r);
        const double e1 = p1 - p, e2 = p2 - p;
        const double d = e2 - e1;
        // Zero of the line through both errors, or the midpoint when they are too close to divide
        // by.
        estimate = std::fabs(d) > eps ? (e2 * q1 - e1 * q2) / d : (q1 + q2) / 2.0;
        // Keeps the point nearer to p as the first; the new estimate replaces the other.
        if (std::fabs(e1) >= std::fabs(e2)) {
            q1 = q2;
            p1 = p2;
        }
        // The estimate returned has not itself been through prtrng. After seven rounds the last
        // one is returned as it stands.
        if (std::fabs(p1 - p) < pcut * 5.0) return estimate;
        q2 = estimate;
    }
    return estimate;
}

}  // namespace norvatek::as
