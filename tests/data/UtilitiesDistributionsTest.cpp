/*
 * Checks the normal and chi-square functions, the random draws, the factorials and the polynomial
 * root finder of Utilities. Closed-form results are compared with outside reference values at
 * tolerances near double rounding, and array forms must equal their scalar forms exactly. Draws
 * are checked twice: reseeding the platform generator must repeat them, and large samples must
 * follow the same cumulative functions that the earlier tests pin down. Tests of refused arguments
 * first create a platform::RecordingAlerts, then make the calls and read the alerts back from it.
 */
#include "data/core/Utilities.h"

#include "platform/Alert.h"
#include "platform/Errors.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace norvatek {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(UtilitiesDistributionsTest, NormalProbabilitiesAndDensities) {
    // scipy.stats.norm.cdf(0.3) and norm.cdf / pdf / logpdf(1.3, 0.4, 2.5). The probability is exact in
    // double precision: read through single precision it would be off by 4.6e-9 at 0.3.
    EXPECT_NEAR(Utilities::normalProbability(0.3), 0.6179114221889526, 1e-15);
    EXPECT_EQ(Utilities::pnorm(0.0), 0.5);
    EXPECT_NEAR(Utilities::pnorm(1.3, 0.4, 2.5), 0.6405764332179913, 1e-15);
    EXPECT_NEAR(Utilities::dnorm(1.3, 0.4, 2.5), 0.14956424214925138, 1e-16);
    EXPECT_NEAR(Utilities::dnormLog(1.3, 0.4, 2.5), -1.9000292650788277, 1e-14);
    EXPECT_NEAR(Utilities::dnormLog(-7.0), -25.418938533204674, 1e-13);
    EXPECT_EQ(Utilities::dnorm(0.0), 0.3989422804014327);
    // At x equal to the mean the density is the standard peak divided by the deviation:
    // 0.3989422804014327 / 2 = 0.19947114020071635.
    EXPECT_NEAR(Utilities::dnorm(1, 1, 2), 0.19947114020071635, 1e-17);
    EXPECT_NEAR(Utilities::dnormLog(1, 1, 2), -0.9189385332046727 - std::log(2.0), 1e-15);
    const double means[] = {0.4, 1.3, -2.0};
    // The array forms vary the mean while x and the deviation stay fixed. The second mean equals
    // x, so its standardised value is 0 and the probability is exactly 0.5.
    const auto p = Utilities::pnormArray(1.3, means, 2.5);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], Utilities::pnorm(1.3, 0.4, 2.5));
    EXPECT_EQ(p[1], 0.5);
    EXPECT_EQ(Utilities::dnormArray(1.3, means, 2.5)[2], Utilities::dnorm(1.3, -2.0, 2.5));
    EXPECT_EQ(Utilities::dnormLogArray(1.3, means, 2.5)[2], Utilities::dnormLog(1.3, -2.0, 2.5));
}

TEST(UtilitiesDistributionsTest, OneDegreeChiSquare) {
    // With one degree of freedom the variable is a squared standard normal: 3.8415 is 1.96
    // squared, and 95 % of normal values lie within 1.96 of the mean.
    EXPECT_NEAR(Utilities::pchisq(3.841458820694124), 0.95, 1e-12);  // scipy.stats.chi2.cdf(x, 1)
    // The second argument is the noncentrality; 0 must give the central result to the last bit.
    EXPECT_EQ(Utilities::pchisq(2.5, 0.0), Utilities::pchisq(2.5));
    // scipy.stats.chi2.pdf / logpdf(x, 1)
    EXPECT_NEAR(Utilities::dchisq(0.5), 0.43939128946772243, 1e-15);
    EXPECT_NEAR(Utilities::dchisqLog(3.0), -2.9682446775387277, 1e-14);
    // scipy.stats.ncx2.cdf / pdf / logpdf(x, 1, ncp)
    const struct {
        double x, ncp, p, d, logd;
    } cases[] = {{2.5, 1.7, 0.6072672894997883, 0.12336425835214085, -2.09261385004711},
                 {0.3, 4.0, 0.06779080523363067, 0.14104751810080254, -1.9586584375712335},
                 {9.0, 0.5, 0.9889681030520798, 0.0048678139336371384, -5.325110326929759}};
    for (const auto& c : cases) {
        EXPECT_NEAR(Utilities::pchisq(c.x, c.ncp), c.p, 1e-14) << c.x << ", " << c.ncp;
        // The tolerance scales with the density, so small values are held as tightly as large
        // ones: for 0.00487 the allowed error is about 4.9e-17.
        EXPECT_NEAR(Utilities::dchisq(c.x, c.ncp), c.d, 1e-14 * c.d) << c.x << ", " << c.ncp;
        EXPECT_NEAR(Utilities::dchisqLog(c.x, c.ncp), c.logd, 1e-13) << c.x << ", " << c.ncp;
    }
    // The 0 makes the array forms cover the central case next to a noncentral one.
    const double ncps[] = {0.0, 1.7};
    EXPECT_EQ(Utilities::pchisqArray(2.5, ncps),
              (std::vector<double>{Utilities::pchisq(2.5), Utilities::pchisq(2.5, 1.7)}));
    EXPECT_EQ(Utilities::dchisqArray(2.5, ncps),
              (std::vector<double>{Utilities::dchisq(2.5), Utilities::dchisq(2.5, 1.7)}));
    EXPECT_EQ(Utilities::dchisqLogArray(2.5, ncps),
              (std::vector<double>{Utilities::dchisqLog(2.5), Utilities::dchisqLog(2.5, 1.7)}));
    // Densities are infinite at 0, also noncentral; a negative x has no value.
    EXPECT_EQ(Utilities::dchisq(0.0), kInf);
    // The one-degree density holds a factor 1 / sqrt(x), which grows without bound as x falls to
    // 0, and so does its logarithm.
    EXPECT_EQ(Utilities::dchisqLog(0.0), kInf);
    EXPECT_EQ(Utilities::dchisq(0.0, 2.0), kInf);
    EXPECT_TRUE(std::isnan(Utilities::pchisq(-1.0)));
    EXPECT_TRUE(std::isnan(Utilities::dchisq(-1.0, 2.0)));
}

TEST(UtilitiesDistributionsTest, NonPositiveStandardDeviationsAlert) {
    platform::RecordingAlerts alerts;
    EXPECT_TRUE(std::isnan(Utilities::pnorm(0, 0, 0)));
    EXPECT_TRUE(std::isnan(Utilities::dnorm(0, 0, -1)));
    EXPECT_TRUE(std::isnan(Utilities::dnormLog(0, 0, 0)));
    // An assertion that stops the test, since the entries read below would not exist with fewer
    // alerts. They stand in the order of the three calls.
    ASSERT_EQ(alerts.count(), 3u);
    EXPECT_EQ(alerts.alerts()[0],
              (platform::AlertRequest{
                  "Cumulative Normal Probabilty Error", "Standard deviation is <=0.0", {"Ok"}}));
    // Titles are compared letter for letter, in the spelling used here, so a change of the text in
    // Utilities needs the same change in this test.
    EXPECT_EQ(alerts.alerts()[1].title, "Density Normal Probabilty Error");
    EXPECT_EQ(alerts.alerts()[2].title, "Log Density Normal Probabilty Error");
    // NaN <= 0 is false, so no alert is raised and the NaN reaches the result through the
    // arithmetic; the count stays at 3.
    EXPECT_TRUE(std::isnan(Utilities::pnorm(0, 0, std::nan(""))));  // a NaN sd passes the test
    EXPECT_EQ(alerts.count(), 3u);

    // Every element of an array form alerts; within one user action the alert is shown once.
    const double means[] = {1, 2, 3};
    alerts.clear();
    const auto p = Utilities::pnormArray(0, means, 0);
    EXPECT_EQ(alerts.count(), 3u);
    EXPECT_TRUE(std::all_of(p.begin(), p.end(), [](double v) { return std::isnan(v); }));
    alerts.clear();
    {
        // The scope ends with this block. The same three means that raised three alerts above now
        // raise one.
        platform::UserActionScope action;
        Utilities::pnormArray(0, means, 0);
    }
    EXPECT_EQ(alerts.count(), 1u);
}

TEST(UtilitiesDistributionsTest, RandomArraysAndTheirRefusals) {
    platform::RecordingAlerts alerts;
    // A deviation of 0 is valid for draws, unlike for pnorm and dnorm: each draw is the mean
    // itself, so the result can be compared exactly.
    EXPECT_EQ(Utilities::rnorm(4, 2.5, 0), std::vector<double>(4, 2.5));
    // Equal bounds are accepted and give that bound; only a minimum above the maximum is refused.
    EXPECT_EQ(Utilities::runiform(3, 5, 5), std::vector<double>(3, 5.0));
    // Zero draws give an empty vector, which differs from std::nullopt: the first is a valid
    // answer, the second a refusal that comes with an alert.
    EXPECT_EQ(Utilities::rnorm(0, 0, 1), std::vector<double>{});
    EXPECT_TRUE(Utilities::rchisq(0, 1).empty());
    EXPECT_TRUE(alerts.empty());

    EXPECT_EQ(Utilities::runiform(1, 2, 1), std::nullopt);
    EXPECT_EQ(alerts.last(), (platform::AlertRequest{"Random Uniform Error", "Min > Max", {"Ok"}}));
    EXPECT_EQ(Utilities::rnorm(3, 0, -1), std::nullopt);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Random Normal Error", "Standard deviation is < 0.0", {"Ok"}}));
    // NaN < 0 is false, so the request is not refused: the draws are NaN and the alert count stays
    // at 2.
    const auto nan = Utilities::rnorm(2, 0, std::nan(""));
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan((*nan)[0]) && std::isnan((*nan)[1]));
    EXPECT_EQ(alerts.count(), 2u);
}

TEST(UtilitiesDistributionsTest, DrawsComeFromTheSeededPlatformGenerator) {
    platform::random::seed(20261212);
    const auto a = Utilities::rnorm(5, 1, 2);
    const auto u = Utilities::runiform(5, -1, 1);
    const double g = Utilities::nextGaussian();
    // The calls below must follow in the same order as above, because they all take their numbers
    // from one sequence.
    platform::random::seed(20261212);
    EXPECT_EQ(Utilities::rnorm(5, 1, 2), a);
    EXPECT_EQ(Utilities::runiform(5, -1, 1), u);
    EXPECT_EQ(Utilities::nextGaussian(), g);
    // A further call goes on in the sequence. This would fail if each call started the generator
    // anew.
    EXPECT_NE(Utilities::rnorm(5, 1, 2), a);
}

// Largest distance between the empirical distribution of the draws and `cdf`.
double ksStatistic(std::vector<double> draws, const std::function<double(double)>& cdf) {
    // Sorting makes the index a rank: i draws stand before draws[i]. The vector is taken by value,
    // so the caller's sample keeps its order.
    std::sort(draws.begin(), draws.end());
    const double n = static_cast<double>(draws.size());
    double d = 0.0;
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const double f = cdf(draws[i]);
        // The empirical distribution jumps from i / n to (i + 1) / n at each draw, so the gap is
        // taken on both sides of the jump. For draws 0.2 and 0.6 with cdf(x) = x the gaps are 0.2
        // and 0.3, then 0.1 and 0.4, and the result is 0.4.
        d = std::max({d, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
    }
    return d;
}

TEST(UtilitiesDistributionsTest, DrawsPassKolmogorovSmirnovTests) {
    // The fixed seed makes the samples the same in each run, so the result does not depend on
    // chance.
    platform::random::seed(424242);
    const long n = 100000;
    // For 100000 draws this is 1.9495 / 316.23, about 0.0062.
    const double critical = 1.9495 / std::sqrt(static_cast<double>(n));  // 0.1 % level
    std::vector<double> gaussian(n);
    for (double& v : gaussian) v = Utilities::nextGaussian();
    EXPECT_LT(ksStatistic(gaussian, [](double x) { return Utilities::pnorm(x); }), critical);
    EXPECT_LT(ksStatistic(*Utilities::rnorm(n, 3, 0.5), [](double x) { return Utilities::pnorm(x, 3, 0.5); }),
              critical);
    const auto uniform = *Utilities::runiform(n, -2, 6);
    // The lower bound may be drawn, the upper one may not.
    EXPECT_TRUE(std::all_of(uniform.begin(), uniform.end(), [](double v) { return v >= -2 && v < 6; }));
    EXPECT_LT(ksStatistic(uniform, [](double x) { return (x + 2) / 8; }), critical);
    // 1.7 is the noncentrality in both calls, so this checks rchisq and pchisq against each other.
    EXPECT_LT(ksStatistic(Utilities::rchisq(n, 1.7), [](double x) { return Utilities::pchisq(x, 1.7); }),
              critical);
}

TEST(UtilitiesDistributionsTest, FactorialsHypotAndSquare) {
    EXPECT_EQ(Utilities::getFactorial(0), 1u);
    EXPECT_EQ(Utilities::getFactorial(5), 120u);
    EXPECT_EQ(Utilities::getFactorial(3), 6u);
    EXPECT_EQ(Utilities::getFactorial(12), 479001600u);
    // 13! = 6227020800 is the first factorial beyond 32 bits; the expected answer is the largest
    // unsigned 64-bit value, not the product.
    EXPECT_EQ(Utilities::getFactorial(13), 18446744073709551615u);
    EXPECT_EQ(Utilities::hypot(3, 4), 5.0);
    EXPECT_EQ(Utilities::hypot(0, 0), 0.0);
    EXPECT_EQ(Utilities::hypot(-3, 0), 3.0);
    EXPECT_EQ(Utilities::hypot(3e300, 4e300), 5e300);  // no overflow in the squares
    EXPECT_EQ(Utilities::square(-1.5), 2.25);
}

// Roots compared as sets with numpy.roots of the same coefficients (highest power first there).
void expectRoots(std::vector<cmplx> found, std::vector<cmplx> expected, double tolerance) {
    // A failed assertion here leaves only this helper, and the calling test goes on. Equal sizes
    // ensure that no found root is left over once each expected one is matched.
    ASSERT_EQ(found.size(), expected.size());
    for (const cmplx& e : expected) {
        const auto near = std::find_if(found.begin(), found.end(), [&](const cmplx& f) {
            return std::fabs(f.r - e.r) <= tolerance && std::fabs(f.i - e.i) <= tolerance;
        });
        ASSERT_NE(near, found.end()) << "no root near " << e.r << " + " << e.i << "i";
        // A matched root is taken out, so a double root must be found twice: {0, 0} expected two
        // times needs two records near zero.
        found.erase(near);
    }
}

TEST(UtilitiesDistributionsTest, PolynomialRoots) {
    const struct {
        // The index is the power: {2, -3, 1} is z^2 - 3z + 2 = (z - 1)(z - 2).
        std::vector<double> xcof;  // ascending powers
        std::vector<cmplx> roots;
        double tolerance;
    } cases[] = {
        {{2, -3, 1}, {{1, 0}, {2, 0}}, 1e-12},
        {{1, 0, 1}, {{0, 1}, {0, -1}}, 1e-12},
        // (z - 1)(z + 2)(z - 0.5)(z^2 + 2z + 5)
        {{5, -10.5, -1.5, 3.5, 2.5, 1}, {{1, 0}, {-2, 0}, {0.5, 0}, {-1, 2}, {-1, -2}}, 1e-10},
        // z^3 - z^2: the zero roots come first
        {{0, 0, -1, 1}, {{0, 0}, {0, 0}, {1, 0}}, 1e-12},
        {{-6, 1}, {{6, 0}}, 1e-15},
    };
    for (const auto& c : cases) {
        const long m = static_cast<long>(c.xcof.size()) - 1;
        // The work array needs one place per coefficient, that is m + 1.
        std::vector<double> work(c.xcof.size());
        std::vector<cmplx> roots;
        EXPECT_EQ(Utilities::polrt(c.xcof, work, m, roots), 0);
        expectRoots(roots, c.roots, c.tolerance);
    }
}

TEST(UtilitiesDistributionsTest, PolynomialRootsFillTheCallersRecordsAndReportCodes) {
    const std::vector<double> xcof{2, -3, 1};
    std::vector<double> work(3);
    std::vector<cmplx> roots(3, cmplx{9, 9});  // one record more than needed: left as it is
    EXPECT_EQ(Utilities::polrt(xcof, work, 2, roots), 0);
    EXPECT_EQ(roots[2], (cmplx{9, 9}));
    // Cut to the two records that were filled, since expectRoots compares the sizes first.
    roots.resize(2);
    expectRoots(roots, {{1, 0}, {2, 0}}, 1e-12);
    EXPECT_EQ(xcof, (std::vector<double>{2, -3, 1}));

    std::vector<cmplx> none;
    std::vector<double> big(38, 1.0), bigWork(38);
    // Code 2 refuses degree 37, even though both arrays have the 38 places it needs.
    EXPECT_EQ(Utilities::polrt(big, bigWork, 37, none), 2);
    // Code 1 refuses degree 0: a constant has no roots to find.
    EXPECT_EQ(Utilities::polrt(xcof, work, 0, none), 1);
    // Code 4 refuses a highest coefficient of 0, where the true degree is below the one given.
    EXPECT_EQ(Utilities::polrt(std::vector<double>{1, 2, 0}, work, 2, none), 4);
    EXPECT_TRUE(none.empty());
    // A work array of 2 places where degree 2 needs 3 is an exception, not a return code.
    EXPECT_THROW(Utilities::polrt(xcof, std::span<double>(work).first(2), 2, none), NorvatekError);
}

// A fourfold root makes the derivative vanish while a root is being polished. The search must then go
// on with the deflated polynomial: (z + 3)^4 (z - 2) has exactly five roots, not six with a root lost.
TEST(UtilitiesDistributionsTest, PolynomialRootsSurviveAVanishingDerivativeWhilePolishing) {
    const std::vector<double> xcof{-162, -135, 0, 30, 10, 1};  // numpy.poly([-3, -3, -3, -3, 2])
    std::vector<double> work(6);
    std::vector<cmplx> roots;
    EXPECT_EQ(Utilities::polrt(xcof, work, 5, roots), 0);
    // Near a fourfold root a rounding error e moves the roots by about its fourth root: 1e-16
    // becomes 1e-4. Hence 1e-3 here, against 1e-10 and less for the simple roots above.
    expectRoots(roots, {{-3, 0}, {-3, 0}, {-3, 0}, {-3, 0}, {2, 0}}, 1e-3);
}

}  // namespace
}  // namespace norvatek
