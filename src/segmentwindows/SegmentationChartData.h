#pragma once
// The data of the segmentation pane's charts: a pie of the segment proportions, bars of the segments'
// averages of the variables picked for profiling, and a scattergram of two variables over the
// observations of one segment; and the chart titles that a click on a slice or a bar toggles. Computed
// from the results the pane collected; the window draws them.

#include "distributions/ZoridStatDistributions.h"  // ChartPoint

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace norvatek {

// One segment as the pane keeps it: each run variable's average, the proportion and the number.
struct SegmentProfile {
    std::map<std::string, double> averages;
    double proportion = 0.0;
    double segment = 0.0;
};

// A range of a chart axis: never of length 0, so its ticks and intervals stay usable.
struct ChartRange {
    double location = 0.0;
    double length = 1.0;
};
// The range from `min` to `max`; a range of length 0 (one value, or no data) is widened around its value.
ChartRange paddedRange(double min, double max);
// The value range of a bar chart whose bars stand on 0 and reach `min` and `max`: it holds 0 as well, so
// that every bar shows its whole length (an axis starting at the smallest bar would hide that bar).
ChartRange barRange(double min, double max);
// The bar range with head room: a tenth of it more beyond the longest bar on each side bars reach, so that
// no bar touches the edge of the plot.
ChartRange roomyBarRange(double min, double max);

// Whether a chart is still to be built at its next drawing.
enum class ChartInit { Unset, Yes, No };

struct SegmentationChartData {
    std::vector<std::string> selectedVariables;
    std::vector<double> dataForChart;       // pie slices: the plotted segments' proportions
    std::vector<std::string> segmentLabels;  // "Seg_" + number
    double numberOfSegments = 0.0;
    double segmentPortion = 0.0;
    // Per selected variable (in their order) its bars: (position of the segment, average).
    std::vector<std::pair<std::string, std::vector<ChartPoint>>> histogramPointsValue;
    double histogramValueMax = 0.0, histogramValueMin = 0.0;
    std::vector<ChartPoint> scatterPointsValue;
    double numberOfPoints = 0.0;
    double scatterValueXMax = 0.0, scatterValueXMin = 0.0, scatterValueYMax = 0.0, scatterValueYMin = 0.0;
    std::string scatterXVariable, scatterYVariable;
    ChartInit defaultChartInit = ChartInit::Unset;
    // Titles a click toggles.
    std::string pieTitle = "Segment Proportion";
    std::string histogramXAxisTitle = "Segments";
    // The variables whose legend the legend area shows after a click on a bar (empty: none).
    std::vector<std::string> barLegend;

    // The text of a pie slice: its proportion in percent, "%2.0f%%".
    std::string sliceLabel(std::size_t record) const;
    // The points of a bar series, empty for an unknown variable.
    const std::vector<ChartPoint>& barPoints(const std::string& variable) const;

    // Clicks: a slice's label replaces the pie's title, or gives the title back; a bar's variable replaces
    // the x-axis title of the bar chart, or gives "Segments" back, and shows the legend of all bar series.
    void pieSliceWasSelected(std::size_t record);
    void barWasSelected(const std::string& variable);
};

// The bar colours, by name, in the order the bar series take them; from the thirteenth on a series is clear.
const std::vector<std::string>& favoriteColors();

}  // namespace norvatek
