#pragma once
// Evaluations that are merged: a job evaluates one learner on many parts of the data separately and then
// adds the partial evaluations into one, whose reports cover all the parts. `AggregateableEvaluation` takes
// over a part's setup and adds its statistics; `AggregateableEvaluationWithPriors` is the partial
// evaluation, which takes class priors counted beforehand over the whole data and can thin out or drop its
// stored predictions before it is merged.

#include "classifiers/framework/Evaluation.h"

#include <cstdint>

namespace norvatek {

class AggregateableEvaluation : public Evaluation {
public:
    // Prepares for the other evaluation's header (no cost matrix).
    void evaluationEval(const Evaluation& other);
    // Takes over the other's header, cost matrix and priors; adds no counts.
    void aggregate(const Evaluation& other);
    // Adds the other's counts, sums, margins and predictions; its priors replace these. An evaluation of
    // another class count is refused with an alert and nothing changes.
    AggregateableEvaluation& aggregateEval(const Evaluation& other);
    void finalizeAggregation() {}
};

class AggregateableEvaluationWithPriors : public AggregateableEvaluation {
public:
    // Priors counted elsewhere: nominal, 1 + each count (total weight unused); numeric, entry 0 the
    // weighted sum of the values and `count` their total weight. A list of another length is refused.
    void setPriors(const std::vector<double>& priors, double count);
    using Evaluation::setPriors;
    // Keeps a random sample of the stored predictions: n x fraction of them (at least one), each once,
    // drawn from the platform's generator seeded with `seed`.
    void prunePredictions(double fraction, std::int64_t seed);
    void deleteStoredPredictions() { m_Predictions_.reset(); }
};

}  // namespace norvatek
