/*
 * Compares the special functions and the Gauss-Legendre rule with reference values, identities and
 * limits. The incomplete gamma and beta functions change method with the size of their parameters,
 * so their cases sit on both sides of the switch and carry tolerances suited to each method.
 * Further cases pin down what comes back for NaN, zero, infinity and probabilities outside the
 * valid range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "numerics/GaussLegendre.h"
#include "numerics/specfun.h"

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The bound is relative for expected values above 1 in size and absolute below that. With
// tolerance 1e-14, an expected 1051287.7 allows about 1e-8, while 0.57 allows 1e-14.
void expectRelativeNear(double actual, double expected, double tolerance) {
    EXPECT_NEAR(actual, expected, tolerance * std::max(1.0, std::fabs(expected))) << "expected " << expected;
}

TEST(GammlnTest, AgreesWithScipyGammaln) {
    // scipy.special.gammaln(x)
    const struct {
        double x, expected;
    } cases[] = {{0.001, 6.907178885383853}, {0.5, 0.5723649429247},     {1.5, -0.12078223763524526},
                 {3.7, 1.428072326665388},   {10.2, 13.254266744235549}, {171.5, 709.1431630309283},
                 {1e5, 1051287.7089736569}};
    for (const auto& c : cases) expectRelativeNear(gammln(c.x), c.expected, 1e-14);
    EXPECT_NEAR(gammln(1.0), 0.0, 1e-15);
    EXPECT_NEAR(gammln(2.0), 0.0, 1e-15);
    EXPECT_TRUE(std::isnan(gammln(kNaN)));
}

TEST(FactorialTest, CachesAndLogPaths) {
    EXPECT_EQ(factrl(0), 1.0);
    EXPECT_EQ(factrl(10), 3628800.0);
    // 170! is about 7.3e306, and 171! no longer fits in a double.
    EXPECT_TRUE(std::isfinite(factrl(170)));
    // factln(n) is ln n!, which equals lgamma(n + 1), hence the arguments one higher on the right.
    expectRelativeNear(factln(1999), std::lgamma(2000.0), 1e-14);
    expectRelativeNear(factln(2000), std::lgamma(2001.0), 1e-14);
    EXPECT_EQ(bico(5, 2), 10.0);
    // 171! overflows, so this coefficient cannot come from a quotient of plain factorials, yet it
    // must still be exactly 171.
    EXPECT_EQ(bico(171, 1), 171.0);
    // 170 choose 85 is about 9.1e49: a whole number from the factorial path.
    const double c = bico(170, 85);
    EXPECT_EQ(c, std::floor(c));
    expectRelativeNear(c, std::exp(std::lgamma(171.0) - 2 * std::lgamma(86.0)), 1e-12);
    // Gamma(2) Gamma(3) / Gamma(5) = 1 * 2 / 24 = 1/12.
    expectRelativeNear(beta(2.0, 3.0), 1.0 / 12.0, 1e-14);
}

TEST(ErrorFunctionTest, ComplementaryErrorFunctionsAndInverse) {
    // scipy.special.erfc(x)
    const struct {
        double x, expected;
    } cases[] = {{0, 1.0},
                 {0.3, 0.6713732405408726},
                 {1, 0.15729920705028516},
                 {2.5, 0.00040695201744495886},
                 {5, 1.5374597944280347e-12},
                 {-0.7, 1.6778011938374182},
                 {-2, 1.9953222650189528}};
    for (const auto& c : cases) {
        // erfccheb is only called with arguments of zero or more here. Negative ones go through
        // erfc(-x) = 2 - erfc(x), so -0.7 becomes 2 - 0.3222 = 1.6778.
        const double cheb = c.x >= 0 ? erfccheb(c.x) : 2.0 - erfccheb(-c.x);
        // The absolute 1e-15 dominates for small results: at x = 5, where erfc is 1.5e-12, it
        // leaves about three digits checked. The purely relative bound on erfcc still checks about
        // seven there.
        EXPECT_NEAR(cheb, c.expected, 1e-15 + 2e-15 * c.expected);
        EXPECT_NEAR(erfcc(c.x), c.expected, 1.2e-7 * c.expected);
    }
    // scipy.special.erfcinv(p)
    const struct {
        double p, expected;
    } inverses[] = {{0.01, 1.8213863677184499},
                    {0.3, 0.7328690779592171},
                    {1.5, -0.4769362762044699},
                    {1.99, -1.8213863677184496}};
    for (const auto& c : inverses) expectRelativeNear(inverfc(c.p), c.expected, 1e-14);
    EXPECT_NEAR(inverfc(1.0), 0.0, 1e-15);
    // Outside the range 0 to 2 there is no inverse, and the function answers with a finite -100 or
    // 100 instead of NaN or infinity.
    EXPECT_EQ(inverfc(2.5), -100.0);
    EXPECT_EQ(inverfc(-0.1), 100.0);
}

TEST(IncompleteGammaTest, SeriesAndContinuedFractionAgreeWithScipy) {
    // scipy.special.gammainc(a, x), gammaincc(a, x)
    const struct {
        double a, x, p, q;
    } cases[] = {{0.5, 0.2, 0.47291074313446196, 0.5270892568655381},
                 {0.5, 3, 0.9856941215645704, 0.014305878435429641},
                 {2.5, 1, 0.15085496391539038, 0.8491450360846096},
                 {2.5, 7, 0.9843905838997331, 0.01560941610026691},
                 {10, 5, 0.03182805730620481, 0.9681719426937951},
                 {10, 20, 0.9950045876916924, 0.0049954123083075785},
                 {99.9, 90, 0.16069516268905398, 0.8393048373109461},
                 {99.9, 120, 0.9727519343417992, 0.02724806565820075}};
    // The shapes stop at 99.9, just short of the 100 where the quadrature cases begin. Each shape
    // has one x below it and one above, and both p and q are compared so that a small tail is not
    // judged only through its complement.
    for (const auto& c : cases) {
        // ln Gamma(a) of about 360 enters an exponential: a few 1e-14 near a = 100
        EXPECT_NEAR(gammp(c.a, c.x), c.p, 1e-13) << c.a << " " << c.x;
        EXPECT_NEAR(gammq(c.a, c.x), c.q, 1e-13) << c.a << " " << c.x;
    }
    EXPECT_NEAR(gammp(1.0, 1.0), 1.0 - std::exp(-1.0), 1e-15);
}

TEST(IncompleteGammaTest, QuadratureBranchForLargeShapeAgreesWithScipy) {
    // scipy.special.gammainc(a, x), gammaincc(a, x)
    const struct {
        double a, x, p, q;
    } cases[] = {{100, 60, 1.4815276326460494e-06, 0.9999985184723673},
                 {100, 80, 0.0171083130351331, 0.9828916869648668},
                 {100, 95, 0.3173568111698001, 0.6826431888301999},
                 {100, 100, 0.5132987982791487, 0.48670120172085135},
                 {100, 105, 0.7002453423911562, 0.2997546576088437},
                 {100, 120, 0.9721362601094793, 0.027863739890520652},
                 {100, 150, 0.9999940754596646, 5.924540335483916e-06},
                 {250.5, 200, 0.00032116805155204013, 0.999678831948448},
                 {250.5, 240, 0.2572713479978951, 0.7427286520021049},
                 {250.5, 250, 0.49579286473119794, 0.5042071352688021},
                 {250.5, 260, 0.7303281246130101, 0.26967187538698995},
                 {250.5, 300, 0.9984775414143255, 0.0015224585856744573}};
    for (const auto& c : cases) {
        // The bound is absolute, so the smallest p, 1.48e-06 at (100, 60), is checked to about six
        // digits.
        EXPECT_NEAR(gammp(c.a, c.x), c.p, 1e-12) << c.a << " " << c.x;
        EXPECT_NEAR(gammq(c.a, c.x), c.q, 1e-12) << c.a << " " << c.x;
    }
}

TEST(IncompleteGammaTest, QuadratureFarIntoEitherTail) {
    // Far from the peak the quadrature's integral underflows to a zero (of either sign); the answer there is
    // the tail's 0 or 1, never -0. Before, gammp(150, 2000) was -0 and gammq(150, 1) was -0.
    // scipy.special.gammainc(a, x), gammaincc(a, x)
    const struct {
        double a, x, p, q;
    } cases[] = {{150, 2000, 1.0, 0.0},
                 {150, 1, 6.4818304762487295e-264, 1.0},
                 {2500, 100000, 1.0, 0.0},
                 {2500, 10, 0.0, 1.0},
                 {150, 100, 1.8842104660386844e-06, 0.999998115789534},
                 {150, 220, 0.9999997629550822, 2.3704491779649336e-07}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.x);
        const double p = gammp(c.a, c.x), q = gammq(c.a, c.x);
        // -0.0 compares equal to 0.0, so EXPECT_NEAR alone would let a negative zero through.
        EXPECT_FALSE(std::signbit(p));
        EXPECT_FALSE(std::signbit(q));
        // The 1e-300 keeps the bound above zero when the expected value is 0. It does not weaken
        // the 6.48e-264 case, whose relative part is about 6e-270.
        EXPECT_NEAR(p, c.p, 1e-6 * c.p + 1e-300);  // the quadrature keeps some 7 digits far out
        EXPECT_NEAR(q, c.q, 1e-6 * c.q + 1e-300);
    }
}

TEST(IncompleteGammaTest, EdgesAndRunawayArguments) {
    // The shapes cover both the small-shape methods and the quadrature. The limits are compared
    // exactly, since no rounding is acceptable at zero or infinity.
    for (double a : {0.3, 5.0, 150.0}) {
        EXPECT_EQ(gammp(a, 0.0), 0.0);
        EXPECT_EQ(gammq(a, 0.0), 1.0);
        EXPECT_EQ(gammp(a, INFINITY), 1.0);
        EXPECT_EQ(gammq(a, INFINITY), 0.0);
    }
    // NaN never reaches the series or the continued fraction, which could not stop on it.
    EXPECT_TRUE(std::isnan(gammp(kNaN, 1.0)));
    EXPECT_TRUE(std::isnan(gammq(2.0, kNaN)));
    EXPECT_TRUE(std::isnan(invgammap(kNaN, 2.0)));
    IncompleteGamma state;
    // The call leaves ln Gamma(a) in gln as a by-product, which can be read afterwards.
    state.gammp(3.5, 1.0);
    EXPECT_DOUBLE_EQ(state.gln, std::lgamma(3.5));
}

TEST(IncompleteGammaTest, InverseAgreesWithScipyGammaincinv) {
    // scipy.special.gammaincinv(a, p)
    const struct {
        double a, p, expected;
    } cases[] = {{0.5, 0.3, 0.07423593091627269},
                 {1, 0.5, 0.6931471805599455},
                 {2.5, 0.9, 4.618178449890562},
                 {10, 0.05, 5.425405697091295},
                 {150, 0.5, 149.66679867460903}};
    // invgammap takes the probability first and the shape second, the reverse of the order in the
    // rows.
    for (const auto& c : cases) expectRelativeNear(invgammap(c.p, c.a), c.expected, 1e-8);
    EXPECT_EQ(invgammap(0.0, 3.0), 0.0);
    // The true inverse at probability 1 is infinite, so a finite cap is returned: for a = 4 it is
    // max(100, 4 + 100 * 2) = 204.
    EXPECT_EQ(invgammap(1.0, 4.0), 204.0);  // max(100, a + 100 sqrt(a))
}

TEST(IncompleteBetaTest, AgreesWithScipyBetaincOnBothBranches) {
    // scipy.special.betainc(a, b, x)
    const struct {
        double a, b, x, expected, tolerance;
    } cases[] = {{2, 3, 0.4, 0.5248, 1e-14},
                 {0.5, 0.5, 0.3, 0.3690101195655454, 1e-14},
                 {5, 1.5, 0.9, 0.7761721343162157, 1e-14},
                 {20, 30, 0.35, 0.23856016353438209, 1e-13},
                 {3000, 5000, 0.375, 0.5007677793129481, 1e-11},  // continued fraction: a is not above 3000
                 {3001, 3500, 0.46, 0.3968085527191708, 1e-10},   // quadrature
                 {4000, 4000, 0.5, 0.5, 1e-10},                   // quadrature; exactly 1/2 by symmetry
                 {5000, 3500, 0.59, 0.6290810445802897, 1e-10}};
    // The first row can be worked by hand: I_x(2, 3) = 6x^2 - 8x^3 + 3x^4, which at 0.4 is 0.96 -
    // 0.512 + 0.0768 = 0.5248.
    for (const auto& c : cases)
        EXPECT_NEAR(betai(c.a, c.b, c.x), c.expected, c.tolerance) << c.a << " " << c.b;
    EXPECT_EQ(betai(2, 3, 0.0), 0.0);
    EXPECT_EQ(betai(2, 3, 1.0), 1.0);
    EXPECT_TRUE(std::isnan(betai(kNaN, 2.0, 0.5)));
}

TEST(IncompleteBetaTest, QuadratureFarIntoEitherTail) {
    // Both parameters above 3000 and x far from the mean: the integral underflows and the answer is 0 or 1
    // (the binomial cumulative of 20,000 trials at one half was 1 below 7,000 successes).
    // scipy.special.betainc(a, b, x)
    const struct {
        double a, b, x, expected;
    } cases[] = {{4000, 16001, 0.5, 1.0},
                 {16001, 4000, 0.5, 0.0},
                 {5000, 5000, 0.45, 5.924818244436957e-24},
                 {5000, 5000, 0.55, 1.0}};
    // With both parameters at 5000 the mean is 0.5 and the standard deviation about 0.005, so 0.45
    // and 0.55 lie ten deviations out. The lower tail must keep its tiny value of 5.9e-24, while
    // the upper one rounds to 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.x);
        const double v = betai(c.a, c.b, c.x);
        EXPECT_FALSE(std::signbit(v));
        EXPECT_NEAR(v, c.expected, 1e-8 * c.expected + 1e-300);
    }
}

TEST(InverseXLogXTest, ReturnsTheRootBelowOneOverE) {
    // numpy.exp(scipy.special.lambertw(y, -1).real)
    const struct {
        double y, expected;
    } cases[] = {{-0.1, 0.027955199614682576}, {-0.3, 0.16841282478020586}, {-0.05, 0.011111715369838834}};
    // x ln x = y has two roots for y between -1/e and 0, and the smaller is wanted. For y = -0.1
    // it is 0.02796, since 0.02796 * ln 0.02796 is about -0.1.
    for (const auto& c : cases) expectRelativeNear(invxlogx(c.y), c.expected, 1e-12);
    EXPECT_TRUE(std::isnan(invxlogx(kNaN)));
}

TEST(GaussLegendreTest, RuleNearTheEndsKeepsFullPrecision) {
    const QuadratureRule rule = gaussLegendreRule(36);
    // 50-digit Newton iteration on P_36 (mpmath): the outermost node and its weight
    EXPECT_NEAR(rule.oneMinusNodes[35], 0.0021695375159141638012, 5e-17);
    EXPECT_NEAR(rule.weights[35], 0.0055657196642450453613, 2e-16);
    // The peak-quadrature table quotes these to about 1e-16.
    EXPECT_NEAR(rule.oneMinusNodes[35], 0.0021695375159141994, 1e-16);
    EXPECT_NEAR(rule.weights[35], 0.005565719664244557, 1e-15);
    // Index 18 is the first node right of the centre, at about 0.043, so the nodes run upwards to
    // index 35.
    EXPECT_NEAR(rule.oneMinusNodes[18], 0.9569818015262914, 1e-15);
    EXPECT_NEAR(rule.weights[18], 0.08598327567039482, 1e-15);
    double sum = 0.0;
    for (double w : rule.weights) sum += w;
    // The weights must add up to 2, the length of the interval from -1 to 1, for a constant to be
    // integrated exactly.
    EXPECT_NEAR(sum, 2.0, 1e-14);
}

}  // namespace
}  // namespace norvatek
