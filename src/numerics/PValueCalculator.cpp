/*
 * Computes probabilities, tails, quantiles and densities of the common test distributions from the
 * cephes special functions. Arguments are mostly screened first, and a refused argument or failed
 * evaluation is reported as the value NA, which later steps test for before doing arithmetic. The
 * array densities overwrite their input in place and return a status, and several scalar densities
 * are one-element calls of them. These array routines share errno as a failure flag, so it has to
 * be cleared before each computation it is meant to judge.
 */
#include "numerics/PValueCalculator.h"

#include "numerics/Constants.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <numbers>

#include "numerics/DistributionFunctions.h"
#include "numerics/GammaBetaErf.h"

namespace norvatek {

using cephes::take_math_error;

namespace {

// NA is recognised by ==, which no NaN satisfies, so a NaN is not taken for NA.
constexpr double NA = PValueCalculator::NA;
// The largest double below 1; normal_cdf returns it in place of a result that rounded to 1, so its
// probabilities stay below 1.
constexpr double kAlmostOne = 0.9999999999999999;  // 1 - 2^-53

bool isNA(double v) {
    return v == NA;
}

// Sets every entry to NA and returns the status.
int fillNA(double* x, long n, int status) {
    for (long i = 0; i < n; ++i) x[i] = NA;
    return status;
}

// Replaces each entry by its density; entries for which `invalid` holds become NA, and so does an entry
// whose computation sets the platform error indicator. Leaves the indicator at 0.
template <typename Invalid, typename Density>
int fillDensities(double* x, long n, Invalid&& invalid, Density&& density) {
    for (long i = 0; i < n; ++i) {
        if (invalid(x[i])) {
            x[i] = NA;
            continue;
        }
        // Cleared for each entry, so that a failure in one does not turn the next into NA. An exp
        // or pow that reports underflow through errno also yields NA here, not 0.
        errno = 0;
        const double value = density(x[i]);
        x[i] = errno != 0 ? NA : value;
    }
    errno = 0;
    return 0;
}

// True (and the indicator cleared) when the set-up of a density array failed.
bool setupFailed(double constant) {
    // The caller must set errno to 0 before computing its constants; otherwise an older error
    // would count as a failed set-up.
    if (errno == 0 && !isNA(constant)) return false;
    errno = 0;
    return true;
}

bool isNAOrNotPositive(double v) {
    return isNA(v) || v <= 0.0;
}

}  // namespace

// --- normal -----------------------------------------------------------------------------------------------

double PValueCalculator::normal_cdf(double x) {
    const double v = library([&] { return cephes::ndtr(x); });
    if (isNA(v)) return NA;
    return v == 1.0 ? kAlmostOne : v;
}

double PValueCalculator::normal_cdf_comp(double x) {
    // By symmetry the upper tail at x is the lower tail at -x. For x = 10 this keeps about
    // 7.6e-24, where 1 - ndtr(10) would round to 0. For x <= 0 the probability is at most 0.5 and
    // the subtraction is harmless.
    if (x > 0.0) return library([&] { return cephes::ndtr(-x); });
    const double v = library([&] { return cephes::ndtr(x); });
    // NA has to be tested before the subtraction, since 1 - NA would no longer be recognised as
    // NA.
    return isNA(v) ? NA : 1.0 - v;
}

double PValueCalculator::normal_pvalue_1(double x) {
    const double v = library([&] { return cephes::ndtr(x); });
    return isNA(v) ? NA : 1.0 - v;
}

double PValueCalculator::normal_pvalue_2(double x) {
    if (x == 0.0) return 1.0;
    return 2.0 * cephes::ndtr(-std::fabs(x));
}

double PValueCalculator::normal_cdf_inverse(double p) {
    return library([&] { return cephes::ndtri(p); });
}

double PValueCalculator::normal_critval(double a) {
    // The critical value cuts off probability a in the upper tail. For small a, 1 - a would lose
    // digits (a = 1e-20 would become 1), so the lower quantile is taken and its sign turned: a =
    // 0.05 gives -1.645, returned as 1.645.
    if (a > 0.1) return library([&] { return cephes::ndtri(1.0 - a); });
    const double v = library([&] { return cephes::ndtri(a); });
    return isNA(v) ? NA : -v;
}

double PValueCalculator::normal_pdf(double x) {
    return std::exp(-x * x / 2.0) / kSqrt2Pi;
}

// Stays finite where the density itself underflows: x = 40 gives about -800.92, while normal_pdf
// gives 0.
double PValueCalculator::log_normal_pdf(double x) {
    return -x * x / 2.0 - cephes::LS2PI;
}

// NA entries are left alone, and errno is not consulted, so a density that underflows becomes 0
// here.
int PValueCalculator::normal_pdf_array(double* x, long n) {
    for (long i = 0; i < n; ++i)
        if (!isNA(x[i])) x[i] = std::exp(-x[i] * x[i] / 2.0) * kInvSqrt2Pi;
    return 0;
}

// --- Student ----------------------------------------------------------------------------------------------

double PValueCalculator::student_cdf(double df, double x) {
    // Written as a negated comparison so that a NaN fails it too; df <= 0.0 would let it through.
    if (!(df > 0.0)) return NA;
    return library([&] { return cephes::stdtr(df, x); });
}

double PValueCalculator::student_cdf_comp(double df, double x) {
    if (!(df > 0.0)) return NA;
    // Same use of symmetry as in normal_cdf_comp, so a small upper tail keeps its digits.
    if (x > 0.0) return library([&] { return cephes::stdtr(df, -x); });
    const double v = library([&] { return cephes::stdtr(df, x); });
    return isNA(v) ? NA : 1.0 - v;
}

double PValueCalculator::student_pvalue_1(double df, double x) {
    if (!(df > 0.0)) return NA;
    const double v = library([&] { return cephes::stdtr(df, x); });
    return isNA(v) ? NA : 1.0 - v;
}

double PValueCalculator::student_pvalue_2(double df, double x) {
    if (!(df > 0.0)) return NA;
    const double v = library([&] { return cephes::stdtr(df, -std::fabs(x)); });
    return isNA(v) ? NA : 2.0 * v;
}

double PValueCalculator::student_cdf_inverse(double df, double p) {
    if (df < 0.0) return NA;
    return library([&] { return cephes::stdtri(df, p); });
}

double PValueCalculator::student_critval(double df, double a) {
    if (df < 0.0) return NA;
    // Same split at 0.1 as in normal_critval, for the same loss of digits in 1 - a.
    if (a > 0.1) return library([&] { return cephes::stdtri(df, 1.0 - a); });
    const double v = library([&] { return cephes::stdtri(df, a); });
    return isNA(v) ? NA : -v;
}

// Returns 2 for bad degrees of freedom and 36 when the constant cannot be computed, with the whole
// array set to NA in both cases. The constant is formed once for all entries: df = 1 gives c =
// 1/pi, so the density at 0 is about 0.318.
int PValueCalculator::student_pdf_array(double* x, long n, double df) {
    if (!(df > 0.0) || isNA(df)) return fillNA(x, n, 2);
    errno = 0;
    const double c = Binv(df / 2.0, 0.5);
    if (setupFailed(c)) return fillNA(x, n, 36);
    // NA entries stay as they are.
    return fillDensities(
        x, n, [](double) { return false; },
        [&](double v) {
            return isNA(v) ? NA : c / std::sqrt(df) * std::pow(df / (v * v + df), (df + 1.0) / 2.0);
        });
}

// x is this function's own copy, overwritten by the array routine. The status is dropped because a
// failure already shows as NA.
double PValueCalculator::student_pdf(double df, double x) {
    student_pdf_array(&x, 1, df);
    return x;
}

// --- chi-square -------------------------------------------------------------------------------------------

double PValueCalculator::chisq_cdf(double df, double x) {
    if (!(df > 0.0) || !(x >= 0.0)) return NA;
    return library([&] { return cephes::chdtr(df, x); });
}

double PValueCalculator::chisq_cdf_comp(double df, double x) {
    if (!(df > 0.0) || !(x >= 0.0)) return NA;
    return library([&] { return cephes::chdtrc(df, x); });
}

double PValueCalculator::chisq_critval(long df, double a) {
    if (df <= 0 || !(a >= 0.0)) return NA;
    return library([&] { return cephes::chdtri(static_cast<double>(df), a); });
}

double PValueCalculator::chisq_cdf_inverse(long df, double p) {
    if (df <= 0 || !(p >= 0.0)) return NA;
    // chdtri inverts the upper tail, so a lower-tail probability p is passed as 1 - p, while
    // chisq_critval passes its tail probability unchanged.
    return library([&] { return cephes::chdtri(static_cast<double>(df), 1.0 - p); });
}

int PValueCalculator::chisq_pdf_array(long df, double* x, long n) {
    if (df <= 0) return fillNA(x, n, 2);
    const double half = df / 2.0;
    errno = 0;
    // The factor that does not depend on the entry. For df = 2 it is 0.5 / gamma(1) = 0.5, which
    // leaves the density 0.5 * exp(-v / 2). Entries at or below 0 become NA.
    const double c = std::pow(0.5, half) / cephes::gamma(half);
    if (setupFailed(c)) return fillNA(x, n, 36);
    return fillDensities(x, n, isNAOrNotPositive,
                         [&](double v) { return std::pow(v, half - 1.0) * c * std::exp(-v / 2.0); });
}

double PValueCalculator::chisq_pdf(long df, double x) {
    chisq_pdf_array(df, &x, 1);
    return x;
}

// --- F ----------------------------------------------------------------------------------------------------

double PValueCalculator::snedecor_cdf(long dfn, long dfd, double x) {
    if (dfn <= 0 || dfd <= 0 || !(x >= 0.0)) return NA;
    return library([&] { return cephes::fdtr(dfn, dfd, x); });
}

double PValueCalculator::snedecor_cdf_comp(long dfn, long dfd, double x) {
    if (dfn <= 0 || dfd <= 0 || !(x >= 0.0)) return NA;
    return library([&] { return cephes::fdtrc(dfn, dfd, x); });
}

double PValueCalculator::snedecor_critval(long dfn, long dfd, double a) {
    if (dfn <= 0 || dfd <= 0 || !(a >= 0.0)) return NA;
    return library([&] { return cephes::fdtri(dfn, dfd, a); });
}

double PValueCalculator::snedecor_cdf_inverse(long dfn, long dfd, double p) {
    if (dfn <= 0 || dfd <= 0 || !(p >= 0.0)) return NA;
    // fdtri takes an upper-tail probability, as chdtri does, hence 1 - p.
    return library([&] { return cephes::fdtri(dfn, dfd, 1.0 - p); });
}

int PValueCalculator::snedecor_pdf_array(long dfn, long dfd, double* x, long n) {
    if (dfn <= 0 || dfd <= 0) return fillNA(x, n, 2);
    const double m = static_cast<double>(dfn), d = static_cast<double>(dfd);
    errno = 0;
    const double c = Binv(m / 2.0, d / 2.0);
    const double r = std::pow(m / d, m / 2.0);
    // Only c is passed, but the errno test also covers the pow that produced r. With dfn = dfd = 2
    // both are 1, and v = 1 gives 1 / 2^2 = 0.25.
    if (setupFailed(c)) return fillNA(x, n, 36);
    return fillDensities(x, n, isNAOrNotPositive, [&](double v) {
        return c * r * std::pow(v, m / 2.0 - 1.0) / std::pow(m * v / d + 1.0, (m + d) / 2.0);
    });
}

double PValueCalculator::snedecor_pdf(long dfn, long dfd, double x) {
    snedecor_pdf_array(dfn, dfd, &x, 1);
    return x;
}

// The reciprocal of the beta function, gamma(p + q) / (gamma(p) * gamma(q)), worked in logarithms
// because the gammas overflow long before their ratio does: p = q = 100 would already need
// gamma(200). Both arguments are positive, so no sign is lost in the logarithms. Binv(1, 1) is 1.
double PValueCalculator::Binv(double p, double q) {
    if (!(p > 0.0) || !(q > 0.0)) return NA;
    errno = 0;
    const double g1 = library([&] { return cephes::lgam(p + q); });
    const double g2 = library([&] { return cephes::lgam(p); });
    const double g3 = library([&] { return cephes::lgam(q); });
    if (isNA(g1) || isNA(g2) || isNA(g3)) return NA;
    const double value = std::exp(g1 - g2 - g3);
    if (errno != 0) return NA;
    return value;
}

// --- binomial ---------------------------------------------------------------------------------------------

double PValueCalculator::binomial_cdf(long n, long k, double p) {
    if (!(p >= 0.0) || n < 0 || k < 0) return NA;
    return library([&] { return cephes::bdtr(k, n, p); });
}

double PValueCalculator::binomial_cdf_comp(long n, long k, double p) {
    if (!(p >= 0.0) || n < 0 || k < 0) return NA;
    return library([&] { return cephes::bdtrc(k, n, p); });
}

// The unknown is the success probability, not a count: the result is the p at which the cdf of k
// successes in n trials equals y.
double PValueCalculator::binomial_cdf_inverse(long n, long k, double y) {
    if (n < 0 || k < 0 || !(y >= 0.0)) return NA;
    return library([&] { return cephes::bdtri(k, n, y); });
}

double PValueCalculator::binomial_critval(long n, double p, double a) {
    if (a >= 1.0 || a <= 0.0 || p >= 1.0 || p <= 0.0 || n <= 0) return NA;
    // Walks down from n to the first count whose cdf is below 1 - a and returns the count above
    // it. For n = 2, p = 0.5, a = 0.1 the cdf is 1 at 2 and 0.75 at 1, so the result is 2. The
    // loop ends at 1, which is the smallest result.
    for (long k = n; k >= 1; --k) {
        const double c = binomial_cdf(n, k, p);
        if (!isNA(c) && 1.0 - a > c) return static_cast<double>(k + 1);
    }
    return 1.0;
}

double PValueCalculator::binomial_pmf(long n, long k, double p) {
    const double upper = binomial_cdf(n, k, p);
    // At k = 0 the cdf is the probability of that single count, so there is nothing to subtract. A
    // negative k has already come back as NA.
    if (k <= 0 || isNA(upper)) return upper;
    const double lower = binomial_cdf(n, k - 1, p);
    return isNA(lower) ? NA : upper - lower;
}

int PValueCalculator::binomial_pmf_array(long n, double* x, long m, double p) {
    for (long i = 0; i < m; ++i) {
        if (isNA(x[i]) || !(x[i] >= 0.0)) {
            x[i] = NA;
            continue;
        }
        // The cast drops the fraction, so an entry of 2.7 is treated as the count 2.
        x[i] = binomial_pmf(n, static_cast<long>(x[i]), p);
    }
    return 0;
}

// --- Poisson ----------------------------------------------------------------------------------------------

namespace {

// P(X <= k) for a Poisson mean beyond 1e10, where the library's incomplete gamma integral loses its
// digits: the upper incomplete gamma Q(k + 1, lambda) by Temme's uniform asymptotic expansion, whose
// first correction term already leaves an error far below 1e-12 at these sizes.
double poissonCdfLargeMean(double k, double lambda) {
    const double a = k + 1.0;
    const double d = (lambda - a) / a;  // lambda / a - 1
    // lambda/a - 1 - ln(lambda/a), by its series where the difference would cancel.
    double half = 0.0;
    if (std::fabs(d) < 1e-3) {
        double term = d * d, sum = 0.0;
        // Sums d^2/2 - d^3/3 + d^4/4 and so on. For d = 1e-5 the result is about 5e-11, which d -
        // log1p(d) would have to find as the difference of two numbers near 1e-5.
        for (int n = 2; n < 12; ++n, term *= -d) sum += term / n;
        half = sum;
    } else {
        half = d - std::log1p(d);
    }
    // eta takes the sign of d: a mean below k + 1 makes it negative, which puts erfc above 1 and
    // the probability above one half.
    const double eta = std::copysign(std::sqrt(2.0 * half), d);
    const double leading = 0.5 * std::erfc(eta * std::sqrt(0.5 * a));
    // C0(eta) = 1 / (lambda/a - 1) - 1 / eta, by its series near eta = 0.
    const double c0 = std::fabs(eta) < 1e-3 ? -1.0 / 3.0 + eta / 12.0 - 2.0 * eta * eta / 135.0
                                             : 1.0 / d - 1.0 / eta;
    // At lambda = a both d and eta are 0, where 1/d - 1/eta could not be evaluated; the series
    // gives c0 = -1/3. For a = 1e10 the result is then 0.5 - 1.33e-6.
    const double q = leading + std::exp(-0.5 * a * eta * eta) / std::sqrt(2.0 * std::numbers::pi * a) * c0;
    return q;
}

}  // namespace

double PValueCalculator::poisson_cdf(long k, double lambda) {
    if (!(lambda >= 0.0) || k < 0) return NA;
    // The expansion is in powers of 1 / (k + 1), so the count must be large as well as the mean.
    if (lambda > 1e10 && static_cast<double>(k) > 1e9) return poissonCdfLargeMean(static_cast<double>(k), lambda);
    return library([&] { return cephes::pdtr(k, lambda); });
}

double PValueCalculator::poisson_cdf_comp(long k, double lambda) {
    if (!(lambda >= 0.0) || k < 0) return NA;
    return library([&] { return cephes::pdtrc(k, lambda); });
}

// Solves for the mean, not for a count: the result is the lambda at which the cdf at k equals p.
double PValueCalculator::poisson_cdf_inverse(long k, double p) {
    if (!(p <= 1.0) || k < 0 || !(p >= 0.0)) return NA;
    return library([&] { return cephes::pdtri(k, p); });
}

double PValueCalculator::poisson_critval(double lambda, double a) {
    if (a >= 1.0 || lambda <= 0.0 || a <= 0.0) return NA;
    // The answer is the smallest count k >= start whose cdf reaches 1 - a. Counting up from the start
    // takes about lambda steps for a large mean, so the search jumps to the normal approximation of the
    // quantile and walks from there, down or up, to the same k.
    const long start = (lambda >= 10.0 && a < 0.5) ? static_cast<long>(lambda - 1.0) + 1 : 0;
    const double target = 1.0 - a;
    auto reaches = [&](long k) { return poisson_cdf(k, lambda) >= target; };
    const double z = cephes::ndtri(target);
    take_math_error();
    // The guess only sets where the walk begins. For lambda = 4, a = 0.05 it is floor(4 + 1.645 *
    // 2) = 7; the cdf there is 0.9489, short of 0.95, so the walk goes up to 8, where it is
    // 0.9787.
    double guess = std::floor(lambda + z * std::sqrt(lambda));
    // A negative or NaN guess becomes 0, and a huge one is cut to 9.0e18, below 2^63, before the
    // cast, because converting a double outside the range of long is undefined.
    long k = std::max(start, guess > 0.0 ? static_cast<long>(std::min(guess, 9.0e18)) : 0L);
    if (reaches(k)) {
        while (k > start && reaches(k - 1)) --k;
        return static_cast<double>(k);
    }
    while (!reaches(k)) ++k;
    return static_cast<double>(k);
}

double PValueCalculator::poisson_pmf(long k, double lambda) {
    if (lambda <= 0.0 || k < 0) return NA;
    const double f = x_factorial(static_cast<double>(k));
    const double e = std::exp(-lambda);
    // The direct product while its factors are ordinary doubles; otherwise (a large mean or count, where
    // e^-lambda or lambda^k leaves the double range) in logs: lambda = k = 1000 gives 0.0126, not 0.
    if (!isNA(f) && std::isfinite(f) && e >= std::numeric_limits<double>::min()) {
        const double d = std::pow(lambda, static_cast<double>(k)) * e / f;
        if (!isNA(d) && std::isfinite(d)) return d;
    }
    const double logFactorial = library([&] { return cephes::lgam(static_cast<double>(k) + 1.0); });
    return std::exp(static_cast<double>(k) * std::log(lambda) - lambda - logFactorial);
}

int PValueCalculator::poisson_pmf_array(double* x, long n, double lambda) {
    // Here a bad mean is reported only through the NA entries, as the status stays 0.
    if (lambda <= 0.0) {
        fillNA(x, n, 0);
        return 0;
    }
    for (long i = 0; i < n; ++i) {
        if (isNA(x[i]) || !(x[i] >= 0.0)) {
            x[i] = NA;
            continue;
        }
        x[i] = poisson_pmf(static_cast<long>(x[i]), lambda);
    }
    return 0;
}

double PValueCalculator::x_factorial(double x) {
    if (x < 0.0) return NA;
    // Up to 12 the product is exact and a fraction is dropped, so 3.7 gives 3! = 6. Beyond 12 the
    // fraction counts, through gamma(x + 1).
    if (x > 12.0) return library([&] { return cephes::gamma(x + 1.0); });
    const long n = static_cast<long>(x);
    double product = 1.0;
    for (long i = n; i >= 2; --i) product *= static_cast<double>(i);
    return product;
}

// --- gamma ------------------------------------------------------------------------------------------------

double PValueCalculator::gamma_cdf(int control, double s1, double s2, double x) {
    if (control == 1) return library([&] { return cephes::gdtr(1.0 / s2, s1, x); });
    // gdtr wants rate and shape. With control 1, s1 is the shape and s2 the scale; otherwise they
    // are mean and variance. Mean 6 and variance 12 give rate 0.5 and shape 3, and 3 / 0.5 is
    // again 6.
    return library([&] { return cephes::gdtr(s1 / s2, s1 * s1 / s2, x); });
}

double PValueCalculator::gamma_cdf_comp(int control, double s1, double s2, double x) {
    if (control == 1) return library([&] { return cephes::gdtrc(1.0 / s2, s1, x); });
    return library([&] { return cephes::gdtrc(s1 / s2, s1 * s1 / s2, x); });
}

double PValueCalculator::gamma_cdf_inverse(double shape, double scale, double p) {
    if (p == 0.0) return 0.0;
    if (!(p < 1.0) || !(shape > 0.0) || !(scale > 0.0) || !(p > 0.0)) return NA;
    // igami inverts the upper tail for scale 1, so it gets 1 - p and its result is multiplied by
    // the scale.
    const double v = library([&] { return cephes::igami(shape, 1.0 - p); });
    return isNA(v) ? NA : scale * v;
}

int PValueCalculator::gamma_pdf_array(double* x, long n, double shape, double scale) {
    if (!(shape > 0.0) || !(scale > 0.0) || isNA(shape) || isNA(scale)) return fillNA(x, n, 2);
    errno = 0;
    const double c = std::pow(scale, shape);
    const double g = library([&] { return cephes::gamma(shape); });
    if (setupFailed(g)) return fillNA(x, n, 36);
    return fillDensities(x, n, isNAOrNotPositive,
                         [&](double v) { return std::exp(-v / scale) * std::pow(v, shape - 1.0) / (c * g); });
}

double PValueCalculator::gamma_pdf(double shape, double scale, double x) {
    gamma_pdf_array(&x, 1, shape, scale);
    return x;
}

// --- Weibull ----------------------------------------------------------------------------------------------

double PValueCalculator::weibull_cdf(double k, double l, double x) {
    if (!(k > 0.0) || !(l > 0.0) || x < 0.0) return NA;
    if (x == 0.0) return 0.0;
    return 1.0 - std::exp(-std::pow(x / l, k));
}

double PValueCalculator::weibull_cdf_comp(double k, double l, double x) {
    if (!(k > 0.0) || !(l > 0.0) || x < 0.0) return NA;
    if (x == 0.0) return 1.0;
    return std::exp(-std::pow(x / l, k));
}

double PValueCalculator::weibull_critval(double k, double l, double a) {
    if (!(a > 0.0 && a < 1.0 && k > 0.0 && l > 0.0)) return NA;
    // Solves exp(-(x / l)^k) = a for x: k = 1, l = 2, a = 0.05 gives 2 * 2.996 = 5.99.
    return l * std::pow(-std::log(a), 1.0 / k);
}

int PValueCalculator::weibull_pdf_array(double* x, long n, double k, double l) {
    if (!(k > 0.0) || !(l > 0.0) || isNA(k) || isNA(l)) return fillNA(x, n, 2);
    return fillDensities(
        x, n, [](double v) { return isNA(v) || v < 0.0; },
        [&](double v) {
            const double e = std::pow(v / l, k - 1.0);
            // (v / l)^k is formed as (v / l) * e, which saves a second pow. An entry of 0 is
            // allowed: it gives 1 / l for k = 1 and 0 for k > 1.
            return (k / l) * e * std::exp(-(v / l) * e);
        });
}

double PValueCalculator::weibull_pdf(double k, double l, double x) {
    weibull_pdf_array(&x, 1, k, l);
    return x;
}

// --- generalized error distribution -----------------------------------------------------------------------

double PValueCalculator::gedLambda(double nu, double& g1, double& g3) {
    // Computes the scale that gives the distribution unit variance, 2^(-1/nu) * sqrt(gamma(1/nu) /
    // gamma(3/nu)). For nu = 2 this is sqrt(2) / sqrt(2) = 1, the standard normal case. The log
    // gammas go back through g1 and g3 so that callers can reuse them.
    g1 = library([&] { return cephes::lgam(1.0 / nu); });
    g3 = library([&] { return cephes::lgam(3.0 / nu); });
    if (isNA(g1) || isNA(g3)) return NA;
    return std::pow(0.5, 1.0 / nu) * std::exp((g1 - g3) / 2.0);
}

double PValueCalculator::GED_pdf(double nu, double x) {
    if (!(nu > 0.0)) return NA;
    double g1, g3;
    const double lambda = gedLambda(nu, g1, g3);
    if (isNA(lambda)) return NA;
    // The powers of 2 in lambda and in the normalising constant cancel, leaving only the two log
    // gammas. For nu = 2 and x = 0 this is 1 / sqrt(2 * pi), about 0.399.
    return (nu / 2.0) * std::exp((g3 - 3.0 * g1) / 2.0 - std::pow(std::fabs(x / lambda), nu) / 2.0);
}

int PValueCalculator::GED_pdf_array(double* x, long n, double nu) {
    if (!(nu > 0.0)) return fillNA(x, n, 2);
    for (long i = 0; i < n; ++i)
        if (!isNA(x[i])) x[i] = GED_pdf(nu, x[i]);
    return 0;
}

double PValueCalculator::GED_cdf(double nu, double x) {
    if (!(nu > 0.0)) return NA;
    double g1, g3;
    const double lambda = gedLambda(nu, g1, g3);
    if (isNA(lambda)) return NA;
    // |x / lambda|^nu follows a gamma distribution with rate 1/2 and shape 1/nu, so P is the
    // probability of lying within |x| of 0. Half of it is added to or taken from 0.5 by the sign
    // of x: nu = 2, x = 1.96 gives P = 0.95 and a result of 0.975.
    const double P =
        library([&] { return cephes::gdtr(0.5, 1.0 / nu, std::pow(std::fabs(x / lambda), nu)); });
    if (isNA(P)) return NA;
    return x > 0.0 ? 0.5 + 0.5 * P : 0.5 - 0.5 * P;
}

double PValueCalculator::GED_cdf_comp(double nu, double x) {
    if (!(nu > 0.0)) return NA;
    double g1, g3;
    const double lambda = gedLambda(nu, g1, g3);
    if (isNA(lambda)) return NA;
    // Uses the complementary gamma function directly, so a small upper tail is not lost in 1 - P.
    const double Q =
        library([&] { return cephes::gdtrc(0.5, 1.0 / nu, std::pow(std::fabs(x / lambda), nu)); });
    if (isNA(Q)) return NA;
    return x > 0.0 ? Q / 2.0 : 1.0 - Q / 2.0;
}

double PValueCalculator::GED_cdf_inverse(double nu, double a) {
    if (!(a > 0.0 && a < 1.0 && nu > 0.0)) return NA;
    // Reverses GED_cdf: p is the probability within the answer's distance from 0, and q the
    // matching gamma quantile with scale 2. For nu = 2, a = 0.975 gives p = 0.95, q = 3.84 and the
    // result 1.96; a = 0.025 gives the same with a minus sign.
    const double p = a > 0.5 ? 2.0 * a - 1.0 : 1.0 - 2.0 * a;
    const double q = gamma_cdf_inverse(1.0 / nu, 2.0, p);
    if (isNA(q)) return NA;
    double g1, g3;
    if (isNA(gedLambda(nu, g1, g3))) return NA;
    const double s = a > 0.5 ? 1.0 : -1.0;
    // The divisor is 1 / lambda written out, so this multiplies by the scale from gedLambda.
    return s * std::pow(q, 1.0 / nu) / (std::pow(2.0, 1.0 / nu) * std::exp((g3 - g1) / 2.0));
}

double PValueCalculator::gamma_function(double x) {
    return library([&] { return cephes::gamma(x); });
}

// lgam gives the logarithm of the absolute value of gamma, so the sign is not visible for a
// negative x.
double PValueCalculator::ln_gamma(double x) {
    return library([&] { return cephes::lgam(x); });
}

double PValueCalculator::digamma(double x) {
    return library([&] { return cephes::psi(x); });
}

}  // namespace norvatek
