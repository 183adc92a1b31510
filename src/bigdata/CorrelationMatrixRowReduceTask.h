#pragma once
// The reduce of the correlation job, one matrix row at a time: adds the partial sums of a row from any
// number of map tasks and turns them into correlations or covariances with the counts and standard
// deviations of the header's summary attributes (or, when missing values were skipped, the counts of the
// pairs that contributed). An entry that is undefined (a single row, a constant attribute) is missing.

#include "bigdata/CorrelationHeatMap.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class InstancesDataset;
class Matrix;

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

    // The heat-map chart of a matrix whose rows and columns are the named attributes, sized to the
    // hosting view (a view without a frame: 0 x 0).
    HeatMapChart getHeatMapForMatrix(const Matrix& matrix, const std::vector<std::string>& rowAttNames) const;
    // Asks the chart to reload its data and empties `dest`; no image is written.
    void writeHeatMapImage(HeatMapChart& chart, std::string& dest) const;

private:
    // The frame of the view that hosts the heat map.
    struct HostingView {
        double width = 0;
        double height = 0;
    } chartHistogramView;
};

}  // namespace norvatek
