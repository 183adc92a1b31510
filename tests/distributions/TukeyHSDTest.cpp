// Tukey-Kramer comparisons after a one-way analysis of variance.
#include "distributions/TukeyHSD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "DistributionsTestSupport.h"
#include "platform/Alert.h"

namespace norvatek {
namespace {

using test::relativelyClose;
using test::thrownText;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TukeyHSD, TwoGroupsOfThree) {
    platform::RecordingAlerts alerts;
    TukeyHSD tukey;
    tukey.readDataToTest({{1, 2, 3}, {4, 5, 6}});
    // SSE 4, MSE 4 / (6 - 2) = 1, h = 3: -3 / sqrt(1/3).
    EXPECT_TRUE(relativelyClose(tukey.compute(0, 1), -5.196152422706632, 1e-12));
    EXPECT_TRUE(relativelyClose(tukey.compute(1, 0), 5.196152422706632, 1e-12));
    EXPECT_EQ(tukey.getSumSquaredError(), 4.0);
    EXPECT_EQ(tukey.getMeanSquaredError(), 1.0);
    // The sums are cached: a second pass does not count the observations again.
    EXPECT_EQ(tukey.dataSize(), 6);
    // R: qtukey(0.95, 2, 4) = 3.92650; the published algorithm stops within 0.001 of the probability,
    // which at 4 degrees of freedom is 3.93067.
    EXPECT_NEAR(tukey.getCriticalValue(), 3.9265033498922524, 5e-3);
    EXPECT_TRUE(alerts.empty());
}

TEST(TukeyHSD, UnequalGroupsAgreeWithR) {
    // R: y <- c(2.1, 3.4, 1.9, 2.8, 4.0, 3.6, 5.1, 1.2, 0.8, 1.9, 1.5, 1.1); g <- rep(c("a", "b", "c"),
    // c(4, 3, 5)); f <- aov(y ~ g); the statistic diff / sqrt(MSE / 2 (1/ni + 1/nj)) of TukeyHSD(f).
    TukeyHSD tukey;
    tukey.readDataToTest({{2.1, 3.4, 1.9, 2.8}, {4.0, 3.6, 5.1}, {1.2, 0.8, 1.9, 1.5, 1.1}});
    EXPECT_TRUE(relativelyClose(tukey.getMeanSquaredError(), 0.36851851851851819, 1e-12));
    EXPECT_TRUE(relativelyClose(tukey.compute(0, 1), -5.1344870868831425, 1e-12));
    EXPECT_TRUE(relativelyClose(tukey.compute(0, 2), 4.3409931012992464, 1e-12));
    EXPECT_TRUE(relativelyClose(tukey.compute(1, 2), 9.3572319061100391, 1e-12));
    // R: qtukey(0.95, 3, 9)
    EXPECT_NEAR(tukey.getCriticalValue(), 3.9484922022687434, 1e-3);
    EXPECT_EQ(TukeyHSD::powerMean(-1.0, std::vector<double>{2.0, 6.0}), 3.0);
}

// Critical values agree with R's qtukey(0.95, groups, df) to 1e-5 relative; 4.339 for 3 groups and 6 df is
// the worked example's value.
TEST(TukeyHSD, CriticalValuesAgreeWithR) {
    struct Case {
        std::vector<std::size_t> sizes;
        double q;
    };
    const Case cases[] = {
        {{3, 3, 3}, 4.339195313},        {{5, 5, 5}, 3.772928959},       {{11, 11, 11}, 3.486420065},
        {{3, 3, 2, 2}, 4.895599184},     {{4, 4, 4, 4}, 4.19866023},     {{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 5.598386462},
        {{6, 6, 6, 6, 6, 6}, 4.301463844}, {{2, 2, 2, 2, 2, 2}, 5.62835325}, {{3, 3, 3, 3, 3, 3}, 4.750231447},
    };
    for (const Case& c : cases) {
        std::vector<MultipleComparisonTest::Group> groups;
        double value = 0.0;
        for (std::size_t n : c.sizes) {
            MultipleComparisonTest::Group g;
            for (std::size_t i = 0; i < n; ++i) g.push_back(value += 1.5);
            groups.push_back(g);
        }
        TukeyHSD tukey;
        tukey.readDataToTest(groups);
        EXPECT_NEAR(tukey.getCriticalValue() / c.q, 1.0, 1e-5) << c.sizes.size() << " groups";
    }
}

TEST(TukeyHSD, MissingObservationsAreSkipped) {
    TukeyHSD tukey;
    tukey.readDataToTest({{1, kNaN, 2, 3}, {4, 5, 6, kNaN}});
    EXPECT_TRUE(relativelyClose(tukey.compute(0, 1), -5.196152422706632, 1e-12));
    EXPECT_EQ(tukey.getTotalCount(), 6);
}

// Groups counted from a far origin (a timestamp near 1.7e9, a year): q and the error mean square are those
// of the values counted back from the origin (exact in doubles); the group means were taken from 0 and q was
// off by 1.5e-6. An infinite observation is missing, as NaN is.
TEST(TukeyHSD, GroupsFromAnyOrigin) {
    const std::vector<MultipleComparisonTest::Group> near = {
        {2.1, 3.4, 1.9, 2.8}, {4.0, 3.6, 5.1}, {1.2, 0.8, 1.9, 1.5, 1.1}};
    for (const double origin : {2019.0, 1e6, 1.7e9, 1e12}) {
        std::vector<MultipleComparisonTest::Group> far = near, counted = near;
        for (std::size_t g = 0; g < near.size(); ++g)
            for (std::size_t i = 0; i < near[g].size(); ++i) {
                far[g][i] = near[g][i] + origin;
                counted[g][i] = far[g][i] - origin;  // exact
            }
        TukeyHSD shifted, reference;
        shifted.readDataToTest(far);
        reference.readDataToTest(counted);
        EXPECT_TRUE(relativelyClose(shifted.getMeanSquaredError(), reference.getMeanSquaredError(), 1e-12)) << origin;
        for (long i = 0; i < 3; ++i)
            for (long j = i + 1; j < 3; ++j)
                EXPECT_TRUE(relativelyClose(shifted.compute(i, j), reference.compute(i, j), 1e-12)) << origin;
    }
    TukeyHSD infinite;
    infinite.readDataToTest({{1, std::numeric_limits<double>::infinity(), 2, 3}, {4, 5, 6, -std::numeric_limits<double>::infinity()}});
    EXPECT_TRUE(relativelyClose(infinite.compute(0, 1), -5.196152422706632, 1e-12));
    EXPECT_EQ(infinite.getTotalCount(), 6);
}

TEST(TukeyHSD, GroupsWithoutAStatistic) {
    platform::RecordingAlerts alerts;
    TukeyHSD tukey;
    // An empty group alerts and has no statistic; the other pairs are still computed (the empty group
    // still counts among the groups: MSE = 4 / (6 - 3)).
    tukey.readDataToTest({{1, 2, 3}, {}, {4, 5, 6}});
    EXPECT_TRUE(std::isnan(tukey.compute(0, 1)));
    ASSERT_EQ(alerts.count(), 1u);
    EXPECT_EQ(alerts.last(),
              (platform::AlertRequest{"Tukey HSD Test Error",
                                      "some groups do not have observations. Remove them  from the test",
                                      {"Ok"}}));
    EXPECT_TRUE(relativelyClose(tukey.compute(0, 2), -4.5, 1e-12));
    alerts.clear();

    // A single observation still has a mean.
    tukey.readDataToTest({{1}, {2}, {3, 4}});
    EXPECT_TRUE(relativelyClose(tukey.compute(0, 1), -1.0 / std::sqrt(0.5), 1e-12));

    // Constant groups: no error variance, no statistic; the zero sum stays cached.
    tukey.readDataToTest({{1, 1}, {2, 2}});
    EXPECT_TRUE(std::isnan(tukey.compute(0, 1)));
    EXPECT_EQ(tukey.getSumSquaredError(), 0.0);
    EXPECT_EQ(tukey.dataSize(), 4);
    // No degrees of freedom for the error.
    tukey.readDataToTest({{1}, {2}});
    EXPECT_TRUE(std::isnan(tukey.getMeanSquaredError()));
    EXPECT_TRUE(alerts.empty());
}

TEST(TukeyHSD, CriticalValueRefusals) {
    TukeyHSD tukey;
    tukey.readDataToTest({{1, 2, 3}, {4, 5, 6}});
    tukey.setAlpha(0.2);
    EXPECT_EQ(thrownText([&] { tukey.getCriticalValue(); }), "P-value must be in range [0.9,0.99].");
    tukey.setAlpha(0.05);
    tukey.readDataToTest({{1}, {2}});
    EXPECT_EQ(thrownText([&] { tukey.getCriticalValue(); }), "Degrees of freedom must be >= 1.");
}

TEST(MultipleComparisonTest, ChangingTheGroupsDropsTheCachedSums) {
    TukeyHSD tukey;
    tukey.readDataToTest({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(tukey.getSumSquaredError(), 4.0);
    tukey.set(1, {4, 6});
    EXPECT_FALSE(tukey.sse().has_value());
    EXPECT_EQ(tukey.getSumSquaredError(), 4.0);
    EXPECT_EQ(tukey.dataSize(), 5);
    tukey.add(0, {10, 12});
    EXPECT_EQ(tukey.size(), 3);
    EXPECT_EQ(tukey.get(0), (MultipleComparisonTest::Group{10, 12}));
    EXPECT_FALSE(tukey.mse().has_value());
    tukey.remove(0);
    EXPECT_EQ(tukey.size(), 2);
    EXPECT_THROW(tukey.remove(5), std::out_of_range);

    // The base computes nothing itself; a clone keeps the groups and the cached sums.
    MultipleComparisonTest base = tukey.clone();
    EXPECT_TRUE(std::isnan(base.getSumSquaredError()));
    base.setSse(6.0);
    EXPECT_EQ(base.getMeanSquaredError(), 3.0);
    EXPECT_EQ(base.compute(0, 1), 0.0);
    EXPECT_EQ(base.getCriticalValue(), 0.0);
    EXPECT_EQ(base.groups(), tukey.groups());
}

}  // namespace
}  // namespace norvatek
