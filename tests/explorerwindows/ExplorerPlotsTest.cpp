// The explorer's plots without a window: what each plot answers for a record and the density chart's
// y range.

#include "explorerwindows/ExplorerPlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace norvatek;
using namespace norvatek::explorer;

// Exercises the per-row answers of two plot kinds over the same points, where column 0 is x and
// column 1 the density.
TEST(ExplorerPlots, UnderCurvePlotsAnswerZeroOutsideTheIntervalAndUnknownOnesNothing) {
    const std::vector<ChartPoint> points{{-1.0, 0.2}, {0.0, 0.4}, {1.0, 0.2}};
    const PlotKind* full = plotKindNamed("MassDensity");
    const PlotKind* shaded = plotKindNamed("CumulativeDensityUnderCurve");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(shaded, nullptr);
    EXPECT_FALSE(full->cumulative);
    EXPECT_TRUE(shaded->cumulative);
    EXPECT_EQ(plotKindNamed("NoSuchPlot"), nullptr);

    EXPECT_EQ(plotValue(*shaded, points, 0, 0, -0.5, 1.0), -1.0);  // x is never shaded
    // Row 0 lies at x = -1, left of the interval from -0.5 to 1, so its height becomes 0. The
    // plain density kind below ignores the interval and keeps 0.2.
    EXPECT_EQ(plotValue(*shaded, points, 1, 0, -0.5, 1.0), 0.0);
    EXPECT_EQ(plotValue(*shaded, points, 1, 2, -0.5, 1.0), 0.2);  // both ends belong to the interval
    EXPECT_EQ(plotValue(*full, points, 1, 0, -0.5, 1.0), 0.2);
    // Rows run from 0 to 2, so 3 and -1 yield no value rather than a number.
    EXPECT_EQ(plotValue(*full, points, 1, 3, -0.5, 1.0), std::nullopt);
    EXPECT_EQ(plotValue(*full, points, 0, -1, -0.5, 1.0), std::nullopt);
}

TEST(ExplorerPlots, DensityRangeStartsAtZeroAtMostAndEndsAtThreeAtMost) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<ChartPoint> points;
        std::optional<std::pair<double, double>> range;
    };
    // The low end is the smaller of 0 and the least y, the high end the greatest y capped at 3:
    // 7.98 becomes 3. NaN is skipped, and with no usable point there is no range.
    const Case cases[] = {
        {{{0, 0.1}, {1, 0.35}}, std::pair{0.0, 0.35}},
        {{{0, -0.5}, {1, 7.98}, {2, nan}}, std::pair{-0.5, 3.0}},
        {{{0, nan}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto range = densityYRange(c.points);
        ASSERT_EQ(range.has_value(), c.range.has_value());
        if (!range) continue;
        EXPECT_EQ(range->low, c.range->first);
        EXPECT_EQ(range->high, c.range->second);
    }
}
