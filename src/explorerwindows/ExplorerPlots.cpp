/*
 * Gives a chart its plot kinds, point values, y limits and axis labels, through functions that
 * keep no state. A kind found by identifier in a constant table is passed to plotValue for each
 * coordinate. The y range and the labels are worked out on their own, from the points and from the
 * axis ends.
 */
#include "explorerwindows/ExplorerPlots.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace norvatek::explorer {
namespace {

constexpr PlotKind kPlotKinds[] = {
    {"ProbabilityDensity", false, false},   {"DensityUnderCurve", false, true},
    {"CumulativeDensity", true, false},     {"CumulativeDensityUnderCurve", true, true},
    {"MassDensity", false, false},          {"MassDensityUnderCurve", false, true},
    {"CumulativeMassDensity", true, false}, {"CumulativeMassDensityUnderCurve", true, true},
};

}  // namespace

// The result points into the constant table, so callers must not free it.
const PlotKind* plotKindNamed(std::string_view identifier) {
    for (const auto& kind : kPlotKinds)
        if (identifier == kind.identifier) return &kind;
    return nullptr;
}

std::optional<double> plotValue(const PlotKind& kind, const std::vector<ChartPoint>& points, int field,
                                int recordIndex, double low, double high) {
    if (recordIndex < 0 || static_cast<std::size_t>(recordIndex) >= points.size()) return std::nullopt;
    const ChartPoint& point = points[static_cast<std::size_t>(recordIndex)];
    if (field == 0) return point.x;
    // Written as a negated test so that a NaN x or bound counts as outside and gives 0.
    if (kind.underCurve && !(low <= point.x && point.x <= high)) return 0.0;
    return point.y;
}

std::optional<YRange> densityYRange(const std::vector<ChartPoint>& points) {
    double low = std::numeric_limits<double>::infinity(), high = -low;
    for (const ChartPoint& point : points) {
        if (!std::isfinite(point.y)) continue;
        low = std::min(low, point.y);
        high = std::max(high, point.y);
    }
    // With no finite y the bounds keep their starting infinities, low above high.
    if (low > high) return std::nullopt;
    return YRange{std::min(low, 0.0), std::min(high, 3.0)};
}

std::vector<double> axisWholeNumbers(double low, double high) {
    std::vector<double> wholes;
    if (!std::isfinite(low) || !std::isfinite(high) || high < low) return wholes;
    const double first = std::trunc(low), last = std::trunc(high);
    const double count = last - first + 1;
    double step = 1;
    if (count > static_cast<double>(kMostAxisLabels)) {
        const double rough = count / static_cast<double>(kMostAxisLabels - 1);
        const double power = std::pow(10.0, std::floor(std::log10(rough)));
        // For 0 to 100, count is 101, rough 5.05 and power 1; steps 1 and 2 give 101 and 51
        // labels, step 5 gives 21 and is kept.
        for (const double multiple : {1.0, 2.0, 5.0, 10.0}) {
            step = multiple * power;
            if (std::floor(last / step) - std::ceil(first / step) + 1 <= static_cast<double>(kMostAxisLabels))
                break;
        }
        step = std::max(1.0, std::round(step));
    }
    for (double k = std::ceil(first / step); k * step <= last; ++k)
        wholes.push_back(k * step + 0.0);  // no -0
    return wholes;
}

}  // namespace norvatek::explorer
