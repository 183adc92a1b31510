// The statistical functions as the data layer uses them: header-only, linked with nothing above the
// platform layer.

#include "numerics/Statistics.h"

#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace norvatek {
namespace {

struct Case {
    const char* function;
    double a, b, x;
    double expected;
};

double evaluateCase(const Statistics& s, const Case& c) {
    const std::string f = c.function;
    if (f == "lnGamma") return s.lnGamma(c.a);
    if (f == "incompleteGamma") return s.incompleteGamma(c.a, c.b);
    if (f == "incompleteGammaComplement") return s.incompleteGammaComplement(c.a, c.b);
    if (f == "incompleteBeta") return s.incompleteBeta(c.a, c.b, c.x);
    if (f == "normalProbability") return s.normalProbability(c.a);
    if (f == "normalInverse") return s.normalInverse(c.a);
    if (f == "errorFunctionComplemented") return s.errorFunctionComplemented(c.a);
    ADD_FAILURE() << "unknown function " << f;
    return 0.0;
}

// scipy.special gammaln, gammainc, gammaincc, betainc, ndtr, ndtri and erfc at the same arguments. The
// points reach every branch: ln Gamma below 2, below 13, by Stirling's series below and above 1000 and
// by reflection below -34; the series and the continued fraction of the incomplete gamma; the power
// series, both continued fractions and the swapped tail of the incomplete beta. (For a in the
// thousands the incomplete gamma agrees to about 1e-11 only: a ln x - x - ln Gamma(a) cancels.)
const Case kScipyCases[] = {
    {"lnGamma", 1e-05, 0, 0, 11.512919692895826},
    {"lnGamma", 2.5, 0, 0, 0.2846828704729192},
    {"lnGamma", 7.3, 0, 0, 7.147892523022249},
    {"lnGamma", 12.9, 0, 0, 19.735015850713005},
    {"lnGamma", -3.5, 0, 0, -1.3090066849930422},
    {"lnGamma", -40.5, 0, 0, -111.02964715732848},
    {"lnGamma", 20.2, 0, 0, 39.935010915792034},
    {"lnGamma", 500.7, 0, 0, 2609.465866058659},
    {"lnGamma", 1500.3, 0, 0, 9469.286860643684},
    {"lnGamma", 2e8, 0, 0, 3622765576.264487},
    {"incompleteGamma", 0.5, 0.2, 0, 0.47291074313446196},
    {"incompleteGamma", 3.0, 2.0, 0, 0.32332358381693654},
    {"incompleteGamma", 2.5, 7.0, 0, 0.9843905838997331},
    {"incompleteGamma", 100.0, 90.0, 0, 0.15822098918643007},
    {"incompleteGamma", 0.001, 0.5, 0, 0.9994399333435291},
    {"incompleteGamma", 50.0, 60.0, 0, 0.9155933189063082},
    {"incompleteGammaComplement", 2.5, 3.1, 0, 0.28724168342556083},
    {"incompleteGammaComplement", 10.0, 25.0, 0, 0.0002214766382487835},
    {"incompleteGammaComplement", 0.5, 0.05, 0, 0.7518296340458492},
    {"incompleteGammaComplement", 100.0, 110.0, 0, 0.15827867006008706},
    {"incompleteGammaComplement", 30.0, 35.0, 0, 0.17704545210005979},
    {"incompleteBeta", 2.5, 4.0, 0.3, 0.3521975859067672},
    {"incompleteBeta", 0.5, 0.5, 0.01, 0.06376856085851987},
    {"incompleteBeta", 5.0, 3.0, 0.9, 0.9743085},
    {"incompleteBeta", 200.0, 300.0, 0.4, 0.502428616319897},
    {"incompleteBeta", 2.0, 0.5, 0.999, 0.9525816464857751},
    {"incompleteBeta", 0.3, 400.0, 0.001, 0.7763167718248593},
    {"normalProbability", -8.0, 0, 0, 6.22096057427174e-16},
    {"normalProbability", -1.5, 0, 0, 0.06680720126885807},
    {"normalProbability", 0.3, 0, 0, 0.6179114221889526},
    {"normalProbability", 3.0, 0, 0, 0.9986501019683699},
    {"normalInverse", 1e-300, 0, 0, -37.0470962993612},
    {"normalInverse", 0.01, 0, 0, -2.3263478740408408},
    {"normalInverse", 0.2, 0, 0, -0.8416212335729142},
    {"normalInverse", 0.9, 0, 0, 1.2815515655446004},
    {"normalInverse", 0.9999999999, 0, 0, 6.361340889697422},
    {"errorFunctionComplemented", 0.5, 0, 0, 0.4795001221869535},
    {"errorFunctionComplemented", 3.3, 0, 0, 3.057709796438165e-06},
    {"errorFunctionComplemented", 9.1, 0, 0, 6.696900427988644e-38},
    {"errorFunctionComplemented", -2.0, 0, 0, 1.9953222650189528},
};

TEST(DataStatisticsTest, AgreesWithScipySpecialToOnePartIn1e13) {
    platform::RecordingAlerts alerts;
    const Statistics s;
    for (const Case& c : kScipyCases)
        EXPECT_NEAR(evaluateCase(s, c), c.expected, 1e-13 * std::fabs(c.expected))
            << c.function << "(" << c.a << ", " << c.b << ", " << c.x << ")";
    EXPECT_TRUE(alerts.empty());
}

TEST(DataStatisticsTest, MustShowValuesAndFailures) {
    platform::RecordingAlerts alerts;
    const Statistics s;
    EXPECT_NEAR(s.normalInverse(0.975), 1.959963984540054, 1e-12);
    EXPECT_NEAR(s.chiSquaredProbability(3.841458820694124, 1), 0.05, 1e-12);
    EXPECT_TRUE(std::isnan(s.normalInverse(1)));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last().title, "Error in Statistics Parameters");
    EXPECT_EQ(alerts.last().informativeText, "Parameters out of bound");
    try {
        s.lnGamma(0);
        ADD_FAILURE() << "lnGamma(0) returned";
    } catch (const StatisticsException& e) {
        EXPECT_STREQ(e.what(), "Ln Gamma: Overflow- NAN");
        EXPECT_EQ(e.reason(), "Error in Statistics Parameters");
    }
}

// Near x = a the continued fraction of the upper incomplete gamma needs ever more steps, and at some
// arguments (a = x = 10^22.2, for one) it stalls for hundreds of millions of steps without meeting its
// tolerance. It now gives up with NaN after a bounded number of steps; below that bound it converges.
TEST(DataStatisticsTest, IncompleteGammaComplementStopsAfterBoundedSteps) {
    const Statistics s;
    const double stalled = 1.5848931924646503e22;
    EXPECT_TRUE(std::isnan(s.incompleteGammaComplement(stalled, stalled)));
    EXPECT_TRUE(std::isnan(s.chiSquaredProbability(2 * stalled, 2 * stalled)));
    // scipy.special.gammaincc(1e8, 1e8): about 4300 steps, still well inside the bound.
    EXPECT_NEAR(s.incompleteGammaComplement(1e8, 1e8), 0.49998670192398587, 1e-7);
}

}  // namespace
}  // namespace norvatek
