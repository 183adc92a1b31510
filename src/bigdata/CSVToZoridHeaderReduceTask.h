#pragma once
// The reduce task of the header job: merges the headers of several map tasks (data attributes checked
// against the first header, nominal labels united, statistics added) into one header whose derived
// statistics are computed, with quartiles and histograms when t-digests come along; and the operations
// other jobs use on such headers (strip the summary attributes, write quartiles computed elsewhere, test
// for numeric attributes and quartiles, decode a numeric summary attribute).

#include "bigdata/CSVToZoridHeaderMapTask.h"
#include "bigdata/QuantileCalculator.h"
#include "data/core/InstancesDataset.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class InstancesDataset;

class CSVToZoridHeaderReduceTask {
public:
    using Header = std::shared_ptr<InstancesDataset>;
    // Per header, the moments of its numeric columns by name, as the part that wrote the header counted
    // them (its summary attributes carry only sums, and a map task's no deviation).
    using ColumnMoments = std::vector<std::map<std::string, NumericStats::Moments>>;

    // The merged header, or null after an alert. The spread of each numeric column is combined from the
    // parts' moments: those given for a header, else those its summary attribute carries.
    Header aggregate(const std::vector<Header>& headers, const ColumnMoments& moments = {}) const;
    // The same with quartiles from the holders' t-digests. A holder whose rows hold no value of a column
    // adds nothing to its quartiles; a column without a value in any holder keeps its summary without them.
    // The columns' digests are merged on up to `threads` cores, each column on its own.
    Header aggregateHeadersAndQuartiles(const std::vector<HeaderAndQuantileDataHolder>& holders,
                                        long threads = 1, const ColumnMoments& moments = {}) const;
    // The header without its summary attributes (the header itself when it has none).
    static Header stripSummaryAtts(const Header& header);
    Header updateSummaryAttsWithQuartilesAndHistograms(const Header& header, const QuantileCalculator& quartiles,
                                                       const std::map<long, NumericAttributeBinData>& histograms) const;
    static bool headerContainsNumericAttributes(const InstancesDataset& header);
    static bool headerContainsQuartiles(const InstancesDataset& header);
    static std::optional<NumericStats::Metrics> attributeToStatsArray(const AttributeProperties& summaryAttribute);
    // The merged summary attributes in data-attribute order; nothing after an alert.
    std::optional<AttributeList> aggregateSummaryStats(const std::vector<Header>& headers,
                                                       const InstancesDataset& master,
                                                       const ColumnMoments& moments = {}) const;
};

}  // namespace norvatek
