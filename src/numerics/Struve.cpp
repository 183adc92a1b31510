// The Struve function H_v(x) from the series 1F2 (small x) and the asymptotic 3F0 plus Y_v (large x).

#include <cmath>

#include "numerics/BesselRealOrder.h"
#include "numerics/GammaBetaErf.h"
#include "numerics/Hypergeometric.h"
#include "numerics/MathLib.h"

namespace norvatek::cephes {

namespace {

constexpr double STOP = 1.37e-17;  // relative size of the last term summed
constexpr double FAILED = 1.0e38;  // error estimate of a series that failed

}  // namespace

double onef2(double a, double b, double c, double x, double* err) {
    double an = a, bn = b, cn = c, a0 = 1.0, sum = 1.0, n = 1.0, t = 1.0, max = 0.0;
    do {
        if (an == 0.0) break;
        if (bn == 0.0 || cn == 0.0 || a0 > 1.0e34 || n > 200.0) {
            *err = FAILED;
            return sum;
        }
        a0 *= (an * x) / (bn * cn * n);
        sum += a0;
        an += 1.0;
        bn += 1.0;
        cn += 1.0;
        n += 1.0;
        const double z = std::fabs(a0);
        if (z > max) max = z;
        t = sum != 0.0 ? std::fabs(a0 / sum) : z;
    } while (t > STOP);
    *err = std::fabs(MACHEP * max / sum);
    return sum;
}

double threef0(double a, double b, double c, double x, double* err) {
    double an = a, bn = b, cn = c, a0 = 1.0, sum = 1.0, n = 1.0, t = 1.0, max = 0.0, conv = 1.0e38, conv1 = conv;
    do {
        if (an == 0.0 || bn == 0.0 || cn == 0.0) break;
        if (a0 > 1.0e34 || n > 200.0) {
            *err = FAILED;
            return sum;
        }
        a0 *= (an * bn * cn * x) / n;
        an += 1.0;
        bn += 1.0;
        cn += 1.0;
        n += 1.0;
        const double z = std::fabs(a0);
        if (z > max) max = z;
        // An asymptotic series: stop once the terms grow again.
        if (z >= conv && z < max && z > conv1) break;
        conv1 = conv;
        conv = z;
        sum += a0;
        t = sum != 0.0 ? std::fabs(a0 / sum) : z;
    } while (t > STOP);
    t = std::fabs(MACHEP * max / sum);
    *err = std::max(t, std::fabs(conv / sum));
    return sum;
}

double struve(double v, double x) {
    double f = std::floor(v);
    if (v < 0.0 && v - f == 0.5) {
        // Negative half-integer orders: H_v = (-1)^(n) J_-v for v = -(n + 1/2).
        double y = Jv(-v, x);
        f = 1.0 - f;
        if (2.0 * std::floor(f / 2.0) != f) y = -y;
        return y;
    }
    const double t = 0.25 * x * x;
    f = std::fabs(x);
    double g = 1.5 * std::fabs(v);
    double onef2err = FAILED, threef0err = FAILED, y = 0.0, ya = 0.0;
    if (!(f > 30.0 && f > g)) y = onef2(1.0, 1.5, 1.5 + v, -t, &onef2err);
    if (!(f < 18.0 || x < 0.0)) ya = threef0(1.0, 0.5, 0.5 - v, -1.0 / t, &threef0err);
    const double sqrtPi = std::sqrt(PI);
    const double h = std::pow(0.5 * x, v - 1.0);
    if (onef2err <= threef0err) {
        g = gamma(v + 1.5);
        return y * h * t / (0.5 * sqrtPi * g);
    }
    g = gamma(v + 0.5);
    ya = ya * h / (sqrtPi * g);
    return ya + yv(v, x);
}

}  // namespace norvatek::cephes
