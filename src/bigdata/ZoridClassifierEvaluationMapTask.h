#pragma once
// The evaluation map task of the classifier job: evaluates a trained classifier on the rows of one chunk,
// row by row as they arrive (streaming) or on all collected rows at the end (batch), only on the held-out
// fold when folds are used, keeping a fraction of the single predictions for the curve statistics. Its
// evaluation carries class priors and merges with those of other chunks
// (ZoridClassifierEvaluationReduceTask).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace norvatek {

class AbstractClassifier;
class AggregateableEvaluationWithPriors;
class Instance;
class InstancesDataset;

class ZoridClassifierEvaluationMapTask {
public:
    ZoridClassifierEvaluationMapTask();
    ~ZoridClassifierEvaluationMapTask();

    // Prepares a new evaluation for the header (class index set), with class priors counted elsewhere
    // when given; `seed` thins out the kept predictions and draws the batch shuffle; false after an alert.
    bool setup(const InstancesDataset& header, const std::optional<std::vector<double>>& priors, double count,
               std::int64_t seed, double predFrac);
    void processInstance(const Instance& row);
    void finalizeTask();
    const std::shared_ptr<AggregateableEvaluationWithPriors>& getEvaluation() const { return m_eval; }

    void setClassifier(std::shared_ptr<AbstractClassifier> classifier) { m_classifier = std::move(classifier); }
    const std::shared_ptr<AbstractClassifier>& getClassifier() const { return m_classifier; }
    void setFoldNumber(long fold) { m_foldNumber = fold; }
    long getFoldNumber() const { return m_foldNumber; }
    void setTotalNumFolds(long folds) { m_totalFolds = folds; }
    long getTotalNumFolds() const { return m_totalFolds; }
    void setBatchTrainedIncremental(bool batch) { m_batchTrainedIncremental = batch; }
    bool getBatchTrainedIncremental() const { return m_batchTrainedIncremental; }
    long numTestInstances() const { return m_numTestInstances; }

private:
    bool streaming() const { return m_classifier && !m_batchTrainedIncremental; }
    void evaluate(const Instance& row);

    long m_totalFolds = 1;
    long m_foldNumber = -1;
    bool m_batchTrainedIncremental = false;
    std::shared_ptr<AbstractClassifier> m_classifier;
    std::shared_ptr<AggregateableEvaluationWithPriors> m_eval;
    std::shared_ptr<InstancesDataset> m_trainingHeader;
    long m_numTestInstances = 0;
    long m_numInstances = 0;
    std::int64_t m_seed = 1;
    double m_predFrac = 0;
};

}  // namespace norvatek
