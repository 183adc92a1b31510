/*
 * Averages 14 stock values over the companies of each segment and arranges the results as a pie
 * and three bar charts. segmentChartData joins the rows to their chart records by symbol, groups
 * them by segment and fills points, labels and bounds; sliceLabel and yRange read these
 * afterwards. The index of the plot table runs through all of it: it selects the value averaged,
 * the bar series and the clicked plot.
 */
#include "segmentwindows/SegmentCharts.h"

#include "segmentwindows/WindowControls.h"

#include <fmt/printf.h>

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

namespace norvatek {

const std::array<SegmentPlot, 14>& segmentPlots() {
    using enum SegmentChart;
    // A row's index is also the index into ChartRecord::values, which chartValues fills in the
    // order of kChartPositions. Moving a row here without moving its position there would put
    // averages under the wrong plot.
    static const std::array<SegmentPlot, 14> plots = {{
        {"Change52WeekHigh", "percentChangeFrom52weekHigh", Changes},
        {"Change52WeekLow", "percentChangeFrom52weekLow", Changes},
        {"Change50Days", "percentChangeFrom50dayMovingAverage", Changes},
        {"Change200Days", "percentChangeFrom200dayMovingAverage", Changes},
        {"Value52WeekHigh", "f52weekHigh", Values},
        {"Value52WeekLow", "f52weekLow", Values},
        {"ValuePreviousClose", "previousClose", Values},
        {"Value50dayMAVG", "f50dayMovingAverage", Values},
        {"Value200dayMAVG", "f200dayMovingAverage", Values},
        {"pricePerSales", "pricePerSales", Ratios},
        {"earningsPerShare", "earningsPerShare", Ratios},
        {"epsCurrentYear", "EPSEstimateCurrentYear", Ratios},
        {"epsNextYear", "EPSEstimateNextYear", Ratios},
        {"pegRatio", "PEGRatio", Ratios},
    }};
    return plots;
}

// Counts of 3 and 1 give 75% and 25%. Each slice is rounded by itself, so three equal slices read
// 33% each and add up to 99.
std::string SegmentChartData::sliceLabel(std::size_t record) const {
    if (record >= dataForChart.size()) return {};
    double total = 0.0;
    for (double v : dataForChart) total += v;
    return fmt::sprintf("%2.0f%%", total > 0.0 ? dataForChart[record] * 100.0 / total : 0.0);
}

ChartRange SegmentChartData::yRange(SegmentChart chart) const {
    switch (chart) {
        case SegmentChart::Changes:
            return barRange(stockPctMin, stockPctMax);
        case SegmentChart::Values:
            return barRange(stockValueMin, stockValueMax);
        case SegmentChart::Ratios:
            return barRange(stockRatioMin, std::max(5.0, stockRatioMax));
    }
    return {};
}

void SegmentChartData::pieSliceWasSelected(std::size_t record) {
    if (record >= segmentLabels.size()) return;
    pieTitle = pieTitle == segmentLabels[record] ? "Segment Proportion" : segmentLabels[record];
}

void SegmentChartData::barWasSelected(std::size_t plot) {
    if (plot >= segmentPlots().size()) return;
    // The enum's value is the index, so the order Changes, Values, Ratios matters here and for the
    // pools in segmentChartData.
    std::string& title = xAxisTitles[static_cast<std::size_t>(segmentPlots()[plot].chart)];
    const std::string identifier = segmentPlots()[plot].identifier;
    title = title == identifier ? "Segments" : identifier;
}

SegmentChartData segmentChartData(const StockRecords& rows, const std::vector<ChartRecord>& charts) {
    SegmentChartData data;
    std::unordered_map<std::string, const ChartRecord*> bySymbol;
    // emplace keeps the first record of a repeated symbol.
    for (const ChartRecord& record : charts) bySymbol.emplace(record.symbol, &record);

    // Usable companies by segment, ascending.
    std::map<int, std::vector<const ChartRecord*>> segments;
    for (const auto& row : rows) {
        const auto chart = bySymbol.find(row->identifier());
        if (chart == bySymbol.end()) continue;
        segments[integerValue(row->stockSegment())].push_back(chart->second);
    }
    const auto& plots = segmentPlots();
    std::array<std::vector<double>, 3> pools;
    double x = 0.0;
    // A segment enters the map with its first usable company, so members is not empty and the
    // division is defined. x counts the segments present: 0, 2 and 5 stand at 0, 1 and 2, in step
    // with segmentLabels.
    for (const auto& [segment, members] : segments) {
        for (std::size_t p = 0; p < plots.size(); ++p) {
            double sum = 0.0;
            for (const ChartRecord* member : members) sum += member->values[p];
            const double average = sum / static_cast<double>(members.size());
            pools[static_cast<std::size_t>(plots[p].chart)].push_back(average);
            data.points[p].push_back({x, average});
        }
        data.segmentPortion = static_cast<double>(members.size());
        data.dataForChart.push_back(data.segmentPortion);
        data.segmentLabels.push_back("Seg_" + std::to_string(segment));
        x += 1.0;
    }
    data.numberOfPoints = static_cast<double>(data.segmentLabels.size());
    // Without a usable company the pools are empty and the bounds keep their initial 0.
    const auto bounds = [](const std::vector<double>& pool, double& low, double& high) {
        if (pool.empty()) return;
        const auto [mn, mx] = std::minmax_element(pool.begin(), pool.end());
        low = *mn;
        high = *mx;
    };
    bounds(pools[0], data.stockPctMin, data.stockPctMax);
    bounds(pools[1], data.stockValueMin, data.stockValueMax);
    bounds(pools[2], data.stockRatioMin, data.stockRatioMax);
    return data;
}

}  // namespace norvatek
