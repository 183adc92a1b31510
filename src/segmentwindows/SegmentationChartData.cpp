/*
 * Computes axis ranges for the charts and keeps the titles that clicks change. The ranges build on
 * one another: roomyBarRange widens barRange, which passes its limits through paddedRange, so a
 * zero length is ruled out in one place. The click handlers hold no separate flag; the title shown
 * is itself the state they toggle.
 */
#include "segmentwindows/SegmentationChartData.h"

#include "segmentwindows/Messages.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>

namespace norvatek {

ChartRange paddedRange(double min, double max) {
    if (std::isfinite(min) && std::isfinite(max) && max > min) return {min, max - min};
    const double centre = std::isfinite(min) ? min : 0.0;
    // A single value 5 gives half = 0.25 and the range 4.75 to 5.25; a single 0 gives -0.5 to 0.5.
    const double half = centre != 0.0 ? std::abs(centre) * 0.05 : 0.5;
    return {centre - half, 2.0 * half};
}

ChartRange barRange(double min, double max) {
    if (!std::isfinite(min) || !std::isfinite(max)) return paddedRange(min, max);
    return paddedRange(std::min(min, 0.0), std::max(max, 0.0));
}

ChartRange roomyBarRange(double min, double max) {
    ChartRange range = barRange(min, max);
    // Taken once, before the length grows, so both sides get equal room: bars from -2 to 8 give
    // room 1 and a range from -3 to 9.
    const double room = 0.1 * range.length;
    if (std::isfinite(max) && max > 0) range.length += room;
    if (std::isfinite(min) && min < 0) {
        range.location -= room;
        range.length += room;
    }
    return range;
}

std::string SegmentationChartData::sliceLabel(std::size_t record) const {
    if (record >= dataForChart.size()) return {};
    return fmt::sprintf("%2.0f%%", dataForChart[record] * 100.0);
}

const std::vector<ChartPoint>& SegmentationChartData::barPoints(const std::string& variable) const {
    // Static, so the reference returned for an unknown variable stays valid after the call.
    static const std::vector<ChartPoint> none;
    for (const auto& [name, points] : histogramPointsValue)
        if (name == variable) return points;
    return none;
}

void SegmentationChartData::pieSliceWasSelected(std::size_t record) {
    const std::string label = sliceLabel(record);
    pieTitle = pieTitle == label ? std::string(segmentwinmsg::kSegmentProportion) : label;
}

void SegmentationChartData::barWasSelected(const std::string& variable) {
    histogramXAxisTitle = histogramXAxisTitle == variable ? std::string(segmentwinmsg::kSegmentsAxis) : variable;
    // Rebuilt on every click, including the one that restores the axis title.
    barLegend.clear();
    for (const auto& series : histogramPointsValue) barLegend.push_back(series.first);
}

const std::vector<std::string>& favoriteColors() {
    static const std::vector<std::string> colors = {"darkGray", "yellow", "blue",  "red",    "green", "magenta",
                                                    "brown",    "white",  "black", "purple", "cyan",  "gray"};
    return colors;
}

}  // namespace norvatek
