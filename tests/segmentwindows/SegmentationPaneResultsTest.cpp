// The segmentation pane after an engine's run, without its widgets: the working folder's non-empty files
// listed and the first shown, the averages paired with the run's variables, the segment choices and the
// chart data; runs whose results cannot be used leave the charts of the previous run; a file a data load
// deleted cannot be shown.

#include "SegmentWindowsFixture.h"

#include "segmentwindows/Messages.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace norvatek;
using ::testing::ElementsAre;

namespace {

namespace msg = segmentwinmsg;

class SegmentationPaneResultsTest : public norvatek::testing::SegmentWindowsFixture {
protected:
    void SetUp() override {
        SegmentWindowsFixture::SetUp();
        pane = std::make_unique<DynamicSegmentationController>(
            SegmentationServices{[this] { return results; }, {}});
        pane->awakeFromNib();
        loadDataset("Observation,Income,Age,Spend\n1,10,30,5\n2,12,40,6\n3,30,50,9\n4,32,20,8\n");
        alerts().clear();
    }
    void TearDown() override {
        pane.reset();
        SegmentWindowsFixture::TearDown();
    }
    // The engine's tables: per segment the averages in the run's order, the proportion, the number; the
    // observations with their segment.
    void engineLeft(AverageSegmentsTable averages) {
        results.averages = std::make_shared<const AverageSegmentsTable>(std::move(averages));
        auto keys = std::make_shared<RowTable>(std::vector<std::string>{"Age", "Income", "Spend", "segment"});
        keys->appendRow({"30", "10", "5", "1"});
        keys->appendRow({"40", "12", "6", "1"});
        keys->appendRow({"50", "30", "9", "2"});
        results.keys = keys;
    }
    void writeHomeFile(const char* name, const std::string& text) { writeFile(caches() / name, text); }

    SegmentationResults results;
    std::unique_ptr<DynamicSegmentationController> pane;
};

TEST_F(SegmentationPaneResultsTest, FilesSegmentsAndChartsOfARun) {
    writeHomeFile("zoridFMStandardOutput.out", "report\n");
    writeHomeFile("ZoridLogNumericComplete.out", "log \xC3\xA9\n");  // UTF-8, shown as written
    writeHomeFile("zoridFMClassLabel.out", "");
    // Nothing chosen: the run's variables are those of the last load, in the browser's order.
    pane->refreshTable(1);
    engineLeft({{11, 35, 5.5, 0.5, 1}, {31, 35, 8.5, 0.3, 2}, {20, 40, 7, 0.2, 3}});
    pane->segmentationFinished();

    EXPECT_THAT(pane->outputFilelist(),
                ElementsAre("ZoridLogNumericComplete.out", "zoridFMStandardOutput.out"));
    EXPECT_EQ(pane->outputText(), "\n\nOutput: ZoridLogNumericComplete.out\nlog \xC3\xA9\n");
    EXPECT_THAT(pane->segmentSelectButton().items, ElementsAre("1", "2", "3"));
    ASSERT_EQ(pane->segmentAveragesPropData().size(), 3u);
    const SegmentProfile& second = pane->segmentAveragesPropData()[1];
    EXPECT_EQ(second.averages, (std::map<std::string, double>{{"Age", 31}, {"Income", 35}, {"Spend", 8.5}}));
    EXPECT_EQ(second.proportion, 0.3);
    EXPECT_EQ(second.segment, 2);
    // The run that posted the notification says that it completed: the pane adds no second success alert.
    EXPECT_FALSE(alerts().contains(msg::kFinishedSuccessfully));

    const SegmentationChartData& chart = pane->chartData();
    EXPECT_THAT(chart.dataForChart, ElementsAre(0.5, 0.3, 0.2));
    EXPECT_THAT(chart.segmentLabels, ElementsAre("Seg_1", "Seg_2", "Seg_3"));
    EXPECT_EQ(chart.sliceLabel(0) + chart.sliceLabel(1) + chart.sliceLabel(2), "50%30%20%");
    // The scattergram: Age against Income over segment 1 (the first items of the three pop-ups).
    EXPECT_EQ(chart.scatterXVariable, "Age");
    EXPECT_EQ(chart.scatterYVariable, "Income");
    EXPECT_EQ(chart.numberOfPoints, 2);
    EXPECT_EQ(chart.defaultChartInit, ChartInit::No);

    // Showing a file appends it; clearing empties the view.
    pane->displayOutputAndLog(1);
    pane->displayOutputAndLog(0);
    EXPECT_EQ(pane->outputText(),
              "\n\nOutput: ZoridLogNumericComplete.out\nlog \xC3\xA9\n\n\nOutput: "
              "zoridFMStandardOutput.out\nreport\n"
              "\n\nOutput: ZoridLogNumericComplete.out\nlog \xC3\xA9\n");
    pane->clearOutput();
    EXPECT_EQ(pane->outputText(), "");
}

TEST_F(SegmentationPaneResultsTest, ChosenVariablesPairWithTheAveragesInTheirOrder) {
    std::vector<std::size_t> rows;  // Spend and Age, in the browser's order: Age, Spend
    for (std::size_t r = 0; r < pane->browserRows().size(); ++r)
        if (pane->browserRows()[r] != "Income") rows.push_back(r);
    pane->setBrowserSelection(rows);
    pane->rowSelected();
    engineLeft({{35, 5.5, 0.6, 0}, {45, 8.5, 0.4, 1}});
    pane->segmentationFinished();
    ASSERT_EQ(pane->segmentAveragesPropData().size(), 2u);
    EXPECT_EQ(pane->segmentAveragesPropData()[1].averages,
              (std::map<std::string, double>{{"Age", 45}, {"Spend", 8.5}}));
    EXPECT_EQ(pane->segmentAveragesPropData()[1].proportion, 0.4);
    EXPECT_THAT(pane->segmentSelectButton().items, ElementsAre("0", "1"));
}

TEST_F(SegmentationPaneResultsTest, UnusableResultsKeepThePreviousCharts) {
    engineLeft({{11, 35, 5.5, 0.5, 1}, {31, 35, 8.5, 0.5, 2}});
    pane->segmentationFinished();
    const std::vector<double> before = pane->chartData().dataForChart;
    ASSERT_EQ(before.size(), 2u);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        AverageSegmentsTable averages;
        const char* alert;
        std::size_t profiles;
    };
    const Case cases[] = {
        {"a mean that is not a number",
         {{11, nan, 5.5, 0.5, 1}, {31, 35, 8.5, 0.5, 2}},
         msg::kNotConverged,
         0},
        {"a row shorter than the variables",
         {{11, 35, 0.5, 1}, {31, 35, 8.5, 0.5, 2}},
         msg::kNotConverged,
         0},
        {"a single segment", {{20, 35, 7, 1, 1}}, msg::kFewSegments, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts().clear();
        engineLeft(c.averages);
        pane->segmentationFinished();
        ASSERT_EQ(alerts().count(), 1u);
        EXPECT_EQ(alerts().last().title, c.alert);
        EXPECT_EQ(pane->segmentAveragesPropData().size(), c.profiles);
        EXPECT_EQ(pane->chartData().dataForChart, before);
        EXPECT_FALSE(pane->preferencesSectionEnabled() || pane->mixModelSectionEnabled());
    }
}

TEST_F(SegmentationPaneResultsTest, AFileDeletedByADataLoadCannotBeShown) {
    writeHomeFile("zoridFMStandardOutput.out", "report\n");
    engineLeft({{11, 35, 5.5, 0.5, 1}, {31, 35, 8.5, 0.5, 2}});
    pane->segmentationFinished();
    const std::string shown = pane->outputText();
    loadDataset("Observation,x,y\n1,1,2\n");
    EXPECT_THAT(pane->outputFilelist(), ElementsAre("zoridFMStandardOutput.out"));  // the list stays
    alerts().clear();
    pane->displayOutputAndLog(0);
    ASSERT_EQ(alerts().count(), 1u);
    EXPECT_THAT(alerts().last().title, ::testing::StartsWith("Missing Output or Log Data with Error:"));
    EXPECT_EQ(alerts().last().informativeText, msg::kMissingOutputText);
    EXPECT_EQ(pane->outputText(), shown);
}

TEST(SegmentationChartRanges, ARangeOfLengthZeroIsPadded) {
    for (const auto& [min, max] : std::vector<std::pair<double, double>>{{3, 3}, {0, 0}, {-2, -2}}) {
        const ChartRange range = paddedRange(min, max);
        EXPECT_GT(range.length, 0) << min;
        EXPECT_LE(range.location, min);
        EXPECT_GE(range.location + range.length, max);
    }
    const ChartRange plain = paddedRange(1, 4);
    EXPECT_EQ(plain.location, 1);
    EXPECT_EQ(plain.length, 3);
}

TEST(SegmentationChartRanges, BarsShowTheirWholeLengthFromZero) {
    // The averages 26.04 to 31.2: an axis starting at the smallest would hide that bar.
    const struct {
        double min, max, location, length;
    } cases[] = {{26.04, 31.2, 0, 31.2}, {-3, -1, -3, 3}, {-2, 5, -2, 7}, {0, 0, -0.5, 1}};
    for (const auto& k : cases) {
        const ChartRange range = barRange(k.min, k.max);
        EXPECT_DOUBLE_EQ(range.location, k.location) << k.min << " " << k.max;
        EXPECT_DOUBLE_EQ(range.length, k.length) << k.min << " " << k.max;
    }
}

}  // namespace
