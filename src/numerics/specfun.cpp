/*
 * Evaluates scalar special functions in double precision, working with logarithms where factors
 * would overflow before they cancel. gammln supplies the normalisation for the log-factorials, the
 * beta function and both incomplete integrals. Those integrals choose between a series or
 * continued fraction and a shared 18-point quadrature by the size of their arguments. The inverses
 * start from a closed-form guess and refine it by iteration. Range checks come first, because the
 * logarithms and divisions after them rely on positive arguments.
 */
#include "numerics/specfun.h"

#include "numerics/Constants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "numerics/GaussLegendre.h"
#include "numerics/Messages.h"
#include "numerics/NumVector.h"
#include "numerics/NumericsError.h"

namespace norvatek {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();       // 2^-52
constexpr double kFpmin = std::numeric_limits<double>::min() / kEps;  // 2^-970
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The series and continued fractions converge within a few hundred steps for every finite argument
// they are used for; the cap only stops runaway loops.
constexpr int kSeriesMaxIterations = 100000;

// The 18-point rule of the quadratures for large shape parameters: y = 1 - x over the positive nodes x
// of the 36-point Gauss-Legendre rule, in ascending order of y, with the nodes' weights (summing to 1).
struct PeakQuadrature {
    std::array<double, 18> y{};
    std::array<double, 18> w{};
};

const PeakQuadrature& peakQuadrature() {
    static const PeakQuadrature table = [] {
        const QuadratureRule rule = gaussLegendreRule(36);
        PeakQuadrature t;
        // Index 35 - j walks the upper half of the rule inwards: j = 0 takes entry 35, the node
        // nearest 1, and j = 17 takes entry 18.
        for (int j = 0; j < 18; ++j) {
            t.y[j] = rule.oneMinusNodes[35 - j];
            t.w[j] = rule.weights[35 - j];
        }
        return t;
    }();
    return table;
}

constexpr std::array<double, 14> kLanczos = {
    57.15623566586292,       -59.59796035547549,     14.136097974741746,     -0.4919138160976202,
    3.399464998481189e-05,   4.652362892704858e-05,  -9.837447530487956e-05, 0.0001580887032249125,
    -0.00021026444172410488, 0.00021743961811521265, -0.0001643181065367639, 8.441822398385275e-05,
    -2.6190838401581408e-05, 3.6899182659531625e-06};

constexpr std::array<double, 28> kErfcCheb = {-1.3026537197817094,
                                              0.6419697923564902,
                                              0.019476473204185836,
                                              -0.00956151478680863,
                                              -0.000946595344482036,
                                              0.000366839497852761,
                                              4.2523324806907e-05,
                                              -2.0278578112534e-05,
                                              -1.624290004647e-06,
                                              1.30365583558e-06,
                                              1.5626441722e-08,
                                              -8.5238095915e-08,
                                              6.529054439e-09,
                                              5.059343495e-09,
                                              -9.91364156e-10,
                                              -2.27365122e-10,
                                              9.6467911e-11,
                                              2.394038e-12,
                                              -6.886027e-12,
                                              8.94487e-13,
                                              3.13092e-13,
                                              -1.12708e-13,
                                              3.81e-16,
                                              7.106e-15,
                                              -1.523e-15,
                                              -9.4e-17,
                                              1.21e-16,
                                              -2.8e-17};

// erfc for any sign from the Chebyshev expansion.
double erfcAnySign(double x) {
    return x >= 0.0 ? erfccheb(x) : 2.0 - erfccheb(-x);
}

}  // namespace

// Lanczos approximation: the sum is formed for x + 1, and the final division by x leads back to
// Gamma(x). The loop therefore raises the copy y and leaves x untouched.
double gammln(double x) {
    if (x <= 0.0) numericsFail(messages::kBadArgGammln);
    constexpr double g = 671.0 / 128.0;
    double tmp = x + g;
    tmp = (x + 0.5) * std::log(tmp) - tmp;
    double ser = 0.9999999999999971;
    double y = x;
    for (double c : kLanczos) ser += c / ++y;
    return tmp + std::log(kSqrt2Pi * ser / x);
}

double factrl(long n) {
    static const NumVector<double> cache = [] {
        // 170! is the largest factorial a double can hold, hence 171 entries, 0! to 170!.
        NumVector<double> a(171);
        a[0] = 1.0;
        for (long i = 1; i < 171; ++i) a[i] = a[i - 1] * static_cast<double>(i);
        return a;
    }();
    if (n < 0 || n > 170) numericsFail(messages::kFactrlOutOfRange);
    return cache[n];
}

double factln(long n) {
    static const NumVector<double> cache = [] {
        NumVector<double> a(2000);
        // Entry k holds ln k!, because Gamma(k + 1) = k!; the first call fills the whole table.
        for (long k = 0; k < 2000; ++k) a[k] = gammln(k + 1.0);
        return a;
    }();
    if (n < 0) numericsFail(messages::kNegativeArgFactln);
    if (n < 2000) return cache[n];
    return gammln(n + 1.0);
}

double bico(long n, long k) {
    if (n < 0 || k < 0 || k > n) numericsFail(messages::kBadArgsBico);
    // Rounding to a whole number removes the division error: C(5, 2) = 120 / (2 * 6) = 10. Above
    // 170 factrl would refuse n, so logarithms are subtracted instead.
    if (n <= 170) return std::floor(0.5 + factrl(n) / (factrl(k) * factrl(n - k)));
    return std::floor(0.5 + std::exp(factln(n) - factln(k) - factln(n - k)));
}

double beta(double z, double w) {
    return std::exp(gammln(z) + gammln(w) - gammln(z + w));
}

double erfcc(double x) {
    const double z = std::fabs(x);
    const double t = 2.0 / (2.0 + z);
    const double ans =
        t *
        std::exp(-z * z - 1.26551223 +
                 t * (1.00002368 +
                      t * (0.37409196 +
                           t * (0.09678418 +
                                t * (-0.18628806 +
                                     t * (0.27886807 +
                                          t * (-1.13520398 +
                                               t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
    return x >= 0.0 ? ans : 2.0 - ans;
}

double erfccheb(double z) {
    if (z < 0.0) numericsFail(messages::kErfccheb);
    const double t = 2.0 / (2.0 + z);
    // Maps t in (0, 1] to twice the Chebyshev variable, so the recurrence needs no extra factor 2:
    // z = 0 gives ty = 2, z = 2 gives ty = 0.
    const double ty = 4.0 * t - 2.0;
    double d = 0.0, dd = 0.0;
    // Clenshaw's recurrence from the highest coefficient down; coefficient 0 stays outside because
    // it enters with half weight.
    for (int j = 27; j > 0; --j) {
        const double tmp = d;
        d = ty * d - dd + kErfcCheb[j];
        dd = tmp;
    }
    return t * std::exp(-z * z + 0.5 * (kErfcCheb[0] + ty * d) - dd);
}

double inverfc(double p) {
    if (p >= 2.0) return -100.0;
    if (p <= 0.0) return 100.0;
    // Solves on the side with pp <= 1 and restores the sign at the end: p = 1.5 is solved as 0.5,
    // x near 0.477, and returned as -0.477.
    const double pp = p < 1.0 ? p : 2.0 - p;
    const double t = std::sqrt(-2.0 * std::log(pp / 2.0));
    double x = -0.70711 * ((2.30753 + t * 0.27061) / (1.0 + t * (0.99229 + t * 0.04481)) - t);
    for (int j = 0; j < 2; ++j) {
        // Near p = 1 the guess is close to zero and an iterate can fall on either side, so this
        // needs an erfc for negative arguments too.
        const double err = erfcAnySign(x) - pp;
        x += err / (1.1283791670955126 * std::exp(-x * x) - x * err);
    }
    return p < 1.0 ? x : -x;
}

// --- incomplete gamma ---------------------------------------------------------------------------------

double IncompleteGamma::gammp(double a, double x) {
    // NaN passes this check, since comparisons with it are false, and is returned by the next
    // line. Zero and infinity are answered before log(x) is needed. For a = 2 the border is 3: x =
    // 1 uses the series, x = 5 the continued fraction.
    if (x < 0.0 || a <= 0.0) numericsFail(messages::kBadArgsGammp);
    if (std::isnan(a) || std::isnan(x)) return kNaN;
    if (x == 0.0) return 0.0;
    if (std::isinf(x)) return 1.0;
    if (a >= 100.0) return gammpapprox(a, x, true);
    if (x < a + 1.0) return gser(a, x);
    return 1.0 - gcf(a, x);
}

double IncompleteGamma::gammq(double a, double x) {
    if (x < 0.0 || a <= 0.0) numericsFail(messages::kBadArgsGammq);
    if (std::isnan(a) || std::isnan(x)) return kNaN;
    if (x == 0.0) return 1.0;
    if (std::isinf(x)) return 0.0;
    if (a >= 100.0) return gammpapprox(a, x, false);
    // Beyond the border the continued fraction gives Q directly, so a tiny upper tail keeps digits
    // that 1 - P would lose.
    if (x < a + 1.0) return 1.0 - gser(a, x);
    return gcf(a, x);
}

double IncompleteGamma::gser(double a, double x) {
    gln = gammln(a);
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    // Each term is the previous one times x / ap, which is below 1 from the start when x < a + 1.
    // For a = x = 1 the terms 1, 1/2, 1/6, ... add up to e - 1, and the factor exp(-1) makes that
    // 0.632.
    for (int n = 0; n < kSeriesMaxIterations; ++n) {
        ++ap;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * kEps) return sum * std::exp(-x + a * std::log(x) - gln);
    }
    numericsFail(messages::kNoConvergenceGser);
}

double IncompleteGamma::gcf(double a, double x) {
    gln = gammln(a);
    double b = x + 1.0 - a;
    // Modified Lentz method: the huge c acts as infinity, and for x >= a + 1 the first b is at
    // least 2, so 1 / b is harmless.
    double c = 1.0 / kFpmin;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= kSeriesMaxIterations; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        // Both c and d are divided by later, so neither may reach zero. For a = 1 the first an is
        // 0 and the loop ends at once with h = 1 / x, giving Q = exp(-x).
        if (std::fabs(d) < kFpmin) d = kFpmin;
        c = b + an / c;
        if (std::fabs(c) < kFpmin) c = kFpmin;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) <= kEps) return std::exp(-x + a * std::log(x) - gln) * h;
    }
    numericsFail(messages::kNoConvergenceGcf);
}

double IncompleteGamma::gammpapprox(double a, double x, bool wantP) {
    const PeakQuadrature& q = peakQuadrature();
    const double a1 = a - 1.0;
    const double lna1 = std::log(a1);
    const double sqrta1 = std::sqrt(a1);
    gln = gammln(a);
    // The integral runs from x away from the peak at a1, to where the integrand is negligible.
    // With a = 101 the peak is 100 and sqrta1 is 10: x = 120 gives xu = 215, x = 80 gives xu = 25.
    const double xu = x > a1 ? std::max(a1 + 11.5 * sqrta1, x + 6.0 * sqrta1)
                             : std::max(0.0, std::min(a1 - 7.5 * sqrta1, x - 5.0 * sqrta1));
    double sum = 0.0;
    for (int j = 0; j < 18; ++j) {
        // The integrand is taken relative to its peak value, so the exponentials cannot overflow;
        // the last factor of ans restores the height. With x > 0, t stays positive even when xu is
        // 0.
        const double t = x + (xu - x) * q.y[j];
        sum += q.w[j] * std::exp(-(t - a1) + a1 * (std::log(t) - lna1));
    }
    const double ans = sum * (xu - x) * std::exp(a1 * (lna1 - 1.0) - gln);
    // Above the peak the quadrature runs up to xu and gives the upper tail; below it, it runs down to xu and
    // gives minus the lower tail. The side comes from x, not from the sign of ans: far in either tail the
    // integral underflows to a zero whose sign says nothing, and the answer there is 0 or 1.
    const bool upperTail = x > a1;
    if (wantP) return upperTail ? 1.0 - ans : -ans;
    return upperTail ? ans : 1.0 + ans;
}

double IncompleteGamma::invgammap(double p, double a) {
    gln = gammln(a);  // refuses a <= 0 with its own text
    if (p >= 1.0) return std::max(100.0, a + 100.0 * std::sqrt(a));
    if (p <= 0.0) return 0.0;
    if (std::isnan(p) || std::isnan(a)) return kNaN;
    const double a1 = a - 1.0;
    const double lna1 = a > 1.0 ? std::log(a1) : 0.0;
    double x;
    if (a > 1.0) {
        // Wilson-Hilferty start: a normal quantile from the smaller tail, turned into a gamma
        // quantile by the cube. The floor of 1e-3 keeps it positive for the logarithms.
        const double pp = p < 0.5 ? p : 1.0 - p;
        const double t = std::sqrt(-2.0 * std::log(pp));
        x = (2.30753 + t * 0.27061) / (1.0 + t * (0.99229 + t * 0.04481)) - t;
        if (p < 0.5) x = -x;
        x = std::max(1e-3, a * std::pow(1.0 - 1.0 / (9.0 * a) - x / (3.0 * std::sqrt(a)), 3));
    } else {
        // Two pieces meet at p = t, a power law below and an exponential tail above. For a = 1, t
        // is 0.627, and p = 0.3 starts at about 0.478.
        const double t = 1.0 - a * (0.253 + a * 0.12);
        x = p < t ? std::pow(p / t, 1.0 / a) : 1.0 - std::log(1.0 - (p - t) / (1.0 - t));
    }
    const double lnGammaA = gln;
    for (int j = 0; j < 12; ++j) {
        // The start can underflow: a = 0.001 with p = 0.1 takes about 0.1 to the power 1000, which
        // is 0.
        if (x <= 0.0) return 0.0;
        const double err = gammp(a, x) - p;
        // The gamma density, which is the derivative of P. The second form avoids lna1, since
        // log(a1) has no finite value for a <= 1.
        const double t = a > 1.0
                             ? std::exp(-(x - a1) + a1 * (std::log(x) - lna1) + a1 * (lna1 - 1.0) - lnGammaA)
                             : std::exp(-x + a1 * std::log(x) - lnGammaA);
        const double u = err / t;
        // Halley's step. Capping the curvature term at 1 keeps the divisor at 0.5 or more, so the
        // step is at most twice Newton's u.
        const double step = u / (1.0 - 0.5 * std::min(1.0, u * ((a - 1.0) / x - 1.0)));
        const double previous = x;
        x -= step;
        if (x <= 0.0) x = 0.5 * previous;
        if (std::fabs(step) < 1e-8 * x) break;
    }
    return x;
}

double gammp(double a, double x) {
    return IncompleteGamma{}.gammp(a, x);
}
double gammq(double a, double x) {
    return IncompleteGamma{}.gammq(a, x);
}
double invgammap(double p, double a) {
    return IncompleteGamma{}.invgammap(p, a);
}

// --- incomplete beta ----------------------------------------------------------------------------------

double betai(double a, double b, double x) {
    if (a <= 0.0 || b <= 0.0) numericsFail(messages::kBadAbBetai);
    if (x < 0.0 || x > 1.0) numericsFail(messages::kBadXBetai);
    if (x == 0.0 || x == 1.0) return x;
    if (a > 3000.0 && b > 3000.0) return betaiapprox(a, b, x);
    const double bt =
        std::exp(gammln(a + b) - gammln(a) - gammln(b) + a * std::log(x) + b * std::log(1.0 - x));
    // The fraction converges fast below this border; above it the symmetry I_x(a, b) = 1 -
    // I_{1-x}(b, a) applies. For a = 2, b = 3 the border is 3/7, so x = 0.5 uses betacf(3, 2,
    // 0.5).
    if (x < (a + 1.0) / (a + b + 2.0)) return bt * betacf(a, b, x) / a;
    return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}

double betacf(double a, double b, double x) {
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double c = 1.0;
    double d = 1.0 - qab * x / qap;
    if (std::fabs(d) < kFpmin) d = kFpmin;
    d = 1.0 / d;
    double h = d;
    for (int m = 1; m < 10000; ++m) {
        const double m2 = 2.0 * m;
        // One pass applies two coefficients, the even one and then the odd one, and tests
        // convergence after the second.
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kFpmin) d = kFpmin;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kFpmin) c = kFpmin;
        d = 1.0 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1.0 + aa * d;
        if (std::fabs(d) < kFpmin) d = kFpmin;
        c = 1.0 + aa / c;
        if (std::fabs(c) < kFpmin) c = kFpmin;
        d = 1.0 / d;
        const double del = d * c;
        h *= del;
        if (std::fabs(del - 1.0) <= kEps) break;
    }
    return h;
}

double betaiapprox(double a, double b, double x) {
    const PeakQuadrature& q = peakQuadrature();
    const double a1 = a - 1.0, b1 = b - 1.0;
    const double mu = a / (a + b);
    const double lnmu = std::log(mu), lnmuc = std::log(1.0 - mu);
    // Standard deviation of the beta distribution, which sets the far limit: a = b = 5000 gives
    // about 0.005, so x = 0.51 integrates up to 0.55.
    const double t = std::sqrt(a * b / ((a + b) * (a + b) * (a + b + 1.0)));
    double xu;
    if (x > mu) {
        if (x >= 1.0) return 1.0;
        xu = std::min(1.0, std::max(mu + 10.0 * t, x + 5.0 * t));
    } else {
        if (x <= 0.0) return 0.0;
        xu = std::max(0.0, std::min(mu - 10.0 * t, x - 5.0 * t));
    }
    double sum = 0.0;
    for (int j = 0; j < 18; ++j) {
        // u lies strictly between x and xu, so both logarithms stay finite even when xu is clamped
        // to 0 or 1.
        const double u = x + (xu - x) * q.y[j];
        sum += q.w[j] * std::exp(a1 * (std::log(u) - lnmu) + b1 * (std::log(1.0 - u) - lnmuc));
    }
    const double ans =
        sum * (xu - x) * std::exp(a1 * lnmu - gammln(a) + b1 * lnmuc - gammln(b) + gammln(a + b));
    // As for the incomplete gamma: the side of the peak decides, since the tail integral underflows to a
    // zero of either sign far from it.
    return x > mu ? 1.0 - ans : -ans;
}

double invxlogx(double y) {
    constexpr double ooe = 0.36787944117144233;
    if (y >= 0.0 || y <= -ooe) numericsFail(messages::kNoSuchInverse);
    if (std::isnan(y)) return kNaN;
    // The unknown is u = ln x, with u * exp(u) = y. Near the minimum at -1/e the start comes from
    // the parabola there: y = -0.3 gives u about -1.94.
    double u = y < -0.2 ? std::log(ooe - std::sqrt(2.0 * ooe * (y + ooe))) : -10.0;
    double previous = 0.0;
    for (int n = 0; n < 1000; ++n) {
        // Newton step for log(y / u) = u. Both y and u are negative, so the quotient is positive;
        // the wanted root has u below -1.
        const double t = (std::log(y / u) - u) * (u / (1.0 + u));
        u += t;
        if (t < 1e-8 && std::fabs(t + previous) < 0.01 * std::fabs(t)) return std::exp(u);
        if (std::fabs(t / u) <= 1e-15) return std::exp(u);
        previous = t;
    }
    numericsFail(messages::kNoConvergenceInvxlogx);
}

}  // namespace norvatek
