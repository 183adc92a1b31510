#pragma once
// The correlation job: the header step, then one correlation map task per chunk (deviation products
// about the global means of the merged header), whose partial sums are added in chunk order and turned
// into the correlation or covariance matrix row by row. The result file holds the full symmetric matrix in
// the matrix text form (a comment line with the attribute names, "rows columns", the elements row by row).
//
// The means and counts are the columns' figures in full precision (not the six decimals of the header's
// labels), and with -treat-zeros-as-missing a zero is a missing value here as in the header step.
//
// Options: those of the header job, -class <index>, and those of the correlation map task
// (-ignore-missing, -keep-class, -covariance).

#include "bigdata/HeaderJob.h"

#include <vector>

namespace norvatek {

class CorrelationMatrixJob : public HeaderJob {
public:
    CorrelationMatrixJob();

    int numPhases() const override { return 2; }
    Bytes mapChunk(int phase, const DataChunk& chunk) override;
    bool reducePhase(int phase, const std::vector<Bytes>& partials) override;
    std::vector<ResultFile> results() const override;
    std::string title() const override { return "Correlation job"; }

    const std::vector<std::vector<double>>& matrix() const { return m_matrix; }
    const std::vector<std::string>& attributeNames() const { return m_names; }

protected:
    std::vector<Option> ownOptions() const override;
    void readJobOptions(std::vector<std::string>& options) override;
    std::vector<std::string> jobOptions() const override { return classOption(); }

private:
    // The full-precision means of the attributes of a training header, in its order.
    std::vector<double> exactMeans(const InstancesDataset& training) const;

    std::vector<std::vector<double>> m_matrix;
    std::vector<std::string> m_names;
};

}  // namespace norvatek
