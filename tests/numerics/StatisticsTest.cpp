/*
 * Checks the values Statistics returns and the three ways it treats bad input. Some methods
 * quietly return 0, others raise an alert and return NaN, and lnGamma throws a
 * StatisticsException. The fixture gives each test its own alert recorder and Statistics object,
 * so alert counts start afresh.
 */
#include "numerics/Statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace norvatek {
namespace {

class StatisticsTest : public ::testing::Test {
protected:
    // Declared before stats, so it is constructed first and destroyed last.
    platform::RecordingAlerts alerts;
    Statistics stats;
};

TEST_F(StatisticsTest, ValuesAgainstScipy) {
    EXPECT_EQ(stats.normalProbability(0), 0.5);
    EXPECT_NEAR(stats.normalProbability(1.959963984540054), 0.975, 1e-12);
    EXPECT_NEAR(stats.normalInverse(0.975), 1.959963984540054, 1e-12);
    EXPECT_EQ(stats.normalInverse(0.5), 0.0);
    // scipy.stats.chi2.sf(3.841458820694124, 1), f.sf(2.5, 4, 9); scipy.special gammaincc, betainc, erfc
    EXPECT_NEAR(stats.chiSquaredProbability(3.841458820694124, 1), 0.05, 1e-12);
    // A negative statistic, or degrees of freedom of 0.5, gives 0 without an alert, as the empty
    // recorder at the end confirms.
    EXPECT_EQ(stats.chiSquaredProbability(-1, 3), 0.0);
    EXPECT_EQ(stats.chiSquaredProbability(2, 0.5), 0.0);
    // With equal degrees of freedom F and 1/F have the same distribution, so the median is 1.
    EXPECT_NEAR(stats.FProbability(1, 10, 10), 0.5, 1e-14);
    EXPECT_NEAR(stats.FProbability(2.5, 4, 9), 0.11671494271656864, 1e-14);
    EXPECT_NEAR(stats.incompleteGammaComplement(2.5, 3.1), 0.28724168342556083, 1e-14);
    EXPECT_NEAR(stats.incompleteBeta(2.5, 4, 0.3), 0.3521975859067672, 1e-14);
    EXPECT_NEAR(stats.errorFunctionComplemented(2.2), 0.00186284629798189, 1e-16);
    EXPECT_EQ(stats.errorFunctionComplemented(30), 0.0);
    EXPECT_EQ(stats.errorFunctionComplemented(-30), 2.0);
    EXPECT_EQ(stats.errorFunction(0), 0.0);
    EXPECT_NEAR(stats.lnGamma(0.5), 0.5723649429247001, 1e-14);
    EXPECT_EQ(stats.lnGamma(1), 0.0);
    EXPECT_EQ(stats.lnGamma(2), 0.0);
    EXPECT_EQ(stats.gamma(5), 24.0);
    // Zero trials must give 0 rather than a division by zero. With 100 trials the result is
    // sqrt(0.25 / 100) = 0.05.
    EXPECT_EQ(stats.binomialStandardError(0.5, 0), 0.0);
    EXPECT_NEAR(stats.binomialStandardError(0.5, 100), 0.05, 1e-16);
    EXPECT_EQ(stats.incompleteBeta(2, 3, 0), 0.0);
    EXPECT_EQ(stats.incompleteBeta(2, 3, 1), 1.0);
    EXPECT_TRUE(alerts.empty());
}

// Gamma changes sign between the poles below -33 as everywhere else (scipy.special.gamma).
TEST_F(StatisticsTest, GammaOfLargeNegativeArgumentsHasTheRightSign) {
    EXPECT_NEAR(stats.gamma(-40.5), -6.031660822178508e-49, 1e-61);
    // Gamma(-41.5) is Gamma(-40.5) / -41.5, so the sign flips between these two cases.
    EXPECT_NEAR(stats.gamma(-41.5), 1.4534122463080738e-50, 1e-62);
}

TEST_F(StatisticsTest, FailuresAlertOrRaise) {
    const struct {
        double value;
        const char* text;
    } alerted[] = {{stats.normalInverse(0), "Parameters out of bound"},
                   {stats.normalInverse(1), "Parameters out of bound"},
                   {stats.gamma(0), "Gamma: singular"},
                   {stats.gamma(-40), "Gamma: Overflow"},
                   {stats.incompleteBeta(2, 3, 1.5), "ibeta: Domain error!"},
                   {stats.incompleteBeta(0, 3, 0.5), "ibeta: Domain error!"}};
    // ASSERT stops the test here on a wrong count, before the loop indexes the recorded alerts.
    ASSERT_EQ(alerts.count(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(std::isnan(alerted[i].value));
        EXPECT_EQ(alerts.alerts()[i].title, "Error in Statistics Parameters");
        EXPECT_EQ(alerts.alerts()[i].informativeText, alerted[i].text);
    }
    auto raised = [&](double x) -> std::string {
        try {
            stats.lnGamma(x);
        } catch (const StatisticsException& e) {
            EXPECT_EQ(e.reason(), "Error in Statistics Parameters");
            return e.what();
        }
        // Returning a marker makes a missing exception show up as a text mismatch.
        return "<no exception>";
    };
    EXPECT_EQ(raised(0), "Ln Gamma: Overflow- NAN");
    EXPECT_EQ(raised(-3), "Ln Gamma: Overflow- NAN");
    EXPECT_EQ(raised(-40), "Ln Gamma: Overflow - NAN");
    EXPECT_EQ(raised(3e305), "Ln Gamma: Overflow - NAN");
    // A NaN argument passes through as NaN, whereas the poles and overflows above throw.
    EXPECT_TRUE(std::isnan(stats.lnGamma(std::nan(""))));
}

}  // namespace
}  // namespace norvatek
