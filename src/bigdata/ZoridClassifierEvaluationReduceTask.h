#pragma once
// The evaluation reduce of the classifier job: merges the evaluations of several chunks into one, and
// turns an evaluation into a one-row dataset of its metrics.

#include <memory>
#include <vector>

namespace norvatek {

class AggregateableEvaluation;
class Evaluation;
class InstancesDataset;

class ZoridClassifierEvaluationReduceTask {
public:
    // The evaluations added into one; nothing after an alert.
    std::shared_ptr<AggregateableEvaluation> aggregate(const std::vector<std::shared_ptr<Evaluation>>& evaluations) const;
    // Counts and errors, kappa and, per class label of a nominal class, eight rates and areas.
    static std::shared_ptr<InstancesDataset> evaluationResultsToInstances(const Evaluation& evaluation);
};

}  // namespace norvatek
