// Base-2 logarithms of binomial and multinomial coefficients for description-length criteria.
#include "distributions/SpecialFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Alert.h"

namespace norvatek {
namespace {

TEST(SpecialFunctions, Logarithms) {
    platform::RecordingAlerts alerts;
    const SpecialFunctions f;
    // 0! and 1! are both 1, so their logarithm is exactly zero and these two checks need no
    // tolerance.
    EXPECT_EQ(f.lnFactorial(0.0), 0.0);
    EXPECT_EQ(f.lnFactorial(1.0), 0.0);
    EXPECT_NEAR(f.lnFactorial(10.0), std::log(3628800.0), 1e-12);
    // log2 6
    EXPECT_NEAR(f.log2Binomial(4.0, 2.0), 2.584962500721156, 1e-12);
    // The tolerance is wider than for 4 over 2 because ln 50! is about 148, and differences of
    // logarithms of that size carry a larger rounding error.
    EXPECT_NEAR(f.log2Binomial(50.0, 20.0), std::log2(47129212243960.0), 1e-9);
    // Within the comparison tolerance a part may exceed the whole.
    EXPECT_NEAR(f.log2Binomial(4.0, 4.0 + 1e-9), 0.0, 1e-6);
    EXPECT_NEAR(f.log2Multinomial(4.0, std::vector<double>{2.0, 2.0}), 2.584962500721156, 1e-12);
    // 10! / (2! 3! 5!) = 2520
    EXPECT_NEAR(f.log2Multinomial(10.0, std::vector<double>{2.0, 3.0, 5.0}), std::log2(2520.0), 1e-12);
    // With no parts nothing is divided out, which leaves log2 5! = log2 120. The parts therefore
    // need not add up to the whole.
    EXPECT_NEAR(f.log2Multinomial(5.0, std::vector<double>{}), std::log2(120.0), 1e-12);
    EXPECT_TRUE(alerts.empty());
}

TEST(SpecialFunctions, APartLargerThanTheWholeAlertsAndGivesNaN) {
    platform::RecordingAlerts alerts;
    const SpecialFunctions f;
    // NaN compares unequal even to itself, so the result has to be tested with isnan.
    EXPECT_TRUE(std::isnan(f.log2Binomial(2.0, 4.0)));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{
                  "Error in  log 2 Binomial Function", "Unable to compute binomial coefficient.", {"Ok"}}));
    EXPECT_TRUE(std::isnan(f.log2Multinomial(3.0, std::vector<double>{1.0, 5.0})));
    // The recorder still holds the alert from the binomial call, so the part 5 in a whole of 3
    // brings the count to two.
    ASSERT_EQ(alerts.count(), 2u);
    EXPECT_EQ(alerts.last(), (platform::AlertRequest{"Error in  log 2 Multinomial Function",
                                                     "Unable to compute multinomial coefficient.",
                                                     {"Ok"}}));
}

}  // namespace
}  // namespace norvatek
