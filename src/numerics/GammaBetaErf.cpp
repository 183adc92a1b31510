#include "numerics/GammaBetaErf.h"

#include <cmath>
#include <limits>

#include "numerics/CephesCoefficients.h"
#include "numerics/MathLib.h"

namespace norvatek::cephes {
namespace {

namespace c = coefficients;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMaxStir = 143.01608;
constexpr double kMaxLgm = 2.556348e305;
// Rescaling of the continued fractions: 2^52 and 2^-52.
constexpr double kBig = 4.503599627370496e15;
constexpr double kBigInv = 2.22044604925031308085e-16;

}  // namespace

// --- gamma family ---------------------------------------------------------------------------------------

double stirf(double x) {
    if (x >= MAXGAM) return kInf;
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
    return SQTPI * y * w;
}

double gamma(double x) {
    sgngam = 1;
    if (std::isnan(x)) return x;
    if (x == kInf) return x;
    if (x == -kInf) return kNaN;
    const double q = std::fabs(x);
    if (q > 33.0) {
        if (x >= 0.0) return stirf(x);
        double p = std::floor(q);
        if (p == q) {
            mtherr_with_arg("gamma", kDomain, x);
            return kNaN;
        }
        const long i = static_cast<long>(p);
        if ((i & 1) == 0) sgngam = -1;
        double z = q - p;
        if (z > 0.5) {
            p += 1.0;
            z = q - p;
        }
        z = q * std::sin(PI * z);
        if (z == 0.0) return sgngam * kInf;
        z = std::fabs(z);
        z = PI / (z * stirf(q));
        return sgngam * z;
    }
    double z = 1.0;
    while (x >= 3.0) {
        x -= 1.0;
        z *= x;
    }
    bool small = false;
    while (x < 0.0) {
        if (x > -1e-9) {
            small = true;
            break;
        }
        z /= x;
        x += 1.0;
    }
    while (!small && x < 2.0) {
        if (x < 1e-9) {
            small = true;
            break;
        }
        z /= x;
        x += 1.0;
    }
    if (small) {
        if (x == 0.0) {
            mtherr_with_arg("gamma", kDomain, x);
            return kNaN;
        }
        return z / ((1.0 + EULER * x) * x);
    }
    if (x == 2.0) return z;
    x -= 2.0;
    return z * polevl(x, c::gamma_P) / polevl(x, c::gamma_Q);
}

double lgam(double x) {
    sgngam = 1;
    if (std::isnan(x)) return x;
    if (std::isinf(x)) return kInf;
    const double input = x;
    if (x < -34.0) {
        const double q = -x;
        const double w = lgam(q);
        double p = std::floor(q);
        if (p == q) {
            mtherr_with_arg("lgam", kSingularity, input);
            return kInf;
        }
        const long i = static_cast<long>(p);
        sgngam = (i & 1) == 0 ? -1 : 1;
        double z = q - p;
        if (z > 0.5) {
            p += 1.0;
            z = p - q;
        }
        z = q * std::sin(PI * z);
        if (z == 0.0) {
            mtherr_with_arg("lgam", kSingularity, input);
            return kInf;
        }
        return LOGPI - std::log(z) - w;
    }
    if (x < 13.0) {
        double z = 1.0, p = 0.0, u = x;
        while (u >= 3.0) {
            p -= 1.0;
            u = x + p;
            z *= u;
        }
        while (u < 2.0) {
            if (u == 0.0) {
                mtherr_with_arg("lgam", kSingularity, input);
                return kInf;
            }
            z /= u;
            p += 1.0;
            u = x + p;
        }
        if (z < 0.0) {
            sgngam = -1;
            z = -z;
        } else {
            sgngam = 1;
        }
        if (u == 2.0) return std::log(z);
        p -= 2.0;
        x = x + p;
        p = x * polevl(x, c::lgam_B) / p1evl(x, c::lgam_C);
        return std::log(z) + p;
    }
    if (x > kMaxLgm) return sgngam * kInf;
    double q = (x - 0.5) * std::log(x) - x + LS2PI;
    if (x > 1.0e8) return q;
    const double p = 1.0 / (x * x);
    if (x >= 1000.0) {
        q +=
            ((7.9365079365079365079365e-4 * p - 2.7777777777777777777778e-3) * p + 0.0833333333333333333333) /
            x;
    } else {
        q += polevl(p, c::lgam_A) / x;
    }
    return q;
}

double lgam_alias(double x) {
    return lgam(x);
}

double psi(double x) {
    bool negative = false;
    double nz = 0.0;
    if (x <= 0.0) {
        negative = true;
        const double q = x;
        double p = std::floor(q);
        if (p == q) {
            mtherr_with_arg("psi", kSingularity, x);
            return MAXNUM;
        }
        nz = q - p;
        if (nz != 0.5) {
            if (nz > 0.5) {
                p += 1.0;
                nz = q - p;
            }
            nz = PI / std::tan(PI * nz);
        } else {
            nz = 0.0;
        }
        x = 1.0 - x;
    }
    double y;
    if (x <= 10.0 && x == std::floor(x)) {
        y = 0.0;
        const long n = static_cast<long>(x);
        for (long i = 1; i < n; ++i) y += 1.0 / static_cast<double>(i);
        y -= EULER;
    } else {
        double s = x, w = 0.0;
        while (s < 10.0) {
            w += 1.0 / s;
            s += 1.0;
        }
        if (s < 1.0e17) {
            const double z = 1.0 / (s * s);
            y = z * polevl(z, c::psi_A);
        } else {
            y = 0.0;
        }
        y = std::log(s) - (0.5 / s) - y - w;
    }
    if (negative) y -= nz;
    return y;
}

// --- incomplete gamma -------------------------------------------------------------------------------------

double igamc(double a, double x) {
    if (x <= 0.0 || a <= 0.0) return 1.0;
    if (x < 1.0 || x < a) return 1.0 - igam(a, x);
    if (x == kInf) return 0.0;
    double ax = a * std::log(x) - x - lgam(a);
    if (ax < -MAXLOG) return 0.0;
    ax = std::exp(ax);
    double y = 1.0 - a, z = x + y + 1.0, cc = 0.0;
    double pkm2 = 1.0, qkm2 = x, pkm1 = x + 1.0, qkm1 = z * x;
    double ans = pkm1 / qkm1, t;
    do {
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
    } while (t > MACHEP);
    return ans * ax;
}

double igam(double a, double x) {
    if (x <= 0.0 || a <= 0.0) return 0.0;
    if (x > 1.0 && x > a) return 1.0 - igamc(a, x);
    double ax = a * std::log(x) - x - lgam(a);
    if (ax < -MAXLOG) {
        mtherr_no_arg("igam", kUnderflow);
        return 0.0;
    }
    ax = std::exp(ax);
    double r = a, cc = 1.0, ans = 1.0;
    do {
        r += 1.0;
        cc *= x / r;
        ans += cc;
    } while (cc / ans > MACHEP);
    return ans * ax / a;
}

double igami(double a, double y0) {
    double x0 = MAXNUM, yl = 0.0, x1 = 0.0, yh = 1.0;
    const double dithresh = 5.0 * MACHEP;
    double d = 1.0 / (9.0 * a);
    double y = 1.0 - d - ndtri(y0) * std::sqrt(d);
    double x = a * y * y * y;
    const double lgm = lgam(a);
    bool newtonConverged = false;
    for (int i = 0; i < 10; ++i) {
        if (x > x0 || x < x1) break;
        y = igamc(a, x);
        if (y < yl || y > yh) break;
        if (y < y0) {
            x0 = x;
            yl = y;
        } else {
            x1 = x;
            yh = y;
        }
        d = (a - 1.0) * std::log(x) - x - lgm;
        if (d < -MAXLOG) break;
        d = -std::exp(d);
        d = (y - y0) / d;
        if (std::fabs(d / x) < MACHEP) {
            newtonConverged = true;
            break;
        }
        x = x - d;
    }
    if (newtonConverged) return x;

    // Interval halving; first find an upper bound when none is known yet.
    d = 0.0625;
    if (x0 == MAXNUM) {
        if (x <= 0.0) x = 1.0;
        // Bounded: the multiplier doubles each step, so x passes every finite bound long before.
        for (int step = 0; x0 == MAXNUM && step < 2000; ++step) {
            x = (1.0 + d) * x;
            y = igamc(a, x);
            if (y < y0) {
                x0 = x;
                yl = y;
                break;
            }
            d = d + d;
        }
    }
    d = 0.5;
    int dir = 0;
    for (int i = 0; i < 400; ++i) {
        x = x1 + d * (x0 - x1);
        y = igamc(a, x);
        double lg = (x0 - x1) / (x1 + x0);
        if (std::fabs(lg) < dithresh) break;
        lg = (y - y0) / y0;
        if (std::fabs(lg) < dithresh) break;
        if (x <= 0.0) break;
        if (y >= y0) {
            x1 = x;
            yh = y;
            if (dir < 0) {
                dir = 0;
                d = 0.5;
            } else if (dir > 1) {
                d = 0.5 * d + 0.5;
            } else {
                d = (y0 - yl) / (yh - yl);
            }
            dir += 1;
        } else {
            x0 = x;
            yl = y;
            if (dir > 0) {
                dir = 0;
                d = 0.5;
            } else if (dir < -1) {
                d = 0.5 * d;
            } else {
                d = (y0 - yl) / (yh - yl);
            }
            dir -= 1;
        }
    }
    if (x == 0.0) mtherr_no_arg("igami", kUnderflow);
    return x;
}

// --- incomplete beta --------------------------------------------------------------------------------------

double pseries(double a, double b, double x) {
    const double ai = 1.0 / a;
    double u = (1.0 - b) * x;
    double v = u / (a + 1.0);
    const double t1 = v;
    double t = u;
    double n = 2.0;
    double s = 0.0;
    const double z = MACHEP * ai;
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
    if ((a + b) < MAXGAM && std::fabs(u) < MAXLOG) {
        t = gamma(a + b) / (gamma(a) * gamma(b));
        return s * t * std::pow(x, a);
    }
    t = lgam(a + b) - lgam(a) - lgam(b) + u + std::log(s);
    return t < MINLOG ? 0.0 : std::exp(t);
}

namespace {

// Shared body of the two continued fractions: each step applies two partial numerators.
struct FractionState {
    double pkm2 = 0.0, qkm2 = 1.0, pkm1 = 1.0, qkm1 = 1.0;
    double ans = 1.0, r = 1.0;

    void apply(double xk) {
        const double pk = pkm1 + pkm2 * xk;
        const double qk = qkm1 + qkm2 * xk;
        pkm2 = pkm1;
        pkm1 = pk;
        qkm2 = qkm1;
        qkm1 = qk;
    }
    // Relative change of the convergent.
    double update() {
        if (qkm1 != 0.0) r = pkm1 / qkm1;
        double t;
        if (r != 0.0) {
            t = std::fabs((ans - r) / r);
            ans = r;
        } else {
            t = 1.0;
        }
        return t;
    }
    void rescale() {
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
};

}  // namespace

double incbcf(double a, double b, double x) {
    double k1 = a, k2 = a + b, k3 = a, k4 = a + 1.0, k5 = 1.0, k6 = b - 1.0, k7 = k4, k8 = a + 2.0;
    const double thresh = 3.0 * MACHEP;
    FractionState f;
    for (int n = 0; n < 300; ++n) {
        f.apply(-(x * k1 * k2) / (k3 * k4));
        f.apply((x * k5 * k6) / (k7 * k8));
        if (f.update() < thresh) break;
        k1 += 1.0;
        k2 += 1.0;
        k3 += 2.0;
        k4 += 2.0;
        k5 += 1.0;
        k6 -= 1.0;
        k7 += 2.0;
        k8 += 2.0;
        f.rescale();
    }
    return f.ans;
}

double incbd(double a, double b, double x) {
    double k1 = a, k2 = b - 1.0, k3 = a, k4 = a + 1.0, k5 = 1.0, k6 = a + b, k7 = a + 1.0, k8 = a + 2.0;
    const double z = x / (1.0 - x);
    const double thresh = 3.0 * MACHEP;
    FractionState f;
    for (int n = 0; n < 300; ++n) {
        f.apply(-(z * k1 * k2) / (k3 * k4));
        f.apply((z * k5 * k6) / (k7 * k8));
        if (f.update() < thresh) break;
        k1 += 1.0;
        k2 -= 1.0;
        k3 += 2.0;
        k4 += 2.0;
        k5 += 1.0;
        k6 += 1.0;
        k7 += 2.0;
        k8 += 2.0;
        f.rescale();
    }
    return f.ans;
}

double incbet(double aa, double bb, double xx) {
    if (aa <= 0.0 || bb <= 0.0) {
        mtherr_no_arg("incbet", kDomain);
        return 0.0;
    }
    if (xx <= 0.0 || xx >= 1.0) {
        if (xx == 0.0) return 0.0;
        if (xx == 1.0) return 1.0;
        mtherr_no_arg("incbet", kDomain);
        return 0.0;
    }
    if (bb * xx <= 1.0 && xx <= 0.95) return pseries(aa, bb, xx);
    double w = 1.0 - xx;
    double a, b, x, xc;
    bool swapped = false;
    if (xx > aa / (aa + bb)) {
        swapped = true;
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
        if ((a + b) < MAXGAM && std::fabs(y) < MAXLOG && std::fabs(t) < MAXLOG) {
            t = std::pow(xc, b);
            t *= std::pow(x, a);
            t /= a;
            t *= w;
            t *= gamma(a + b) / (gamma(a) * gamma(b));
        } else {
            y += t + lgam(a + b) - lgam(a) - lgam(b);
            y += std::log(w / a);
            t = y < MINLOG ? 0.0 : std::exp(y);
        }
    }
    if (swapped) t = t <= MACHEP ? 1.0 - MACHEP : 1.0 - t;
    return t;
}

double incbi(double aa, double bb, double yy0) {
    if (yy0 <= 0.0) return 0.0;
    if (yy0 >= 1.0) return 1.0;
    double x0 = 0.0, yl = 0.0, x1 = 1.0, yh = 1.0;
    bool newtonDone = false;
    double a, b, y0, x, y, dithresh;
    bool rflg;

    auto finish = [&](double value) {
        if (rflg) return value <= MACHEP ? 1.0 - MACHEP : 1.0 - value;
        return value;
    };
    auto underflow = [&]() {
        mtherr_no_arg("incbi", kUnderflow);
        return finish(0.0);
    };

    bool startWithHalving;
    if (aa <= 1.0 || bb <= 1.0) {
        dithresh = 1.0e-6;
        rflg = false;
        a = aa;
        b = bb;
        y0 = yy0;
        x = a / (a + b);
        y = incbet(a, b, x);
        startWithHalving = true;
    } else {
        dithresh = 1.0e-4;
        // Normal approximation to the inverse.
        double yp = -ndtri(yy0);
        if (yy0 > 0.5) {
            rflg = true;
            a = bb;
            b = aa;
            y0 = 1.0 - yy0;
            yp = -yp;
        } else {
            rflg = false;
            a = aa;
            b = bb;
            y0 = yy0;
        }
        const double lgm = (yp * yp - 3.0) / 6.0;
        x = 2.0 / (1.0 / (2.0 * a - 1.0) + 1.0 / (2.0 * b - 1.0));
        double d = yp * std::sqrt(x + lgm) / x -
                   (1.0 / (2.0 * b - 1.0) - 1.0 / (2.0 * a - 1.0)) * (lgm + 5.0 / 6.0 - 2.0 / (3.0 * x));
        d = 2.0 * d;
        if (d < MINLOG) return underflow();
        x = a / (a + b * std::exp(d));
        y = incbet(a, b, x);
        startWithHalving = std::fabs((y - y0) / y0) >= 0.2;
    }

    // Alternates interval halving and Newton steps as the published procedure does; the restarts are
    // bounded so that no argument can keep it going.
    for (int restart = 0; restart < 64; ++restart) {
        if (startWithHalving) {
            int dir = 0;
            double di = 0.5;
            bool toNewton = false, restartHalving = false;
            int i = 0;
            for (; i < 100; ++i) {
                if (i != 0) {
                    x = x0 + di * (x1 - x0);
                    if (x == 1.0) x = 1.0 - MACHEP;
                    if (x == 0.0) {
                        di = 0.5;
                        x = x0 + di * (x1 - x0);
                        if (x == 0.0) return underflow();
                    }
                    y = incbet(a, b, x);
                    double yp = (x1 - x0) / (x1 + x0);
                    if (std::fabs(yp) < dithresh) {
                        toNewton = true;
                        break;
                    }
                    yp = (y - y0) / y0;
                    if (std::fabs(yp) < dithresh) {
                        toNewton = true;
                        break;
                    }
                }
                if (y < y0) {
                    x0 = x;
                    yl = y;
                    if (dir < 0) {
                        dir = 0;
                        di = 0.5;
                    } else if (dir > 3) {
                        di = 1.0 - (1.0 - di) * (1.0 - di);
                    } else if (dir > 1) {
                        di = 0.5 * di + 0.5;
                    } else {
                        di = (y0 - y) / (yh - yl);
                    }
                    dir += 1;
                    if (x0 > 0.75) {
                        if (rflg) {
                            rflg = false;
                            a = aa;
                            b = bb;
                            y0 = yy0;
                        } else {
                            rflg = true;
                            a = bb;
                            b = aa;
                            y0 = 1.0 - yy0;
                        }
                        x = 1.0 - x;
                        y = incbet(a, b, x);
                        x0 = 0.0;
                        yl = 0.0;
                        x1 = 1.0;
                        yh = 1.0;
                        restartHalving = true;
                        break;
                    }
                } else {
                    x1 = x;
                    if (rflg && x1 < MACHEP) return finish(0.0);
                    yh = y;
                    if (dir > 0) {
                        dir = 0;
                        di = 0.5;
                    } else if (dir < -3) {
                        di = di * di;
                    } else if (dir < -1) {
                        di = 0.5 * di;
                    } else {
                        di = (y - y0) / (yh - yl);
                    }
                    dir -= 1;
                }
            }
            if (restartHalving) continue;
            if (!toNewton) {
                mtherr_no_arg("incbi", kPartialLoss);
                if (x0 >= 1.0) return finish(1.0 - MACHEP);
                if (x <= 0.0) return underflow();
            }
        }
        // Newton steps.
        if (newtonDone) return finish(x);
        newtonDone = true;
        const double lgm = lgam(a + b) - lgam(a) - lgam(b);
        bool converged = false;
        for (int i = 0; i < 8; ++i) {
            if (i != 0) y = incbet(a, b, x);
            if (y < yl) {
                x = x0;
                y = yl;
            } else if (y > yh) {
                x = x1;
                y = yh;
            } else if (y < y0) {
                x0 = x;
                yl = y;
            } else {
                x1 = x;
                yh = y;
            }
            if (x == 1.0 || x == 0.0) break;
            double d = (a - 1.0) * std::log(x) + (b - 1.0) * std::log(1.0 - x) + lgm;
            if (d < MINLOG) return finish(x);
            if (d > MAXLOG) break;
            d = std::exp(d);
            d = (y - y0) / d;
            double xt = x - d;
            if (xt <= x0) {
                y = (x - x0) / (x1 - x0);
                xt = x0 + 0.5 * y * (x - x0);
                if (xt <= 0.0) break;
            }
            if (xt >= x1) {
                y = (x1 - x) / (x1 - x0);
                xt = x1 - 0.5 * y * (x1 - x);
                if (xt >= 1.0) break;
            }
            x = xt;
            if (std::fabs(d / x) < 128.0 * MACHEP) {
                converged = true;
                break;
            }
        }
        if (converged) return finish(x);
        // Newton did not converge: back to halving with a tighter threshold.
        dithresh = 256.0 * MACHEP;
        startWithHalving = true;
    }
    return finish(x);
}

// --- error function and normal distribution ----------------------------------------------------------------

double expx2(double x, int sign) {
    constexpr double m128 = 128.0, minv = 0.0078125;
    x = std::fabs(x);
    if (sign < 0) x = -x;
    // x = m + f with m an exact multiple of 1/128: x^2 = m^2 + (2 m f + f^2), the first term exact.
    const double m = minv * std::floor(m128 * x + 0.5);
    const double f = x - m;
    double u = m * m;
    double u1 = 2.0 * m * f + f * f;
    if (sign < 0) {
        u = -u;
        u1 = -u1;
    }
    if (u + u1 > MAXLOG) return kInf;
    return std::exp(u) * std::exp(u1);
}

double erf(double x) {
    if (std::fabs(x) > 1.0) return 1.0 - erfc(x);
    const double z = x * x;
    return x * polevl(z, c::erf_T) / p1evl(z, c::erf_U);
}

double erfc(double a) {
    const double x = std::fabs(a);
    if (x < 1.0) return 1.0 - erf(a);
    const double z0 = -a * a;
    if (z0 < -MAXLOG) return a < 0.0 ? 2.0 : 0.0;
    const double z = expx2(a, -1);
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

double ndtr(double a) {
    const double x = a * SQRTH;
    const double z = std::fabs(x);
    if (z < 1.0) return 0.5 + 0.5 * erf(x);
    const double y = 0.5 * erfc(z);
    return x > 0.0 ? 1.0 - y : y;
}

double ndtri(double y0) {
    constexpr double expMinus2 = 0.1353352832366127;
    if (y0 <= 0.0) {
        mtherr_with_arg("ndtri", kDomain, y0);
        return -MAXNUM;
    }
    if (y0 >= 1.0) {
        mtherr_with_arg("ndtri", kDomain, y0);
        return MAXNUM;
    }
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
        return x * SQTPI;
    }
    double x = std::sqrt(-2.0 * std::log(y));
    const double x0 = x - std::log(x) / x;
    const double z = 1.0 / x;
    const double x1 = x < 8.0 ? z * polevl(z, c::ndtri_P1) / p1evl(z, c::ndtri_Q1)
                              : z * polevl(z, c::ndtri_P2) / p1evl(z, c::ndtri_Q2);
    x = x0 - x1;
    return negate ? -x : x;
}

// --- elementary functions near zero -----------------------------------------------------------------------

double expm1(double x) {
    if (!std::isfinite(x)) {
        if (std::isnan(x)) return x;
        return x > 0.0 ? x : -1.0;
    }
    if (x < -0.5 || x > 0.5) return std::exp(x) - 1.0;
    const double xx = x * x;
    double r = polevl(xx, c::expm1_EP);
    r = x * r;
    r = r / (polevl(xx, c::expm1_EQ) - r);
    return r + r;
}

double log1p(double x) {
    const double z = 1.0 + x;
    if (z < SQRTH || z > SQRT2) return std::log(z);
    const double x2 = x * x;
    const double r = -0.5 * x2 + x * (x2 * polevl(x, c::log1p_LP) / p1evl(x, c::log1p_LQ));
    return x + r;
}

double cosm1(double x) {
    if (x < -PIO4 || x > PIO4) return std::cos(x) - 1.0;
    const double xx = x * x;
    return -0.5 * xx + xx * xx * polevl(xx, c::cosm1_coscof);
}

}  // namespace norvatek::cephes
