// The volume chart's data: quote records in date order with the volume range by value, and no bar past
// the points available.

#include "workspace/VolumeChartData.h"

#include "platform/DateFormat.h"

#include <gtest/gtest.h>

using namespace norvatek;

namespace {

class VolumeChartDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setDefaultTimeZone("UTC");
        VolumeChartData::resetQuotes();
    }
    void TearDown() override {
        VolumeChartData::resetQuotes();
        platform::setDefaultTimeZone({});
    }
    static VolumeChartData::Quote quote(const std::string& volume) { return {"o", "h", "l", "c", volume}; }
};

}  // namespace

TEST_F(VolumeChartDataTest, QuotesComeInDateOrderWithTheVolumeRangeByValue) {
    VolumeChartData chart;
    chart.timerFired();
    // Handed in two batches, out of order; as texts "900" would sort above "1200".
    VolumeChartData::refreshDisplay({{"3-Jan-12", quote("1200")}, {"1-Jan-12", quote("900")}});
    VolumeChartData::refreshDisplay({{"2-Jan-12", quote("15000")}, {"1-Jan-12", quote("950")}});
    chart.updateCharts();
    EXPECT_EQ(chart.keyTempSorted(), (std::vector<std::string>{"1-Jan-12", "2-Jan-12", "3-Jan-12"}));
    using Points = std::vector<std::pair<double, float>>;
    EXPECT_EQ(chart.pointsResult(), (Points{{0, 950.0f}, {1, 15000.0f}, {2, 1200.0f}}));
    EXPECT_EQ(chart.volumeMin(), 950.0);
    EXPECT_EQ(chart.volumeMax(), 15000.0);

    // Three bars, although the demonstration line had sixty points.
    using Plot = VolumeChartData::Plot;
    EXPECT_EQ(chart.numberOfRecordsForPlot(), 3u);
    EXPECT_EQ(chart.numberForPlot(Plot::Bars, 1, 1), 15000.0);
    EXPECT_EQ(chart.numberForPlot(Plot::Line, 0, 2), 2.0);
    EXPECT_EQ(chart.numberForPlot(Plot::Bars, 2, 0), std::nullopt);
    EXPECT_EQ(chart.numberForPlot(Plot::Bars, 1, 3), std::nullopt);
}

TEST_F(VolumeChartDataTest, DemonstrationBarsAreDrawnAfreshTheLineIsKept) {
    VolumeChartData chart;
    EXPECT_EQ(chart.numberOfRecordsForPlot(), 0u);  // nothing to draw before the chart is built
    chart.timerFired();
    ASSERT_EQ(chart.numberOfRecordsForPlot(), 60u);
    using Plot = VolumeChartData::Plot;
    const double line = *chart.numberForPlot(Plot::Line, 1, 30);
    bool changed = false;
    for (int i = 0; i < 5; ++i) {
        const double bar = *chart.numberForPlot(Plot::Bars, 1, 30);
        EXPECT_GE(bar, 60.0);
        EXPECT_LT(bar, 90.0);
        changed = changed || bar != *chart.numberForPlot(Plot::Bars, 1, 30);
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(*chart.numberForPlot(Plot::Line, 1, 30), line);
    EXPECT_EQ(*chart.numberForPlot(Plot::Bars, 0, 59), 59.0);
}
