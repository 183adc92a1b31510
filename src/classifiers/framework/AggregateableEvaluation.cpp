/*
 * Joins the statistics of evaluations made on separate parts of the data into one total. The
 * merged evaluation first takes over a part's setup and then adds the parts, since adding is
 * refused unless the class counts already agree. Counts and sums grow with each part, while priors
 * are replaced. A part can be given its priors from outside and can thin out its stored
 * predictions before it is merged.
 */
#include "classifiers/framework/AggregateableEvaluation.h"

#include "classifiers/framework/Messages.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"
#include "platform/Random.h"
#include "platform/Text.h"

#include <algorithm>

namespace norvatek {

void AggregateableEvaluation::evaluationEval(const Evaluation& other) {
    if (other.getHeader()) evaluation(*other.getHeader());
}

void AggregateableEvaluation::aggregate(const Evaluation& other) {
    // This call comes first because preparing for a header can make new room for the priors, which
    // would overwrite the copied ones. Without a header only the prior fields are copied.
    if (other.getHeader()) evaluation(*other.getHeader(), other.m_CostMatrix());
    m_NoPriors_ = other.m_NoPriors();
    m_NumTrainClassVals_ = other.m_NumTrainClassVals();
    m_TrainClassVals_ = other.m_TrainClassVals();
    m_TrainClassWeights_ = other.m_TrainClassWeights();
    m_PriorEstimator_ = other.m_PriorEstimator();
    m_MinTarget_ = other.m_MinTarget();
    m_MaxTarget_ = other.m_MaxTarget();
    m_ClassPriorsSum_ = other.m_ClassPriorsSum();
    m_ClassPriors_ = other.m_ClassPriors();
}

AggregateableEvaluation& AggregateableEvaluation::aggregateEval(const Evaluation& other) {
    const auto counts = other.confusionMatrix();
    const bool countsDiffer =
        counts ? static_cast<long>(counts->size()) != m_NumClasses_ : !m_ConfusionMatrix_.empty();
    // Both checks come before the first sum is touched, so a refused part leaves no half-added
    // totals. They also keep the matrix loop below within the other's rows.
    if (other.m_NumClasses() != m_NumClasses_ || countsDiffer) {
        platform::alert(classifiermsg::kEvaluationError,
                        platform::stringWithFormat(classifiermsg::kAggregateMismatch, other.m_NumClasses(),
                                                   m_NumClasses_));
        return *this;
    }
    m_Incorrect_ += other.incorrect();
    m_Correct_ += other.correct();
    m_Unclassified_ += other.unclassified();
    m_MissingClass_ += other.m_MissingClass();
    m_WithClass_ += other.m_WithClass();
    if (counts) {
        for (long i = 0; i < m_NumClasses_; ++i)
            for (long j = 0; j < m_NumClasses_; ++j)
                cell(i, j) += (*counts)[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
    // Priors are overwritten, not added: parts that carry priors counted over the whole data would
    // otherwise count them once per part. Three parts with a prior of 50 give 50, not 150.
    if (m_ClassPriors_ && other.m_ClassPriors()) {
        const auto& theirs = *other.m_ClassPriors();
        for (std::size_t i = 0; i < m_ClassPriors_->size() && i < theirs.size(); ++i)
            (*m_ClassPriors_)[i] = theirs[i];
    }
    m_ClassPriorsSum_ = other.m_ClassPriorsSum();
    m_TotalCost_ += other.totalCost();
    m_SumErr_ += other.m_SumErr();
    m_SumAbsErr_ += other.m_SumAbsErr();
    m_SumSqrErr_.merge(other.sumSqrErrScaled());
    m_SumClass_ += other.m_SumClass();
    m_SumSqrClass_ += other.m_SumSqrClass();
    m_SumPredicted_ += other.m_SumPredicted();
    m_SumSqrPredicted_ += other.m_SumSqrPredicted();
    m_SumClassPredicted_ += other.m_SumClassPredicted();
    m_CoMoments_.merge(other.coMoments());
    m_SumPriorAbsErr_ += other.m_SumPriorAbsErr();
    m_SumPriorSqrErr_.merge(other.sumPriorSqrErrScaled());
    m_SumKBInfo_ += other.sumKBInfo();
    if (other.m_MarginCounts() && m_MarginCounts_ && !m_MarginCounts_->empty()) {
        const auto& theirs = *other.m_MarginCounts();
        for (std::size_t i = 0; i < m_MarginCounts_->size() && i < theirs.size(); ++i)
            (*m_MarginCounts_)[i] += theirs[i];
    }
    m_ComplexityStatisticsAvailable_ = other.m_ComplexityStatisticsAvailable();
    m_CoverageStatisticsAvailable_ = other.m_CoverageStatisticsAvailable();
    setM_SumPriorEntropy(m_SumPriorEntropy() + other.m_SumPriorEntropy());
    setM_SumSchemeEntropy(m_SumSchemeEntropy() + other.m_SumSchemeEntropy());
    m_TotalSizeOfRegions_ += other.m_TotalSizeOfRegions();
    m_TotalCoverage_ += other.m_TotalCoverage();
    // The list is created only when a part brings predictions, and it grows in the order the parts
    // are merged.
    if (other.predictions()) {
        if (!m_Predictions_) m_Predictions_ = std::vector<NominalPrediction>();
        m_Predictions_->insert(m_Predictions_->end(), other.predictions()->begin(),
                               other.predictions()->end());
    }
    return *this;
}

void AggregateableEvaluationWithPriors::setPriors(const std::vector<double>& priors, double count) {
    // A numeric class has one prior, the sum of its values, whether or not an evaluation of a header
    // without rows has made room for it yet: with no room every numeric class's priors were refused, and
    // its relative errors came out as "?".
    if (!m_ClassIsNominal_ && (!m_ClassPriors_ || m_ClassPriors_->empty())) m_ClassPriors_ = std::vector<double>(1, 0.0);
    const std::size_t expected = m_ClassPriors_ ? m_ClassPriors_->size() : 0;
    if (priors.size() != expected || priors.empty()) {
        platform::alert(classifiermsg::kPriorsTitle, classifiermsg::kPriorsLength);
        return;
    }
    m_NoPriors_ = false;
    if (m_ClassIsNominal_) {
        // Every class gets one extra count, so a class without training rows still has a prior
        // above zero. Counts 3 and 5 are stored as 4 and 6, and the sum goes from 2 to 10.
        m_ClassPriorsSum_ = static_cast<double>(m_NumClasses_);
        for (std::size_t i = 0; i < priors.size(); ++i) {
            (*m_ClassPriors_)[i] = priors[i] + 1.0;
            m_ClassPriorsSum_ += priors[i];
        }
        m_MaxTarget_ = static_cast<double>(m_NumClasses_);
        m_MinTarget_ = 0.0;
    } else {
        // Only a sum and a total weight arrive here, so single training values kept from before
        // are dropped; they would not belong to the new priors.
        m_NumTrainClassVals_ = 0;
        m_TrainClassVals_.reset();
        m_TrainClassWeights_.reset();
        m_PriorEstimator_.reset();
        m_MinTarget_ = 3.4028234663852886e38;
        m_MaxTarget_ = -3.4028234663852886e38;
        (*m_ClassPriors_)[0] = priors[0];
        m_ClassPriorsSum_ = count;
    }
}

void AggregateableEvaluationWithPriors::prunePredictions(double fraction, std::int64_t seed) {
    if (!m_Predictions_ || m_Predictions_->empty()) return;
    platform::random::seed(static_cast<std::uint64_t>(seed));
    std::vector<NominalPrediction>& stored = *m_Predictions_;
    const std::size_t n = stored.size();
    const double wanted = static_cast<double>(n) * fraction;
    // The product is cut to a whole number and held between 1 and n: 10 predictions at 0.25 keep
    // 2, at 0.05 keep 1.
    const std::size_t keep = std::clamp<std::size_t>(
        wanted >= static_cast<double>(n) ? n : static_cast<std::size_t>(wanted), 1, n);
    std::vector<NominalPrediction> kept;
    kept.reserve(keep);
    // This is a shuffle from the end that stops early. The prediction at i moves into the picked
    // slot and the next draw covers only slots below i, so nothing is picked twice. The result
    // stands in drawing order, not in stored order.
    for (std::size_t i = n; i-- > 0;) {
        const auto r = static_cast<std::size_t>(platform::random::nextBounded(i + 1));
        kept.push_back(stored[r]);
        if (kept.size() == keep) break;
        std::swap(stored[i], stored[r]);
    }
    m_Predictions_ = std::move(kept);
}

}  // namespace norvatek
