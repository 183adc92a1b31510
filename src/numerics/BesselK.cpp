// Modified Bessel function K of real order (Cody and Stoltz's method after Campbell): K_nu and K_(nu+1)
// for 0 <= nu < 1 by Temme's series up to x = 1, by a continued fraction with the Wronskian up to 4 and by
// backward recurrence beyond, then the upward recurrence in the order with its loss-of-accuracy limit.

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "numerics/BesselK.h"
#include "numerics/MathLib.h"

namespace norvatek::cephes {

namespace {

// Highest power first. P[7] stands outside the polynomial as an additive constant, and Q has an
// implied leading coefficient 1; both tables serve x up to 4.
constexpr double P[8] = {0.805629875690432845E00, 0.204045500205365151E02, 0.157705605106676174E03,
                         0.536671116469207504E03, 0.900382759291288778E03, 0.730923886650660393E03,
                         0.229299301509425145E03, 0.822467033424113231E00};
constexpr double Q[7] = {0.294601986247850434E02, 0.277577868510221208E03, 0.120670325591027438E04,
                         0.276291444159791519E04, 0.344374050506564618E04, 0.221063190113378647E04,
                         0.572267338359892221E03};
constexpr double R[5] = {-0.48672575865218401848E+0, 0.13079485869097804016E+2, -0.10196490580880537526E+3,
                         0.34765409106507813131E+3, 0.34958981245219347820E-3};
constexpr double S[4] = {-0.25579105509976461286E+2, 0.21257260432226544008E+3, -0.61069018684944109624E+3,
                         0.42269668805777760407E+3};
constexpr double T[6] = {0.16125990452916363814E-9, 0.25051878502858255354E-7, 0.27557319615147964774E-5,
                         0.19841269840928373686E-3, 0.83333333333334751799E-2, 0.16666666666666666446E+0};
constexpr double ESTM[6] = {5.20583E1, 5.7607E0, 2.7782E0, 1.44303E1, 1.853004E2, 9.3715E0};
constexpr double ESTF[7] = {4.18341E1, 7.1075E0, 6.4306E0, 4.25110E1, 1.35633E0, 8.45096E1, 2.0E1};
constexpr double A = 0.11593151565841244881;  // ln 2 - Euler's constant
constexpr double D = 0.797884560802865364;    // sqrt(2 / pi)
constexpr double EPS = 2.22E-16, SQXMIN = 1.49E-154, XINF = 1.79E+308, XMIN = 2.23E-308, XMAX = 705.342;
constexpr double TINYX = 1.0E-10;

}  // namespace

// Works on enu, the order folded into [-1/2, 1/2]. The middle ranges of x yield bk1 = K(enu) and
// bk2 = K(enu + 1), and one shared tail climbs to order alpha + nb - 1; tiny and huge x fill bk
// themselves. *ncalc is made negative ahead of steps that can fail, so a bare return there reports
// failure.
void bessel_k(double x, double alpha, long nb, long ize, double* bk, long* ncalc) {
    const double ex = x;
    double enu = alpha;
    *ncalc = std::min(nb, 0L) - 2;
    if (ize == 1 && ex > XMAX) {
        // Unscaled K underflows beyond XMAX.
        for (long i = 0; i < nb; ++i) bk[i] = 0.0;
        *ncalc = nb;
        return;
    }
    // The negated conjunction also refuses a NaN that reaches it. *ncalc keeps its negative
    // preset, -2 for nb >= 0.
    if (!(nb > 0 && enu >= 0.0 && enu < 1.0 && ize >= 1 && ize <= 2 && ex > 0.0)) {
        mtherr_no_arg("bessel_k", kDomain);
        return;
    }
    long k = 0;
    // The square of a smaller order would fall below the normal range.
    if (enu < SQXMIN) enu = 0.0;
    // K is even in its order, so alpha = 0.75 becomes enu = -0.25 with k = 1: bk1 is K(0.25),
    // which was not asked for, and bk2 is K(0.75), the first wanted value.
    if (enu > 0.5) {
        k = 1;
        enu -= 1.0;
    }
    double twonu = enu + enu;
    const long iend = nb + k - 1;
    double c = enu * enu;
    double d3 = -c;
    double bk1 = 0.0, bk2 = 0.0, wminf = 0.0, ratio = 0.0;
    // Fill the ratios K(alpha + i) / K(alpha + i - 1) from position j on and turn them into values.
    const auto fromRatios = [&](long first) {
        for (long i = first; i <= nb; ++i) {
            // Dividing XINF keeps the test itself from overflowing. On a stop *ncalc still names
            // the last finished order, and the entries from here on remain ratios.
            if (bk[i - 2] >= XINF / bk[i - 1]) return;
            bk[i - 1] = bk[i - 2] * bk[i - 1];
            *ncalc = i;
        }
    };

    if (ex <= 1.0) {
        // P0 = Gamma(1 + nu) (2/x)^nu, Q0 = Gamma(1 - nu) (x/2)^nu.
        double d1 = 0.0, d2 = P[0], t1 = 1.0, t2 = Q[0];
        // Even and odd powers of enu are summed apart, so d2 + d1 and t2 + t1 give the polynomials
        // at enu, and d2 - d1 and t2 - t1 give them at -enu: one pass serves P0 and Q0.
        for (int i = 2; i <= 7; i += 2) {
            d1 = c * d1 + P[i - 1];
            d2 = c * d2 + P[i];
            t1 = c * t1 + Q[i - 1];
            t2 = c * t2 + Q[i];
        }
        d1 = enu * d1;
        t1 = enu * t1;
        double f1 = std::log(ex);
        double f0 = A + enu * (P[7] - enu * (d1 + d2) / (t1 + t2)) - f1;
        double q0 = std::exp(-enu * (A - enu * (P[7] + enu * (d1 - d2) / (t1 - t2)) - f1));
        f1 = enu * f0;
        double p0 = std::exp(f1);
        // F0.
        d1 = R[4];
        t1 = 1.0;
        for (int i = 0; i < 4; ++i) {
            d1 = c * d1 + R[i];
            t1 = c * t1 + S[i];
        }
        // sinh(f1) / enu is 0 / 0 at enu = 0, so small f1 uses f0 times the series of sinh(f1) /
        // f1. Otherwise |f1| > 0.5 guarantees a nonzero enu.
        if (std::fabs(f1) <= 0.5) {
            f1 *= f1;
            d2 = 0.0;
            for (int i = 0; i < 6; ++i) d2 = f1 * d2 + T[i];
            d2 = f0 + f0 * f1 * d2;
        } else {
            d2 = std::sinh(f1) / enu;
        }
        f0 = d2 - enu * d1 / (t1 * p0);
        if (ex <= TINYX) {
            // K(alpha, x) and x K(alpha + 1, x) / K(alpha, x) directly.
            bk[0] = f0 + ex * f0;
            if (ize == 1) bk[0] -= ex * bk[0];
            // ratio holds x K(nu + 1) / K(nu), which stays finite where the quotient may not;
            // comparing it with x XINF checks that before the division by x. From the next order
            // on it is twice the order.
            ratio = p0 / f0;
            c = ex * XINF;
            if (k != 0) {
                *ncalc = -1;
                if (bk[0] >= c / ratio) return;
                bk[0] = ratio * bk[0] / ex;
                twonu += 2.0;
                ratio = twonu;
            }
            *ncalc = 1;
            if (nb == 1) return;
            *ncalc = -1;
            for (long i = 2; i <= nb; ++i) {
                if (ratio >= c) return;
                bk[i - 1] = ratio / ex;
                twonu += 2.0;
                ratio = twonu;
            }
            *ncalc = 1;
            fromRatios(2);
            return;
        }
        // 1e-10 < x <= 1: the series.
        c = 1.0;
        const double x2by4 = ex * ex / 4.0;
        p0 *= 0.5;
        q0 *= 0.5;
        d1 = -1.0;
        d2 = 0.0;
        bk1 = 0.0;
        bk2 = 0.0;
        f1 = f0;
        const double f2 = p0;
        double tt1, tt2;
        // On pass i, d2 = i, d3 = i^2 - enu^2 (0.9375, then 3.9375 for enu = 0.25) and c = (x^2 /
        // 4)^i / i!. Both sums must settle before the loop ends.
        do {
            d1 += 2.0;
            d2 += 1.0;
            d3 = d1 + d3;
            c = x2by4 * c / d2;
            f0 = (d2 * f0 + p0 + q0) / d3;
            p0 /= d2 - enu;
            q0 /= d2 + enu;
            tt1 = c * f0;
            tt2 = c * (p0 - d2 * f0);
            bk1 += tt1;
            bk2 += tt2;
        } while (std::fabs(tt1 / (f1 + bk1)) > EPS || std::fabs(tt2 / (f2 + bk2)) > EPS);
        bk1 = f1 + bk1;
        bk2 = 2.0 * (f2 + bk2) / ex;
        if (ize == 2) {
            d1 = std::exp(ex);
            bk1 *= d1;
            bk2 *= d1;
        }
        wminf = ESTF[0] * ex + ESTF[1];
    } else if (EPS * ex > 1.0) {
        // x > 1 / EPS.
        *ncalc = nb;
        // Only ize = 2 gets here, as plain K returned zeros above XMAX. The leading term sqrt(pi /
        // (2x)) does not depend on the order.
        bk1 = 1.0 / (D * std::sqrt(ex));
        for (long i = 0; i < nb; ++i) bk[i] = bk1;
        return;
    } else {
        const double twox = ex + ex;
        double blpha = 0.0;
        ratio = 0.0;
        if (ex <= 4.0) {
            // K(alpha + 1, x) / K(alpha, x) by a continued fraction, 1 < x <= 4.
            double d2 = std::trunc(ESTM[0] / ex + ESTM[1]);
            long m = static_cast<long>(d2);
            double d1 = d2 + d2;
            d2 -= 0.5;
            d2 *= d2;
            // Runs from the tail to the front, d2 stepping from (m - 0.5)^2 down to 0.25. For enu
            // = 0.5 the last numerator 0.25 - enu^2 is 0, so ratio = 0 and bk2 / bk1 becomes 1 +
            // 1/x, the exact K(1.5) / K(0.5).
            for (long i = 2; i <= m; ++i) {
                d1 -= 2.0;
                d2 -= d1;
                ratio = (d3 + d2) / (twox + d1 - ratio);
            }
            // I(|alpha|, x) and I(|alpha| + 1, x) by backward recurrence, K(alpha, x) from the Wronskian.
            d2 = std::trunc(ESTM[2] * ex + ESTM[3]);
            m = static_cast<long>(d2);
            // c and d3 change meaning here, from enu^2 and -enu^2 to |enu| and 2 |enu|. The
            // continued fraction above needs the old d3 and must stay ahead of this.
            c = std::fabs(enu);
            d3 = c + c;
            d1 = d3 - 1.0;
            // The start values set an arbitrary scale that f0, f1, f2 and blpha share; it cancels
            // in the quotient that forms bk1. Starting this low leaves room for growth.
            double f1 = XMIN;
            double f0 = (2.0 * (c + d2) / ex + 0.5 * ex / (c + d2 + 1.0)) * XMIN;
            for (long i = 3; i <= m; ++i) {
                d2 -= 1.0;
                double f2 = (d3 + d2 + d2) * f0;
                blpha = (1.0 + d1 / d2) * (f2 + blpha);
                f2 = f2 / ex + f1;
                f1 = f0;
                f0 = f2;
            }
            f1 = (d3 + 2.0) * f0 / ex + f1;
            d1 = 0.0;
            double t1 = 1.0;
            for (int i = 0; i < 7; ++i) {
                d1 = c * d1 + P[i];
                t1 = c * t1 + Q[i];
            }
            const double p0 = std::exp(c * (A + c * (P[7] - c * d1 / t1) - std::log(ex))) / ex;
            const double f2 = (c + 0.5 - ratio) * f1 / ex;
            bk1 = p0 + (d3 * f0 - f2 + f0 + blpha) / (f2 + f1 + f0) * p0;
            if (ize == 1) bk1 *= std::exp(-ex);
            wminf = ESTF[2] * ex + ESTF[3];
        } else {
            // K(alpha, x) and K(alpha + 1, x) / K(alpha, x) by backward recurrence, x > 4.
            double dm = std::trunc(ESTM[4] / ex + ESTM[5]);
            const long m = static_cast<long>(dm);
            double d2 = dm - 0.5;
            d2 *= d2;
            double d1 = dm + dm;
            for (long i = 2; i <= m; ++i) {
                dm -= 1.0;
                d1 -= 2.0;
                d2 -= d1;
                ratio = (d3 + d2) / (twox + d1 - ratio);
                blpha = (ratio + ratio * blpha) / dm;
            }
            bk1 = 1.0 / ((D + D * blpha) * std::sqrt(ex));
            if (ize == 1) bk1 *= std::exp(-ex);
            // x - |x - 20| is 2x - 20 below 20 and 20 from there on, so the order limit levels off
            // at 1.35633 * 20 + 84.5096, about 111.6.
            wminf = ESTF[4] * (ex - std::fabs(ex - ESTF[6])) + ESTF[5];
        }
        // K(alpha + 1, x) from K(alpha, x) and their ratio.
        bk2 = bk1 + bk1 * (enu + 0.5 - ratio) / ex;
    }

    // K(alpha + i, x) for i = 0 .. ncalc - 1 by upward recurrence while it keeps its accuracy, then ratios.
    *ncalc = nb;
    bk[0] = bk1;
    if (iend == 0) return;
    // j is the 1-based slot of bk2: with k = 0 that is bk[1], with k = 1 bk2 replaces the K(enu)
    // just stored in bk[0].
    long j = 2 - k;
    if (j > 0) bk[j - 1] = bk2;
    if (iend == 1) return;
    long m = std::min(static_cast<long>(wminf - enu), iend);
    long itemp = 1;
    for (long i = 2; i <= m; ++i) {
        const double t1 = bk1;
        bk1 = bk2;
        twonu += 2.0;
        if (ex < 1.0 ? bk1 >= (XINF / twonu) * ex : bk1 / ex >= XINF / twonu) break;
        bk2 = twonu / ex * bk1 + t1;
        itemp = i;
        ++j;
        if (j > 0) bk[j - 1] = bk2;
    }
    m = itemp;
    if (m == iend) return;
    ratio = bk2 / bk1;
    const long mplus1 = m + 1;
    *ncalc = -1;
    // Past the accuracy limit the recurrence carries ratios of neighbouring orders instead of
    // values, r = 2 nu / x + 1 / r.
    for (long i = mplus1; i <= iend; ++i) {
        twonu += 2.0;
        ratio = twonu / ex + 1.0 / ratio;
        ++j;
        if (j > 1) {
            bk[j - 1] = ratio;
        } else {
            if (bk2 >= XINF / ratio) return;
            bk2 *= ratio;
        }
    }
    *ncalc = std::max(mplus1 - k, 1L);
    if (*ncalc == 1) bk[0] = bk2;
    if (nb == 1) return;
    // With x = 0.5, alpha = 0.25 and nb = 40 the limit is 28.02 - 0.25, so m = 27: bk[0] to bk[27]
    // hold values, and bk[28] to bk[39] hold ratios until this call multiplies them up.
    fromRatios(*ncalc + 1);
}

// The caller recognises a failed allocation by the empty vector. A count of zero or less also
// gives an empty one, without a report.
std::vector<double> bessel_k_workspace(long n) {
    try {
        return std::vector<double>(static_cast<std::size_t>(std::max(n, 0L)), 0.0);
    } catch (const std::bad_alloc&) {
        mtherr_no_arg("allocation", kUnknown);
        return {};
    }
}

double netlib_bessel_K(double x, double alpha, double expo) {
    if (std::isnan(x) || std::isnan(alpha)) return x + alpha;
    if (x < 0.0) {
        mtherr_no_arg("netlib_bessel_K", kDomain);
        return std::nan("");
    }
    const long ize = static_cast<long>(expo);
    if (alpha < 0.0) alpha = -alpha;
    // For alpha = 2.75, nb = 3 and alpha drops to 0.75, so bk receives the orders 0.75, 1.75 and
    // 2.75 and the last entry is the answer.
    const long nb = 1 + static_cast<long>(std::floor(alpha));  // nb - 1 <= alpha < nb
    alpha -= static_cast<double>(nb - 1);
    std::vector<double> bk = bessel_k_workspace(nb);
    if (bk.empty()) return std::nan("");
    long ncalc = 0;
    bessel_k(x, alpha, nb, ize, bk.data(), &ncalc);
    if (ncalc != nb) mtherr_no_arg("netlib_bessel_K", ncalc < 0 ? kTotalLoss : kPartialLoss);
    return bk[static_cast<std::size_t>(nb - 1)];
}

}  // namespace norvatek::cephes
