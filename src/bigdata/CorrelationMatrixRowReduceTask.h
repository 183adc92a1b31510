#pragma once
// The reduce of the correlation job, one matrix row at a time: adds the partial sums of a row from any
// number of map tasks and turns them into correlations or covariances with the counts and standard
// deviations of the header's summary attributes (or, when missing values were skipped, the counts of the
// pairs that contributed). An entry that is undefined (a single row, a constant attribute) is missing.

#include <memory>
#include <optional>
#include <vector>

namespace norvatek {

class InstancesDataset;

class CorrelationMatrixRowReduceTask {
public:
    // Row `row` of the final matrix from the partial rows (and, when missing values were skipped, the
    // partial count rows) of the map tasks; nothing after an alert. A correlation divides by the standard
    // deviations of the header's summary attributes, or by `standardDeviations` (one per matrix column)
    // when given: the summary labels hold six decimals, too few for data of a small scale.
    std::optional<std::vector<double>> aggregate(long row, const std::vector<std::vector<double>>& toAggregate,
                                                 const std::vector<std::vector<long>>* coOccurrencesToAgg,
                                                 const std::shared_ptr<InstancesDataset>& headerWithSummaryAtts,
                                                 bool missingsWereReplacedWithMeans,
                                                 bool covarianceInsteadOfCorrelation, bool deleteClassIfSet,
                                                 const std::vector<double>* standardDeviations = nullptr) const;
};

}  // namespace norvatek
