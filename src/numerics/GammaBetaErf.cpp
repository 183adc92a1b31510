#include "numerics/GammaBetaErf.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/CephesCoefficients.h"
#include "numerics/CephesKernels.h"
#include "numerics/MathLib.h"

namespace norvatek::cephes {
namespace {

namespace c = coefficients;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// --- kernels shared with Statistics, with this library's constants and reports -----------------------------

struct LibraryPolicy {
    static constexpr double machep = MACHEP;
    static constexpr double maxlog = MAXLOG;
    static constexpr double minlog = MINLOG;
    static constexpr double ndtriSqrt2Pi = SQTPI;
    static constexpr double ndtrSplit = 1.0;
    static constexpr bool erfcUsesExpx2 = true;
    static double gammaPole(double arg) {
        mtherr_with_arg("gamma", kDomain, arg);
        return kNaN;
    }
    static double gammaSineZero(double sign) { return sign * kInf; }
    static double gammaZero(double arg) { return gammaPole(arg); }
    static double lgamPole(double input) {
        mtherr_with_arg("lgam", kSingularity, input);
        return kInf;
    }
    static double lgamZero(double input) { return lgamPole(input); }
    static double lgamHuge(double sign) { return sign * kInf; }
    static void igamUnderflow() { mtherr_no_arg("igam", kUnderflow); }
    static double incbetDomain() {
        mtherr_no_arg("incbet", kDomain);
        return 0.0;
    }
    static double ndtriDomain(double y, bool low) {
        mtherr_with_arg("ndtri", kDomain, y);
        return low ? -MAXNUM : MAXNUM;
    }
};

using K = Kernels<LibraryPolicy>;

}  // namespace

double stirf(double x) {
    return K::stirf(x);
}

double gamma(double x) {
    const double value = K::gamma(x);
    sgngam = K::sign;
    return value;
}

double lgam(double x) {
    const double value = K::lgam(x);
    sgngam = K::sign;
    return value;
}

double igam(double a, double x) {
    const double value = K::igam(a, x);
    sgngam = K::sign;
    return value;
}

double igamc(double a, double x) {
    const double value = K::igamc(a, x);
    sgngam = K::sign;
    return value;
}

double pseries(double a, double b, double x) {
    return K::pseries(a, b, x);
}
double incbcf(double a, double b, double x) {
    return K::incbcf(a, b, x);
}
double incbd(double a, double b, double x) {
    return K::incbd(a, b, x);
}

double incbet(double a, double b, double x) {
    const double value = K::incbet(a, b, x);
    sgngam = K::sign;
    return value;
}

double expx2(double x, int sign) {
    return K::expx2(x, sign);
}
double erf(double x) {
    return K::erf(x);
}
double erfc(double x) {
    return K::erfc(x);
}
double ndtr(double x) {
    return K::ndtr(x);
}
double ndtri(double y) {
    return K::ndtri(y);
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

double igami(double a, double y0) {
    // The search probes points far from the root, where the integral underflows to its exact 0 (or 1):
    // that is the probe's value, not a fault of the inverse, so the probes report nothing.
    const auto probe = [a](double at) {
        const QuietMathScope quiet;
        return igamc(a, at);
    };
    double x0 = MAXNUM, yl = 0.0, x1 = 0.0, yh = 1.0;
    const double dithresh = 5.0 * MACHEP;
    double d = 1.0 / (9.0 * a);
    double y = 1.0 - d - ndtri(y0) * std::sqrt(d);
    double x = a * y * y * y;
    const double lgm = lgam(a);
    bool newtonConverged = false;
    for (int i = 0; i < 10; ++i) {
        if (x > x0 || x < x1) break;
        y = probe(x);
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
            y = probe(x);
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
        y = probe(x);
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

namespace {

// The search of the published procedure: interval halving and Newton steps from a normal approximation.
// `lost` is set when its halving ran out without converging (the caller decides whether to report it).
double incbiSearch(double aa, double bb, double yy0, bool& lost) {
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
                lost = true;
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

// One Newton step at t for incbet(a, b, t) = target, on the logarithm of a tail probability: of incbet itself
// (slope density / incbet) when target <= 1/2; when target > 1/2, of the complement incbet(b, a, 1 - t)
// against complement = 1 - target (slope -density / complement) where the density is below 1, so that a
// probability of 1 - 1e-10 is matched to the digits of its 1e-10 where t can be read off as 1 - t (above 1,
// rounding 1 - t would cost more than rounding incbet near 1). The caller gives whichever of the two it
// has exactly as it was given, and the other as 1 minus it.
// NaN when the tail is 0 at t (no step can be taken from there). below tells whether incbet(a, b, t) lies
// below target.
double tailNewtonStep(double a, double b, double target, double complement, double t, double lbeta, bool& below) {
    const double logDensity = (a - 1.0) * std::log(t) + (b - 1.0) * std::log1p(-t) - lbeta;
    const bool lower = target <= 0.5 || logDensity >= 0.0;
    const double f = lower ? incbet(a, b, t) : incbet(b, a, 1.0 - t);
    const double wanted = lower ? target : complement;
    below = lower ? f < wanted : f > wanted;
    if (!(f > 0.0)) return std::nan("");
    const double move = (std::log(f) - std::log(wanted)) * std::exp(std::log(f) - logDensity);
    return lower ? -move : move;
}

// The resolution of t <= 1/2 as the caller will see it: of t itself, or of x = 1 - t when the caller's
// answer lies above 1/2.
double resolutionOf(double t, bool complemented) {
    return complemented ? 4.0 * MACHEP : std::max(64.0 * MACHEP * t, std::numeric_limits<double>::denorm_min());
}

// Solves incbet(a, b, t) = y for t (near or below 1/2) from the estimate t by Newton steps on the logarithm of the
// smaller tail, kept inside a bracket that every evaluation narrows, the bracket halved (geometrically while
// it spans orders of magnitude) where a step would leave it. True when the last step was below the
// resolution of the answer.
bool refineTail(double a, double b, double target, double complement, double& t, bool complemented) {
    const double lbeta = lgam(a) + lgam(b) - lgam(a + b);
    double lo = 0.0, hi = 1.0;
    double at = t > 0.0 && t < 1.0 ? t : 0.25;
    for (int step = 0; step < 400; ++step) {
        bool below = false;
        const double move = tailNewtonStep(a, b, target, complement, at, lbeta, below);
        (below ? lo : hi) = at;
        double next = at + move;
        if (!(next > lo && next < hi))
            next = lo > 0.0 && hi / lo > 16.0 ? std::sqrt(lo * hi) : lo == 0.0 ? hi / 16.0 : 0.5 * (lo + hi);
        const double resolution = resolutionOf(next, complemented);
        if (std::fabs(next - at) <= resolution || hi - lo <= resolution) {
            t = next;
            return true;
        }
        at = next;
    }
    t = at;
    return false;
}

}  // namespace

// The published search, checked and when need be refined on the side of 1/2 where its answer lies, with
// the smaller of the two probabilities matched to its own digits: the search tests its convergence on y
// relative to itself, so from the upper side (1 - 2e-10) it took any x whose integral was within 1e-6 of 1,
// 0.9375 where incbi(5e4, 0.5, 2e-10) is 0.9995954. An answer that cannot be brought to its resolution is
// reported as a partial loss of precision.
double incbi(double aa, double bb, double yy0) {
    bool lost = false;
    const double x = incbiSearch(aa, bb, yy0, lost);
    if (!(yy0 > 0.0 && yy0 < 1.0) || !(aa > 0.0 && bb > 0.0) || !(x > 0.0 && x < 1.0)) {
        if (lost) mtherr_no_arg("incbi", kPartialLoss);
        return x;
    }
    // t = x with (a, b, y), or t = 1 - x with (b, a, 1 - y): t <= 1/2.
    const bool complemented = x > 0.5;
    const double a = complemented ? bb : aa, b = complemented ? aa : bb;
    double t = complemented ? 1.0 - x : x;
    // incbet(a, b, t) = target and incbet(b, a, 1 - t) = complement, one of them yy0 as given.
    const double target = complemented ? 1.0 - yy0 : yy0, complement = complemented ? yy0 : 1.0 - yy0;
    bool below = false;
    const double move = tailNewtonStep(a, b, target, complement, t, lgam(a) + lgam(b) - lgam(a + b), below);
    if (std::fabs(move) <= resolutionOf(t, complemented)) return x;  // the search's answer stands
    if (!refineTail(a, b, target, complement, t, complemented)) {
        mtherr_no_arg("incbi", kPartialLoss);
        return x;
    }
    return complemented ? 1.0 - t : t;
}

// --- error function and normal distribution ----------------------------------------------------------------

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
