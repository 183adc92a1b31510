#include "workspace/WorkspaceChartData.h"

#include "workspace/Messages.h"
#include "workspace/ResultsText.h"
#include "distributions/ZoridStatDistributions.h"
#include "platform/Alert.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <unordered_set>

namespace norvatek {

namespace {

// The numbers of a column; a text that is no number is not drawn, nor is an infinite value ("Infinity" as
// the dataset savers write it), which is missing here as everywhere: it has no place on an axis or in a bin.
std::vector<double> valuesOf(const RowTable& rows, const std::string& name) {
    std::vector<double> out;
    if (const std::vector<double>* values = rows.numbers(name))
        for (double v : *values)
            if (std::isfinite(v)) out.push_back(v);
    return out;
}

// Mean and standard deviation (n - 1), two passes.
std::pair<double, double> meanAndDeviation(const std::vector<double>& v) {
    double mean = 0;
    for (double x : v) mean += x;
    mean /= static_cast<double>(v.size());
    double ss = 0;
    for (double x : v) ss += (x - mean) * (x - mean);
    return {mean, v.size() > 1 ? std::sqrt(ss / static_cast<double>(v.size() - 1)) : 0.0};
}

// The charts of a large dataset take a second: the stop button ends them between their steps.
void pollStop() {
    if (platform::computationRunning() && platform::pollStopRequest()) throw platform::StopRequestedError();
}

void clip(const std::vector<double>& values, double& low, double& high) {
    if (values.size() < 2) return;
    const auto [m, s] = meanAndDeviation(values);
    if (high > m + 4 * s) high = m + 4 * s;
    if (low < m - 4 * s) low = m - 4 * s;
}

}  // namespace

void WorkspaceChartData::bins(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    m_edges.clear();
    histogramLabels.clear();
    if (n == 0) {
        numberOfPoints = 0;
        return;
    }
    histogramValueMin = values.front();
    histogramValueMax = values.back();
    std::vector<double> distinct = values;
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (distinct.size() <= 20) {
        for (double d : distinct) {
            m_edges.push_back(d);
            histogramLabels.push_back(platform::stringWithFormat("%.1f", d));
        }
        numberOfPoints = static_cast<double>(distinct.size());
        return;
    }
    ZoridStatDistributions moments;
    moments.calculateMoments(std::span<const double>(values));
    const double iqr = moments.thirdQuartile().value_or(0) - moments.firstQuartile().value_or(0);
    const double dn = static_cast<double>(n);
    double bin = 2 * iqr / std::pow(dn, 0.3333333333333333);
    double k = 0;
    if (bin > 0) {
        k = std::ceil((histogramValueMax - histogramValueMin) / bin);
        if (k > 10) {
            bin = 2 * iqr / std::pow(dn, static_cast<double>(1.0f / 3.0f));
            histogramValueMax = values[static_cast<std::size_t>(std::floor(0.95 * dn))];
            histogramValueMin = values[static_cast<std::size_t>(std::ceil(0.05 * dn))];
            k = std::trunc(std::ceil((histogramValueMax - histogramValueMin) / bin));
        }
    }
    if (!(bin > 0) || !std::isfinite(k) || k < 1) {
        // No spread between the quartiles: Sturges' number of bins over the whole range.
        k = std::ceil(std::log2(dn)) + 1;
        histogramValueMin = values.front();
        histogramValueMax = values.back();
        bin = (histogramValueMax - histogramValueMin) / k;
    }
    for (long j = 1; j <= static_cast<long>(k); ++j) {
        const double edge = histogramValueMin + static_cast<double>(j) * bin;
        m_edges.push_back(edge);
        histogramLabels.push_back(platform::stringWithFormat("%.1f", edge));
    }
    histogramBin = bin;
    numberOfPoints = k;
}

void WorkspaceChartData::thinScattergram() {
    drawnScattergram.clear();
    const double xLow = scatterValueXMin, yLow = scatterValueYMin;
    const double xSpan = scatterValueXMax - xLow, ySpan = scatterValueYMax - yLow;
    const auto cellOf = [](double v, double low, double span) -> std::size_t {
        if (!(span > 0)) return 0;
        const double at = (v - low) / span * static_cast<double>(kScatterGrid);
        return std::min(kScatterGrid - 1, static_cast<std::size_t>(at));
    };
    drawnCounts.clear();
    // The drawn point of each cell (its position in drawnScattergram plus one; 0 while the cell is empty).
    std::vector<std::size_t> drawnIn(kScatterGrid * kScatterGrid, 0);
    for (const auto& point : dataForScattergram) {
        const auto [px, py] = point;
        if (!(px >= xLow && px <= scatterValueXMax && py >= yLow && py <= scatterValueYMax)) continue;
        const std::size_t cell = cellOf(px, xLow, xSpan) * kScatterGrid + cellOf(py, yLow, ySpan);
        if (drawnIn[cell] != 0) {
            ++drawnCounts[drawnIn[cell] - 1];
            continue;
        }
        drawnScattergram.push_back(point);
        drawnCounts.push_back(1);
        drawnIn[cell] = drawnScattergram.size();
    }
    m_fullestCell = drawnCounts.empty() ? 0 : *std::max_element(drawnCounts.begin(), drawnCounts.end());
}

int WorkspaceChartData::densityLevel(std::size_t drawn) const {
    if (drawn >= drawnCounts.size()) return 0;
    // Few points to a cell everywhere: nothing crowds, all are drawn at full strength.
    if (m_fullestCell < kCrowdedCell) return kDensityLevels - 1;
    const double share =
        std::log(static_cast<double>(drawnCounts[drawn])) / std::log(static_cast<double>(m_fullestCell));
    return std::clamp(static_cast<int>(std::lround(share * (kDensityLevels - 1))), 0, kDensityLevels - 1);
}

double WorkspaceChartData::markerSize() const {
    // 6 pixels for a hundred points or fewer, down to 3 for the tens of thousands of cells of a large set.
    const double drawn = static_cast<double>(std::max<std::size_t>(drawnScattergram.size(), 1));
    return std::clamp(9.0 - 1.5 * std::log10(drawn), 3.0, 6.0);
}

double WorkspaceChartData::levelStrength(int level) {
    return kFaintest + (1.0 - kFaintest) * static_cast<double>(std::clamp(level, 0, kDensityLevels - 1)) /
                           (kDensityLevels - 1);
}

double WorkspaceChartData::histogramAxisTop() const {
    double largest = 0.0;
    for (const auto& bar : dataForHistogram) largest = std::max(largest, bar.second);
    if (!(largest > 0)) return 1.0;
    // Room above the largest bar for its value.
    const double wanted = largest * 1.15;
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double multiple : {1.0, 2.0, 5.0, 10.0})
        if (multiple * power >= wanted) return std::min(1.0, multiple * power);
    return 1.0;
}

bool WorkspaceChartData::updateCharts(const RowTable& rows, const std::string& x, const std::string& y,
                                      const std::string& h) {
    const auto fail = [](const char* info) {
        platform::alert(workspacemsg::kChartReadingError, info);
        return false;
    };
    const auto xs = valuesOf(rows, x), ys = valuesOf(rows, y), hs = valuesOf(rows, h);
    if (xs.empty()) return fail(workspacemsg::kChartShortInfo);
    scatterValueXMax = *std::max_element(xs.begin(), xs.end());
    scatterValueXMin = *std::min_element(xs.begin(), xs.end());
    if (ys.empty()) return fail(workspacemsg::kChartLongInfo);
    scatterValueYMax = *std::max_element(ys.begin(), ys.end());
    scatterValueYMin = *std::min_element(ys.begin(), ys.end());
    if (hs.empty()) return fail(workspacemsg::kChartShortInfo);
    pollStop();
    clip(xs, scatterValueXMin, scatterValueXMax);
    clip(ys, scatterValueYMin, scatterValueYMax);
    pollStop();

    bins(hs);
    pollStop();
    const double n = static_cast<double>(hs.size());
    std::vector<double> E(m_edges.size(), 0.0);
    for (double v : hs) {
        // The first bar takes everything up to its edge; bar i the values in (F[i-1], F[i]].
        const auto it = std::lower_bound(m_edges.begin(), m_edges.end(), v);
        if (it != m_edges.end()) E[static_cast<std::size_t>(it - m_edges.begin())] += 1.0 / n;
    }
    dataForHistogram.clear();
    dataForScattergram.clear();
    for (std::size_t i = 0; i < E.size(); ++i) dataForHistogram.emplace_back(static_cast<double>(i), E[i]);
    if (!E.empty()) {
        histogramValueYMin = *std::min_element(E.begin(), E.end());
        histogramValueYMax = *std::max_element(E.begin(), E.end());
    }
    const std::vector<double>& px = *rows.numbers(x);
    const std::vector<double>& py = *rows.numbers(y);
    for (std::size_t r = 0; r < rows.rowCount(); ++r)
        if (std::isfinite(px[r]) && std::isfinite(py[r])) dataForScattergram.emplace_back(px[r], py[r]);
    pollStop();
    thinScattergram();
    return true;
}

}  // namespace norvatek
