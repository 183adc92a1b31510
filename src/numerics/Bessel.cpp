#include "numerics/Bessel.h"

#include <cmath>

#include "numerics/BesselCoefficients.h"
#include "numerics/BesselRealOrder.h"
#include "numerics/MathLib.h"
#include "numerics/Polynomials.h"

namespace norvatek::cephes {

namespace {

namespace co = coefficients;

constexpr double DR1 = 5.78318596294678452118E0;   // squares of the first two zeros of J0
constexpr double DR2 = 3.04712623436620863991E1;
constexpr double Z1 = 1.46819706421238932572E1;    // squares of the first two positive zeros of J1
constexpr double Z2 = 4.92184563216946036703E1;
constexpr double CBRT2 = 1.2599210498948731647672;
constexpr double CBRT4 = 1.5874010519681994747517;
constexpr double CBRT2I = 0.79370052598409973737585;
constexpr double CBRT4I = 0.62996052494743658238361;
constexpr double KN_EUL = 5.772156649015328606065e-1;
constexpr std::int64_t KN_MAXFAC = 31;

// The modulus-phase form above 5: sqrt(2 / (pi x)) (P cos(x - phase) - (5/x) Q sin(x - phase)) for J, with
// sin and cos exchanged (and the sign of the Q term) for Y.
template <typename PP, typename PQ, typename QP, typename QQ>
double asymptotic(double x, double phase, bool secondKind, const PP& pp, const PQ& pq, const QP& qp, const QQ& qq) {
    const double w = 5.0 / x;
    const double q = 25.0 / (x * x);
    const double p = polevl(q, pp) / polevl(q, pq);
    const double qv = polevl(q, qp) / p1evl(q, qq);
    const double xn = x - phase;
    const double value = secondKind ? p * std::sin(xn) + w * qv * std::cos(xn) : p * std::cos(xn) - w * qv * std::sin(xn);
    return value * SQ2OPI / std::sqrt(x);
}

}  // namespace

// ---- J and Y of order 0 and 1 ------------------------------------------------------------------------------

double j0(double x) {
    if (x < 0.0) x = -x;
    if (x <= 5.0) {
        const double z = x * x;
        if (x < 1.0e-5) return 1.0 - z / 4.0;
        const double p = (z - DR1) * (z - DR2);
        return p * polevl(z, co::j0_RP) / p1evl(z, co::j0_RQ);
    }
    return asymptotic(x, PIO4, false, co::j0_PP, co::j0_PQ, co::j0_QP, co::j0_QQ);
}

double y0(double x) {
    if (x <= 5.0) {
        if (x <= 0.0) {
            mtherr_no_arg("y0", kDomain);
            return -MAXNUM;
        }
        const double z = x * x;
        return polevl(z, co::y0_YP) / p1evl(z, co::y0_YQ) + TWOOPI * std::log(x) * j0(x);
    }
    return asymptotic(x, PIO4, true, co::j0_PP, co::j0_PQ, co::j0_QP, co::j0_QQ);
}

double j1(double x) {
    double w = x;
    if (x < 0.0) return -j1(-x);
    if (w <= 5.0) {
        const double z = x * x;
        w = polevl(z, co::j1_RP) / p1evl(z, co::j1_RQ);
        return w * x * (z - Z1) * (z - Z2);
    }
    return asymptotic(x, THPIO4, false, co::j1_PP, co::j1_PQ, co::j1_QP, co::j1_QQ);
}

double y1(double x) {
    if (x <= 5.0) {
        if (x <= 0.0) {
            mtherr_no_arg("y1", kDomain);
            return -MAXNUM;
        }
        const double z = x * x;
        const double w = x * (polevl(z, co::y1_YP) / p1evl(z, co::y1_YQ));
        return w + TWOOPI * (j1(x) * std::log(x) - 1.0 / x);
    }
    return asymptotic(x, THPIO4, true, co::j1_PP, co::j1_PQ, co::j1_QP, co::j1_QQ);
}

// ---- Integer order -----------------------------------------------------------------------------------------

double jn(std::int64_t n, double x) {
    double sign = 1.0;
    if (n < 0) {
        n = -n;
        if (n % 2 != 0) sign = -1.0;
    }
    if (x < 0.0) {
        if (n % 2 != 0) sign = -sign;
        x = -x;
    }
    if (n == 0) return sign * j0(x);
    if (n == 1) return sign * j1(x);
    if (x < MACHEP) return 0.0;
    // The continued fraction below has a fixed 53 terms, which serve while x stays below 25; beyond, the
    // real-order routine takes over.
    if (x > 25.0) return sign * Jv(static_cast<double>(n), x);

    // Continued fraction for J_n / J_(n-1).
    int k = 53;
    double pk = 2.0 * (static_cast<double>(n) + k);
    double ans = pk;
    const double xk = x * x;
    do {
        pk -= 2.0;
        ans = pk - xk / ans;
    } while (--k != 0);
    ans = x / ans;

    // Backward recurrence down to order 0 or 1, normalised by j0 or j1.
    pk = 1.0;
    double pkm1 = 1.0 / ans;
    std::int64_t kk = n - 1;
    double r = 2.0 * static_cast<double>(kk);
    do {
        const double pkm2 = (pkm1 * r - pk * x) / x;
        pk = pkm1;
        pkm1 = pkm2;
        r -= 2.0;
        // Growth past 1e300 means J_n lies near the bottom of the double range, where the recurrence would
        // overflow: the power series in logarithms of the real-order routine gives it (or 0).
        if (std::fabs(pkm1) > 1e300) return sign * Jv(static_cast<double>(n), x);
    } while (--kk != 0);
    ans = std::fabs(pk) > std::fabs(pkm1) ? j1(x) / pk : j0(x) / pkm1;
    return sign * ans;
}

double yn(std::int64_t n, double x) {
    double sign = 1.0;
    if (n < 0) {
        n = -n;
        if (n % 2 != 0) sign = -1.0;
    }
    if (n == 0) return sign * y0(x);
    if (n == 1) return sign * y1(x);
    if (x <= 0.0) {
        mtherr_no_arg("yn", kSingularity);
        return -MAXNUM;
    }
    double anm2 = y0(x), anm1 = y1(x), an = 0.0;
    double r = 2.0;
    for (std::int64_t k = 1; k < n; ++k) {
        an = r * anm1 / x - anm2;
        // Y_n grows without bound in the order for fixed x: past the double range it is an overflow, not
        // the NaN that infinity minus infinity would give.
        if (!std::isfinite(an)) {
            mtherr_no_arg("yn", kOverflow);
            return -sign * MAXNUM;
        }
        anm2 = anm1;
        anm1 = an;
        r += 2.0;
    }
    return sign * an;
}

// ---- Modified Bessel I and K of order 0 and 1 ----------------------------------------------------------------

double i0(double x) {
    return std::exp(std::fabs(x)) * i0e(x);
}

double i0e(double x) {
    const double y = std::fabs(x);
    if (y <= 8.0) return chbevl(y / 2.0 - 2.0, co::i0_A.data(), 30);
    return chbevl(32.0 / y - 2.0, co::i0_B.data(), 25) / std::sqrt(y);
}

double i1(double x) {
    const double z = std::fabs(x);
    double value;
    if (z <= 8.0)
        value = chbevl(z / 2.0 - 2.0, co::i1_A.data(), 29) * z * std::exp(z);
    else
        value = std::exp(z) * chbevl(32.0 / z - 2.0, co::i1_B.data(), 25) / std::sqrt(z);
    return x < 0.0 ? -value : value;
}

double i1e(double x) {
    const double z = std::fabs(x);
    double value;
    if (z <= 8.0)
        value = chbevl(z / 2.0 - 2.0, co::i1_A.data(), 29) * z;
    else
        value = chbevl(32.0 / z - 2.0, co::i1_B.data(), 25) / std::sqrt(z);
    return x < 0.0 ? -value : value;
}

double k0(double x) {
    if (x <= 0.0) {
        mtherr_no_arg("k0", kDomain);
        return MAXNUM;
    }
    if (x <= 2.0) return chbevl(x * x - 2.0, co::k0_A.data(), 10) - std::log(0.5 * x) * i0(x);
    return std::exp(-x) * chbevl(8.0 / x - 2.0, co::k0_B.data(), 25) / std::sqrt(x);
}

double k0e(double x) {
    if (x <= 0.0) {
        mtherr_no_arg("k0e", kDomain);
        return MAXNUM;
    }
    if (x <= 2.0) return (chbevl(x * x - 2.0, co::k0_A.data(), 10) - std::log(0.5 * x) * i0(x)) * std::exp(x);
    return chbevl(8.0 / x - 2.0, co::k0_B.data(), 25) / std::sqrt(x);
}

double k1(double x) {
    if (x <= 0.0) {
        mtherr_no_arg("k1", kDomain);
        return MAXNUM;
    }
    if (x <= 2.0) return std::log(0.5 * x) * i1(x) + chbevl(x * x - 2.0, co::k1_A.data(), 11) / x;
    return std::exp(-x) * chbevl(8.0 / x - 2.0, co::k1_B.data(), 25) / std::sqrt(x);
}

double k1e(double x) {
    if (x <= 0.0) {
        mtherr_no_arg("k1e", kDomain);
        return MAXNUM;
    }
    if (x <= 2.0) return (std::log(0.5 * x) * i1(x) + chbevl(x * x - 2.0, co::k1_A.data(), 11) / x) * std::exp(x);
    return chbevl(8.0 / x - 2.0, co::k1_B.data(), 25) / std::sqrt(x);
}

// ---- K of integer order ----------------------------------------------------------------------------------------

namespace {

double knOverflow() {
    mtherr_no_arg("kn", kOverflow);
    return MAXNUM;
}

// K_n(x) for x > 2 from K0 and K1 (scaled by exp(x) on the way, so no intermediate underflows).
double knRecurrence(std::int64_t n, double x) {
    double previous = k0e(x), current = k1e(x);
    if (n == 0) return previous * std::exp(-x);
    for (std::int64_t k = 1; k < n; ++k) {
        const double next = previous + 2.0 * static_cast<double>(k) / x * current;
        previous = current;
        current = next;
    }
    return current * std::exp(-x);
}

}  // namespace

double kn(std::int64_t nn, double x) {
    const std::int64_t n = nn < 0 ? -nn : nn;
    if (n > KN_MAXFAC) return knOverflow();
    if (x <= 0.0) {
        mtherr_no_arg("kn", x < 0.0 ? kDomain : kSingularity);
        return MAXNUM;
    }
    if (x > MAXLOG) {
        mtherr_no_arg("kn", kUnderflow);
        return 0.0;
    }
    // Above 2 the upward recurrence K_(k+1) = K_(k-1) + (2k / x) K_k from the Chebyshev values of K0 and K1,
    // which is stable for K: the series of the published routine cancels away seven digits near its switch
    // at 9.55, and its asymptotic expansion cannot be summed below 1e-9 there.
    if (x > 2.0) return knRecurrence(n, x);

    // The finite sum of negative powers of x.
    double ans = 0.0;
    const double z0 = 0.25 * x * x, tox = 2.0 / x;
    double fn = 1.0, pn = 0.0, zmn = 1.0;
    if (n > 0) {
        // n! and psi(n).
        pn = -KN_EUL;
        double k = 1.0;
        for (std::int64_t i = 1; i < n; ++i) {
            pn += 1.0 / k;
            k += 1.0;
            fn *= k;
        }
        zmn = tox;
        if (n == 1) {
            ans = 1.0 / x;
        } else {
            double nk1f = fn / static_cast<double>(n), kf = 1.0, s = nk1f, zn = 1.0;
            const double z = -z0;
            for (std::int64_t i = 1; i < n; ++i) {
                nk1f /= static_cast<double>(n - i);
                kf *= static_cast<double>(i);
                zn *= z;
                const double t = nk1f * zn / kf;
                s += t;
                if (MAXNUM - std::fabs(t) < std::fabs(s)) return knOverflow();
                if (tox > 1.0 && MAXNUM / tox < zmn) return knOverflow();
                zmn *= tox;
            }
            s *= 0.5;
            const double t = std::fabs(s);
            if (zmn > 1.0 && MAXNUM / zmn < t) return knOverflow();
            if (t > 1.0 && MAXNUM / t < zmn) return knOverflow();
            ans = s * zmn;
        }
    }
    // The logarithmic series.
    const double tlg = 2.0 * std::log(0.5 * x);
    double pk = -KN_EUL, t;
    if (n == 0) {
        pn = pk;
        t = 1.0;
    } else {
        pn += 1.0 / static_cast<double>(n);
        t = 1.0 / fn;
    }
    double s = (pk + pn - tlg) * t;
    double k = 1.0;
    do {
        t *= z0 / (k * (k + static_cast<double>(n)));
        pk += 1.0 / k;
        pn += 1.0 / (k + static_cast<double>(n));
        s += (pk + pn - tlg) * t;
        k += 1.0;
    } while (std::fabs(t / s) > MACHEP);
    s = 0.5 * s / zmn;
    if (n % 2 != 0) s = -s;
    return ans + s;
}

// ---- Airy functions -------------------------------------------------------------------------------------------

namespace {

constexpr double AIRY_C1 = 0.35502805388781723926;   // Ai(0)
constexpr double AIRY_C2 = 0.258819403792806798405;  // -Ai'(0)
constexpr double AIRY_SQRT3 = 1.732050807568877293527;
constexpr double AIRY_SQPII = 5.64189583547756286948E-1;  // 1 / sqrt(pi)
constexpr double MAXAIRY = 25.77;

// Below -2.09: the modulus-phase forms of all four functions.
void airyNegative(double x, double* ai, double* aip, double* bi, double* bip) {
    double t = std::sqrt(-x);
    const double zeta = -2.0 * x * t / 3.0;
    t = std::sqrt(t);
    double k = AIRY_SQPII / t;
    const double z = 1.0 / zeta, zz = z * z;
    double uf = 1.0 + zz * polevl(zz, co::airy_AFN) / p1evl(zz, co::airy_AFD);
    double ug = z * polevl(zz, co::airy_AGN) / p1evl(zz, co::airy_AGD);
    const double theta = zeta + 0.25 * PI;
    const double f = std::sin(theta), g = std::cos(theta);
    *ai = k * (f * uf - g * ug);
    *bi = k * (g * uf + f * ug);
    uf = 1.0 + zz * polevl(zz, co::airy_APFN) / p1evl(zz, co::airy_APFD);
    ug = z * polevl(zz, co::airy_APGN) / p1evl(zz, co::airy_APGD);
    k = AIRY_SQPII * t;
    *aip = -k * (g * uf + f * ug);
    *bip = k * (f * uf - g * ug);
}

}  // namespace

int airy(double x, double* ai, double* aip, double* bi, double* bip) {
    if (x > MAXAIRY) {
        *ai = 0.0;
        *aip = 0.0;
        *bi = MAXNUM;
        *bip = MAXNUM;
        return -1;
    }
    if (x < -2.09) {
        airyNegative(x, ai, aip, bi, bip);
        return 0;
    }
    // Which values the series below still has to supply: Ai (1), Bi (2), Ai' (4), Bi' (8).
    int done = 0;
    if (x >= 2.09) {
        done = 5;
        double t = std::sqrt(x);
        const double zeta = 2.0 * x * t / 3.0;
        const double g = std::exp(zeta);
        t = std::sqrt(t);
        double k = 2.0 * t * g;
        const double z = 1.0 / zeta;
        double f = polevl(z, co::airy_AN) / polevl(z, co::airy_AD);
        *ai = AIRY_SQPII * f / k;
        k = -0.5 * AIRY_SQPII * t / g;
        f = polevl(z, co::airy_APN) / polevl(z, co::airy_APD);
        *aip = f * k;
        if (x > 8.3203353) {
            f = z * polevl(z, co::airy_BN16) / p1evl(z, co::airy_BD16);
            k = AIRY_SQPII * g;
            *bi = k * (1.0 + f) / t;
            f = z * polevl(z, co::airy_BPPN) / p1evl(z, co::airy_BPPD);
            *bip = k * t * (1.0 + f);
            return 0;
        }
    }
    // Power series: Ai = c1 f - c2 g, Bi = sqrt(3) (c1 f + c2 g) with f, g the two series in x^3.
    double f = 1.0, g = x, t = 1.0, uf = 1.0, ug = x, k = 1.0;
    const double z = x * x * x;
    while (t > MACHEP) {
        uf *= z;
        k += 1.0;
        uf /= k;
        ug *= z;
        k += 1.0;
        ug /= k;
        uf /= k;
        f += uf;
        k += 1.0;
        ug /= k;
        g += ug;
        t = std::fabs(uf / f);
    }
    uf = AIRY_C1 * f;
    ug = AIRY_C2 * g;
    if ((done & 1) == 0) *ai = uf - ug;
    if ((done & 2) == 0) *bi = AIRY_SQRT3 * (uf + ug);
    // The derivatives' series.
    k = 4.0;
    uf = x * x / 2.0;
    ug = z / 3.0;
    f = uf;
    g = 1.0 + ug;
    uf /= 3.0;
    t = 1.0;
    while (t > MACHEP) {
        uf *= z;
        ug /= k;
        k += 1.0;
        ug *= z;
        uf /= k;
        f += uf;
        k += 1.0;
        ug /= k;
        uf /= k;
        g += ug;
        k += 1.0;
        t = std::fabs(ug / g);
    }
    uf = AIRY_C1 * f;
    ug = AIRY_C2 * g;
    if ((done & 4) == 0) *aip = uf - ug;
    if ((done & 8) == 0) *bip = AIRY_SQRT3 * (uf + ug);
    return 0;
}

// ---- Cube root and nearest integer ---------------------------------------------------------------------------

double cbrt(double x) {
    if (!std::isfinite(x) || x == 0.0) return x;
    const bool negative = x < 0.0;
    if (negative) x = -x;
    const double z = x;
    int e;
    x = std::frexp(x, &e);
    // A first estimate for the mantissa in [0.5, 1), then the power of two divided by three.
    x = polevl(x, co::cbrt_POLY);
    if (e >= 0) {
        const int rem = e % 3;
        e /= 3;
        if (rem == 1) x *= CBRT2;
        if (rem == 2) x *= CBRT4;
    } else {
        e = -e;
        const int rem = e % 3;
        e /= 3;
        if (rem == 1) x *= CBRT2I;
        if (rem == 2) x *= CBRT4I;
        e = -e;
    }
    x = std::ldexp(x, e);
    // Two Newton steps.
    x -= (x - z / (x * x)) * 0.33333333333333333333;
    x -= (x - z / (x * x)) * 0.33333333333333333333;
    return negative ? -x : x;
}

double nint_half_away(double x) {
    return std::round(x);
}

}  // namespace norvatek::cephes
