// Normality tests of a series: Doornik-Hansen, Shapiro-Wilk (Royston's approximations, in double
// precision), Lilliefors (polynomial p-value) and Jarque-Bera.

#include <algorithm>
#include <cmath>

#include <fmt/printf.h>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "numerics/PValueCalculator.h"
#include "platform/Index.h"

namespace norvatek {

namespace {

// Bits of one option word. The four test bits and OPT_ALL exclude each other in the caller's word;
// OPT_SILENT can be combined with any of them.
constexpr std::int32_t OPT_ALL = 0x1, OPT_DH = 0x8, OPT_SW = 0x400000, OPT_LILLIE = 0x800, OPT_JB = 0x200,
                       OPT_SILENT = 0x10000;

// The coefficient arrays run from the constant term upwards, the order poly expects, and their
// lengths are passed by hand: a changed array needs its count changed in the calls too.
constexpr double c1[] = {0, 0.221157, -0.147981, -2.071190, 4.434685, -2.706056};
constexpr double c2[] = {0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
constexpr double c3[] = {0.5440, -0.39978, 0.025054, -6.714e-4};
constexpr double c4[] = {1.3822, -0.77857, 0.062767, -0.0020322};
constexpr double c5[] = {-1.5861, -0.31082, -0.083751, 0.0038915};
constexpr double c6[] = {-0.4803, -0.082676, 0.0030302};
constexpr double c7[] = {0.164, 0.533};
constexpr double c8[] = {0.1736, 0.315};
constexpr double c9[] = {0.256, -0.00635};
constexpr double g[] = {-2.273, 0.459};
constexpr double z90 = 1.2816, z95 = 1.6449, z99 = 2.3263, zm = 1.7509, zss = 0.56268, bf1 = 0.8378, xx90 = 0.556,
                 xx95 = 0.622, small = 1e-19, pi6 = 1.047198, stqr = 1.909859;

// Returns the usable values packed from index 0, so positions in the series are lost. Dropping NaN
// matters for the later sorts, whose ordering it would break, and dropping infinities keeps means
// and ranges finite.
std::vector<double> present(std::span<const double> x, std::int64_t t1, std::int64_t t2) {
    std::vector<double> out;
    for (std::int64_t t = t1; t <= t2; ++t)
        if (!na(x[at(t)]) && std::isfinite(x[at(t)])) out.push_back(x[at(t)]);
    return out;
}

// With several bits set the first match in this order wins, and a word with none of them is named
// Doornik-Hansen, the default test.
const char* testName(std::int32_t opt) {
    return (opt & OPT_SW)       ? "Shapiro-Wilk W"
           : (opt & OPT_JB)     ? "Jarque-Bera test"
           : (opt & OPT_LILLIE) ? "Lilliefors test"
                                : "Doornik-Hansen test";
}

// Why a test gave no result, by its error code.
const char* naReason(std::int64_t err) {
    switch (err) {
        case E_FAILED:
            return "the series has no spread";
        case E_DATA:
            return "too few observations";
        case E_ALLOC:
            return "Out of memory!";
        case E_NAN:
            return "Not a Number in calculation";
        default: return "the test could not be computed";
    }
}
}  // namespace

// Horner's scheme from the highest power down; k is the number of coefficients, not the degree.
// For example poly(g, 2, 5) = 0.459 * 5 - 2.273 = 0.022.
double VozazovStat_DIZO_describe::poly(const double* c, int k, double x) {
    if (k < 2) return c[0];
    double r = c[k - 1];
    for (int j = k - 2; j >= 0; --j) r = r * x + c[j];
    return r;
}

// n is the full sample size and nu the number of uncensored values. Censoring is accepted only
// from n = 20, and up to a share of 0.8: with n = 100, nu = 20 passes and nu = 19 is refused.
EngineError VozazovStat_DIZO_describe::sw_sample_check(std::int64_t n, std::int64_t nu) {
    // The messages of a refused sample go to the process log.
    if (n < 3 || nu < 3) {
        std::fputs("There is no way to run SW test for less then 3 obs\n", stderr);
        return E_DATA;
    }
    if (nu > n || (n < 20 && nu != n)) {
        std::fputs("sw_w: not enough uncensored obserations\n", stderr);
        return E_DATA;
    }
    if (static_cast<double>(n - nu) / static_cast<double>(n) > 0.8) {
        std::fputs("sw_w: too many censored obserations\n", stderr);
        return E_DATA;
    }
    return E_OK;
}

// Fills the h = n / 2 coefficients of one half, outermost first; sw_w gets the other half by
// symmetry. They are approximate normal scores, scaled so that the squares over the whole sample
// add up to 1, with the outer one or two replaced by polynomial corrections.
void VozazovStat_DIZO_describe::sw_coeff(std::int64_t n, std::int64_t h, std::vector<double>& a) {
    a.assign(at(h), 0.0);
    if (n == 3) {
        a[0] = std::sqrt(0.5);
        return;
    }
    PValueCalculator pvc;
    const double dn = static_cast<double>(n);
    double summ2 = 0;
    for (std::int64_t i = 1; i <= h; ++i) {
        // The approximate expected normal order statistic. For n = 10 and i = 1 the probability is
        // 0.625 / 10.25 = 0.061, a score of about -1.55.
        const double m = pvc.normal_cdf_inverse((static_cast<double>(i) - 0.375) / (dn + 0.25));
        a[at(i - 1)] = m;
        summ2 += m * m;
    }
    // Doubling accounts for the mirrored upper half; the middle score of an odd sample is 0 and
    // adds nothing.
    summ2 *= 2;
    const double ssumm2 = std::sqrt(summ2), rsn = 1.0 / std::sqrt(dn);
    // The normal scores are negative in the lower half; the coefficients come out positive.
    const double m1 = a[0];
    const double a1 = poly(c1, 6, rsn) - m1 / ssumm2;
    std::int64_t i1;
    double fac;
    // Below 6 values only the outermost coefficient is corrected, otherwise the outer two. In both
    // cases fac rescales the remaining scores so that the squares still add up to 1.
    if (n < 6) {
        i1 = 1;
        fac = std::sqrt((summ2 - 2 * m1 * m1) / (1 - 2 * a1 * a1));
    } else {
        // The second score has to be saved before a[1] is overwritten, because fac needs the
        // original value.
        const double m2 = a[1];
        const double a2 = poly(c2, 6, rsn) - m2 / ssumm2;
        a[1] = a2;
        i1 = 2;
        fac = std::sqrt((summ2 - 2 * m1 * m1 - 2 * m2 * m2) / (1 - 2 * a1 * a1 - 2 * a2 * a2));
    }
    a[0] = a1;
    // Starts at i1 so that the corrected coefficients are not rescaled; the minus sign makes the
    // negative scores positive.
    for (std::int64_t i = i1; i < h; ++i) a[at(i)] = -a[at(i)] / fac;
}

// Needs x sorted in ascending order, with the nu uncensored values first, and a from sw_coeff for
// the same n. W is the squared correlation between the values and the coefficients. *W and *pval
// are left as they were when the range is too small.
EngineError VozazovStat_DIZO_describe::sw_w(const std::vector<double>& x, std::int64_t n, std::int64_t nu,
                                            const std::vector<double>& a, double* W, double* pval) {
    const double range = x[at(nu - 1)] - x[0];
    // Too small beside the values themselves (relative, so that series near 1e-160 have a spread).
    if (!(range > small * std::max(std::fabs(x[0]), std::fabs(x[at(nu - 1)])))) {
        *outputResults += "sw_w: range is too small\n";
        return E_FAILED;
    }
    // Expands the half array to all n positions: for n = 5 the sequence is -a[0], -a[1], 0, a[1],
    // a[0].
    auto coef = [&](std::int64_t k) {
        if (k < n - 1 - k) return -a[at(k)];
        if (k > n - 1 - k) return a[at(n - 1 - k)];
        return 0.0;
    };
    const double dnu = static_cast<double>(nu);
    double sa = 0, sx = 0;
    for (std::int64_t i = 0; i < nu; ++i) {
        sa += coef(i);
        // Dividing by the range keeps the sums of squares well scaled and does not alter W, since
        // a correlation ignores scale.
        sx += x[at(i)] / range;
    }
    sa /= dnu;
    sx /= dnu;
    double ssa = 0, ssx = 0, sax = 0;
    for (std::int64_t i = 0; i < nu; ++i) {
        const double da = coef(i) - sa, dx = x[at(i)] / range - sx;
        ssa += da * da;
        ssx += dx * dx;
        sax += da * dx;
    }
    const double q = std::sqrt(ssa * ssx);
    // This is 1 - W as a product of two factors. Working it out directly from W would lose digits
    // when W is close to 1, and its logarithm is needed below.
    const double w1 = (q - sax) * (q + sax) / (ssa * ssx);
    *W = 1 - w1;
    // Three values have an exact formula: W = 0.75 gives (1.0472 - 1.0472) * 1.9099 = 0, and W = 1
    // gives (1.5708 - 1.0472) * 1.9099 = 1. Rounding just below the lower end is cut to 0.
    if (n == 3) {
        *pval = (std::asin(std::sqrt(*W)) - pi6) * stqr;
        if (*pval < 0) *pval = 0;
        return E_OK;
    }
    double y = std::log(w1);
    const double dn = static_cast<double>(n), xx = std::log(dn);
    double m, s;
    if (n <= 11) {
        // For small samples y must stay below gamma, or the logarithm below has no value; at or
        // above it the p-value is set to the tiny constant. For n = 4, gamma = -0.437, which y
        // reaches when 1 - W is about 0.646.
        const double gamma = poly(g, 2, dn);
        if (y >= gamma) {
            *pval = small;
            return E_OK;
        }
        y = -std::log(gamma - y);
        m = poly(c3, 4, dn);
        s = std::exp(poly(c4, 4, dn));
    } else {
        // Larger samples use polynomials in log n, while the small-sample ones above take n
        // itself.
        m = poly(c5, 4, xx);
        s = std::exp(poly(c6, 3, xx));
    }
    // Applies to censored samples only. Three shifted normal quantiles are averaged, and their
    // slope gives a new centre and spread for y; shapiro_wilk passes nu = n and so skips this.
    if (nu < n) {
        const double ld = -std::log(static_cast<double>(n - nu) / dn), bf = 1 + bf1 * xx;
        const double z90f = z90 + bf * std::pow(poly(c7, 2, std::pow(xx90, xx)), ld);
        const double z95f = z95 + bf * std::pow(poly(c8, 2, std::pow(xx95, xx)), ld);
        const double z99f = z99 + bf * std::pow(poly(c9, 2, xx), ld);
        const double zfm = (z90f + z95f + z99f) / 3;
        const double zsd = (z90 * (z90f - zfm) + z95 * (z95f - zfm) + z99 * (z99f - zfm)) / zss;
        const double zbar = zfm - zm * zsd;
        // The mean is shifted with the old s, so this line must come before s is rescaled.
        m += zbar * s;
        s *= zsd;
    }
    // The upper tail is right because a poor fit means a small W, a large 1 - W and thus a large
    // y.
    PValueCalculator pvc;
    *pval = pvc.normal_cdf_comp((y - m) / s);
    return E_OK;
}

// Both outputs are NA until sw_w sets them, so a refused sample leaves no stale numbers behind.
// Missing and infinite values are dropped first, and the check is made on the number that remain.
EngineError VozazovStat_DIZO_describe::shapiro_wilk(Series x, std::int64_t t1, std::int64_t t2, double* W,
                                                    double* pval) {
    *W = *pval = NA;
    auto v = present(x, t1, t2);
    const auto n = static_cast<std::int64_t>(v.size());
    if (const auto code = sw_sample_check(n, n)) return code;
    std::sort(v.begin(), v.end());
    std::vector<double> a;
    sw_coeff(n, n / 2, a);
    return sw_w(v, n, n, a, W, pval);
}

// Rounds to two decimals with halves going up: 0.126 becomes 12.6, whose fraction is not below
// 0.5, and so 0.13.
double VozazovStat_DIZO_describe::round2(double x) {
    const double f = 100 * x;
    return f - std::floor(f) < 0.5 ? std::floor(f) / 100 : std::ceil(f) / 100;
}

// Maps the distance D and the sample size to one variable t, evaluates a polynomial in it, and
// cuts the result to the range 0 to 1. N = 20 and D = 0.192 give t of about 1.249 and a value near
// 0.0498, reported as 0.05.
double VozazovStat_DIZO_describe::lilliefors_pval(std::int64_t N, double D) {
    const double b = static_cast<double>(N) + 1.3074818507879;
    const double t = (std::sqrt(b * b - 0.35447135397384 * (0.37872256037043 - 1 / (D * D))) - b) / 0.17723567698692;
    static constexpr double k[] = {-0.37782822932809, 1.67819837908004,  -3.02959249450445, 2.80015798142101,
                                   -1.39874347510845, 0.40466213484419,  -0.06353440854207, 0.00287462087623,
                                   0.0006965001311,   -0.00011872227037, 0.00000575586834};
    const double p = poly(k, 11, t);
    if (p < 0) return 0;
    if (p > 1) return 1;
    return round2(p);
}

// Largest distance between the empirical distribution and a normal with the sample's own mean and
// standard deviation. At least 5 usable values are needed, and both outputs stay NA on failure.
EngineError VozazovStat_DIZO_describe::lilliefors_test(Series x, std::int64_t t1, std::int64_t t2, double* L,
                                                       double* pval) {
    *L = *pval = NA;
    if (t2 < t1) return E_DATA;
    auto v = present(x, t1, t2);
    const auto n = static_cast<std::int64_t>(v.size());
    if (n < 5) return E_DATA;
    const double dn = static_cast<double>(n);
    // The values in units near 1 (exact): the squares of values near 1e155 overflowed, every z was 0 and
    // the p-value 0.5.
    const double unit = dizo_unit(0, n - 1, v);
    double mean = 0;
    for (double e : v) mean += e * unit;
    mean /= dn;
    double ss = 0;
    for (double e : v) ss += (e * unit - mean) * (e * unit - mean);
    const double s = std::sqrt(ss / (dn - 1));
    // A series without spread has no distribution shape to test (every z would be 0 / 0).
    if (!(s > 0)) return E_FAILED;
    std::sort(v.begin(), v.end());
    PValueCalculator pvc;
    double D = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const double F = pvc.normal_cdf((v[at(i)] * unit - mean) / s);
        // The empirical distribution jumps at each sorted value, so both sides of the step count.
        // With n = 5 and i = 2 it goes from 0.4 to 0.6; F = 0.45 gives distances of 0.05 below and
        // 0.15 above, and the larger one is kept.
        D = std::max({D, static_cast<double>(i + 1) / dn - F, F - static_cast<double>(i) / dn});
    }
    *L = D;
    *pval = lilliefors_pval(n, D);
    return E_OK;
}

EngineError VozazovStat_DIZO_describe::skew_kurt_test(Series x, std::int64_t t1, std::int64_t t2,
                                                      double* test, double* pval, std::int32_t opt) const {
    double S = 0, K = 0;
    std::int64_t n = 0;
    PValueCalculator pvc;
    if (const EngineError code = series_get_moments(t1, t2, x, &S, &K, &n)) {
        if (!na(*test)) *pval = pvc.chisq_cdf_comp(2, *test);
        return code;
    }
    *test = (opt & OPT_JB) ? static_cast<double>(n) / 6.0 * (S * S + K * K / 4.0) : doornik_chisq(S, K, n);
    // Doornik-Hansen gets here with 3 to 7 values, where dh_root_b1_to_z1 has no finite result.
    if (na(*test) || !std::isfinite(*test)) {
        *test = NA;
        return E_NAN;
    }
    *pval = pvc.chisq_cdf_comp(2, *test);
    return E_OK;
}

void VozazovStat_DIZO_describe::print_normality_stat(std::int32_t opt, double test, double pval) {
    const char* name = testName(opt);
    if (na(test) || na(pval)) return;
    // The Lilliefors p-value is printed with ~= because lilliefors_pval rounds it to two decimals.
    if (opt & OPT_LILLIE && !(opt & (OPT_SW | OPT_JB)))
        *outputResults += fmt::sprintf(" %s = %g, %s ~= %g\n\n", name, test, "with p-value", pval);
    else
        *outputResults += fmt::sprintf(" %s = %g, %s %g\n\n", name, test, "with p-value", pval);
}

void VozazovStat_DIZO_describe::print_normality_na(std::int32_t opt, std::int64_t err) {
    *outputResults += fmt::sprintf(" %s = NA (%s)\n\n", testName(opt), naReason(err));
}

EngineError VozazovStat_DIZO_describe::dizo_normality_test(const std::string& vname,
                                                           const VozazovStat_DIZO_dataset& dset,
                                                           std::int32_t opt) {
    // The bits are counted before OPT_ALL is expanded further down; counting afterwards would
    // refuse OPT_ALL itself.
    int chosen = 0;
    for (std::int32_t bit : {OPT_ALL, OPT_DH, OPT_SW, OPT_LILLIE, OPT_JB})
        if (opt & bit) ++chosen;
    if (chosen > 1) return E_OPTIONS;
    const std::int64_t v = current_series_index(&dset, vname);
    if (v < 0) return E_UNKNOWN_VARIABLE;
    if (opt & OPT_ALL) opt |= OPT_DH | OPT_SW | OPT_LILLIE | OPT_JB;
    // A word without any test bit runs Doornik-Hansen.
    if (!(opt & (OPT_DH | OPT_SW | OPT_LILLIE | OPT_JB))) opt |= OPT_DH;
    const bool print = !(opt & OPT_SILENT);
    if (print) *outputResults += fmt::sprintf("Test for normality of %s:", vname) + ((opt & OPT_ALL) ? "\n\n" : "\n");
    const std::vector<double> x = missingMarked(dset.series(v));
    double test = NA, pval = NA, dhtest = NA, dhpval = NA;
    EngineError err;
    bool any = false;
    // A test without a result says so, with the reason, instead of printing a statistic of no meaning.
    const auto report = [&](std::int32_t bit) {
        if (!err) any = true;
        if (!print) return;
        if (!err)
            print_normality_stat(bit, test, pval);
        else
            print_normality_na(bit, err.code());
    };
    if (opt & OPT_DH) {
        err = skew_kurt_test(x, dset.t1, dset.t2, &test, &pval, OPT_DH);
        report(OPT_DH);
        if (!err) {
            // Kept aside because the later tests reuse test and pval, and Doornik-Hansen takes
            // precedence when the result is recorded.
            dhtest = test;
            dhpval = pval;
        }
    }
    if (opt & OPT_SW) {
        err = shapiro_wilk(x, dset.t1, dset.t2, &test, &pval);
        report(OPT_SW);
    }
    if (opt & OPT_LILLIE) {
        err = lilliefors_test(x, dset.t1, dset.t2, &test, &pval);
        report(OPT_LILLIE);
    }
    if (opt & OPT_JB) {
        err = skew_kurt_test(x, dset.t1, dset.t2, &test, &pval, OPT_JB);
        report(OPT_JB);
    }
    if (!na(dhtest) && !na(dhpval))
        utils->record_test_result(dhtest, dhpval, "Normality");
    else if (!na(test) && !na(pval) && !err)
        utils->record_test_result(test, pval, "Normality");
    else if (!any)
        utils->record_test_result(NA, NA, "Normality");  // no earlier test's result stands for this one
    // This is the status of the last test run: with OPT_ALL, that of Jarque-Bera.
    return err;
}

}  // namespace norvatek
