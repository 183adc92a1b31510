#pragma once
// The data of the segment results view's charts: a pie of the number of companies per segment and three
// bar charts of segment averages (price changes, price values and moving averages, ratio metrics), with
// the titles a click toggles. A company counts when it has chart values (none missing); its 14 values
// are read under the plot keys in the order of the plot table.

#include "distributions/ZoridStatDistributions.h"  // ChartPoint
#include "segmentwindows/SegmentController.h"
#include "segmentwindows/SegmentationChartData.h"  // ChartRange

#include <array>
#include <string>
#include <vector>

namespace norvatek {

enum class SegmentChart { Changes, Values, Ratios };

struct SegmentPlot {
    const char* identifier;  // the plot's identifier
    const char* key;         // the company value the bars average
    SegmentChart chart;
};
// The 14 bar plots, in the order of a chart record's values.
const std::array<SegmentPlot, 14>& segmentPlots();

struct SegmentChartData {
    std::vector<std::string> segmentLabels;  // "Seg_" + segment, per segment that has usable companies
    std::vector<double> dataForChart;        // companies per labelled segment
    double segmentPortion = 0.0;
    double numberOfPoints = 0.0;
    double stockPctMin = 0.0, stockPctMax = 0.0;
    double stockValueMin = 0.0, stockValueMax = 0.0;
    double stockRatioMin = 0.0, stockRatioMax = 0.0;
    // Per plot (in segmentPlots() order) its bars: (position of the segment, average).
    std::array<std::vector<ChartPoint>, 14> points;

    // Titles a click toggles.
    std::string pieTitle = "Segment Proportion";
    std::array<std::string, 3> xAxisTitles{"Segments", "Segments", "Segments"};

    // The pie slice's share of all companies, "%2.0f%%".
    std::string sliceLabel(std::size_t record) const;
    // The y range of a bar chart; the ratio axis reaches at least to 5. Never of length 0.
    ChartRange yRange(SegmentChart chart) const;
    void pieSliceWasSelected(std::size_t record);
    void barWasSelected(std::size_t plot);
};

// The chart data of the rows (their segments from `stockSegment`), with the chart values of `charts`.
SegmentChartData segmentChartData(const StockRecords& rows, const std::vector<ChartRecord>& charts);

}  // namespace norvatek
