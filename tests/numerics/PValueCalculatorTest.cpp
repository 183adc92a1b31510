/*
 * Checks p-values, critical values, densities and inverses against scipy, R and closed forms, and
 * pins down how refused input is reported. Scalar calls answer with the sentinel NA, while the
 * array versions work in place and also return a status. Each test gets a fresh calculator from
 * the fixture, with logging silenced for its lifetime. The cephes error flag is global and
 * outlives a call, so some tests also check the state left behind. The last tests reach the same
 * distributions through one-letter codes and compare the report text that a calculator
 * accumulates.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <vector>

#include "numerics/DistributionFunctions.h"
#include "numerics/GammaBetaErf.h"
#include "numerics/MathLib.h"
#include "numerics/PValueCalculator.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

// NA is the largest finite double, not a NaN, so it equals itself and EXPECT_EQ can test for it.
constexpr double NA = PValueCalculator::NA;

// Keeps the library's log lines out of the test output.
class QuietLog {
public:
    // setLogSink returns the sink it replaces. The destructor puts that one back, also when a test
    // returns early from a failed ASSERT.
    QuietLog() {
        previous_ = platform::setLogSink([](platform::LogLevel, std::string_view) {});
    }
    ~QuietLog() { platform::setLogSink(previous_); }

private:
    platform::LogSink previous_;
};

// Members are built in order of declaration and destroyed in reverse, so the log is silent before
// pv exists and until after it is gone. Keep quiet first.
class PValueCalculatorTest : public ::testing::Test {
protected:
    QuietLog quiet;
    PValueCalculator pv;
};

TEST_F(PValueCalculatorTest, NormalFamily) {
    EXPECT_EQ(NA, 1.7976931348623157e308);
    // The result is the largest double below 1, while the upper tail is exactly 0. This far out
    // the two do not add up to 1.
    EXPECT_EQ(pv.normal_cdf(40), 0.9999999999999999);
    EXPECT_EQ(pv.normal_cdf_comp(40), 0.0);
    EXPECT_EQ(pv.normal_pvalue_2(0), 1.0);
    // scipy: 2 * norm.sf(1.96)
    EXPECT_NEAR(pv.normal_pvalue_2(1.96), 0.04999579029644087, 1e-16);
    // The argument is the area to the right, so the critical value is minus the lower quantile, as
    // the next line states with a tolerance of 0.
    EXPECT_NEAR(pv.normal_critval(0.05), 1.6448536269514722, 1e-14);
    EXPECT_NEAR(pv.normal_critval(0.01), -cephes::ndtri(0.01), 0.0);
    EXPECT_EQ(pv.normal_cdf_inverse(0), NA);
    EXPECT_EQ(pv.normal_cdf_inverse(1.5), NA);
    EXPECT_NEAR(pv.normal_pdf(1), std::exp(-0.5) / std::sqrt(2 * M_PI), 1e-16);
    // The constant is ln(2 pi) / 2.
    EXPECT_NEAR(pv.log_normal_pdf(1), -0.5 - 0.9189385332046728, 1e-16);
    std::vector<double> x = {0, 1, NA};
    // The densities replace the points in x. A missing point stays NA and does not turn the status
    // into an error.
    EXPECT_EQ(pv.normal_pdf_array(x.data(), 3), 0);
    EXPECT_NEAR(x[1], pv.normal_pdf(1), 1e-16);
    EXPECT_EQ(x[2], NA);
}

TEST_F(PValueCalculatorTest, StudentChiSquareAndF) {
    EXPECT_EQ(pv.student_pvalue_2(0, 1.5), NA);
    EXPECT_NEAR(pv.student_pvalue_2(10, 2.228138851986), 0.05, 1e-12);
    EXPECT_EQ(pv.student_critval(0, 0.05), NA);
    // Refusing zero degrees of freedom must not leave the global error flag set.
    EXPECT_EQ(cephes::math_error_flag, 0);
    EXPECT_NEAR(pv.student_critval(10, 0.025), 2.228138851986, 1e-11);
    // Large degrees of freedom, far in the tail (scipy 1.10: stats.t.isf(a, df)). Before, (1e5, 1e-10) gave
    // 81.65.
    const struct {
        double df, a, t;
    } far[] = {{1e4, 1e-10, 6.367941351482802},  {1e4, 1e-6, 4.756229685056779},  {1e4, 0.025, 1.9602012398906263},
               {1e5, 1e-10, 6.3620004198436915}, {1e5, 1e-6, 4.753704716391288},  {1e5, 0.025, 1.9599877075346097},
               {1e6, 1e-10, 6.361406848876743},  {1e6, 1e-6, 4.753452348279681},  {1e6, 0.025, 1.959966356814107}};
    // The tolerance is relative to the expected quantile.
    for (const auto& f : far) EXPECT_NEAR(pv.student_critval(f.df, f.a), f.t, 1e-9 * f.t) << f.df << " " << f.a;
    // With 2 degrees of freedom the upper tail is exp(-x / 2), so the critical value is -2 ln 0.05
    // = 5.9915. The inverse takes the left area, 0.95, and must reach the same point.
    EXPECT_NEAR(pv.chisq_critval(2, 0.05), 5.991464547107979, 1e-13);
    EXPECT_NEAR(pv.chisq_cdf_inverse(2, 0.95), 5.991464547107979, 1e-13);
    EXPECT_EQ(pv.chisq_cdf(0.5, 1), NA);  // the library refuses df < 1
    EXPECT_NEAR(pv.snedecor_cdf_comp(3, 10, 3.708264819046845), 0.05, 1e-14);
    // Binv(2, 3) is the reciprocal of the beta function: 4! / (1! * 2!) = 12.
    EXPECT_NEAR(pv.Binv(2, 3), 12.0, 1e-12);
    // Whole degrees of freedom in the billions cost no more than small ones. scipy.stats t.cdf(t, df).
    const double huge[][3] = {{2e9, 1.96, 0.9750021047824574},    {2e9, -0.3, 0.3820885778266367},
                              {1e6, 1.96, 0.9750019662073651},    {100001, -0.3, 0.3820888895920511},
                              {2147483648, 1.96, 0.9750021047872183}};
    // The table calls cephes directly. Its last entry is 2^31, one more than a 32-bit signed int
    // can hold.
    for (const auto& [df, t, expected] : huge) EXPECT_NEAR(cephes::stdtr(df, t), expected, 1e-12) << df;
    // scipy.stats: t.pdf(0.8, 7.5), chi2.pdf(2.5, 4), f.pdf(1.3, 3, 12)
    EXPECT_NEAR(pv.student_pdf(7.5, 0.8), 0.2724785095308739, 1e-14);
    EXPECT_NEAR(pv.chisq_pdf(4, 2.5), 0.17906549803761884, 1e-14);
    EXPECT_NEAR(pv.snedecor_pdf(3, 12, 1.3), 0.3038569876520187, 1e-14);
    std::vector<double> x = {1, 2};
    // Invalid degrees of freedom give status 2 and overwrite the points with NA, so the old values
    // cannot be mistaken for densities.
    EXPECT_EQ(pv.chisq_pdf_array(0, x.data(), 2), 2);
    EXPECT_EQ(x[0], NA);
    EXPECT_EQ(pv.snedecor_pdf_array(0, 3, nullptr, 0), 2);  // nothing touched
    EXPECT_EQ(errno, 0);
}

TEST_F(PValueCalculatorTest, ChiSquareQuantilesOfManyDegreesOfFreedom) {
    // The inverse's search probes points far from the root, where the integral underflows; that probe's
    // report made some 4 % of ordinary quantiles NA from 9,801 degrees of freedom on.
    // scipy 1.10: stats.chi2.isf(a, df) for the critical value, stats.chi2.ppf(p, df) for the inverse.
    const struct {
        long df;
        double p, critical;
    } right[] = {{9801, 0.038, 10050.852987164171},
                 {9801, 0.508, 9797.525965823814},
                 {20000, 0.029, 20380.865099347207},
                 {100000, 0.031, 100836.28656994112}};
    // chisq_critval takes the area to the right, chisq_cdf_inverse the area to the left. The two
    // tables therefore use different tails, both with a relative tolerance.
    for (const auto& c : right) EXPECT_NEAR(pv.chisq_critval(c.df, c.p), c.critical, 1e-9 * c.critical) << c.df;
    const struct {
        long df;
        double p, quantile;
    } left[] = {{9801, 0.057, 9580.727576898036}, {20000, 0.047, 19666.273920464228}, {100000, 0.053, 99278.18468371409}};
    for (const auto& c : left) EXPECT_NEAR(pv.chisq_cdf_inverse(c.df, c.p), c.quantile, 1e-9 * c.quantile) << c.df;
    // Counting gives one failure with a total instead of thousands of messages. The loops make 3 *
    // 999 * 2 = 5994 calls, with probabilities from 0.001 to 0.999.
    long missing = 0;
    for (long df : {9801L, 30000L, 100000L})
        for (int i = 1; i < 1000; ++i) {
            missing += pv.chisq_critval(df, i / 1000.0) == NA;
            missing += pv.chisq_cdf_inverse(df, i / 1000.0) == NA;
        }
    EXPECT_EQ(missing, 0);
}

TEST_F(PValueCalculatorTest, BinomialAndPoisson) {
    EXPECT_EQ(pv.binomial_pmf(10, 0, 0.5), std::pow(0.5, 10));
    EXPECT_NEAR(pv.binomial_pmf(10, 4, 0.3), 0.2001209489999999, 1e-14);  // scipy binom.pmf
    // A count above the number of trials is refused, not answered with 1.
    EXPECT_EQ(pv.binomial_cdf(10, 11, 0.5), NA);
    // R: qbinom(1 - a, n, p) for the critical counts
    EXPECT_EQ(pv.binomial_critval(10, 0.5, 0.05), 8.0);
    EXPECT_EQ(pv.binomial_critval(40, 0.3, 0.05), 17.0);
    // The critical count is the smallest k with P(X > k) <= a. Here P(X > 3) = 0.0333 is still
    // above 0.01 and P(X > 4) = 0.0047 is not, so k = 4.
    EXPECT_EQ(pv.binomial_critval(7, 0.2, 0.01), 4.0);
    // R: qpois(1 - a, lambda)
    EXPECT_EQ(pv.poisson_critval(2, 0.05), 5.0);
    EXPECT_EQ(pv.poisson_critval(20, 0.05), 28.0);
    EXPECT_EQ(pv.poisson_critval(3.3, 0.01), 8.0);
    EXPECT_EQ(pv.poisson_critval(50, 0.5), 50.0);
    // The normal approximation gives 1e8 + 1.644854 * 1e4, about 100016448.5. The result must
    // still be the exact whole number, so an error of one count fails.
    EXPECT_EQ(pv.poisson_critval(1e8, 0.05), 100016449.0);
    EXPECT_EQ(pv.poisson_critval(0, 0.05), NA);
    // Far out, where the normal approximation's start and the cdf's own accuracy both matter.
    const double far[][3] = {{1e12, 0.05, 1000001644854}, {1e12, 0.01, 1000002326349}, {1e12, 0.5, 1e12},
                             {1e12, 0.9, 999998718449},   {1e9, 0.01, 1000073566},      {1e9, 0.9, 999959474},
                             {123456.7, 0.05, 124035},    {123456.7, 0.9, 123007}};
    for (const auto& [lambda, a, k] : far) EXPECT_EQ(pv.poisson_critval(lambda, a), k) << lambda << " " << a;

    const double pmf = pv.poisson_pmf(200, 150);
    EXPECT_NEAR(pmf, 1.5038027878284683e-05, 1e-16);  // scipy poisson.pmf(200, 150)
    // R: dpois(k, lambda), where e^-lambda or lambda^k alone leaves the double range.
    const double pmfs[][3] = {{1000, 1000, 1.2614611348721503e-02},
                              {10, 745.5, 2.5013656761286125e-302},
                              {100000, 100000.5, 1.2615636327550305e-03},
                              {0, 700, 9.8596765437597708e-305},
                              {3000, 2500, 2.9230765136323650e-23}};
    // The quotient is compared with 1 because some expected values are near 1e-302 or smaller. An
    // absolute tolerance would accept 0 for them.
    for (const auto& [k, lambda, expected] : pmfs)
        EXPECT_NEAR(pv.poisson_pmf(static_cast<long>(k), lambda) / expected, 1.0, 1e-9) << k << " " << lambda;
    EXPECT_EQ(pv.x_factorial(12), 479001600.0);
    // 170! is the last factorial that fits in a double. Overflow gives infinity, which stays
    // distinct from the NA of a negative argument.
    EXPECT_EQ(pv.x_factorial(171), INFINITY);
    EXPECT_EQ(pv.x_factorial(-1), NA);
    std::vector<double> x = {1, 2, NA};
    // The mean of 0 is refused, so all elements become NA, including the valid counts.
    pv.poisson_pmf_array(x.data(), 3, 0);
    EXPECT_EQ(x, (std::vector<double>{NA, NA, NA}));
    x = {0, 3, -1};
    // A bad count, unlike a bad parameter, spoils only its own element and the status stays 0. For
    // 3 successes in 5 the value is C(5, 3) / 2^5 = 10 / 32.
    EXPECT_EQ(pv.binomial_pmf_array(5, x.data(), 3, 0.5), 0);
    EXPECT_NEAR(x[1], 10.0 / 32.0, 1e-15);
    EXPECT_EQ(x[2], NA);
}

TEST_F(PValueCalculatorTest, GammaWeibullAndGeneralizedError) {
    // scipy gamma.cdf(4, 2, scale=3); the same distribution given as mean 6 and variance 18
    EXPECT_NEAR(pv.gamma_cdf(1, 2, 3, 4), 0.38494001106330406, 1e-14);
    // The first argument selects the parameters: 1 means shape and scale, 2 means mean and
    // variance. Shape 2 and scale 3 give mean 2 * 3 = 6 and variance 2 * 9 = 18.
    EXPECT_NEAR(pv.gamma_cdf(2, 6, 18, 4), pv.gamma_cdf(1, 2, 3, 4), 1e-15);
    EXPECT_EQ(pv.gamma_cdf_inverse(2, 3, 0), 0.0);
    // The quantile of 1 lies at infinity, so it is reported as NA, while that of 0 is the finite
    // lower end.
    EXPECT_EQ(pv.gamma_cdf_inverse(2, 3, 1), NA);
    EXPECT_NEAR(pv.gamma_cdf(1, 2, 3, pv.gamma_cdf_inverse(2, 3, 0.7)), 0.7, 1e-12);
    EXPECT_NEAR(pv.gamma_pdf(3, 1.5, 2.2), 0.16541555586874376, 1e-14);
    EXPECT_EQ(pv.weibull_cdf(1, 1, -1), NA);
    // Shape 2, scale 3: 1 - exp(-(1.5 / 3)^2) = 1 - exp(-0.25) = 0.2212.
    EXPECT_NEAR(pv.weibull_cdf(2, 3, 1.5), 0.22119921692859515, 1e-15);
    EXPECT_NEAR(pv.weibull_pdf(2, 3, 1.2), 0.22723834372432303, 1e-15);
    // The critical value must invert the upper tail, so feeding it the complement at 1.5 leads
    // back to 1.5.
    EXPECT_NEAR(pv.weibull_critval(2, 3, pv.weibull_cdf_comp(2, 3, 1.5)), 1.5, 1e-14);
    EXPECT_EQ(pv.GED_cdf(2, 0), 0.5);
    // With parameter 2 the generalized error distribution is the standard normal, so this is the
    // normal area below 1.96.
    EXPECT_NEAR(pv.GED_cdf(2, 1.96), 0.9750021048517795, 1e-13);
    // scipy gennorm(1.5, scale = sqrt(Gamma(1/1.5)/Gamma(3/1.5))): cdf(0.7), pdf(0.7), ppf(0.9)
    EXPECT_NEAR(pv.GED_cdf(1.5, 0.7), 0.7791256874707932, 1e-13);
    EXPECT_NEAR(pv.GED_cdf_comp(1.5, 0.7), 1 - 0.7791256874707932, 1e-13);
    EXPECT_NEAR(pv.GED_pdf(1.5, 0.7), 0.29850623300001866, 1e-13);
    EXPECT_NEAR(pv.GED_cdf_inverse(1.5, 0.9), 1.2380202584527253, 1e-10);
    EXPECT_EQ(pv.GED_cdf(-1, 1), NA);
    // ln Gamma has a pole at -2, so the answer is NA.
    EXPECT_EQ(pv.ln_gamma(-2), NA);
    EXPECT_NEAR(pv.digamma(1), -0.5772156649015329, 1e-15);
}

TEST_F(PValueCalculatorTest, AStaleErrorFlagDoesNotSpoilTheNextCall) {
    cephes::lgam(-2);  // leaves a singularity in the flag that nobody reads
    ASSERT_NE(cephes::math_error_flag, 0);
    // The right value here shows that the old flag is not read as a failure of this call. The line
    // after it checks that the flag is clear again.
    EXPECT_NEAR(pv.chisq_critval(2, 0.05), 5.991464547107979, 1e-13);
    EXPECT_EQ(cephes::math_error_flag, 0);
}

TEST_F(PValueCalculatorTest, MillsRatioBivariateNormalAndAuxiliaries) {
    // numpy.exp(norm.logpdf(x) - norm.logsf(x))
    const struct {
        double x, expected;
    } mills[] = {{1, 1.5251352761609822},      {-1, 0.2875999709391784}, {3, 3.28309865493044},
                 {-3, 0.0044378390421256665},  {30, 30.033259667436372}, {0.5, 1.141077770368065},
                 {-2.5, 0.017637825486916742}, {5, 5.1865039671258515}};
    // The tolerance is absolute for ratios up to 1 and relative above: 1e-8 at x = -3, about 3e-7
    // at x = 30.
    for (const auto& c : mills)
        EXPECT_NEAR(pv.invmills(c.x), c.expected, 1e-8 * std::max(1.0, c.expected)) << c.x;
    // The ratio is the density over the area to the right, at 0 equal to 0.39894 / 0.5.
    EXPECT_EQ(pv.invmills(0), 0.7978845608028653);
    // The true ratio is about 5e-116, well within the range of a double, so the exact 0 comes from
    // a cut-off, not from underflow.
    EXPECT_EQ(pv.invmills(-23), 0.0);

    EXPECT_EQ(pv.bvnorm_cdf(0, 0, 0), 0.25);
    // At the origin the probability is 1/4 + asin(rho) / (2 pi). For rho = 0.5 that is 1/4 + 1/12
    // = 1/3.
    EXPECT_NEAR(pv.bvnorm_cdf(0.5, 0, 0), 1.0 / 3.0, 1e-15);
    // With rho = 1 both variables are the same, so the smaller limit decides.
    EXPECT_EQ(pv.bvnorm_cdf(1, 1, 2), pv.normal_cdf(1));
    // With rho = -1 the second variable is minus the first, which leaves the area from -b to a.
    EXPECT_NEAR(pv.bvnorm_cdf(-1, 1, 1), 0.6826894921370859, 1e-15);
    // Here -b = 0.5 lies above a = -1, so the interval is empty and the result must be 0, not a
    // negative difference.
    EXPECT_EQ(pv.bvnorm_cdf(-1, -1, 0.5), 0.0);
    EXPECT_EQ(pv.bvnorm_cdf(1.01, 0, 0), NA);
    EXPECT_NEAR(pv.bvnorm_cdf(-0.95, 0, 0), 0.25 + std::asin(-0.95) / (2 * M_PI), 1e-14);
    // scipy multivariate_normal.cdf (abseps = releps = 1e-12)
    const struct {
        double rho, a, b, expected;
    } bvn[] = {{0.5, 0.3, -0.4, 0.2830348444875659}, {-0.6, 1.2, 0.1, 0.4352815689991142},
               {0.95, 0.2, 0.5, 0.5682934294191547}, {-0.95, 0.1, 0.3, 0.16394701464934205},
               {0.2, -1, 2, 0.15714005584939508},    {0.8, 1, -0.5, 0.3077836313309352}};
    for (const auto& c : bvn) EXPECT_NEAR(pv.bvnorm_cdf(c.rho, c.a, c.b), c.expected, 1e-10) << c.rho;

    EXPECT_NEAR(pv.log_x_factorial(12), std::log(479001600.0), 1e-14);
    EXPECT_NEAR(pv.log_x_factorial(12.7), std::lgamma(13.7), 1e-13);  // above 12: ln Gamma(x + 1)
    EXPECT_EQ(pv.log_x_factorial(11.7), pv.log_x_factorial(11));      // at most 12: the integer part
    EXPECT_NEAR(pv.log_x_factorial(13), std::lgamma(14.0), 1e-13);
    EXPECT_EQ(pv.log_x_factorial(-1), NA);
    EXPECT_NEAR(pv.tcrit95(10), 2.228138851986, 1e-11);
    EXPECT_EQ(pv.tcrit95(0), NA);
    // The critical correlation follows from the t value with n - 2 degrees of freedom: 2.228 /
    // sqrt(2.228^2 + 10) = 0.576. With n = 2 no degrees of freedom remain, hence NA.
    EXPECT_NEAR(pv.rhocrit95(12), 0.5760, 1e-4);
    EXPECT_EQ(pv.rhocrit95(2), NA);
}

TEST_F(PValueCalculatorTest, DispatchByCode) {
    const double none[] = {NA, NA, NA};
    // The standard normal has no parameters, so an array of NA does no harm here. The same array
    // makes the t distribution fail below.
    EXPECT_NEAR(pv.pvalue_by_code('z', none, 1.96), 0.024997895148220435, 1e-16);
    EXPECT_EQ(pv.cdf_by_code('Q', none, 1), NA);
    double x[] = {1.0};
    EXPECT_EQ(pv.pdf_array_by_code('Q', none, x, 1), 2);
    const double weibull[] = {1, 1};
    EXPECT_EQ(pv.pvalue_by_code('W', weibull, -1), NA);
    // The whole distribution lies above 0, so the area is 1, while a negative point is refused.
    EXPECT_EQ(pv.pvalue_by_code('W', weibull, 0), 1.0);
    const double t10[] = {10};
    EXPECT_NEAR(pv.pvalue_by_code('t', t10, 2.228138851986), 0.025, 1e-12);
    EXPECT_EQ(pv.pvalue_by_code('t', none, 2.0), NA);
    // check_params returns a nonzero code for the missing degrees of freedom and 0 when the
    // parameters are usable.
    EXPECT_EQ(pv.check_params('t', none, 1.0), 35);
    EXPECT_EQ(pv.check_params('z', none, 1.0), 0);
    const double binomial[] = {0.5, 10};  // p, n
    EXPECT_EQ(pv.critval_by_code('B', binomial, 0.05), 8.0);
    // P(X <= 7) = 1 - (45 + 10 + 1) / 1024 = 0.9453125.
    EXPECT_NEAR(pv.cdf_by_code('B', binomial, 7), 0.9453125, 1e-15);
    const double inverseBinomial[] = {10, 7};  // n, k for the inverse
    // The inverse solves for the success probability, not for a count, so the array holds n and k
    // instead of p and n. It uses the area from the check above and must find p = 0.5 again.
    EXPECT_NEAR(pv.cdf_inverse_by_code('B', inverseBinomial, 0.9453125), 0.5, 1e-12);
    const double chi2[] = {2.7};  // truncated to 2
    EXPECT_NEAR(pv.critval_by_code('X', chi2, 0.05), 5.991464547107979, 1e-13);
    const double gamma[] = {2, 3};
    // The code G offers no critical value and answers NA, though its cdf works with the same
    // parameters, read as shape and scale.
    EXPECT_EQ(pv.critval_by_code('G', gamma, 0.05), NA);
    EXPECT_NEAR(pv.cdf_by_code('G', gamma, 4), 0.38494001106330406, 1e-14);
}

TEST_F(PValueCalculatorTest, JohansenTracePValue) {
    EXPECT_EQ(pv.johansen_trace_pvalue(1, 5, 100, 10), NA);
    EXPECT_EQ(pv.johansen_trace_pvalue(0, 1, 100, 10), NA);
    // A sample size of 0 asks for the asymptotic distribution. Exact equality shows that 10000
    // observations get the same treatment.
    EXPECT_EQ(pv.johansen_trace_pvalue(2, 1, 0, 20), pv.johansen_trace_pvalue(2, 1, 10000, 20));
    // Asymptotic case 1, n = 1 (regressors 1, 1, 1, 1, 0, 1): mean = 2 + 2.01 + 0 + 0.06 = 4.07,
    // variance = 3 + 3.6 + 0.75 - 0.4 = 6.95.
    const double mean = 4.07, variance = 6.95;
    // The trace statistic is approximated by a gamma distribution with this mean and variance:
    // rate 4.07 / 6.95 = 0.586 and shape 4.07^2 / 6.95 = 2.383. gdtrc gives its upper tail.
    EXPECT_NEAR(pv.johansen_trace_pvalue(1, 1, 0, 9),
                cephes::gdtrc(mean / variance, mean * mean / variance, 9), 1e-15);
    // There is no reference value for the finite-sample case, so only a proper probability is
    // asked for.
    const double small = pv.johansen_trace_pvalue(3, 2, 60, 40);
    EXPECT_GT(small, 0.0);
    EXPECT_LT(small, 1.0);
}

TEST_F(PValueCalculatorTest, Reports) {
    // The return value tells whether the area was NA. Each call appends to output(), so the three
    // lines are compared together, and the later reports use calculators of their own.
    EXPECT_FALSE(pv.print_area_right(3, 1e-20));
    EXPECT_FALSE(pv.print_area_right(3, 0));
    EXPECT_TRUE(pv.print_area_right(3, NA));
    EXPECT_EQ(pv.output(),
              "area to the right of 3 = 1e-20\narea to the right of 3 =~ 0\narea to the right of 3: NA\n");

    PValueCalculator binomial;
    const double params[] = {0.5, 10};
    // The binomial p-value is for strictly more than x: 1 - 1/1024 = 0.999023. The report adds the
    // probability of x itself, 1/1024.
    binomial.print_pvalue('B', params, 0, binomial.pvalue_by_code('B', params, 0));
    EXPECT_EQ(binomial.output(),
              "Binomial (p = 0.5, n = 10):\n Prob(x > 0) = 0.999023\n Prob(x = 0) = 0.000976562\n");

    PValueCalculator normal;
    // The normal report reads no parameters, so a null pointer is accepted. The second line
    // follows from the area: twice 0.0249979, and 1 minus that.
    normal.print_pvalue('z', nullptr, 1.96, normal.normal_cdf_comp(1.96));
    EXPECT_EQ(normal.output(),
              "Standard normal: area to the right of 1.96 = 0.0249979\n"
              "(two-tailed value = 0.0499958; complement = 0.950004)\n");

    PValueCalculator critical;
    const double t[] = {10};
    // The report only prints the critical value it is handed, so it is computed first with the
    // same code, parameters and tail area.
    critical.print_critval('t', t, 0.025, critical.critval_by_code('t', t, 0.025));
    EXPECT_EQ(critical.output(),
              "t(10)\n right-tail probability = 0.025\n complementary probability = 0.975\n two-tailed "
              "probability = 0.05\n\nCritical value = 2.22814\n");
}

}  // namespace
}  // namespace norvatek
