// The distribution functions of the distribution object: NA (never an alert) for arguments out of range,
// the results that differ from the textbook on purpose, values against R and scipy, and the bridges of
// the interior-point kernels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DistributionsTestSupport.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/Alert.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

using test::relativelyClose;
using test::thrownText;

// Calls the distribution object with arguments outside and inside each function's range and checks
// what comes back. Refusals take two forms: many functions return the NA value, while
// normalQuantile, studentMultipleSample, calculateBetai and moment throw a message. Accepted
// arguments are compared with reference values under a tolerance chosen per row. The last test
// passes column-major matrices through dposv and stepy_, which overwrite the right-hand side with
// the solution and report failure through info or a return code. The alert recorder and the log
// sink are shared platform state, so they are put in place before the calls they observe.
constexpr double NA = ZoridStatDistributions::NA;

TEST(DistributionFunctionInterface, OutOfRangeArgumentsGiveNAWithoutAlerts) {
    // Constructed before the calls below, so that an alert raised by one of them would be recorded
    // and fail the check at the end.
    platform::RecordingAlerts alerts;
    const ZoridStatDistributions d;
    // The limits differ between neighbours: chisq_cdf_comp refuses -1 but gives 1 at x = 0, while
    // chisq_pdf refuses 0 as well. rhocrit95 takes the number of pairs, so 2 leaves no degrees of
    // freedom.
    const double nas[] = {
        d.student_cdf(0, 1.0),
        d.student_cdf(-3, 1.0),
        d.student_pdf(0.0, 1.0),
        d.student_pdf(NA, 1.0),
        d.student_pdf_comp(0, 1.0),
        d.student_pvalue_2(-1, 1.0),
        d.student_cdf_inverse(-1, 0.5),
        d.tcrit95(0),
        d.rhocrit95(2),
        d.chisq_cdf(0.0, 1.0),
        d.chisq_cdf(2.0, -1.0),
        d.chisq_cdf_comp(0.0, 1.0),
        d.chisq_cdf_comp(2.0, -1.0),
        d.chisq_pdf(2, 0.0),
        d.chisq_critval(0, 0.05),
        d.snedecor_cdf(0, 5, 1.0),
        d.snedecor_cdf_comp(3, 5, -1.0),
        d.snedecor_pdf(3, 5, -1.0),
        d.Binv(0.0, 1.0),
        d.binomial_cdf(-0.1, 10, 3),
        d.binomial_cdf(0.3, 10, -1),
        d.binomial_critval(1.0, 10, 0.05),
        d.poisson_cdf(-1.0, 2),
        d.poisson_pmf(0.0, 2),
        d.poisson_critval(2.0, 1.5),
        d.gamma_cdf_inverse(2.0, 1.0, 1.0),
        d.gamma_pdf(2.0, 1.0, -1.0),
        d.weibull_cdf_comp(2.0, 1.0, -1.0),
        d.weibull_cdf(0.0, 1.0, 1.0),
        d.weibull_critval(2.0, 1.0, 0.0),
        d.weibull_pdf(2.0, 1.0, -0.5),
        d.GED_pdf(-1.0, 0.0),
        d.GED_cdf(0.0, 0.0),
        d.GED_cdf_inverse(1.5, 1.0),
        d.normal_cdf_inverse(0.0),
        d.normal_cdf_inverse(1.0),
        d.bvnorm_cdf(2.0, 0.0, 0.0),
        d.log_x_factorial(-1.0),
    };
    // The printed index is the zero-based position in the list above. The comparison is exact
    // because NA is an ordinary number that compares equal to itself.
    for (std::size_t i = 0; i < std::size(nas); ++i) EXPECT_EQ(nas[i], NA) << "call " << i;

    std::vector<double> x = {0.5, 1.0, NA};
    // Bad degrees of freedom give the return code 2, and the whole array is overwritten with NA,
    // including elements that were valid.
    EXPECT_EQ(d.student_pdf_array(0.0, x.data(), 3.0), 2);
    EXPECT_EQ(x, std::vector<double>(3, NA));
    x = {0.5, -1.0, NA};
    // With good degrees of freedom the code is 0 and elements are judged one by one: 0.5 gets a
    // density, while -1 and the NA already present come out as NA.
    EXPECT_EQ(d.chisq_pdf_array(2, x.data(), 3), 0);
    EXPECT_NE(x[0], NA);
    EXPECT_EQ(x[1], NA);
    EXPECT_EQ(x[2], NA);
    EXPECT_TRUE(alerts.empty());
}

TEST(DistributionFunctionInterface, ValuesAgreeWithRAndScipy) {
    const ZoridStatDistributions d;
    // An exact 1 is reported as the largest double below 1; the far left tail is never NA.
    EXPECT_EQ(d.normal_cdf(40.0), 0.9999999999999999);
    // The true value at -40 is too small for a double, so 0 is acceptable here and only a lower
    // bound is checked.
    EXPECT_GE(d.normal_cdf(-40.0), 0.0);
    EXPECT_NE(d.normal_cdf(-40.0), NA);
    // The peer text names the source of the expected value and is printed on failure. A rel of 0.0
    // leaves no room for rounding.
    struct Case {
        const char* peer;
        double actual, expected, rel;
    };
    // Argument conventions matter here. tcrit95 takes degrees of freedom but rhocrit95 takes
    // pairs: 10 pairs give 8 degrees, t = 2.306 and 2.306 / sqrt(2.306^2 + 8) = 0.632. The last
    // argument of gamma_cdf selects shape and scale (1) or mean and variance (0): 6^2 / 18 = 2 and
    // 18 / 6 = 3. studentMultipleSample takes degrees before samples, the reverse of R's ptukey.
    // I_0.5(2, 3) is the chance of at least 2 heads in 4 tosses, 11/16 = 0.6875.
    const Case cases[] = {
        {"R qt(0.975, 10)", d.tcrit95(10), 2.2281388519862739, 1e-10},
        {"R t <- qt(0.975, 8); sqrt(t^2 / (t^2 + 8))", d.rhocrit95(10), 0.63189686471983386, 1e-10},
        {"0.5 by symmetry", d.student_pdf_comp(10, 0.0), 0.5, 1e-15},
        {"R pt(2.228, 10, lower = FALSE)", d.student_pdf_comp(10, 2.228), 0.025005885908555663, 1e-9},
        {"R pchisq(2.5, 3)", d.chisq_cdf(3.0, 2.5), 0.52470891665697938, 1e-10},
        {"R pchisq(60, 10, lower = FALSE)", d.chisq_cdf_comp(10.0, 60.0), 3.6243009520614891e-09, 1e-8},
        {"chi-square right tail at 0", d.chisq_cdf_comp(2.0, 0.0), 1.0, 0.0},
        {"R pgamma(4, 2, scale = 3)", d.gamma_cdf(2.0, 3.0, 4.0, 1), 0.38494001106330411, 1e-10},
        {"mean 6, variance 18 is shape 2, scale 3", d.gamma_cdf(6.0, 18.0, 4.0, 0), 0.38494001106330411,
         1e-10},
        {"R pbinom(3, 10, 0.3)", d.binomial_cdf(0.3, 10, 3), 0.64961071840000018, 1e-12},
        {"P(X = 0) = P(X <= 0)", d.binomial_pmf(0.3, 10, 0), d.binomial_cdf(0.3, 10, 0), 0.0},
        {"R dpois(3, 2)", d.poisson_pmf(2.0, 3), 0.18044704431548361, 1e-12},
        {"R pf(2.5, 3, 12, lower = FALSE)", d.snedecor_cdf_comp(3, 12, 2.5), 0.10915471239500631, 1e-9},
        {"R ptukey(3.926503, 2, 4)", d.studentMultipleSample(3.926503, 4.0, 2.0), 0.95, 1e-3},
        {"scipy special.psi(1)", d.digamma(1.0), -0.5772156649015329, 1e-9},
        {"R digamma(2.5)", d.digamma(2.5), 0.70315664064524341, 1e-9},
        {"pole term and Euler's constant", d.digamma(1e-6), -1e6 - 0.5772156649, 1e-15},
        {"scipy gennorm(1.5, scale=sqrt(G(1/1.5)/G(3/1.5))).cdf(0.7)", d.GED_cdf(1.5, 0.7),
         0.7791256874707932, 1e-9},
        {"... .pdf(0.7)", d.GED_pdf(1.5, 0.7), 0.29850623300001866, 1e-9},
        {"... .ppf(0.975)", d.GED_cdf_inverse(1.5, 0.975), 2.033146704578766, 1e-8},
        {"shape 2 is the standard normal", d.GED_cdf(2.0, 1.0), 0.8413447460685429, 1e-12},
        {"scipy multivariate_normal(cov=[[1, .5], [.5, 1]]).cdf([0.3, -0.2])", d.bvnorm_cdf(0.5, 0.3, -0.2),
         0.3361984370155187, 1e-6},
        {"inverse Mills ratio at 0", d.invmills(0.0), 0.7978845608, 1e-9},
        {"log 5!", d.log_x_factorial(5.0), std::log(120.0), 1e-15},
        {"I_0.5(2, 3)", d.calculateBetai(2.0, 3.0, 0.5), 0.6875, 1e-12},
        {"Weibull right tail at 0", d.weibull_cdf_comp(2.0, 1.0, 0.0), 1.0, 0.0},
    };
    for (const Case& c : cases) EXPECT_TRUE(relativelyClose(c.actual, c.expected, c.rel)) << c.peer;
    // Zero and the negative integers are poles of digamma; the function answers 0 there, not NA.
    EXPECT_EQ(d.digamma(0.0), 0.0);
    EXPECT_EQ(d.digamma(-1.0), 0.0);
}

TEST(DistributionFunctionInterface, RefusalsThatThrowTheirTexts) {
    const ZoridStatDistributions d;
    double q = 0.0;
    // R: 1 + 2 * qnorm(0.975)
    d.normalQuantile(1.0, 2.0, 0.975, q);
    // The quantile arrives through the last argument: 1 + 2 * 1.95996 = 4.91993.
    EXPECT_TRUE(relativelyClose(q, 4.9199279690801072, 1e-7));
    EXPECT_EQ(thrownText([&] { d.normalQuantile(1.0, 0.0, 0.5, q); }), "bad sig in Normaldist");
    EXPECT_EQ(thrownText([&] { d.normalQuantile(1.0, 1.0, 1.0, q); }), "bad p in Normaldist");
    EXPECT_EQ(thrownText([&] { d.studentMultipleSample(3.0, 0.5, 3.0); }),
              "Degrees of freedom must be >= 1.");
    EXPECT_EQ(thrownText([&] { d.studentMultipleSample(3.0, 5.0, 1.0); }), "Number of samples must be >= 2.");
    // A statistic of 0 is valid input and gives probability 0 without throwing.
    EXPECT_EQ(d.studentMultipleSample(0.0, 5.0, 3.0), 0.0);
    EXPECT_EQ(thrownText([&] { d.calculateBetai(0.0, 1.0, 0.5); }), "Bad a or b in routine betai");

    double ave, adev, sdev, var, skew, curt;
    const std::vector<double> one = {3.0};
    // A single value has no spread to estimate with a divisor of n - 1, so it is refused.
    EXPECT_EQ(thrownText([&] { d.moment(one, ave, adev, sdev, var, skew, curt); }),
              "n must be at least 2 in moment");
    const std::vector<double> values = {1.0, 2.0, 4.0, 7.0};
    d.moment(values, ave, adev, sdev, var, skew, curt);
    // The sum 14 over 4 values gives 3.5. The squared deviations 6.25, 2.25, 0.25 and 12.25 add to
    // 21, and 21 / 3 = 7 shows the n - 1 divisor.
    EXPECT_DOUBLE_EQ(ave, 3.5);
    EXPECT_DOUBLE_EQ(var, 7.0);
}

TEST(DistributionFunctionInterface, CholeskyBridgeAndStep) {
    const ZoridStatDistributions d;
    // Upper triangle, column-major; the lower one holds rubbish that must not be read.
    std::vector<double> a = {4, 99, 99, 2, 5, 99, 0.6, 1.0, 3};
    std::vector<double> b = {1, 2, 3};
    // Starts at a value other than 0, so the check below proves that the call wrote it.
    long info = -1;
    EXPECT_EQ(d.dposv("U", 3, 1, a.data(), 3, b.data(), 3, info), 0);
    EXPECT_EQ(info, 0);
    // numpy.linalg.solve([[4, 2, .6], [2, 5, 1], [.6, 1, 3]], [1, 2, 3])
    const double x[] = {0.004484304932735425, 0.21255605381165918, 0.9282511210762333};
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(relativelyClose(b[i], x[i], 1e-12)) << i;

    // Read as an upper triangle this is the symmetric matrix with 1 on the diagonal and 2 beside
    // it. Its second pivot is 1 - 2 * 2 = -3, so the factorisation must fail.
    std::vector<double> notPositive = {1, 0, 2, 1};
    std::vector<double> rhs = {1, 1};
    d.dposv("U", 2, 1, notPositive.data(), 2, rhs.data(), 2, info);
    EXPECT_GT(info, 0);

    // ada = A diag(d) A' with A (2 x 3, column-major) and its solve: numpy A @ diag(d) @ A.T.
    const std::vector<double> A = {1, 0.3, 2, 1, 0.5, 2};
    const std::vector<double> weights = {2, 1, 3};
    // Filled with -1 so that a product added to old contents, instead of replacing them, would
    // change the step. The correct entries are 6.75 and 13.18 on the diagonal and 5.6 beside it,
    // with determinant 57.605; the first step is then (13.18 + 5.6) / 57.605 = 0.326.
    std::vector<double> ada(4, -1.0);
    std::vector<double> step = {1, -1};
    EXPECT_EQ(d.stepy_(3, 2, A.data(), weights.data(), step.data(), ada.data(), info), 0);
    EXPECT_EQ(info, 0);
    EXPECT_TRUE(relativelyClose(step[0], 0.3260133668952347, 1e-12));
    EXPECT_TRUE(relativelyClose(step[1], -0.21439111188264903, 1e-12));

    // A singular step is logged and reported as "Matrix is not positive definite".
    std::vector<std::string> lines;
    // The sink captures a local vector by reference, so the previous one must be restored before
    // this test returns.
    auto previous =
        platform::setLogSink([&](platform::LogLevel, std::string_view line) { lines.emplace_back(line); });
    const std::vector<double> zeros = {0, 0, 0, 0, 0, 0};
    // The successful solve replaced the right-hand side with its solution, so it is set again.
    step = {1, -1};
    EXPECT_EQ(d.stepy_(3, 2, zeros.data(), weights.data(), step.data(), ada.data(), info), 45);
    platform::setLogSink(previous);
    // Stops the test here when the count is wrong, since the next line indexes the first entry.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "stepy: dposv gave info = 45\n");
}

}  // namespace
}  // namespace norvatek
