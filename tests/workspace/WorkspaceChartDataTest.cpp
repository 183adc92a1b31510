// The data of the workspace's scattergram and histogram: bars of few distinct values, Freedman-Diaconis
// bins with trimming, the fallback when the quartiles coincide, and the clipped scattergram ranges.

#include "LocaleFree.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/Alert.h"
#include "workspace/Messages.h"
#include "workspace/WorkspaceChartData.h"

#include <nlohmann/json.hpp>
#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

using namespace norvatek;
using ::testing::ElementsAre;

namespace {

// Columns x, y, h from numbers; NaN is written ".".
RowTable columns(const std::vector<double>& x, const std::vector<double>& y, const std::vector<double>& h) {
    RowTable t({"x", "y", "h"});
    const auto text = [](double v) {
        if (std::isnan(v)) return std::string(".");
        std::string s = norvatek::testing::fixedText(v);
        return s;
    };
    for (std::size_t i = 0; i < h.size(); ++i) t.appendRow({text(x[i]), text(y[i]), text(h[i])});
    return t;
}

double total(const WorkspaceChartData& d) {
    double sum = 0;
    for (const auto& bar : d.dataForHistogram) sum += bar.second;
    return sum;
}

}  // namespace

TEST(WorkspaceChartDataTest, FewDistinctValuesGiveOneBarEach) {
    WorkspaceChartData d;
    ASSERT_TRUE(d.updateCharts(columns({1, 2, 3, 4}, {4, 3, 2, 1}, {1, 2, 2, 3}), "x", "y", "h"));
    EXPECT_THAT(d.histogramLabels, ElementsAre("1.0", "2.0", "3.0"));
    ASSERT_EQ(d.dataForHistogram.size(), 3u);
    EXPECT_DOUBLE_EQ(d.dataForHistogram[0].second, 0.25);
    EXPECT_DOUBLE_EQ(d.dataForHistogram[1].second, 0.5);
    EXPECT_DOUBLE_EQ(d.dataForHistogram[2].second, 0.25);
    EXPECT_EQ(d.numberOfPoints, 3);
    EXPECT_EQ(d.histogramValueYMax, 0.5);
}

TEST(WorkspaceChartDataTest, EvenlySpreadValuesGiveTenFreedmanDiaconisBins) {
    std::vector<double> h(1000);
    for (std::size_t i = 0; i < h.size(); ++i) h[i] = 100.0 * static_cast<double>(i) / 999.0;
    WorkspaceChartData d;
    ASSERT_TRUE(d.updateCharts(columns(h, h, h), "x", "y", "h"));
    EXPECT_EQ(d.numberOfPoints, 10);
    EXPECT_NEAR(d.histogramBin, 10.0, 0.01);  // 2 * IQR / 1000^(1/3), IQR = 50
    EXPECT_EQ(d.histogramLabels.front(), "10.0");
    EXPECT_EQ(d.histogramLabels.back(), "100.0");
    EXPECT_NEAR(total(d), 1.0, 1e-3);  // only the top value, past the last edge by rounding, may fall out
}

TEST(WorkspaceChartDataTest, ALongTailIsTrimmedToTheFiveAndNinetyFivePercentPositions) {
    std::vector<double> h;
    for (int i = 0; i < 100; ++i) h.push_back(std::exp(0.08 * i));
    WorkspaceChartData d;
    ASSERT_TRUE(d.updateCharts(columns(h, h, h), "x", "y", "h"));
    EXPECT_GT(d.numberOfPoints, 10);
    EXPECT_NEAR(d.histogramValueMin, h[5], 1e-6);  // the cells hold six decimals
    EXPECT_NEAR(d.histogramValueMax, h[95], 1e-6);
    EXPECT_EQ(d.dataForHistogram.size(), static_cast<std::size_t>(d.numberOfPoints));
    EXPECT_LT(total(d), 1.0);
}

TEST(WorkspaceChartDataTest, NoSpreadBetweenTheQuartilesStillGivesFiniteBins) {
    std::vector<double> h(111, 5.0);
    for (int i = 0; i < 21; ++i) h[static_cast<std::size_t>(i)] = 100.0 + i;  // 22 distinct values, IQR 0
    WorkspaceChartData d;
    ASSERT_TRUE(d.updateCharts(columns(h, h, h), "x", "y", "h"));
    EXPECT_TRUE(std::isfinite(d.numberOfPoints));
    EXPECT_EQ(d.numberOfPoints, 8);  // ceil(log2 111) + 1 over [5, 120]
    EXPECT_NEAR(total(d), 1.0, 1e-12);
}

TEST(WorkspaceChartDataTest, ScattergramRangesAreClippedAndMissingPointsLeftOut) {
    std::vector<double> x(100, 0.0), y(100), h(100, 1.0);
    x[99] = 100;
    std::iota(y.begin(), y.end(), 0.0);
    x[3] = std::nan("");
    WorkspaceChartData d;
    ASSERT_TRUE(d.updateCharts(columns(x, y, h), "x", "y", "h"));
    // 98 zeros and one 100: mean 100/99, sd 10.05; the maximum is cut to mean + 4 sd.
    EXPECT_NEAR(d.scatterValueXMax, 100.0 / 99 + 4 * 10.050378, 1e-4);
    EXPECT_EQ(d.scatterValueXMin, 0);
    EXPECT_EQ(d.scatterValueYMax, 99);
    EXPECT_EQ(d.dataForScattergram.size(), 99u);
}

TEST(WorkspaceChartDataTest, AVariableWithoutValuesIsRefused) {
    platform::RecordingAlerts alerts;
    WorkspaceChartData d;
    const double nan = std::nan("");
    EXPECT_FALSE(d.updateCharts(columns({1, 2}, {nan, nan}, {1, 2}), "x", "y", "h"));
    EXPECT_TRUE(alerts.contains(workspacemsg::kChartReadingError, workspacemsg::kChartLongInfo));
    EXPECT_FALSE(d.updateCharts(columns({1, 2}, {1, 2}, {1, 2}), "x", "y", "missing"));
    EXPECT_TRUE(alerts.contains(workspacemsg::kChartReadingError, workspacemsg::kChartShortInfo));
}

// An infinite value ("Infinity", "-Infinity" as the dataset savers write them) is missing in the charts as
// "." is: the charts are those of the same rows with the cell missing. It gave bars labelled "inf inf" (the
// first at 100 %), a scattergram axis [0, 0] and the alert "No skew/kurtosis when variance = 0".
TEST(WorkspaceChartDataTest, AnInfiniteValueIsMissingInTheCharts) {
    RowTable base({"x", "y", "h"});
    for (int i = 0; i < 40; ++i) {
        const auto v = norvatek::testing::fixedText(std::sin(i) * 10 + i % 7);
        base.appendRow({v, norvatek::testing::fixedText(std::cos(i) * 3), v});
    }
    platform::RecordingAlerts alerts;
    const std::pair<std::size_t, const char*> cases[] = {{2, "Infinity"}, {2, "-Infinity"}, {0, "Infinity"},
                                                         {1, "-Infinity"}};
    for (const auto& [column, cell] : cases) {
        SCOPED_TRACE(std::string(cell) + " in column " + std::to_string(column));
        RowTable withInfinity = base, withMissing = base;
        withInfinity.setValue(7, column, cell);
        withMissing.setValue(7, column, ".");
        WorkspaceChartData expected, d;
        ASSERT_TRUE(expected.updateCharts(withMissing, "x", "y", "h"));
        ASSERT_TRUE(d.updateCharts(withInfinity, "x", "y", "h"));
        EXPECT_TRUE(alerts.empty()) << alerts.last().title;
        EXPECT_EQ(d.histogramLabels, expected.histogramLabels);
        EXPECT_EQ(d.dataForHistogram, expected.dataForHistogram);
        EXPECT_EQ(d.numberOfPoints, expected.numberOfPoints);
        EXPECT_EQ(d.scatterValueXMin, expected.scatterValueXMin);
        EXPECT_EQ(d.scatterValueXMax, expected.scatterValueXMax);
        EXPECT_EQ(d.scatterValueYMin, expected.scatterValueYMin);
        EXPECT_EQ(d.scatterValueYMax, expected.scatterValueYMax);
        EXPECT_EQ(d.dataForScattergram, expected.dataForScattergram);
        EXPECT_LT(d.scatterValueXMin, d.scatterValueXMax);
        for (const std::string& label : d.histogramLabels) {
            EXPECT_EQ(label.find("inf"), std::string::npos) << label;
            EXPECT_EQ(label.find("nan"), std::string::npos) << label;
        }
    }
}

// The charts and the test dispatcher read the same cells as the same numbers: blanks before a number,
// a plus sign and a bare point are numbers; "inf", "nan" and words are not (and are not drawn as 0).
TEST(WorkspaceChartDataTest, ChartsAndTestsReadCellsAlike) {
    const std::vector<std::string> cells = {" 5", "inf", "nan", "2abc", "+3", ".5", "abc"};
    RowTable t({"x", "y", "h"});
    std::vector<TextRow> rows;
    for (const auto& cell : cells) {
        t.appendRow({cell, cell, cell});
        rows.push_back({{"x", cell}, {"y", "1"}});
    }
    WorkspaceChartData d;
    ASSERT_TRUE(d.updateCharts(t, "x", "y", "h"));
    EXPECT_EQ(d.dataForScattergram.size(), 4u);
    EXPECT_EQ(d.scatterValueXMin, 0.5);
    EXPECT_EQ(d.scatterValueXMax, 5.0);

    platform::RecordingAlerts alerts;
    ZoridStatDistributions dispatcher;
    bool failed = false;
    dispatcher.calculateTestStatistics(rows, "T-Test: One Sample With Known Mean", {"x"}, {}, std::nullopt, 0.0, std::nullopt,
                                       failed);
    ASSERT_FALSE(failed);
    EXPECT_DOUBLE_EQ(dispatcher.statisticsDict()["Diagnosis and Basic Tests"]["Average:"].get<double>(), 2.625);
}

TEST(WorkspaceChartDataTest, AMillionPointsDrawAsOnePerGridCellWithRangesFromAll) {
    // x = i mod 1000, y = i div 1000 over a million rows: every cell of the grid is hit many times.
    const std::size_t n = 1000000;
    RowTable t({"x", "y", "h"});
    t.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        t.appendRow({std::to_string(i % 1000), std::to_string(i / 1000), std::to_string(i % 7)});
    WorkspaceChartData d;
    ASSERT_TRUE(d.updateCharts(t, "x", "y", "h"));
    EXPECT_EQ(d.dataForScattergram.size(), n);
    const std::size_t cells = WorkspaceChartData::kScatterGrid * WorkspaceChartData::kScatterGrid;
    EXPECT_EQ(d.drawnScattergram.size(), cells);
    EXPECT_EQ(d.scatterValueXMin, 0);
    EXPECT_EQ(d.scatterValueXMax, 999);
    EXPECT_EQ(d.numberOfPoints, 7);
    EXPECT_NEAR(total(d), 1.0, 1e-9);

    // A few points are all drawn; one outside the clipped range is not.
    std::vector<double> x(100, 0.0), y(100), h(100, 1.0);
    x[99] = 100;
    std::iota(y.begin(), y.end(), 0.0);
    ASSERT_TRUE(d.updateCharts(columns(x, y, h), "x", "y", "h"));
    EXPECT_EQ(d.drawnScattergram.size(), 99u);
}

namespace {

// n normal pairs, a fixed sequence (golden-ratio numbers in (0, 1) made normal by Box-Muller), as columns
// x, y and x again for the histogram.
RowTable normalPairs(std::size_t n) {
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double u = std::fmod(0.5 + 0.6180339887498949 * static_cast<double>(i), 1.0) * 0.999998 + 1e-6;
        const double v = std::fmod(0.5 + 0.7548776662466927 * static_cast<double>(i), 1.0);
        x[i] = std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
        y[i] = std::sqrt(-2.0 * std::log(u)) * std::sin(2.0 * M_PI * v);
    }
    return columns(x, y, x);
}

}  // namespace

// 10^5 normal values: the histogram's axis ends a little above its largest bar instead of at 1, and the
// scattergram shows how densely the points lie all the way from the centre to the edge.
TEST(WorkspaceChartDataTest, ChartsOfManyValuesShowTheirShape) {
    const std::size_t n = 100000;
    WorkspaceChartData d;
    ASSERT_TRUE(d.updateCharts(normalPairs(n), "x", "y", "h"));
    const double largest = d.histogramValueYMax;
    ASSERT_GT(largest, 0.0);
    EXPECT_LT(largest, 0.2);
    EXPECT_GT(d.histogramAxisTop(), largest * 1.1);
    EXPECT_LE(d.histogramAxisTop(), 2.0 * largest);

    // Every point in range is counted in the cell it is drawn for. A cell's strength follows its count over
    // the whole range: the cells at the centre are drawn stronger than those at distance 1, which are
    // stronger than those at 2 (about halfway out), and the lone points of the edge faintest but still
    // clearly seen; the markers are small.
    ASSERT_EQ(d.drawnCounts.size(), d.drawnScattergram.size());
    const double counted = std::accumulate(d.drawnCounts.begin(), d.drawnCounts.end(), 0.0);
    EXPECT_GT(counted, 0.99 * static_cast<double>(n));
    const auto strengthAt = [&d](double from, double to) {  // the mean over the cells at that distance
        double sum = 0;
        std::size_t cells = 0;
        for (std::size_t i = 0; i < d.drawnScattergram.size(); ++i) {
            const double r = std::hypot(d.drawnScattergram[i].first, d.drawnScattergram[i].second);
            if (r < from || r >= to) continue;
            sum += WorkspaceChartData::levelStrength(d.densityLevel(i));
            ++cells;
        }
        EXPECT_GT(cells, 2u) << from;
        return sum / static_cast<double>(std::max<std::size_t>(cells, 1));
    };
    const double centre = strengthAt(0, 0.2), one = strengthAt(0.9, 1.1), two = strengthAt(1.9, 2.1),
                 edge = strengthAt(3.8, 100);
    EXPECT_GT(centre, one + 0.03);
    EXPECT_GT(one, two + 0.1);
    EXPECT_GT(two, edge + 0.1);
    EXPECT_GE(edge, 0.3);
    EXPECT_LE(d.markerSize(), 4.0);

    // A few hundred points are drawn as before, every one at full strength with larger markers; the axis
    // of bars of a third each ends at 0.5.
    ASSERT_TRUE(d.updateCharts(normalPairs(300), "x", "y", "h"));
    ASSERT_GT(d.drawnScattergram.size(), 250u);
    for (std::size_t i = 0; i < d.drawnScattergram.size(); ++i)
        EXPECT_EQ(WorkspaceChartData::levelStrength(d.densityLevel(i)), 1.0) << i;
    EXPECT_GE(d.markerSize(), 5.0);
    std::vector<double> few{1, 2, 3, 1, 2, 3};
    ASSERT_TRUE(d.updateCharts(columns(few, few, few), "x", "y", "h"));
    EXPECT_EQ(WorkspaceChartData::levelStrength(d.densityLevel(0)), 1.0);
    EXPECT_DOUBLE_EQ(d.histogramAxisTop(), 0.5);
}
