#pragma once
// The map task of the correlation job: over the rows of one chunk it accumulates, for every pair of
// numeric attributes, the sum of the products of their deviations from the global means, which come from
// the summary attributes of a header that the header job made beforehand. Missing values are either
// replaced by the attribute's mean (their pair adds nothing) or, with "-ignore-missing", skipped with the
// pairs that do contribute counted.

#include "data/options/OptionHandler.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Instance;
class InstancesDataset;
class Remove;

class CorrelationMatrixMapTask : public OptionHandler {
public:
    CorrelationMatrixMapTask();
    ~CorrelationMatrixMapTask() override;

    // "-ignore-missing", "-keep-class", "-covariance".
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // True skips the pairs with a missing value and counts the others; false replaces missing values by
    // the attribute's mean.
    void setIgnoreMissingValues(bool ignore) { m_replaceMissingWithMean = !ignore; }
    bool getIgnoreMissingValues() const { return !m_replaceMissingWithMean; }
    std::string ignoreMissingValuesTipText() const { return "Ignore missing values rather than replace with the mean"; }
    void setKeepClassAttributeIfSet(bool keep) { m_deleteClassIfSet = !keep; }
    bool getKeepClassAttributeIfSet() const { return !m_deleteClassIfSet; }
    std::string keepClassAttributeIfSetTipText() const {
        return "If the class is set, and it is numeric, keep it as part of the correlation analysis.";
    }
    void setCovariance(bool covariance) { m_covariance = covariance; }
    bool getCovariance() const { return m_covariance; }
    std::string covarianceTipText() const { return "Compute a covariance matrix rather than correlation"; }

    // Zeros count as missing values, as the header's statistics counted them with -treat-zeros-as-missing.
    void setTreatZerosAsMissing(bool on) { m_zerosMissing = on; }
    bool getTreatZerosAsMissing() const { return m_zerosMissing; }

    // Prepares for a header with summary attributes (class index set as in the data); false after an
    // alert, and then rows add nothing.
    bool setup(const InstancesDataset& headerWithSummary);
    // The means of the training header's attributes (in its order) in full precision, in place of the
    // six decimals the summary attributes print; call after setup.
    void setMeans(std::vector<double> means);
    // The deviation product of one pair of positions of the training header (0 for a skipped pair).
    double cov(const Instance& row, long i, long j);
    // One row of the full header without summary attributes.
    void processInstance(const Instance& row);

    const std::vector<std::vector<double>>& getMatrix() const { return m_corrMatrix; }
    const std::vector<std::vector<long>>& getCoOccurrenceCounts() const { return m_coOccurrenceCounts; }
    // The numeric attributes that take part, in matrix order.
    const std::shared_ptr<InstancesDataset>& trainingHeader() const { return m_header; }

    // The numeric attributes of a header without summary attributes that a matrix covers, with the remover
    // of the others (null when nothing is removed); nothing when the header cannot be filtered.
    struct TrainingHeader {
        std::shared_ptr<InstancesDataset> header;
        std::shared_ptr<Remove> remove;
    };
    static std::optional<TrainingHeader> trainingHeaderFor(const InstancesDataset& stripped, bool deleteClassIfSet);

private:
    bool m_covariance = false;
    bool m_replaceMissingWithMean = true;
    std::shared_ptr<InstancesDataset> m_headerWithSummary;
    std::shared_ptr<InstancesDataset> m_header;
    bool m_deleteClassIfSet = true;
    std::shared_ptr<Remove> m_remove;
    std::vector<std::vector<double>> m_corrMatrix;
    std::vector<std::vector<long>> m_coOccurrenceCounts;
    std::vector<double> m_means;
    bool m_zerosMissing = false;
    bool m_ready = false;
};

}  // namespace norvatek
