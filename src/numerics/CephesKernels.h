#pragma once
// The gamma, incomplete gamma, incomplete beta, error-function and normal kernels shared by the
// special-function library (numerics/GammaBetaErf.h) and the `Statistics` functions
// (numerics/Statistics.h). The two differ only in their machine constants, a few switch points and how
// they report a failure, which the Policy supplies:
//
//   static constexpr double machep, maxlog, minlog;   precision and exponent limits
//   static constexpr double ndtriSqrt2Pi;             sqrt(2 pi) of the central normal quantile
//   static constexpr double ndtrSplit;                |x / sqrt 2| below which ndtr uses erf
//   static constexpr bool erfcUsesExpx2;              exp(-x^2) without cancellation in x^2
//   static double gammaPole(double arg);              Gamma at a pole below -33: the value returned
//   static double gammaSineZero(double sign);         the reflection's sine factor is 0
//   static double gammaZero(double arg);              Gamma at 0 or a pole from -1 to -33
//   static double lgamPole(double input);             ln Gamma at a pole below -34 (or a zero sine)
//   static double lgamZero(double input);             ln Gamma at 0 or a pole from -1 to -34
//   static double lgamHuge(double sign);              ln Gamma above 2.556348e305
//   static void igamUnderflow();                      the series of P(a, x) underflows
//   static double incbetDomain();                     a, b <= 0 or x outside [0, 1]
//   static double ndtriDomain(double y, bool low);    y <= 0 (low) or y >= 1
//
// Header-only, so that users below the numerical library in the building order can use it too.

#include <cmath>
#include <limits>

#include "numerics/CephesCoefficients.h"
#include "numerics/Polynomials.h"

namespace norvatek::cephes {

template <class Policy>
struct Kernels {
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    static constexpr double kPi = 3.141592653589793;
    static constexpr double kMaxGam = 171.6243769563027;
    static constexpr double kMaxStir = 143.01608;
    static constexpr double kMaxLgm = 2.556348e305;
    static constexpr double kSqrtTwoPi = 2.5066282746310007;
    static constexpr double kLnSqrtTwoPi = 0.9189385332046728;
    static constexpr double kLnPi = 1.1447298858494002;
    static constexpr double kEuler = 0.5772156649015329;
    static constexpr double kBig = 4.503599627370496e15;  // 2^52
    static constexpr double kBigInv = 2.22044604925031308085e-16;
    // Steps of the continued fraction of igamc. Near x = a it needs about 9 a^(1/3) steps, so this reaches
    // a of about 1e12, where the cancellation in ln Gamma(a) already leaves few correct digits; for larger
    // arguments the iteration may stall without ever meeting its tolerance, so it ends with NaN.
    static constexpr long kIgamcMaxSteps = 100000;

    // Sign of the last gamma value (+1 or -1).
    static inline thread_local long sign = 1;

    static double stirf(double x) {
        namespace c = coefficients;
        if (x >= kMaxGam) return kInf;
        double w = 1.0 / x;
        w = 1.0 + w * polevl(w, c::gamma_STIR);
        double y = std::exp(x);
        if (x > kMaxStir) {
            // x^(x - 0.5) in two halves, so that neither overflows.
            const double v = std::pow(x, 0.5 * x - 0.25);
            y = v * (v / y);
        } else {
            y = std::pow(x, x - 0.5) / y;
        }
        return kSqrtTwoPi * y * w;
    }

    static double gamma(double x) {
        namespace c = coefficients;
        sign = 1;
        if (std::isnan(x)) return x;
        if (x == kInf) return x;
        if (x == -kInf) return kNaN;
        const double q = std::fabs(x);
        if (q > 33.0) {
            if (x >= 0.0) return stirf(x);
            double p = std::floor(q);
            if (p == q) return Policy::gammaPole(x);
            if ((static_cast<long>(p) & 1) == 0) sign = -1;
            double z = q - p;
            if (z > 0.5) {
                p += 1.0;
                z = q - p;
            }
            z = q * std::sin(kPi * z);
            if (z == 0.0) return Policy::gammaSineZero(static_cast<double>(sign));
            return sign * kPi / (std::fabs(z) * stirf(q));
        }
        double z = 1.0;
        while (x >= 3.0) {
            x -= 1.0;
            z *= x;
        }
        while (x < 0.0) {
            if (x > -1e-9) return z / ((1.0 + kEuler * x) * x);
            z /= x;
            x += 1.0;
        }
        while (x < 2.0) {
            if (x == 0.0) return Policy::gammaZero(x);
            if (x < 1e-9) return z / ((1.0 + kEuler * x) * x);
            z /= x;
            x += 1.0;
        }
        if (x == 2.0) return z;
        x -= 2.0;
        return z * polevl(x, c::gamma_P) / polevl(x, c::gamma_Q);
    }

    static double lgam(double x) {
        namespace c = coefficients;
        sign = 1;
        if (std::isnan(x)) return x;
        if (std::isinf(x)) return kInf;
        const double input = x;
        if (x < -34.0) {
            const double q = -x;
            const double w = lgam(q);
            double p = std::floor(q);
            if (p == q) return Policy::lgamPole(input);
            sign = (static_cast<long>(p) & 1) == 0 ? -1 : 1;
            double z = q - p;
            if (z > 0.5) {
                p += 1.0;
                z = p - q;
            }
            z = q * std::sin(kPi * z);
            if (z == 0.0) return Policy::lgamPole(input);
            return kLnPi - std::log(z) - w;
        }
        if (x < 13.0) {
            double z = 1.0, p = 0.0, u = x;
            while (u >= 3.0) {
                p -= 1.0;
                u = x + p;
                z *= u;
            }
            while (u < 2.0) {
                if (u == 0.0) return Policy::lgamZero(input);
                z /= u;
                p += 1.0;
                u = x + p;
            }
            if (z < 0.0) {
                sign = -1;
                z = -z;
            } else {
                sign = 1;
            }
            if (u == 2.0) return std::log(z);
            p -= 2.0;
            x = x + p;
            return std::log(z) + x * polevl(x, c::lgam_B) / p1evl(x, c::lgam_C);
        }
        if (x > kMaxLgm) return Policy::lgamHuge(static_cast<double>(sign));
        double q = (x - 0.5) * std::log(x) - x + kLnSqrtTwoPi;
        if (x > 1.0e8) return q;
        const double p = 1.0 / (x * x);
        if (x >= 1000.0) {
            q += ((7.9365079365079365079365e-4 * p - 2.7777777777777777777778e-3) * p +
                  0.0833333333333333333333) /
                 x;
        } else {
            q += polevl(p, c::lgam_A) / x;
        }
        return q;
    }

    static double igam(double a, double x) {
        if (x <= 0.0 || a <= 0.0) return 0.0;
        if (x > 1.0 && x > a) return 1.0 - igamc(a, x);
        double ax = a * std::log(x) - x - lgam(a);
        if (ax < -Policy::maxlog) {
            Policy::igamUnderflow();
            return 0.0;
        }
        ax = std::exp(ax);
        double r = a, cc = 1.0, ans = 1.0;
        do {
            r += 1.0;
            cc *= x / r;
            ans += cc;
        } while (cc / ans > Policy::machep);
        return ans * ax / a;
    }

    static double igamc(double a, double x) {
        if (x <= 0.0 || a <= 0.0) return 1.0;
        if (x < 1.0 || x < a) return 1.0 - igam(a, x);
        if (x == kInf) return 0.0;
        double ax = a * std::log(x) - x - lgam(a);
        if (ax < -Policy::maxlog) return 0.0;
        ax = std::exp(ax);
        double y = 1.0 - a, z = x + y + 1.0, cc = 0.0;
        double pkm2 = 1.0, qkm2 = x, pkm1 = x + 1.0, qkm1 = z * x;
        double ans = pkm1 / qkm1, t;
        long steps = 0;
        do {
            if (++steps > kIgamcMaxSteps) return kNaN;
            cc += 1.0;
            y += 1.0;
            z += 2.0;
            const double yc = y * cc;
            const double pk = pkm1 * z - pkm2 * yc;
            const double qk = qkm1 * z - qkm2 * yc;
            if (qk != 0.0) {
                const double r = pk / qk;
                t = std::fabs((ans - r) / r);
                ans = r;
            } else {
                t = 1.0;
            }
            pkm2 = pkm1;
            pkm1 = pk;
            qkm2 = qkm1;
            qkm1 = qk;
            if (std::fabs(pk) > kBig) {
                pkm2 *= kBigInv;
                pkm1 *= kBigInv;
                qkm2 *= kBigInv;
                qkm1 *= kBigInv;
            }
        } while (t > Policy::machep);
        return ans * ax;
    }

    static double pseries(double a, double b, double x) {
        const double ai = 1.0 / a;
        double u = (1.0 - b) * x;
        double v = u / (a + 1.0);
        const double t1 = v;
        double t = u;
        double n = 2.0;
        double s = 0.0;
        const double z = Policy::machep * ai;
        while (std::fabs(v) > z) {
            u = (n - b) * x / n;
            t *= u;
            v = t / (a + n);
            s += v;
            n += 1.0;
        }
        s += t1;
        s += ai;
        u = a * std::log(x);
        if ((a + b) < kMaxGam && std::fabs(u) < Policy::maxlog) {
            t = gamma(a + b) / (gamma(a) * gamma(b));
            return s * t * std::pow(x, a);
        }
        t = lgam(a + b) - lgam(a) - lgam(b) + u + std::log(s);
        return t < Policy::minlog ? 0.0 : std::exp(t);
    }

    // The two continued fractions of the incomplete beta integral: incbcf in x, incbd in x/(1 - x).
    static double incbcf(double a, double b, double x) { return fraction(a, x, a + b, b - 1.0, 1.0, -1.0); }
    static double incbd(double a, double b, double x) {
        return fraction(a, x / (1.0 - x), b - 1.0, a + b, -1.0, 1.0);
    }

    static double incbet(double aa, double bb, double xx) {
        if (aa <= 0.0 || bb <= 0.0) return Policy::incbetDomain();
        if (xx <= 0.0 || xx >= 1.0) {
            if (xx == 0.0) return 0.0;
            if (xx == 1.0) return 1.0;
            return Policy::incbetDomain();
        }
        if (bb * xx <= 1.0 && xx <= 0.95) return pseries(aa, bb, xx);
        double w = 1.0 - xx;
        double a, b, x, xc;
        const bool swapped = xx > aa / (aa + bb);
        if (swapped) {
            a = bb;
            b = aa;
            xc = xx;
            x = w;
        } else {
            a = aa;
            b = bb;
            xc = w;
            x = xx;
        }
        double t;
        if (swapped && b * x <= 1.0 && x <= 0.95) {
            t = pseries(a, b, x);
        } else {
            double y = x * (a + b - 2.0) - (a - 1.0);
            w = y < 0.0 ? incbcf(a, b, x) : incbd(a, b, x) / xc;
            y = a * std::log(x);
            t = b * std::log(xc);
            if ((a + b) < kMaxGam && std::fabs(y) < Policy::maxlog && std::fabs(t) < Policy::maxlog) {
                t = std::pow(xc, b);
                t *= std::pow(x, a);
                t /= a;
                t *= w;
                t *= gamma(a + b) / (gamma(a) * gamma(b));
            } else {
                y += t + lgam(a + b) - lgam(a) - lgam(b);
                y += std::log(w / a);
                t = y < Policy::minlog ? 0.0 : std::exp(y);
            }
        }
        if (swapped) t = t <= Policy::machep ? 1.0 - Policy::machep : 1.0 - t;
        return t;
    }

    // exp(x^2) (sign > 0) or exp(-x^2) (sign < 0), with x = m + f, m a multiple of 1/128 so that m^2 is
    // exact.
    static double expx2(double x, int sign) {
        constexpr double m128 = 128.0, minv = 0.0078125;
        x = std::fabs(x);
        if (sign < 0) x = -x;
        const double m = minv * std::floor(m128 * x + 0.5);
        const double f = x - m;
        double u = m * m;
        double u1 = 2.0 * m * f + f * f;
        if (sign < 0) {
            u = -u;
            u1 = -u1;
        }
        if (u + u1 > Policy::maxlog) return kInf;
        return std::exp(u) * std::exp(u1);
    }

    static double erf(double x) {
        namespace c = coefficients;
        if (std::fabs(x) > 1.0) return 1.0 - erfc(x);
        const double z = x * x;
        return x * polevl(z, c::erf_T) / p1evl(z, c::erf_U);
    }

    static double erfc(double a) {
        namespace c = coefficients;
        const double x = std::fabs(a);
        if (x < 1.0) return 1.0 - erf(a);
        if (-a * a < -Policy::maxlog) return a < 0.0 ? 2.0 : 0.0;
        const double z = Policy::erfcUsesExpx2 ? expx2(a, -1) : std::exp(-a * a);
        double p, q;
        if (x < 8.0) {
            p = polevl(x, c::erfc_P);
            q = p1evl(x, c::erfc_Q);
        } else {
            p = polevl(x, c::erfc_R);
            q = p1evl(x, c::erfc_S);
        }
        double y = (z * p) / q;
        if (a < 0.0) y = 2.0 - y;
        if (y == 0.0) return a < 0.0 ? 2.0 : 0.0;
        return y;
    }

    static double ndtr(double a) {
        constexpr double sqrth = 0.7071067811865476;
        const double x = a * sqrth;
        const double z = std::fabs(x);
        if (z < Policy::ndtrSplit) return 0.5 + 0.5 * erf(x);
        const double y = 0.5 * erfc(z);
        return x > 0.0 ? 1.0 - y : y;
    }

    static double ndtri(double y0) {
        namespace c = coefficients;
        constexpr double expMinus2 = 0.1353352832366127;
        if (y0 <= 0.0) return Policy::ndtriDomain(y0, true);
        if (y0 >= 1.0) return Policy::ndtriDomain(y0, false);
        bool negate = true;
        double y = y0;
        if (y > 1.0 - expMinus2) {
            y = 1.0 - y;
            negate = false;
        }
        if (y > expMinus2) {
            y = y - 0.5;
            const double y2 = y * y;
            const double x = y + y * (y2 * polevl(y2, c::ndtri_P0) / p1evl(y2, c::ndtri_Q0));
            return x * Policy::ndtriSqrt2Pi;
        }
        double x = std::sqrt(-2.0 * std::log(y));
        const double x0 = x - std::log(x) / x;
        const double z = 1.0 / x;
        const double x1 = x < 8.0 ? z * polevl(z, c::ndtri_P1) / p1evl(z, c::ndtri_Q1)
                                  : z * polevl(z, c::ndtri_P2) / p1evl(z, c::ndtri_Q2);
        x = x0 - x1;
        return negate ? -x : x;
    }

private:
    // Continued fraction with partial numerators -(w k1 k2)/(k3 k4) and (w k5 k6)/(k7 k8); k2 and k6 move
    // by step2 and step6 each step. At most 300 steps, stopping at a relative change below 3 machep.
    static double fraction(double a, double w, double k2, double k6, double step2, double step6) {
        double k1 = a, k3 = a, k4 = a + 1.0, k5 = 1.0, k7 = a + 1.0, k8 = a + 2.0;
        double pkm2 = 0.0, qkm2 = 1.0, pkm1 = 1.0, qkm1 = 1.0, ans = 1.0, r = 1.0;
        const double thresh = 3.0 * Policy::machep;
        auto apply = [&](double xk) {
            const double pk = pkm1 + pkm2 * xk;
            const double qk = qkm1 + qkm2 * xk;
            pkm2 = pkm1;
            pkm1 = pk;
            qkm2 = qkm1;
            qkm1 = qk;
        };
        for (int n = 0; n < 300; ++n) {
            apply(-(w * k1 * k2) / (k3 * k4));
            apply((w * k5 * k6) / (k7 * k8));
            if (qkm1 != 0.0) r = pkm1 / qkm1;
            double t;
            if (r != 0.0) {
                t = std::fabs((ans - r) / r);
                ans = r;
            } else {
                t = 1.0;
            }
            if (t < thresh) return ans;
            k1 += 1.0;
            k2 += step2;
            k3 += 2.0;
            k4 += 2.0;
            k5 += 1.0;
            k6 += step6;
            k7 += 2.0;
            k8 += 2.0;
            if (std::fabs(qkm1) + std::fabs(pkm1) > kBig) {
                pkm2 *= kBigInv;
                pkm1 *= kBigInv;
                qkm2 *= kBigInv;
                qkm1 *= kBigInv;
            }
            if (std::fabs(qkm1) < kBigInv || std::fabs(pkm1) < kBigInv) {
                pkm2 *= kBig;
                pkm1 *= kBig;
                qkm2 *= kBig;
                qkm1 *= kBig;
            }
        }
        return ans;
    }
};

}  // namespace norvatek::cephes
