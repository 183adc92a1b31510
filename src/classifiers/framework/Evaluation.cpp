/*
 * Prepares and maintains what scoring a model needs: an empty copy of the data's header, the
 * confusion matrix, class priors, an optional cost matrix and the metric names to show. The
 * evaluation call sets the class count and the nominal flag first, because the matrix, the cost
 * check and the priors all depend on them. Priors then take one of two paths: a nominal class is
 * counted directly into m_ClassPriors_, while numeric class values are buffered until
 * setNumericPriorsFromBuffer turns them into estimators and a weighted sum. m_ClassPriors_ and
 * m_ClassPriorsSum_ serve both paths, with a different meaning in each.
 */
#include "classifiers/framework/Evaluation.h"

#include "classifiers/framework/Messages.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace norvatek {

// The list is built once, on the first call, and later calls return a reference to the same
// object.
const std::vector<std::string>& Evaluation::builtInMetricNames() {
    static const std::vector<std::string> names = {"Correct",
                                                   "Incorrect",
                                                   "Kappa",
                                                   "Total cost",
                                                   "Average cost",
                                                   "KB relative",
                                                   "KB information",
                                                   "Correlation",
                                                   "Complexity 0",
                                                   "Complexity scheme",
                                                   "Complexity improvement",
                                                   "MAE",
                                                   "RMSE",
                                                   "RAE",
                                                   "RRSE",
                                                   "Coverage",
                                                   "Region size",
                                                   "TP rate",
                                                   "FP rate",
                                                   "Precision",
                                                   "Recall",
                                                   "F-measure",
                                                   "MCC",
                                                   "ROC area",
                                                   "PRC area"};
    return names;
}

Evaluation::Evaluation() : BUILT_IN_EVAL_METRICS_(builtInMetricNames()) {}

void Evaluation::evaluation(const InstancesDataset& data) {
    evaluation(data, nullptr);
}

void Evaluation::evaluation(const InstancesDataset& data, std::shared_ptr<CostMatrix> costMatrix) {
    m_NumClasses_ = data.numClasses();
    m_NumFolds_ = 1;
    m_Header_ = InstancesDataset::createFrom(data, 0);
    const auto classAttribute = data.classAttribute();
    // Data without a class attribute is handled like a numeric class: no matrix, no class names.
    m_ClassIsNominal_ = classAttribute && classAttribute->isNominal();
    m_ConfusionMatrix_.clear();
    m_ClassNames_.clear();
    if (m_ClassIsNominal_) {
        create();
        for (long i = 0; i < m_NumClasses_; ++i) m_ClassNames_.push_back(classAttribute->value(i));
    }
    m_CostMatrix_ = std::move(costMatrix);
    if (m_CostMatrix_) {
        // A matrix that does not fit is dropped; the evaluation is still prepared.
        if (!m_ClassIsNominal_) {
            platform::alert(classifiermsg::kEvaluationError, classifiermsg::kCostNeedsNominal);
            m_CostMatrix_.reset();
        } else if (m_CostMatrix_->size() != m_NumClasses_) {
            platform::alert(classifiermsg::kEvaluationError, classifiermsg::kCostNotCompatible);
            m_CostMatrix_.reset();
        }
    }
    // Emptied first so that no priors of an earlier run survive. For a numeric class setPriors
    // leaves this vector empty, which setNumericPriorsFromBuffer reads as no priors installed.
    m_ClassPriors_ = std::vector<double>();
    setPriors(data);
    // One slot more than the resolution, so that an index equal to the resolution still fits: a
    // resolution of 4 would give 5 slots.
    m_MarginCounts_ = std::vector<double>(static_cast<std::size_t>(k_MarginResolution_ + 1), 0.0);
    m_pluginMetrics_ = AbstractEvaluationMetric::getPluginMetrics();
    if (m_pluginMetrics_) {
        for (const auto& metric : *m_pluginMetrics_) {
            // The metric receives a plain pointer to this object, which carries no ownership.
            metric->setBaseEvaluation(this);
            std::vector<std::string> shown;
            // An information retrieval metric contributes several statistic names, other plugins
            // their single metric name. A metric that reports no name adds nothing to the display
            // list.
            if (dynamic_cast<const InformationRetrievalEvaluationMetric*>(metric.get())) {
                shown = metric->getStatisticNames().value_or(std::vector<std::string>{});
            } else if (auto name = metric->getMetricName()) {
                shown.push_back(*name);
            }
            for (auto& name : shown) {
                // Lower case matches the form setMetricsToDisplay stores and dontDisplayMetrics
                // searches for. The unsigned char parameter matters because tolower is undefined
                // for negative character values.
                std::transform(name.begin(), name.end(), name.begin(),
                               [](unsigned char c) { return std::tolower(c); });
                m_metricsToDisplay_.push_back(name);
            }
        }
    }
}

// The matrix is one flat block of n * n cells, so 3 classes give 9 zeros. Calling this again wipes
// the counts gathered so far, and without classes the block stays empty, which confusionMatrix
// reports as no matrix.
void Evaluation::create() {
    m_ConfusionMatrix_.clear();
    if (m_NumClasses_ < 1) return;
    m_ConfusionMatrix_.assign(static_cast<std::size_t>(m_NumClasses_ * m_NumClasses_), 0.0);
}

// Builds a nested copy, so a caller can change the result without touching the counts. A numeric
// class yields nothing, because evaluation leaves the flat block empty.
std::optional<std::vector<std::vector<double>>> Evaluation::confusionMatrix() const {
    if (m_NumClasses_ < 1 || m_ConfusionMatrix_.empty()) return std::nullopt;
    std::vector<std::vector<double>> copy(static_cast<std::size_t>(m_NumClasses_));
    for (long i = 0; i < m_NumClasses_; ++i)
        for (long j = 0; j < m_NumClasses_; ++j)
            copy[static_cast<std::size_t>(i)].push_back(confusionCell(i, j));
    return copy;
}

void Evaluation::setDiscardPredictions(bool discard) {
    m_DiscardPredictions_ = discard;
    // Predictions already collected are dropped at once; switching the flag back off does not
    // bring them back.
    if (discard) m_Predictions_.reset();
}

// Names keep their original spelling here, unlike the lower-case display list, with the built-in
// ones ahead of the plugins.
std::vector<std::string> Evaluation::getAllEvaluationMetricNames() const {
    std::vector<std::string> names = BUILT_IN_EVAL_METRICS_;
    if (m_pluginMetrics_) {
        for (const auto& metric : *m_pluginMetrics_) {
            if (dynamic_cast<const InformationRetrievalEvaluationMetric*>(metric.get())) {
                for (const auto& name : metric->getStatisticNames().value_or(std::vector<std::string>{}))
                    names.push_back(name);
            } else if (auto name = metric->getMetricName()) {
                names.push_back(*name);
            }
        }
    }
    return names;
}

std::shared_ptr<AbstractEvaluationMetric> Evaluation::getPluginMetric(const std::string& name) const {
    if (!m_pluginMetrics_) return nullptr;
    // The match is case-sensitive and the first hit in list order wins. A metric without a metric
    // name can still be found by its class name; individual statistic names are not searched.
    for (const auto& metric : *m_pluginMetrics_)
        if (metric->getMetricName() == name || metric->className() == name) return metric;
    return nullptr;
}

namespace {

// Trims on the view before copying, so a text of blanks becomes an empty string.
std::string lowerTrimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

// Replaces the whole list. Normalising the names here is what lets dontDisplayMetrics find them by
// plain equality.
void Evaluation::setMetricsToDisplay(const std::vector<std::string>& names) {
    m_metricsToDisplay_.clear();
    for (const auto& name : names) m_metricsToDisplay_.push_back(lowerTrimmed(name));
}

void Evaluation::dontDisplayMetrics(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        const std::string lowered = lowerTrimmed(name);
        // Removes all copies of the name; one that is not in the list has no effect.
        std::erase(m_metricsToDisplay_, lowered);
    }
}

// Starts the priors over from the training rows. It reads m_NumClasses_ and m_ClassIsNominal_, so
// evaluation must have set them, and for a nominal class the training data must use the same class
// values.
void Evaluation::setPriors(const InstancesDataset& train) {
    m_NoPriors_ = false;
    if (!m_ClassIsNominal_) {
        // The old estimators go together with the buffer, since they describe the previous values.
        // This branch refills the buffer but builds no new estimators; that is left to
        // setNumericPriorsFromBuffer.
        m_NumTrainClassVals_ = 0;
        m_TrainClassVals_.reset();
        m_TrainClassWeights_.reset();
        m_PriorErrorEstimator_.reset();
        m_ErrorEstimator_.reset();
        for (const auto& row : train.enumerateInstances()) {
            const double value = row->valueIndex(train.classIndex());
            if (!std::isnan(value)) addNumericTrainClass(value, row->weight());
        }
        return;
    }
    // Each class starts with a count of 1, and the sum starts at the number of classes to match,
    // so a class absent from training keeps a nonzero prior. With 2 classes and three rows of
    // weight 1 in class 0, the counts are 4 and 1 and the sum is 5, giving shares of 0.8 and 0.2.
    m_ClassPriors_ = std::vector<double>(static_cast<std::size_t>(m_NumClasses_), 1.0);
    m_ClassPriorsSum_ = static_cast<double>(m_NumClasses_);
    const long classIndex = train.classIndex();
    for (const auto& row : train.enumerateInstances()) {
        const double value = row->valueIndex(classIndex);
        if (std::isnan(value)) continue;
        (*m_ClassPriors_)[static_cast<std::size_t>(value)] += row->weight();
        m_ClassPriorsSum_ += row->weight();
    }
}

// Adds one row to the existing priors without restarting them. The nominal value serves directly
// as an index into the counts. A numeric value only joins the buffer, so the prior estimator does
// not reflect it until setNumericPriorsFromBuffer runs again.
void Evaluation::updatePriors(const Instance& row) {
    const double value = row.classValue();
    if (std::isnan(value)) return;
    if (m_ClassIsNominal_) {
        if (!m_ClassPriors_) return;
        (*m_ClassPriors_)[static_cast<std::size_t>(value)] += row.weight();
        m_ClassPriorsSum_ += row.weight();
    } else {
        addNumericTrainClass(value, row.weight());
    }
}

void Evaluation::addNumericTrainClass(double classValue, double weight) {
    if (!m_TrainClassVals_ || !m_TrainClassWeights_) {
        m_TrainClassVals_ = std::vector<double>();
        m_TrainClassWeights_ = std::vector<double>();
        m_TrainClassVals_->reserve(100);
        m_TrainClassWeights_->reserve(100);
        m_NumTrainClassVals_ = 0;
    }
    // m_NumTrainClassVals_ is the authoritative length. Bringing both vectors to it before
    // appending keeps value and weight at the same position.
    m_TrainClassVals_->resize(static_cast<std::size_t>(m_NumTrainClassVals_));
    m_TrainClassWeights_->resize(static_cast<std::size_t>(m_NumTrainClassVals_));
    m_TrainClassVals_->push_back(classValue);
    m_TrainClassWeights_->push_back(weight);
    ++m_NumTrainClassVals_;
}

void Evaluation::setNumericPriorsFromBuffer() {
    const long n = m_TrainClassVals_
                       ? std::min<long>(m_NumTrainClassVals_, static_cast<long>(m_TrainClassVals_->size()))
                       : 0;
    // This default stays in force when there are fewer than two values or all of them are equal,
    // where no spacing can be measured.
    double precision = 0.01;
    if (n > 1) {
        // The values in ascending order, missing ones last (the positions of equal values do not matter
        // here, so the values themselves are sorted).
        std::vector<double> sorted(m_TrainClassVals_->begin(), m_TrainClassVals_->begin() + n);
        std::sort(sorted.begin(), sorted.end(),
                  [](double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); });
        double last = sorted[0];
        double deltaSum = 0.0;
        long distinct = 0;
        for (long i = 1; i < n; ++i) {
            const double current = sorted[static_cast<std::size_t>(i)];
            if (current != last) {
                deltaSum += current - last;
                last = current;
                ++distinct;
            }
        }
        // The precision is the mean gap between neighbouring distinct values. For 1, 1, 2, 4 the
        // gaps are 1 and 2, so it is 3 / 2 = 1.5.
        if (distinct > 0) precision = deltaSum / static_cast<double>(distinct);
    }
    // Both estimators get the same precision, but only the prior one is filled below; the error
    // estimator starts empty. Creating them anew and summing the whole buffer again means that a
    // repeated call does not count values twice.
    m_PriorErrorEstimator_ = std::make_shared<KernelEstimator>(precision);
    m_ErrorEstimator_ = std::make_shared<KernelEstimator>(precision);
    // Priors installed from counts made elsewhere (setPriors with a count, as the big-data evaluation
    // does) with no value buffered here stay: emptied, they left every relative error NaN.
    if (n == 0 && m_ClassPriors_ && !m_ClassPriors_->empty() && m_ClassPriorsSum_ > 0) return;
    // One prior entry always exists; with no buffered value its mean 0 / 0 leaves the relative errors NaN.
    if (!m_ClassPriors_ || m_ClassPriors_->empty()) {
        m_ClassPriors_ = std::vector<double>(static_cast<std::size_t>(std::max(n, 1L)), 0.0);
    }
    (*m_ClassPriors_)[0] = 0.0;
    m_ClassPriorsSum_ = 0.0;
    // Entry 0 ends up holding the weighted sum, not the mean; dividing by m_ClassPriorsSum_ gives
    // the mean. Values 2 and 4 with weights 1 and 3 give a sum of 14 and a weight of 4, so the
    // mean is 3.5.
    double sum = 0.0;
    for (long i = 0; i < n; ++i) {
        const double value = (*m_TrainClassVals_)[static_cast<std::size_t>(i)];
        const double weight = (*m_TrainClassWeights_)[static_cast<std::size_t>(i)];
        m_ClassPriorsSum_ += weight;
        m_PriorErrorEstimator_->addValue(value, weight);
        sum += value * weight;
    }
    (*m_ClassPriors_)[0] = sum;
}

}  // namespace norvatek
