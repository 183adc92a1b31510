// The Gauss hypergeometric function 2F1: the defining power series, the transformations to 1 - x and
// x / (x - 1), the psi-function expansion when c - a - b is an integer near x = 1, and the recurrence on c
// that makes c - a - b positive (Abramowitz and Stegun 15.2.27, 15.3.3-15.3.12).

#include <cmath>

#include "numerics/GammaBetaErf.h"
#include "numerics/Hypergeometric.h"
#include "numerics/MathLib.h"

namespace norvatek::cephes {

namespace {

constexpr double HYP_EPS = 1.0e-13;      // tolerance of the integer tests
constexpr double ETHRESH = 1.0e-12;  // error estimate above which partial loss is reported

}  // namespace

double hys2f1(double a, double b, double c, double x, double* loss) {
    double s = 1.0, u = 1.0, k = 0.0, umax = 0.0;
    long i = 0;
    do {
        if (std::fabs(c + k) < HYP_EPS) {
            *loss = 1.0;
            return MAXNUM;
        }
        const double m = k + 1.0;
        u = u * ((a + k) * (b + k) * x / ((c + k) * m));
        s += u;
        umax = std::max(umax, std::fabs(u));  // the largest term summed
        k = m;
        if (++i > 10000) {
            *loss = 1.0;
            return s;
        }
    } while (std::fabs(u / s) > MACHEP);
    *loss = MACHEP * umax / std::fabs(s) + MACHEP * static_cast<double>(i);
    return s;
}

namespace {

// The psi-function expansion at x > 0.9 for an integer d = c - a - b (A&S 15.3.10-15.3.12).
double psiExpansion(double a, double b, double c, double x, double d, double id) {
    const double s = 1.0 - x;
    double e, d1, d2;
    long aid;
    if (id >= 0.0) {
        e = d;
        d1 = d;
        d2 = 0.0;
        aid = static_cast<long>(id);
    } else {
        e = -d;
        d1 = 0.0;
        d2 = d;
        aid = static_cast<long>(-id);
    }
    const double ax = std::log(s);
    double y = (psi(1.0) + psi(1.0 + e) - psi(a + d1) - psi(b + d1) - ax) / gamma(e + 1.0);
    double p = (a + d1) * (b + d1) * s / gamma(e + 2.0);
    double t = 1.0, q;
    do {
        const double r = psi(1.0 + t) + psi(1.0 + t + e) - psi(a + t + d1) - psi(b + t + d1) - ax;
        q = p * r;
        y += q;
        p *= s * (a + t + d1) / (t + 1.0);
        p *= (b + t + d1) / (t + 1.0 + e);
        t += 1.0;
    } while (std::fabs(q / y) > HYP_EPS);
    if (id == 0.0) return y * gamma(c) / (gamma(a) * gamma(b));

    double y1 = 1.0;
    t = 0.0;
    p = 1.0;
    for (long i = 1; i < aid; ++i) {
        const double r = 1.0 - e + t;
        p *= s * (a + t + d2) * (b + t + d2) / r;
        t += 1.0;
        p /= t;
        y1 += p;
    }
    p = gamma(c);
    y1 *= gamma(e) * p / (gamma(a + d1) * gamma(b + d1));
    y *= p / (gamma(a + d2) * gamma(b + d2));
    if (aid & 1) y = -y;
    const double power = std::pow(s, id);
    if (id > 0.0)
        y *= power;
    else
        y1 *= power;
    return y + y1;
}

}  // namespace

double hyt2f1(double a, double b, double c, double x, double* loss) {
    double err = 0.0, y;
    const double s = 1.0 - x;
    if (x < -0.5) {
        // Pfaff's transformation to -x / (1 - x).
        y = b > a ? std::pow(s, -a) * hys2f1(a, c - b, c, -x / s, &err)
                  : std::pow(s, -b) * hys2f1(c - a, b, c, -x / s, &err);
        *loss = err;
        return y;
    }
    const double d = c - a - b, id = std::round(d);
    if (x > 0.9) {
        if (std::fabs(d - id) > HYP_EPS) {
            // The power series first; then the transformation to 1 - x (A&S 15.3.6).
            y = hys2f1(a, b, c, x, &err);
            if (err < ETHRESH) {
                *loss = err;
                return y;
            }
            double err1;
            double q = hys2f1(a, b, 1.0 - d, s, &err);
            q *= gamma(d) / (gamma(c - a) * gamma(c - b));
            double r = std::pow(s, d) * hys2f1(c - a, c - b, d + 1.0, s, &err1);
            r *= gamma(-d) / (gamma(a) * gamma(b));
            y = q + r;
            // Cancellation between the two terms.
            const double larger = std::max(std::fabs(q), std::fabs(r));
            err += err1 + MACHEP * larger / y;
            *loss = err;
            return y * gamma(c);
        }
        *loss = 0.0;
        return psiExpansion(a, b, c, x, d, id);
    }
    y = hys2f1(a, b, c, x, &err);
    *loss = err;
    return y;
}

double hyp2f1(double a, double b, double c, double x) {
    double err = 0.0, y;
    const double ax = std::fabs(x), s = 1.0 - x;
    double ia = std::round(a), ib = std::round(b);
    int flag = 0;  // 1 a, 2 b a non-positive integer; 4 c - a, 8 c - b a non-positive integer
    if (a <= 0.0 && std::fabs(a - ia) < HYP_EPS) flag |= 1;
    if (b <= 0.0 && std::fabs(b - ib) < HYP_EPS) flag |= 2;

    const auto finish = [&](double value) {
        if (err > ETHRESH) mtherr_no_arg("hyp2f1", kPartialLoss);
        return value;
    };
    const auto diverges = [] {
        mtherr_no_arg("hyp2f1", kOverflow);
        return MAXNUM;
    };

    if (ax < 1.0) {
        if (std::fabs(b - c) < HYP_EPS) return finish(std::pow(s, -a));
        if (std::fabs(a - c) < HYP_EPS) return finish(std::pow(s, -b));
    }
    if (c <= 0.0) {
        const double ic = std::round(c);
        if (std::fabs(c - ic) < HYP_EPS) {
            // A polynomial that terminates before its denominators reach 0 is fine.
            if (!(((flag & 1) && ia > ic) || ((flag & 2) && ib > ic))) return diverges();
            return finish(hyt2f1(a, b, c, x, &err));
        }
    }
    if (flag) return finish(hyt2f1(a, b, c, x, &err));  // a polynomial
    if (ax > 1.0) return diverges();

    const double p = c - a, r = c - b;
    ia = std::round(p);
    if (ia <= 0.0 && std::fabs(p - ia) < HYP_EPS) flag |= 4;
    ib = std::round(r);
    if (ib <= 0.0 && std::fabs(r - ib) < HYP_EPS) flag |= 8;
    const double d = c - a - b, id = std::round(d);

    // The transformation for a non-positive integer c - a or c - b (A&S 15.3.3).
    const auto transformed = [&] { return finish(std::pow(s, d) * hys2f1(c - a, c - b, c, x, &err)); };

    if (std::fabs(ax - 1.0) < HYP_EPS) {
        if (x > 0.0) {
            if (flag & 12) return d >= 0.0 ? transformed() : diverges();
            if (d <= 0.0) return diverges();
            return finish(gamma(c) * gamma(d) / (gamma(p) * gamma(r)));
        }
        if (d <= -1.0) return diverges();
    }
    if (d < 0.0) {
        // The series first; else the recurrence on c makes c - a - b positive (A&S 15.2.27).
        y = hyt2f1(a, b, c, x, &err);
        if (err < ETHRESH) return finish(y);
        err = 0.0;
        const long aid = static_cast<long>(2.0 - id);
        double e = c + static_cast<double>(aid);
        double d2 = hyp2f1(a, b, e, x), d1 = hyp2f1(a, b, e + 1.0, x);
        const double q = a + b + 1.0;
        for (long i = 0; i < aid; ++i) {
            const double rr = e - 1.0;
            y = (e * (rr - (2.0 * e - q) * x) * d2 + (e - a) * (e - b) * x * d1) / (e * rr * s);
            e = rr;
            d1 = d2;
            d2 = y;
        }
        return finish(y);
    }
    if (flag & 12) return transformed();
    return finish(hyt2f1(a, b, c, x, &err));
}

}  // namespace norvatek::cephes
