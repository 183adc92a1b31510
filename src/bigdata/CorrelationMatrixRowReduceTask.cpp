/*
 * Finishes one matrix row at a time by adding the chunks' partial sums and scaling them to
 * covariances or correlations, and separately describes a heat-map chart. aggregate keeps no state
 * between calls, so rows can be computed in any order. Its flags must match the settings the map
 * tasks ran with, because they decide which attributes the positions mean and which number of
 * observations divides the sums. Entries that cannot be defined come back as NaN, while an
 * unusable row or header gives no result.
 */
#include "bigdata/CorrelationMatrixRowReduceTask.h"

#include "bigdata/CSVToZoridHeaderReduceTask.h"
#include "bigdata/CorrelationMatrixMapTask.h"
#include "bigdata/Messages.h"
#include "bigdata/SummaryAttributes.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <fmt/printf.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Gives nothing both when the header has no summary attribute for the name and when that attribute
// yields no statistics; callers treat the two alike.
std::optional<NumericStats::Metrics> metricsOf(const InstancesDataset& header, const std::string& name) {
    const auto s = header.attributeName(summary::summaryName(name));
    if (!s) return std::nullopt;
    return CSVToZoridHeaderReduceTask::attributeToStatsArray(*s);
}

// A weight that was never counted reads as no weight.
double weight(double value) { return std::isnan(value) ? 0.0 : value; }

}  // namespace

// Each partial is row k of one chunk, with entries 0 to k. Deviations, when given, follow the
// training header's order and take the place of the summary's standard deviations.
std::optional<std::vector<double>> CorrelationMatrixRowReduceTask::aggregate(
    long k, const std::vector<std::vector<double>>& partials, const std::vector<std::vector<long>>* counts,
    const std::shared_ptr<InstancesDataset>& h, bool replaced, bool covariance, bool deleteClass,
    const std::vector<double>* deviations) const {
    const auto stripped = CSVToZoridHeaderReduceTask::stripSummaryAtts(h);
    const auto training = CorrelationMatrixMapTask::trainingHeaderFor(*stripped, deleteClass);
    if (!training || k < 0 || k >= training->header->numAttributes()) return std::nullopt;
    const auto& t = *training->header;
    const std::string& rowName = t.attributeIndex(k)->name();
    if (!h->attributeName(summary::summaryName(rowName))) {
        platform::alert(bigdatamsg::kCorrelationError, fmt::sprintf(bigdatamsg::kNoSummaryForRow, rowName, k), {"Ok"});
        return std::nullopt;
    }
    if (partials.empty()) {
        platform::alert(bigdatamsg::kCorrelationError, bigdatamsg::kNothingToAggregate, {"Ok"});
        return std::nullopt;
    }
    // The first partial fixes the row's length; the bounds checks keep a shorter or longer one
    // from reading or writing outside it.
    std::vector<double> f = partials.front();
    for (std::size_t p = 1; p < partials.size(); ++p)
        for (std::size_t i = 0; i < partials[p].size() && i < f.size(); ++i) f[i] += partials[p][i];
    // Stays empty if missing values were replaced or no counts came. In the second case each entry
    // below finds no count and ends as NaN.
    std::vector<long> n;
    if (!replaced && counts && !counts->empty()) {
        n = counts->front();
        for (std::size_t p = 1; p < counts->size(); ++p)
            for (std::size_t i = 0; i < (*counts)[p].size() && i < n.size(); ++i) n[i] += (*counts)[p][i];
    }
    const auto rs = metricsOf(*h, rowName);
    if (!rs) return std::nullopt;
    for (std::size_t i = 0; i < f.size(); ++i) {
        double g = kNaN;
        // Replaced values sit on the mean and add 0 to the sum, but their rows still count as
        // observations: 8 present and 2 missing values give 10.
        if (replaced) g = weight((*rs)[summary::COUNT]) + weight((*rs)[summary::MISSING]);
        else if (i < n.size()) g = static_cast<double>(n[i]);
        // One row (or none) gives no spread: the entry is undefined, not infinite.
        if (!(g > 1)) {
            // The negated test above also catches a NaN count, which a plain g <= 1 would let
            // through.
            f[i] = kNaN;
            continue;
        }
        // Comes before the diagonal case, so a covariance matrix has variances on its diagonal. A
        // sum of 18 over 10 observations gives 18 / 9 = 2.
        if (covariance) {
            f[i] /= g - 1;
            continue;
        }
        // Set directly, so rounding in the division cannot leave the diagonal slightly off 1.
        if (static_cast<long>(i) == k) {
            f[i] = 1.0;
            continue;
        }
        const auto cs = static_cast<long>(i) < t.numAttributes() ? metricsOf(*h, t.attributeIndex(static_cast<long>(i))->name())
                                                                  : std::nullopt;
        // A position beyond the given deviations reads as NaN. The test sr * sc > 0 is false for
        // NaN too, so the entry becomes NaN. Otherwise a sum of 18 with 10 observations and
        // deviations 2 and 4 gives 18 / (2 * 9 * 4) = 0.25.
        const auto given = [&](std::size_t at) { return at < deviations->size() ? (*deviations)[at] : kNaN; };
        const double sr = deviations ? given(static_cast<std::size_t>(k)) : (*rs)[summary::STDDEV];
        const double sc = deviations ? given(i) : cs ? (*cs)[summary::STDDEV] : kNaN;
        // A constant partner has no correlation: missing rather than the raw sum.
        f[i] = sr * sc > 0 ? f[i] / (sr * (g - 1) * sc) : kNaN;
    }
    return f;
}

HeatMapChart CorrelationMatrixRowReduceTask::getHeatMapForMatrix(const Matrix& /*matrix*/,
                                                                 const std::vector<std::string>& rowAttNames) const {
    const auto names = static_cast<double>(rowAttNames.size());
    HeatMapChart chart;
    chart.width = chartHistogramView.width;
    chart.height = chartHistogramView.height;
    chart.title = "Correlation matrix heat map";
    chart.yRange = {0, 30};
    chart.xRange = {-1, 1};
    // Both styles must be set before the axes, which take copies of them; a later change here
    // would not reach the axes.
    chart.textStyle = {"white", 12};
    chart.lineStyle = {"white", 1};

    ChartAxis& x = chart.x;
    x.minorTicksPerInterval = 6;
    x.axisLine = chart.lineStyle;
    x.majorTickLines = false;
    x.minorTickLines = false;
    x.majorTickLength = 2;
    x.majorIntervalLength = 0.1;
    x.orthogonalCoordinate = -1;
    x.title = "Variables";
    // Half the number of names puts the title at the middle of the labels: 4 for 8 names, 0 for
    // none.
    x.titleLocation = names * 0.5;
    x.titleOffset = 32;
    x.labelStyle = chart.textStyle;
    x.labelRotation = std::numbers::pi / 4;
    x.automaticLabels = false;
    x.labels = rowAttNames;

    ChartAxis& y = chart.y;
    y.labelStyle = chart.textStyle;
    y.labelRotation = x.labelRotation;
    y.automaticLabels = false;
    // Grows with the number of names: 10 names give an interval of 2, and no names give 0.
    y.majorIntervalLength = names / 5;
    y.orthogonalCoordinate = 0;
    y.title = "Correlation";
    y.titleOffset = 20;
    y.titleLocation = names * 0.5;
    // For the names a, b, c this axis is labelled c, b, a.
    y.labels.assign(rowAttNames.rbegin(), rowAttNames.rend());
    return chart;
}

void CorrelationMatrixRowReduceTask::writeHeatMapImage(HeatMapChart& chart, std::string& dest) const {
    ++chart.reloads;
    dest.clear();
}

}  // namespace norvatek
