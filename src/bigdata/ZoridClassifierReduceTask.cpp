/*
 * Turns a list of trained models into one. The longer aggregate first drops at most one model with
 * too few rows, then tests what remains to choose between merging into the first model and
 * gathering a Vote. Failures end in a null result, and m_discarded keeps the dropped count of the
 * latest non-empty call.
 */
#include "bigdata/ZoridClassifierReduceTask.h"

#include "bigdata/Messages.h"
#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Aggregateable.h"
#include "classifiers/framework/BatchPredictor.h"
#include "classifiers/framework/Vote.h"
#include "platform/Alert.h"

#include <algorithm>
#include <exception>

namespace norvatek {

std::shared_ptr<AbstractClassifier> ZoridClassifierReduceTask::aggregate(
    const std::vector<std::shared_ptr<AbstractClassifier>>& models) {
    // Without counts no model can be dropped, and merging stays allowed.
    return aggregate(models, std::nullopt, false);
}

std::shared_ptr<AbstractClassifier> ZoridClassifierReduceTask::aggregate(
    std::vector<std::shared_ptr<AbstractClassifier>> models, std::optional<std::vector<long>> counts, bool forceVote) {
    if (models.empty()) {
        platform::alert(bigdatamsg::kClassifierEvaluationError, bigdatamsg::kNothingToAggregateDot, {"Ok"});
        return nullptr;
    }
    m_discarded.clear();
    if (counts && counts->size() == models.size()) {
        const long most = *std::max_element(counts->begin(), counts->end());
        const auto fewest = std::min_element(counts->begin(), counts->end());
        const long least = *fewest;
        // With counts 1000, 400 and 900 and a fraction of 0.5, 400/1000 = 0.4 is below it, so the
        // second model goes. On a tie for the fewest, min_element picks the first.
        if (most > 0 && m_minTrainingFraction > static_cast<double>(least) / static_cast<double>(most)) {
            // The models are erased first because erasing from counts invalidates the iterator
            // that gives the position.
            models.erase(models.begin() + (fewest - counts->begin()));
            counts->erase(fewest);
            m_discarded.push_back(least);
        }
    }
    const bool allAggregateable =
        !forceVote && std::all_of(models.begin(), models.end(),
                                  [](const auto& m) { return dynamic_cast<const Aggregateable*>(m.get()) != nullptr; });
    const bool anyBatch = std::any_of(models.begin(), models.end(),
                                      [](const auto& m) { return dynamic_cast<const BatchPredictor*>(m.get()) != nullptr; });
    try {
        if (allAggregateable) {
            // The merge changes the caller's first model in place, and that same object is
            // returned. A lone model comes back without finalizeAggregation.
            auto& base = dynamic_cast<Aggregateable&>(*models.front());
            for (std::size_t i = 1; i < models.size(); ++i)
                if (!base.aggregate(*models[i])) return nullptr;  // the model has said why
            if (models.size() > 1) base.finalizeAggregation();
            return models.front();
        }
        std::shared_ptr<Vote> vote = anyBatch ? std::make_shared<BatchPredictorVote>() : std::make_shared<Vote>();
        // The vote takes its batch size from the first model, and keeps its own when that model is
        // no batch predictor.
        if (auto* batch = dynamic_cast<BatchPredictor*>(vote.get()))
            if (const auto* first = dynamic_cast<const BatchPredictor*>(models.front().get()))
                batch->setBatchSize(first->getBatchSize());
        for (const auto& model : models) vote->aggregate(model);
        vote->finalizeAggregation();
        return vote;
    } catch (const std::exception& error) {
        platform::alert(bigdatamsg::kClassifierReduceError, error.what(), {"Ok"});
        return nullptr;
    }
}

}  // namespace norvatek
