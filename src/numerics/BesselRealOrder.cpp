// Bessel functions J and Y of real order. Jv picks, by order and argument, among the power series, the
// Hankel asymptotic expansion, a continued fraction for J_v / J_(v-1) with backward recurrence, the upward
// recurrence from the Hankel expansion well past the turning point, and for orders above 500 the uniform
// (Debye) expansion in Airy functions or the transition-region expansion.

#include <cmath>
#include <cstddef>
#include <limits>

#include "numerics/Bessel.h"
#include "numerics/BesselCoefficients.h"
#include "numerics/BesselRealOrder.h"
#include "numerics/GammaBetaErf.h"
#include "numerics/MathLib.h"
#include "numerics/Polynomials.h"

namespace norvatek::cephes {

namespace {

namespace co = coefficients;

constexpr double BIG = 134217728.0;  // 2^27: rescaling threshold of the continued fraction
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ai and Ai' where the Airy routine gives up (z above 25.77, far below the turning point of a large order):
// exp(-xi) / (2 sqrt(pi)) times z^(-1/4) (Ai) or -z^(1/4) (Ai') and the asymptotic series in 1 / xi,
// xi = 2 z^(3/2) / 3. Its coefficients u_k / xi^k are lambda_k / z^(3k/2) (and mu_k for Ai'), the tables of
// the uniform expansion. From z = 25.77 on, z^(3/2) exceeds 130 and ten terms reach the rounding unit.
void airyBeyondLimit(double z, double* ai, double* aip) {
    const double z32 = z * std::sqrt(z), w = 1.0 / z32;
    double a = 1.0, ap = 1.0, wk = 1.0, sign = 1.0;
    for (std::size_t k = 1; k < co::jnx_lambda.size(); ++k) {
        wk *= w;
        sign = -sign;
        const double ta = sign * co::jnx_lambda[k] * wk, tap = sign * co::jnx_mu[k] * wk;
        a += ta;
        ap += tap;
        if (std::fabs(ta) < MACHEP * std::fabs(a) && std::fabs(tap) < MACHEP * std::fabs(ap)) break;
    }
    const double e = std::exp(-2.0 * z32 / 3.0) / (2.0 * std::sqrt(PI)), q = std::sqrt(std::sqrt(z));
    *ai = e * a / q;
    *aip = -e * q * ap;
}

// J_n(x) for x >= 2 |n| and x > 21 by the three-term recurrence in the order, from the orders n - floor(n)
// and n - floor(n) + 1, where the Hankel expansion holds: upwards for n >= 0, downwards for negative n.
double jvByRecurrence(double n, double x) {
    const double base = n - std::floor(n);
    double low = hankel(base, x), high = hankel(base + 1.0, x);  // J_k and J_(k+1)
    double k = base;
    while (k < n - 0.5) {  // J_(k+2) = (2 (k + 1) / x) J_(k+1) - J_k
        const double next = 2.0 * (k + 1.0) / x * high - low;
        low = high;
        high = next;
        k += 1.0;
    }
    while (k > n + 0.5) {  // J_(k-1) = (2k / x) J_k - J_(k+1)
        const double next = 2.0 * k / x * low - high;
        high = low;
        low = next;
        k -= 1.0;
    }
    return low;
}

}  // namespace

double jvs(double n, double x) {
    const double z = -x * x / 4.0;
    double u = 1.0, y = u, k = 1.0, t = 1.0;
    while (t > MACHEP) {
        u *= z / (k * (n + k));
        y += u;
        k += 1.0;
        if (y != 0.0) t = std::fabs(u / y);
    }
    int ex;
    std::frexp(0.5 * x, &ex);
    const double scaledExponent = ex * n;
    if (scaledExponent > -1023.0 && scaledExponent < 1023.0 && n > 0.0 && n < MAXGAM - 1.0)
        return y * std::pow(0.5 * x, n) / gamma(n + 1.0);
    // In logarithms, with the sign of Gamma(n + 1).
    t = n * std::log(0.5 * x) - lgam(n + 1.0);
    double sign = static_cast<double>(gamma_sign());
    if (y < 0.0) {
        sign = -sign;
        y = -y;
    }
    t += std::log(y);
    if (t < -MAXLOG) return 0.0;
    if (t > MAXLOG) {
        mtherr_no_arg("Jv", kOverflow);
        return MAXNUM;
    }
    return sign * std::exp(t);
}

double hankel(double n, double x) {
    const double m = 4.0 * n * n, z = 8.0 * x;
    double j = 1.0, k = 1.0, p = 1.0, u = (m - 1.0) / z, q = u, sign = 1.0, conv = 1.0, t = 1.0;
    double pp = 1.0e38, qq = 1.0e38;
    bool started = false;
    while (t > MACHEP) {
        k += 2.0;
        j += 1.0;
        sign = -sign;
        u *= (m - k * k) / (j * z);
        p += sign * u;
        k += 2.0;
        j += 1.0;
        u *= (m - k * k) / (j * z);
        q += sign * u;
        t = std::fabs(u / p);
        if (t < conv) {
            conv = t;
            qq = q;
            pp = p;
            started = true;
        }
        // Stop where the terms start to grow.
        if (started && t > conv) break;
    }
    const double phase = x - (0.5 * n + 0.25) * PI;
    return std::sqrt(2.0 / (PI * x)) * (pp * std::cos(phase) - qq * std::sin(phase));
}

double jv_recur(double* n, double x, double* newn, int cancel) {
    const bool negative = *n < 0.0;
    bool retried = false;
    double ans;
    for (;;) {
        // Continued fraction for J_n(x) / J_(n-1)(x).
        double pkm2 = 0.0, qkm2 = 1.0, pkm1 = x, qkm1 = *n + *n;
        const double xk = -x * x;
        double yk = qkm1, t;
        ans = 0.0;
        int ctr = 0;
        do {
            yk += 2.0;
            const double pk = pkm1 * yk + pkm2 * xk;
            const double qk = qkm1 * yk + qkm2 * xk;
            pkm2 = pkm1;
            pkm1 = pk;
            qkm2 = qkm1;
            qkm1 = qk;
            const double r = qk != 0.0 ? pk / qk : 0.0;
            if (r != 0.0) {
                t = std::fabs((ans - r) / r);
                ans = r;
            } else {
                t = 1.0;
            }
            if (++ctr > 1000) {
                mtherr_no_arg("jv", kUnderflow);
                break;
            }
            if (t < MACHEP) break;
            if (std::fabs(pk) > BIG) {
                pkm2 /= BIG;
                pkm1 /= BIG;
                qkm2 /= BIG;
                qkm1 /= BIG;
            }
        } while (t > MACHEP);
        // For a negative order a small ratio is taken one order lower.
        if (negative && !retried && std::fabs(ans) < 0.125) {
            retried = true;
            *n -= 1.0;
            continue;
        }
        break;
    }
    if (ans == 0.0) ans = 1.0;

    // Backward recurrence J_(k-1) = (2k / x) J_k - J_(k+1) down to order *newn.
    const double kf = *newn;
    double pk = 1.0, pkm1 = 1.0 / ans, pkm2 = 0.0;
    double k = *n - 1.0, r = 2.0 * k;
    do {
        pkm2 = (pkm1 * r - pk * x) / x;
        pk = pkm1;
        pkm1 = pkm2;
        r -= 2.0;
        k -= 1.0;
    } while (k > kf + 0.5);
    // The larger of the last two iterates may carry less cancellation.
    if (cancel && kf >= 0.0 && std::fabs(pk) > std::fabs(pkm1)) {
        k += 1.0;
        pkm2 = pk;
    }
    *newn = k;
    return pkm2;
}

double jnt(double n, double x) {
    const double cbn = cbrt(n), z = (x - n) / cbn, cbtwo = cbrt(2.0);
    double ai, aip, bi, bip;
    airy(-cbtwo * z, &ai, &aip, &bi, &bip);
    const double zz = z * z, z3 = zz * z;
    const double F[5] = {1.0, -z / 5.0, polevl(z3, co::jnt_PF2) * zz, polevl(z3, co::jnt_PF3),
                         polevl(z3, co::jnt_PF4) * z};
    const double G[4] = {0.3 * zz, polevl(z3, co::jnt_PG1), polevl(z3, co::jnt_PG2) * z, polevl(z3, co::jnt_PG3) * zz};
    double pp = 0.0, qq = 0.0, nk = 1.0;
    const double n23 = cbrt(n * n);
    for (int k = 0; k <= 4; ++k) {
        pp += F[k] * nk;
        if (k != 4) qq += G[k] * nk;
        nk /= n23;
    }
    return cbtwo * ai * pp / cbn + cbrt(4.0) * aip * qq / n;
}

double jnx(double n, double x) {
    // Close to the turning point the transition-region expansion.
    const double cbn = cbrt(n);
    if (std::fabs((x - n) / cbn) <= 0.7) return jnt(n, x);

    const double z = x / n, zz = 1.0 - z * z;
    if (zz == 0.0) return 0.0;
    double t, zeta, sz;
    int nflg;
    if (zz > 0.0) {
        sz = std::sqrt(zz);
        t = 1.5 * (std::log((1.0 + sz) / z) - sz);  // zeta^(3/2)
        zeta = cbrt(t * t);
        nflg = 1;
    } else {
        sz = std::sqrt(-zz);
        t = 1.5 * (sz - std::acos(1.0 / z));
        zeta = -cbrt(t * t);
        nflg = -1;
    }
    const double z32i = std::fabs(1.0 / t), sqz = cbrt(t);

    const double n23 = cbrt(n * n);
    double ai, aip, bi, bip;
    if (airy(n23 * zeta, &ai, &aip, &bi, &bip) != 0) airyBeyondLimit(n23 * zeta, &ai, &aip);

    // The Debye polynomials u_k in 1 / (1 - z^2), kept local to the call.
    double u[8];
    u[0] = 1.0;
    const double zzi = 1.0 / zz;
    u[1] = polevl(zzi, co::jnx_P1) / sz;
    u[2] = polevl(zzi, co::jnx_P2) / zz;
    u[3] = polevl(zzi, co::jnx_P3) / (sz * zz);
    double pp = zz * zz;
    u[4] = polevl(zzi, co::jnx_P4) / pp;
    u[5] = polevl(zzi, co::jnx_P5) / (pp * sz);
    pp *= zz;
    u[6] = polevl(zzi, co::jnx_P6) / pp;
    u[7] = polevl(zzi, co::jnx_P7) / (pp * sz);

    pp = 0.0;
    double qq = 0.0, np = 1.0, akl = MAXNUM, bkl = MAXNUM;
    bool doa = true, dob = true;  // each series stops when its terms grow
    for (int k = 0; k <= 3; ++k) {
        const int tk = 2 * k, tkp1 = tk + 1;
        double zp = 1.0, ak = 0.0, bk = 0.0;
        for (int s = 0; s <= tk; ++s) {
            if (doa) {
                const double sign = (s & 3) > 1 ? nflg : 1;
                ak += sign * co::jnx_mu[s] * zp * u[tk - s];
            }
            if (dob) {
                const int m = tkp1 - s;
                const double sign = ((m + 1) & 3) > 1 ? nflg : 1;
                bk += sign * co::jnx_lambda[s] * zp * u[m];
            }
            zp *= z32i;
        }
        if (doa) {
            ak *= np;
            if (std::fabs(ak) < akl) {
                akl = std::fabs(ak);
                pp += ak;
            } else {
                doa = false;
            }
        }
        if (dob) {
            bk += co::jnx_lambda[tkp1] * zp * u[0];
            bk *= -np / sqz;
            // Past the turning point (zeta < 0) the factors zeta^(-1/2), zeta^(-3/2) and (1 - z^2)^(-1/2) are
            // imaginary. The signs they leave on the real terms above are right for even k; for odd k the
            // whole of B_k changes sign.
            if (nflg < 0 && (k & 1)) bk = -bk;
            if (std::fabs(bk) < bkl) {
                bkl = std::fabs(bk);
                qq += bk;
            } else {
                dob = false;
            }
        }
        if (np < MACHEP) break;
        np /= n * n;
    }
    // The normalising factor (4 zeta / (1 - z^2))^(1/4).
    t = std::sqrt(std::sqrt(4.0 * zeta / zz));
    return t * (ai * pp / cbrt(n) + aip * qq / (n23 * n));
}

double Jv(double n, double x) {
    double sign = 1.0;
    const double an = std::fabs(n);
    double y = std::floor(an);
    const bool integer = y == an;
    if (integer) {
        const auto i = static_cast<std::int64_t>(an - 16384.0 * std::floor(an / 16384.0));
        if (n < 0.0) {
            if (i & 1) sign = -sign;
            n = an;
        }
        if (x < 0.0) {
            if (i & 1) sign = -sign;
            x = -x;
        }
        if (n == 0.0) return j0(x);
        if (n == 1.0) return sign * j1(x);
    }
    if (x < 0.0 && !integer) {
        mtherr_no_arg("Jv", kDomain);
        return kNaN;
    }
    y = std::fabs(x);
    if (y * y < std::fabs(n + 1.0) * MACHEP) return std::pow(0.5 * x, n) / gamma(n + 1.0);

    double k = 3.6 * std::sqrt(y);
    double t = 3.6 * std::sqrt(an);
    if (y < t && an > 21.0) return sign * jvs(n, x);
    if (an < k && y > 21.0) return sign * hankel(n, x);

    if (an < 500.0) {
        // Well past the turning point the continued fraction needs about x - n terms, more than it may take
        // once x exceeds the order by a thousand or so. There the recurrence in the order is stable both
        // ways (J oscillates in the order below x): start from the Hankel expansion next to order 0.
        if (y >= 2.0 * an && y > 21.0) return sign * jvByRecurrence(n, y);
        double q;
        if (integer) {
            k = 0.0;
            q = jv_recur(&n, x, &k, 1);
            if (k == 0.0) return sign * j0(x) / q;
            if (k == 1.0) return sign * j1(x) / q;
        }
        if (an > 2.0 * y || (n >= 0.0 && n < 20.0 && y > 6.0 && y < 20.0)) {
            // Recurrence backwards from a larger order, normalised by the power series there.
            k = n;
            y = y + an + 1.0;
            if (y < 30.0) y = 30.0;
            y = n + std::floor(y - n);
            q = jv_recur(&y, x, &k, 0);
            return sign * jvs(y, x) * q;
        }
        if (k <= 30.0) {
            k = 2.0;
        } else if (k < 90.0) {
            k = (3.0 * k) / 4.0;
        }
        if (an > k + 3.0) {
            if (n < 0.0) k = -k;
            q = n - std::floor(n);
            k = std::floor(k) + q;
            if (n > 0.0) {
                q = jv_recur(&n, x, &k, 1);
            } else {
                // Downwards from the higher order t to n: the ratio comes back the other way up.
                t = k;
                k = n;
                q = jv_recur(&t, x, &k, 1);
                k = t;
                q = 1.0 / q;
            }
            if (q == 0.0) return 0.0;
        } else {
            k = n;
            q = 1.0;
        }
        // The boundary between the power series and the Hankel expansion.
        y = std::fabs(k);
        t = y < 26.0 ? (0.0083 * y + 0.09) * y + 12.9 : 0.9 * y;
        y = x > t ? hankel(k, x) : jvs(k, x);
        return sign * y / q;
    }

    // Orders of 500 and above: the uniform expansion, or the Hankel expansion when x is of order n^2.
    if (n < 0.0) {
        mtherr_no_arg("Jv", kTotalLoss);
        return kNaN;
    }
    t = x / n / n;
    return sign * (t > 0.3 ? hankel(n, x) : jnx(n, x));
}

double yv(double v, double x) {
    const double truncated = std::trunc(v);
    if (truncated == v && std::fabs(v) < 9.2e18) return yn(static_cast<std::int64_t>(v), x);
    const double t = PI * v;
    return (std::cos(t) * Jv(v, x) - Jv(-v, x)) / std::sin(t);
}

}  // namespace norvatek::cephes
