// The inverse Mills ratio, the bivariate normal cdf and small auxiliary functions of the p-value layer,

#include "numerics/Constants.h"
// its dispatch by distribution code, the cointegration trace p-value and the p-value reports.

#include <fmt/printf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "numerics/DistributionFunctions.h"
#include "numerics/GammaBetaErf.h"
#include "numerics/GaussLegendre.h"
#include "numerics/PValueCalculator.h"

namespace norvatek {

using cephes::take_math_error;

namespace {

// Reported as missing by exact comparison: kNA is assigned and not computed, so == is reliable.
// Infinity and NaN are different values and pass isNAValue as ordinary numbers.
constexpr double kNA = PValueCalculator::NA;
bool isNAValue(double v) {
    return v == kNA;
}

// The negative abscissae of the n-point Gauss-Legendre rule with their weights.
struct HalfRule {
    // Parallel vectors: w[j] belongs to x[j]. Only one node of each symmetric pair is stored, so a
    // user must evaluate at both +x and -x with the same weight.
    std::vector<double> x, w;
};

// Builds the three rules on the first call and hands out references to that static array, so later
// calls cost only a lookup.
const HalfRule& halfRule(int n) {
    static const std::array<HalfRule, 3> rules = [] {
        std::array<HalfRule, 3> r;
        const int sizes[] = {6, 12, 20};
        for (int i = 0; i < 3; ++i) {
            const QuadratureRule q = gaussLegendreRule(sizes[i]);
            // The first half of the nodes is enough because Gauss-Legendre nodes are symmetric
            // about zero; the 6-point rule keeps 3 entries.
            for (int j = 0; j < sizes[i] / 2; ++j) {
                r[i].x.push_back(q.nodes[j]);
                r[i].w.push_back(q.weights[j]);
            }
        }
        return r;
    }();
    // An n other than 6 or 12 selects the 20-point rule, so nothing reports an unsupported size.
    return rules[n == 6 ? 0 : n == 12 ? 1 : 2];
}

}  // namespace

// Picks a formula by region: a constant at zero, 0 in the far left tail, an asymptotic series
// beyond 25, a power series for |x| up to 2, and a continued fraction elsewhere. The order of the
// tests matters, since the later branches assume that the extremes are already gone.
double PValueCalculator::invmills(double x) {
    constexpr double tolerance = 1e-9;
    const double d = std::fabs(x), z = x * x;
    if (x == 0.0) return 0.7978845608028653;
    // Here phi(x) is below 1e-114 and Phi(-x) is practically 1, so the ratio is taken as zero.
    if (x < -22.9) return 0.0;
    // Uses the tail expansion Phi(-x) = phi(x)/x * (1 - s + 3s^2 - 15s^3 + ...) with s = 1/x^2,
    // nested in e. phi cancels, so no exponential is needed. For x = 30, s*e is about 0.001107 and
    // the result about 30.0333.
    if (x > 25.0) {
        const double s = 1.0 / z;
        const double e =
            1.0 - 3.0 * s * (1.0 - 5.0 * s * (1.0 - 7.0 * s * (1.0 - 9.0 * s * (1.0 - 11.0 * s))));
        return x / (1.0 - s * e);
    }
    // The sum d + d^3/3 + d^5/15 + ... equals exp(z/2) times the integral of exp(-t^2/2) from 0 to
    // d. Each term is the previous one times z/(2m + 1).
    if (d <= 2.0) {
        double sum = d;
        if (d > tolerance) {
            double term = d;
            for (int m = 1; m < 10000; ++m) {
                term *= z / (2.0 * m + 1.0);
                const double next = sum + term;
                const bool done = std::fabs(next - sum) <= tolerance;
                sum = next;
                if (done) break;
            }
        }
        const double s = x >= 0.0 ? 1.0 : -1.0;
        // Dividing phi by 1/2 - s*phi*sum gives this form, where 1.2533 is sqrt(pi/2). The sum was
        // built from |x|, so s restores the sign. For x = 1: sum = 1.41069, 2.06637 - 1.41069 =
        // 0.65568, result 1.5251.
        return 1.0 / (1.2533141373155003 * std::exp(z / 2.0) - s * sum);
    }
    // Continued fraction d + 1/(d + 2/(d + 3/(d + ...))) by its convergents.
    double a2 = z + 1.0, b2 = d;              // A_1, B_1
    // The names run backwards in age: a1 and b1 hold the newest convergent, a2 and b2 the one
    // before it. For d = 3 the first ratios are 10/3, 36/11 = 3.2727 and 138/42 = 3.2857, closing
    // in on 3.2831 from both sides.
    double a1 = d * (z + 3.0), b1 = z + 2.0;  // A_2, B_2
    double previous = d;
    double r = a1 / b1;
    for (int m = 3; m < 10000 && std::fabs(r - previous) > tolerance; ++m) {
        // Both new values must be computed before the shift below, because each needs the two
        // older pairs.
        const double a = m * a2 + d * a1, b = m * b2 + d * b1;
        a2 = a1;
        b2 = b1;
        a1 = a;
        b1 = b;
        previous = r;
        r = a1 / b1;
    }
    if (x > 2.0) return r;
    // For x < -2, r is the ratio at |x|, that is phi/Phi(-d), while phi/Phi(d) is wanted. Since
    // Phi(d) = 1 - phi/r, this becomes r/(r/phi - 1). For x = -3, r = 3.2831 gives about 0.00444.
    return r / (kSqrt2Pi * std::exp(z / 2.0) * r - 1.0);
}

// Settles the correlations that have a closed form and leaves the rest to bvnorm_integral. The
// cases rho = 1 and -1 must not reach it, because it divides by 1 - rho^2.
double PValueCalculator::bvnorm_cdf(double rho, double a, double b) {
    if (std::fabs(rho) > 1.0) return kNA;
    if (rho == 0.0) return normal_cdf(a) * normal_cdf(b);
    if (rho == 1.0) return normal_cdf(std::min(a, b));
    // With rho = -1, Y is -X, so the event is -b <= X <= a, which is empty unless a > -b. For a =
    // 1, b = 0.5 the result is 0.8413 - 0.3085 = 0.5328.
    if (rho == -1.0) return a > -b ? normal_cdf(a) - normal_cdf(-b) : 0.0;
    return bvnorm_integral(rho, a, b);
}

// Expects |rho| < 1. Moderate correlations integrate outwards from the independent case rho = 0;
// from 0.925 upwards the method starts at the degenerate case |rho| = 1 and subtracts a
// correction, because the first integrand becomes hard to integrate there.
double PValueCalculator::bvnorm_integral(double rho, double a, double b) {
    constexpr double twopi = 6.283185307179586;
    const double r = std::fabs(rho);
    // The integrand sharpens as |rho| grows, so more points are used: 6 below 0.3, 12 below 0.75,
    // 20 from there on.
    const HalfRule& rule = halfRule(r < 0.3 ? 6 : r < 0.75 ? 12 : 20);
    double hk = a * b;
    double bvn = 0.0;
    // Adds to Phi(a)Phi(b) the integral over theta from 0 to asin(rho) of exp((ab sin(theta) -
    // (a^2 + b^2)/2)/cos^2(theta)), divided by 2 pi. asr keeps the sign of rho, so a negative
    // correlation lowers the product.
    if (r < 0.925) {
        const double hs = (a * a + b * b) / 2.0;
        const double asr = std::asin(rho);
        for (size_t i = 0; i < rule.x.size(); ++i) {
            for (double j : {-1.0, 1.0}) {
                // Maps the node from [-1, 1] to an angle between 0 and asr; the factor asr/2 of
                // this change of variable is applied after the loop.
                const double sn = std::sin((j * rule.x[i] + 1.0) * asr / 2.0);
                bvn += rule.w[i] * std::exp((sn * hk - hs) / (1.0 - sn * sn));
            }
        }
        // The divisor is 4 pi: 2 pi from the density and 2 from the mapping. For a = b = 0 and rho
        // = 0.5 the weights sum to 2, so 2 * 0.5236/12.5664 + 0.25 = 1/3.
        bvn = bvn * asr / 12.566370614359172 + normal_cdf(a) * normal_cdf(b);
        return std::max(bvn, 0.0);
    }
    // Switches to upper tails, P(X > h, Y > k). For negative rho the sign of Y is flipped as well,
    // so the expansion below deals with a correlation near +1; hk changes sign with it and must
    // stay equal to h*k.
    double h = -a, k = -b;
    if (rho < 0.0) {
        k = b;
        hk = -hk;
    }
    // This is 1 - rho^2; the factored form loses less precision when |rho| is close to 1.
    const double as = (1.0 - rho) * (1.0 + rho);
    double aa = std::sqrt(as);
    const double bs = (h - k) * (h - k);
    // Coefficients of 1 + c*xs*(1 + d*xs), the short expansion that approximates the awkward
    // factor of the integrand. Its integral is added in closed form first, and the quadrature
    // below handles only what the expansion leaves over.
    const double c = (4.0 - hk) / 8.0, d = (12.0 - hk) / 16.0;
    // Exponents at or below -100 are dropped here and in the loop, as exp(-100) is about 4e-44.
    const double exponent = -(bs / as + hk) / 2.0;
    bvn = exponent > -100.0 ? aa * std::exp(exponent) *
                                  (1.0 - c * (bs - as) * (1.0 - d * bs / 5.0) / 3.0 + c * d * as * as / 5.0)
                            : 0.0;
    // The first test keeps exp(-hk/2) below exp(50); the second skips the term once its normal
    // tail is no larger than Phi(-12), about 2e-33.
    if (hk > -100.0 && -std::sqrt(bs) / aa > -12.0) {
        const double bb = std::sqrt(bs);
        bvn -= std::exp(-hk / 2.0) * kSqrt2Pi * normal_cdf(-bb / aa) * bb *
               (1.0 - c * bs * (1.0 - d * bs / 5.0) / 3.0);
    }
    // From here on aa is half the interval length, used both to map nodes to (0, sqrt(1 - rho^2))
    // and as the weight factor. The closed-form terms above need the full root, so the halving has
    // to come after them.
    aa /= 2.0;
    for (size_t i = 0; i < rule.x.size(); ++i) {
        for (double j : {-1.0, 1.0}) {
            const double xs = (aa * (j * rule.x[i] + 1.0)) * (aa * (j * rule.x[i] + 1.0));
            const double e = -(bs / xs + hk) / 2.0;
            if (e > -100.0) {
                // xs stays below 1 - rho^2, so rs is larger than |rho| and the divisions by it are
                // harmless.
                const double rs = std::sqrt(1.0 - xs);
                bvn +=
                    aa * rule.w[i] * std::exp(e) *
                    (std::exp(-hk * (1.0 - rs) / (2.0 * (1.0 + rs))) / rs - (1.0 + c * xs * (1.0 + d * xs)));
            }
        }
    }
    bvn = -bvn / twopi;
    double result;
    // Adds the value at the degenerate correlation. For rho > 0 it is Phi(min(a, b)), written with
    // h and k; for rho < 0 it is Phi(b) - Phi(-a), or zero when k <= h.
    if (rho > 0.0) {
        result = bvn + normal_cdf(-std::max(h, k));
    } else {
        result = k > h ? normal_cdf(k) - bvn - normal_cdf(h) : -bvn;
    }
    // Rounding in the subtractions can leave a tiny negative number, which is no probability.
    return std::max(result, 0.0);
}

double PValueCalculator::log_x_factorial(double x) {
    if (x < 0.0) return kNA;
    if (x > 12.0) return library([&] { return cephes::lgam(x + 1.0); });
    const long n = static_cast<long>(x);
    double product = 1.0;
    for (long i = n; i >= 2; --i) product *= static_cast<double>(i);
    return std::log(product);
}

// Two-sided 5% value, hence the 0.975 quantile: 2.228 for df = 10.
double PValueCalculator::tcrit95(long df) {
    if (df < 1) return kNA;
    return library([&] { return cephes::stdtri(static_cast<double>(df), 0.975); });
}

// Critical correlation for a sample of n pairs, found by solving t = r*sqrt(n - 2)/sqrt(1 - r^2)
// for r. For n = 12, t = 2.228 gives sqrt(4.964/14.964) = 0.576. At least three pairs are needed
// for a positive number of degrees of freedom.
double PValueCalculator::rhocrit95(long n) {
    if (n <= 2) return kNA;
    const double t = library([&] { return cephes::stdtri(static_cast<double>(n - 2), 0.975); });
    // Has to precede the formula: squaring the NA value overflows to infinity, and the quotient
    // would become NaN instead of NA.
    if (isNAValue(t)) return kNA;
    return std::sqrt(t * t / (t * t + static_cast<double>(n - 2)));
}

// --- dispatch by distribution code ------------------------------------------------------------------------

namespace {

// Tells how many leading entries of params may be read. 'z' reads none, so params is not touched
// for it. Unknown codes fall under the default and count as one, so they still need an array with
// one entry.
int parameterCount(char code) {
    switch (code) {
        case 'z':
            return 0;
        case 'J':
            return 3;
        case 'B':
        case 'F':
        case 'G':
        case 'W':
            return 2;
        default:
            return 1;
    }
}

// Looks only at the entries the code uses, so a shorter array is fine for one-parameter
// distributions.
bool parametersMissing(char code, const double* params, double x) {
    if (isNAValue(x)) return true;
    for (int i = 0; i < parameterCount(code); ++i)
        if (isNAValue(params[i])) return true;
    return false;
}

// Drops the fraction towards zero: 4.9 becomes 4 and -0.5 becomes 0. NA does not fit in a long and
// its conversion is undefined, so the dispatchers test for missing values first.
long truncated(double v) {
    return static_cast<long>(v);
}

}  // namespace

// Status 35 means a missing argument or parameter. Ranges are not examined, so 0 does not promise
// a result other than NA.
int PValueCalculator::check_params(char code, const double* params, double x) {
    return parametersMissing(code, params, x) ? 35 : 0;
}

// Parameter order per code: 'B' takes {p, n}, 'F' the numerator then the denominator degrees of
// freedom, 'G' and 'W' shape then scale. With 'B', {0.3, 10} and x = 4.7 become binomial_cdf(10,
// 4, 0.3). 'J' has no cdf here and gives NA.
double PValueCalculator::cdf_by_code(char code, const double* params, double x) {
    if (isNAValue(x)) return kNA;
    if (code == 'z') return normal_cdf(x);
    if (parametersMissing(code, params, x)) return kNA;
    switch (code) {
        case 't':
            // The negated comparison also turns away a NaN.
            if (!(params[0] > 0.0)) return kNA;
            return library([&] { return cephes::stdtr(params[0], x); });
        case 'X':
            return chisq_cdf(static_cast<double>(truncated(params[0])), x);
        case 'F':
            return snedecor_cdf(truncated(params[0]), truncated(params[1]), x);
        case 'B':
            return binomial_cdf(truncated(params[1]), truncated(x), params[0]);
        case 'P':
            return poisson_cdf(truncated(x), params[0]);
        case 'G':
            // The library's gamma functions take a rate and then the shape, so the scale is
            // inverted: shape 3 and scale 2 become gdtr(0.5, 3, x).
            return library([&] { return cephes::gdtr(1.0 / params[1], params[0], x); });
        case 'W':
            return weibull_cdf(params[0], params[1], x);
        case 'E':
            return GED_cdf(params[0], x);
        default:
            return kNA;
    }
}

double PValueCalculator::pvalue_by_code(char code, const double* params, double x) {
    if (isNAValue(x)) return kNA;
    if (code == 'z') return normal_cdf_comp(x);
    if (parametersMissing(code, params, x)) return kNA;
    switch (code) {
        case 't':
            return student_cdf_comp(params[0], x);
        case 'X':
            return chisq_cdf_comp(static_cast<double>(truncated(params[0])), x);
        case 'F':
            return snedecor_cdf_comp(truncated(params[0]), truncated(params[1]), x);
        case 'B':
            return binomial_cdf_comp(truncated(params[1]), truncated(x), params[0]);
        case 'P':
            return poisson_cdf_comp(truncated(x), params[0]);
        case 'G':
            return library([&] { return cephes::gdtrc(1.0 / params[1], params[0], x); });
        case 'W':
            // Computes the right tail directly rather than as 1 - cdf, which would lose small
            // probabilities to cancellation. Shape 2, scale 10 and x = 5 give exp(-0.25) = 0.7788.
            // A negative x yields NA, not 1.
            if (!(params[0] > 0.0 && params[1] > 0.0) || x < 0.0) return kNA;
            return x == 0.0 ? 1.0 : std::exp(-std::pow(x / params[1], params[0]));
        case 'E':
            return GED_cdf_comp(params[0], x);
        case 'J':
            // params holds {n, det, T} in that order.
            return johansen_trace_pvalue(truncated(params[0]), truncated(params[1]), truncated(params[2]), x);
        default:
            return kNA;
    }
}

// For the discrete codes 'B' and 'P' the result is a point mass at the truncated x, so 4.7 yields
// the mass at 4.
double PValueCalculator::pdf_by_code(char code, const double* params, double x) {
    if (isNAValue(x)) return kNA;
    if (code == 'z') return std::exp(-x * x / 2.0) / kSqrt2Pi;
    if (parametersMissing(code, params, x)) return kNA;
    switch (code) {
        case 't':
            return student_pdf(params[0], x);
        case 'X':
            return chisq_pdf(truncated(params[0]), x);
        case 'F':
            return snedecor_pdf(truncated(params[0]), truncated(params[1]), x);
        case 'G':
            return gamma_pdf(params[0], params[1], x);
        case 'W':
            return weibull_pdf(params[0], params[1], x);
        case 'B':
            return binomial_pmf(truncated(params[1]), truncated(x), params[0]);
        case 'P':
            return poisson_pmf(truncated(x), params[0]);
        case 'E':
            return GED_pdf(params[0], x);
        default:
            return kNA;
    }
}

int PValueCalculator::pdf_array_by_code(char code, const double* params, double* x, long n) {
    if (code == 'z') return normal_pdf_array(x, n);
    static constexpr std::string_view known = "tXFGWBPE";
    // Rejecting unknown codes first keeps the loop below from reading params for them. 'J' is
    // turned away too, having no density.
    if (known.find(code) == std::string_view::npos) return 2;
    for (int i = 0; i < parameterCount(code); ++i)
        if (isNAValue(params[i])) return 35;
    switch (code) {
        case 't':
            return student_pdf_array(x, n, params[0]);
        case 'X':
            return chisq_pdf_array(truncated(params[0]), x, n);
        case 'F':
            return snedecor_pdf_array(truncated(params[0]), truncated(params[1]), x, n);
        case 'G':
            return gamma_pdf_array(x, n, params[0], params[1]);
        case 'W':
            return weibull_pdf_array(x, n, params[0], params[1]);
        case 'B':
            return binomial_pmf_array(truncated(params[1]), x, n, params[0]);
        case 'P':
            return poisson_pmf_array(x, n, params[0]);
        case 'E':
            return GED_pdf_array(x, n, params[0]);
        default:
            return 2;
    }
}

// a is a right-tail probability, not a cumulative one. There is no critical value for 'G', 'E' or
// 'J'; they give NA.
double PValueCalculator::critval_by_code(char code, const double* params, double a) {
    if (isNAValue(a)) return kNA;
    if (code == 'z') return normal_critval(a);
    if (parametersMissing(code, params, a)) return kNA;
    switch (code) {
        case 't':
            return student_critval(params[0], a);
        case 'X':
            return chisq_critval(truncated(params[0]), a);
        case 'F':
            return snedecor_critval(truncated(params[0]), truncated(params[1]), a);
        case 'B':
            return binomial_critval(truncated(params[1]), params[0], a);
        case 'P':
            return poisson_critval(params[0], a);
        case 'W':
            return weibull_critval(params[0], params[1], a);
        default:
            return kNA;
    }
}

// p is a cumulative probability from the left. 'W' and 'J' have no inverse here and give NA.
double PValueCalculator::cdf_inverse_by_code(char code, const double* params, double p) {
    if (isNAValue(p)) return kNA;
    if (code == 'z') return library([&] { return cephes::ndtri(p); });
    if (parametersMissing(code, params, p)) return kNA;
    switch (code) {
        case 't':
            if (params[0] < 0.0) return kNA;
            return library([&] { return cephes::stdtri(params[0], p); });
        case 'X':
            return chisq_cdf_inverse(truncated(params[0]), p);
        case 'F':
            return snedecor_cdf_inverse(truncated(params[0]), truncated(params[1]), p);
        // The binomial inverse takes n first and k second, unlike the other binomial dispatchers.
        case 'B':
            // An array laid out for cdf_by_code cannot be reused: {0.3, 10} would be read as n = 0
            // and k = 10.
            return binomial_cdf_inverse(truncated(params[0]), truncated(params[1]), p);
        case 'P':
            // The parameter here is the count k, whereas the other Poisson dispatchers read the
            // mean from the same slot.
            return poisson_cdf_inverse(truncated(params[0]), p);
        case 'G':
            return gamma_cdf_inverse(params[0], params[1], p);
        case 'E':
            return GED_cdf_inverse(params[0], p);
        default:
            return kNA;
    }
}

// Approximates the trace distribution by a gamma distribution with matching mean and variance.
// Both moments are linear in simple functions of n, with one row of coefficients per det, and are
// then scaled for a finite sample.
double PValueCalculator::johansen_trace_pvalue(long n, long det, long T, double tr) {
    // Columns of M and V follow x[]: n^2, n, 1, the indicators of n = 1 and n = 2, sqrt(n). For n
    // = 1 and det = 0 the mean is 2 - 1 + 0.07 + 0.07 = 1.14 and the variance 3 - 0.33 - 0.55 =
    // 2.12.
    static constexpr double M[5][6] = {{2, -1, 0.07, 0.07, 0, 0},
                                       {2, 2.01, 0, 0.06, 0.05, 0},
                                       {2, 1.05, -1.55, -0.5, -0.23, 0},
                                       {2, 4.05, 0.5, -0.23, -0.07, 0},
                                       {2, 2.85, -5.1, -0.1, -0.06, 1.35}};
    static constexpr double V[5][6] = {{3, -0.33, -0.55, 0, 0, 0},
                                       {3, 3.6, 0.75, -0.4, -0.3, 0},
                                       {3, 1.8, 0, -2.8, -1.1, 0},
                                       {3, 5.7, 3.2, -1.3, -0.5, 0},
                                       {3, 4.0, 0.8, -5.8, -2.66, 0}};
    // Columns of MT and VT follow y[] and give corrections to the logarithms of the moments, not
    // to the moments themselves.
    static constexpr double MT[5][7] = {{-0.101, 0.499, 0.896, -0.562, 0.00229, 0.00662, 0},
                                        {0, 0.465, 0.984, -0.273, -0.00244, 0, 0},
                                        {0.134, 0.422, 1.02, 2.17, -0.00182, 0, -0.00321},
                                        {0.0252, 0.448, 1.09, -0.353, 0, 0, 0},
                                        {-0.819, 0.615, 0.896, 2.43, 0.00149, 0, 0}};
    static constexpr double VT[5][7] = {{-0.204, 0.98, 3.11, -2.14, 0.0499, -0.0103, -0.00902},
                                        {0.224, 0.863, 3.38, -0.807, 0, 0, -0.0091},
                                        {0.422, 0.734, 3.76, 4.32, -0.00606, 0, -0.00718},
                                        {0, 0.836, 3.99, -1.33, -0.00298, -0.00139, -0.00268},
                                        {-1.29, 1.01, 3.92, 4.67, 0.00484, -0.00127, -0.0199}};
    // det indexes the tables, so it has to be confined to 0..4 before any lookup.
    if (n <= 0 || det < 0 || det > 4) return kNA;
    const double dn = static_cast<double>(n);
    const double x[6] = {dn * dn, dn, 1.0, n == 1 ? 1.0 : 0.0, n == 2 ? 1.0 : 0.0, std::sqrt(dn)};
    double mean = 0.0, variance = 0.0;
    for (int i = 0; i < 6; ++i) {
        mean += M[det][i] * x[i];
        variance += V[det][i] * x[i];
    }
    if (T > 0 && T <= 9999) {
        const double dT = static_cast<double>(T);
        const double y[7] = {std::sqrt(dn) / dT,  dn / dT,
                             dn * dn / (dT * dT), n == 1 ? 1.0 / dT : 0.0,
                             n == 1 ? 1.0 : 0.0,  n == 2 ? 1.0 : 0.0,
                             n == 3 ? 1.0 : 0.0};
        double sm = 0.0, sv = 0.0;
        for (int j = 0; j < 7; ++j) {
            sm += MT[det][j] * y[j];
            sv += VT[det][j] * y[j];
        }
        // Exponentiating makes the correction a positive factor. For n = 1, det = 0 and T = 100,
        // sm is about 0.00074 and the mean moves from 1.14 to about 1.1408.
        mean *= std::exp(sm);
        variance *= std::exp(sv);
    }
    // Rate mean/variance and shape mean^2/variance reproduce both moments; 1.14 and 2.12 give a
    // rate of 0.538 and a shape of 0.613.
    return library([&] { return cephes::gdtrc(mean / variance, mean * mean / variance, tr); });
}

// --- reports ----------------------------------------------------------------------------------------------

bool PValueCalculator::print_area_right(double x, double pv) {
    // Returning true tells print_pvalue to stop, so no complement is derived from a missing value.
    if (isNAValue(pv)) {
        output_ += fmt::sprintf("area to the right of %g: NA\n", x);
        return true;
    }
    const std::string text = fmt::sprintf("%g", pv);
    // Compares the printed text, not the number: 0.9999999 prints as 1 with %g, and "=~" marks
    // such a figure as rounded.
    if (text != "1" && text != "0") {
        output_ += fmt::sprintf("area to the right of %g = %g\n", x, pv);
    } else {
        output_ += fmt::sprintf("area to the right of %g =~ %g\n", x, pv);
    }
    return false;
}

// Accepts digits and letter variants besides the dispatch codes; a code without a case appends
// nothing. pv must be the right-tail value for the same code, params and x, because the other
// figures are combined with it.
void PValueCalculator::print_pvalue(char code, const double* params, double x, double pv) {
    // Expects the tail already doubled by the caller.
    auto twoTailed = [&](double p2) {
        output_ += fmt::sprintf("(two-tailed value = %g; complement = %g)\n", p2, 1.0 - p2);
    };
    switch (code) {
        case '1':
        case 'N':
        case 'n':
        case 'z': {
            output_ += fmt::sprintf("%s: ", "Standard normal");
            if (print_area_right(x, pv)) return;
            // Doubles whichever tail is smaller, which is valid because the distribution is
            // symmetric. For x = -1.96, pv is 0.975, so the left tail 0.025 is used and 0.05
            // printed.
            if (pv < 0.5) {
                twoTailed(2.0 * pv);
            } else {
                const double e = normal_cdf(x);
                output_ += fmt::sprintf(" to the left: %g)\n", e);
                twoTailed(2.0 * e);
            }
            return;
        }
        case '2':
        case 't': {
            output_ += fmt::sprintf("t(%ld): ", truncated(params[0]));
            if (print_area_right(x, pv)) return;
            if (pv < 0.5) {
                twoTailed(2.0 * pv);
            } else {
                const double f = params[0] > 0.0 ? library([&] { return cephes::stdtr(params[0], x); }) : kNA;
                output_ += fmt::sprintf("(to the left: %g)\n", f);
                twoTailed(2.0 * f);
            }
            return;
        }
        case '3':
        case 'X':
        case 'c':
        case 'x':
            output_ += fmt::sprintf("%s(%ld): ", "Chi-square", truncated(params[0]));
            if (print_area_right(x, pv)) return;
            output_ += fmt::sprintf("(to the left: %g)\n", chisq_cdf(params[0], x));
            return;
        case '4':
        case 'F':
        case 'f':
            output_ += fmt::sprintf("F(%ld, %ld): ", truncated(params[0]), truncated(params[1]));
            if (print_area_right(x, pv)) return;
            output_ += fmt::sprintf("(to the left: %g)\n",
                                    snedecor_cdf(truncated(params[0]), truncated(params[1]), x));
            return;
        case '5':
        case 'G':
        case 'g':
            // Mean and variance follow from the parameters as shape*scale and shape*scale^2: shape
            // 3 and scale 2 print 6 and 12.
            output_ += fmt::sprintf(
                "Gamma (shape %g, scale %g, mean %g, variance %g):\n area to the right of %g = %g\n",
                params[0], params[1], params[0] * params[1], params[0] * params[1] * params[1], x, pv);
            return;
        case '6':
        case 'B':
        case 'b': {
            const long k = truncated(x);
            output_ += fmt::sprintf("Binomial (p = %g, n = %ld):\n Prob(x > %ld) = %g\n", params[0],
                                    truncated(params[1]), k, pv);
            const double F = binomial_cdf(truncated(params[1]), k, params[0]);
            // The point mass is the difference of two neighbouring cdf values. At x = 0 the cdf is
            // itself the mass at zero, so no call with k - 1 = -1 is needed.
            if (x > 0.0) {
                output_ += fmt::sprintf(" Prob(x <= %ld) = %g\n", k, F);
                output_ += fmt::sprintf(" Prob(x = %ld) = %g\n", k,
                                        F - binomial_cdf(truncated(params[1]), k - 1, params[0]));
            } else {
                output_ += fmt::sprintf(" Prob(x = %ld) = %g\n", k, F);
            }
            return;
        }
        case '8':
        case 'P':
        case 'p': {
            output_ += fmt::sprintf("Poisson (mean = %g): ", params[0]);
            if (print_area_right(x, pv)) return;
            const long k = truncated(x);
            const double F = poisson_cdf(k, params[0]);
            if (x > 0.0) {
                output_ += fmt::sprintf(" Prob(x <= %ld) = %g\n", k, F);
                output_ += fmt::sprintf(" Prob(x = %ld) = %g\n", k, poisson_pmf(k, params[0]));
            } else {
                output_ += fmt::sprintf(" Prob(x = %ld) = %g\n", k, F);
            }
            return;
        }
        case '9':
        case 'W':
        case 'w':
            output_ += fmt::sprintf("Weibull (shape = %g, scale = %g): ", params[0], params[1]);
            if (print_area_right(x, pv)) return;
            output_ += fmt::sprintf("(to the left: %g)\n", weibull_cdf(params[0], params[1], x));
            return;
        case 'E':
            output_ += fmt::sprintf("GED (shape = %g): ", params[0]);
            if (print_area_right(x, pv)) return;
            output_ += fmt::sprintf("(to the left: %g)\n", GED_cdf(params[0], x));
            return;
        default:
            return;
    }
}

// Knows only the listed letters, without the aliases of print_pvalue; other codes get no heading
// but still the figures. Parameters print untruncated, so 10.5 degrees of freedom appear as
// t(10.5).
void PValueCalculator::print_critval(char code, const double* params, double a, double c) {
    switch (code) {
        case 'B':
            output_ += fmt::sprintf("Binomial (P = %g, %g trials)", params[0], params[1]);
            break;
        case 'F':
            output_ += fmt::sprintf("F(%g, %g)", params[0], params[1]);
            break;
        case 'P':
            output_ += fmt::sprintf("Poisson (mean = %g)", params[0]);
            break;
        case 'W':
            output_ += fmt::sprintf("Weibull (shape = %g, scale = %g)", params[0], params[1]);
            break;
        case 'X':
            output_ += fmt::sprintf("%s(%g)", "Chi-square", params[0]);
            break;
        case 't':
            output_ += fmt::sprintf("t(%g)", params[0]);
            break;
        case 'z':
            output_ += fmt::sprintf("%s", "Standard normal distribution");
            break;
        default:
            break;
    }
    output_ += fmt::sprintf("\n right-tail probability = %g", a);
    output_ += fmt::sprintf("\n complementary probability = %g", 1.0 - a);
    // Doubling makes sense only for the two symmetric distributions and for a tail under one half:
    // a = 0.025 prints 0.05.
    if ((code == 'z' || code == 't') && a < 0.5)
        output_ += fmt::sprintf("\n two-tailed probability = %g", 2.0 * a);
    output_ += "\n\n";
    output_ += fmt::sprintf("Critical value = %g", c);
    output_ += "\n";
}

}  // namespace norvatek
