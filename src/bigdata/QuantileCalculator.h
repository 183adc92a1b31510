#pragma once
// Quantiles of every numeric attribute of a header estimated in one pass over the rows, one P-squared
// estimator per attribute and quantile, with a histogram per attribute filled on the way.

#include "bigdata/IncrementalQuantileEstimator.h"
#include "bigdata/NumericAttributeBinData.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;

class QuantileCalculator {
public:
    QuantileCalculator() = default;
    QuantileCalculator(std::shared_ptr<InstancesDataset> header, const std::vector<double>& quantiles);

    // Histogram per attribute index; the calculator fills them in place.
    void setHistogramMap(std::map<long, NumericAttributeBinData> histograms) { m_numericHistogramData = std::move(histograms); }
    const std::map<long, NumericAttributeBinData>& histogramMap() const { return m_numericHistogramData; }
    // One row of cell texts: empty, blank, missing or non-numeric cells are skipped.
    void update(const std::vector<std::string>& row, const std::string& missingValue);
    void update(const Instance& row);
    // The attribute's estimates in quantile order (nothing at a position with fewer than five values);
    // nothing after an alert for an unknown or non-numeric attribute.
    std::optional<std::vector<std::optional<double>>> getQuantiles(const std::string& attributeName) const;
    std::optional<double> getQuantile(const std::string& attributeName, double quantile) const;

private:
    bool feed(long index, double value, double weight);

    std::shared_ptr<InstancesDataset> m_header;
    std::map<long, std::vector<IncrementalQuantileEstimator>> m_estimators;
    std::vector<double> m_quantiles;
    std::map<long, NumericAttributeBinData> m_numericHistogramData;
};

}  // namespace norvatek
