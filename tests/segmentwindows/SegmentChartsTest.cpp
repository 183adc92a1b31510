// The segment results charts: labels and pie values per segment with usable companies, bar positions,
// slice labels, axis bounds and the titles a click toggles.

#include "segmentwindows/SegmentCharts.h"

#include <gmock/gmock.h>

using namespace norvatek;
using ::testing::ElementsAre;

namespace {

std::shared_ptr<MixModelStock> company(const std::string& symbol, const std::string& segment) {
    auto record = std::make_shared<MixModelStock>();
    record->setIdentifier(symbol);
    record->setStockSegment(segment);
    return record;
}

// Chart values: every value `v`, the ratios `ratio`.
ChartRecord chartRecord(const std::string& symbol, double v, double ratio = 1.0) {
    ChartRecord record{symbol, std::vector<double>(14, v)};
    for (std::size_t p = 9; p < 14; ++p) record.values[p] = ratio;
    return record;
}

TEST(SegmentCharts, SegmentsWithUsableCompaniesAreLabelledInOrder) {
    // Segment 2's only company has no chart values (a missing figure kept it out).
    const StockRecords rows = {company("A", "3"), company("B", "1"), company("C", "2"), company("D", "3")};
    const auto data = segmentChartData(rows, {chartRecord("A", 10), chartRecord("B", 2), chartRecord("D", 20)});
    EXPECT_THAT(data.segmentLabels, ElementsAre("Seg_1", "Seg_3"));
    EXPECT_THAT(data.dataForChart, ElementsAre(1.0, 2.0));
    EXPECT_EQ(data.numberOfPoints, 2.0);
    EXPECT_THAT(data.points[0], ElementsAre(ChartPoint{0, 2}, ChartPoint{1, 15}));
    EXPECT_EQ(data.stockValueMin, 2.0);
    EXPECT_EQ(data.stockValueMax, 15.0);
}

TEST(SegmentCharts, SliceLabelsAndAxisBounds) {
    StockRecords rows;
    std::vector<ChartRecord> charts;
    // 12 companies: 3 in segment 1, 1 in segment 2, 8 in segment 3; ratios up to 9 in segment 3.
    for (int i = 0; i < 12; ++i) {
        const std::string symbol = "S" + std::to_string(i);
        rows.push_back(company(symbol, i < 3 ? "1" : i < 4 ? "2" : "3"));
        charts.push_back(chartRecord(symbol, i, i < 4 ? 1.0 : 9.0));
    }
    auto data = segmentChartData(rows, charts);
    EXPECT_EQ(data.sliceLabel(0), "25%");
    EXPECT_EQ(data.sliceLabel(1), " 8%");
    // The bars stand on 0, so the axis starts there and the smallest bar shows; the top is the largest
    // ratio, above 5.
    EXPECT_EQ(data.yRange(SegmentChart::Ratios).location, 0.0);
    EXPECT_EQ(data.yRange(SegmentChart::Ratios).length, 9.0);

    // Ratios below 5 reach to 5; a zero-length range is widened.
    data = segmentChartData({company("A", "1")}, {chartRecord("A", 4, 2)});
    EXPECT_EQ(data.yRange(SegmentChart::Ratios).length, 5.0);
    EXPECT_GT(data.yRange(SegmentChart::Values).length, 0.0);
    EXPECT_GT(data.yRange(SegmentChart::Changes).length, 0.0);

    // No usable company: every bound 0 and no records.
    data = segmentChartData({company("A", "1")}, {});
    EXPECT_EQ(data.numberOfPoints, 0.0);
    EXPECT_TRUE(data.points[0].empty());
    EXPECT_EQ(data.stockPctMin, 0.0);
    EXPECT_EQ(data.stockValueMax, 0.0);
    EXPECT_EQ(data.stockRatioMin, 0.0);
    EXPECT_EQ(data.sliceLabel(0), "");
}

TEST(SegmentCharts, ASecondClickRestoresTheTitles) {
    auto data = segmentChartData({company("A", "1"), company("B", "2")}, {chartRecord("A", 1), chartRecord("B", 2)});
    data.pieSliceWasSelected(1);
    EXPECT_EQ(data.pieTitle, "Seg_2");
    data.pieSliceWasSelected(1);
    EXPECT_EQ(data.pieTitle, "Segment Proportion");
    data.barWasSelected(6);
    EXPECT_EQ(data.xAxisTitles[1], "ValuePreviousClose");
    EXPECT_EQ(data.xAxisTitles[0], "Segments");
    data.barWasSelected(6);
    EXPECT_EQ(data.xAxisTitles[1], "Segments");
}

}  // namespace
