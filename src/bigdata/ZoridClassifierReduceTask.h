#pragma once
// The reduce of the classifier job: combines the classifiers trained on several chunks into one model.
// The model trained on the fewest rows is dropped when it saw less than a fraction of the rows of the
// largest; the rest are merged into the first (when every one of them can absorb another of its kind) or
// gathered as members of a vote.

#include <memory>
#include <optional>
#include <vector>

namespace norvatek {

class AbstractClassifier;

class ZoridClassifierReduceTask {
public:
    std::shared_ptr<AbstractClassifier> aggregate(const std::vector<std::shared_ptr<AbstractClassifier>>& models);
    // The combined model, or nothing after an alert. With counts (one per model) a model trained on too
    // few rows is left out and its count listed by getDiscarded.
    std::shared_ptr<AbstractClassifier> aggregate(std::vector<std::shared_ptr<AbstractClassifier>> models,
                                                  std::optional<std::vector<long>> numTrainingInstancesPerClassifier,
                                                  bool forceVote);
    const std::vector<long>& getDiscarded() const { return m_discarded; }
    void setMinTrainingFraction(double fraction) { m_minTrainingFraction = fraction; }
    double getMinTrainingFraction() const { return m_minTrainingFraction; }

private:
    double m_minTrainingFraction = 0.5;
    std::vector<long> m_discarded;
};

}  // namespace norvatek
