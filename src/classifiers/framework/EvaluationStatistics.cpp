/*
 * Turns per-row predictions into running weighted sums and reads the evaluation metrics back out
 * of them. A row enters through one of the evaluateModelOnce methods and goes to
 * updateStatsForClassifier for a nominal class or updateStatsForPredictor for a numeric one; both
 * end in updateNumericScores. The metric getters are const and only combine those sums, the
 * confusion matrix and the recorded predictions, so they can be asked at any point between rows.
 * Squares and co-moments are held with a power-of-two unit beside them, so that very large or very
 * small values neither overflow nor vanish. Metrics that rest on class priors give MISSING while
 * m_NoPriors_ is set.
 */
#include "classifiers/framework/Evaluation.h"

#include "classifiers/framework/Messages.h"
#include "classifiers/framework/ThresholdCurve.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "platform/Alert.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

// Gives the distribution exactly one entry per class: a short one is padded with zeros, a long one
// is cut. With three classes {0.2, 0.8} becomes {0.2, 0.8, 0}. A negative class count gives an
// empty vector instead of a huge size_t.
std::vector<double> Evaluation::fitted(std::span<const double> distribution) const {
    std::vector<double> out(static_cast<std::size_t>(std::max(m_NumClasses_, 0L)), 0.0);
    std::copy_n(distribution.begin(), std::min(distribution.size(), out.size()), out.begin());
    return out;
}

// Index of the largest entry, or -1 when no entry is above 0, which the callers count as
// unclassified. The strict comparison gives a tie to the lowest index, so {0.4, 0.4, 0.2} yields
// 0, and lets NaN entries fall through.
long Evaluation::predictedClass(std::span<const double> distribution) {
    long predicted = -1;
    double best = 0.0;
    for (std::size_t i = 0; i < distribution.size(); ++i) {
        if (distribution[i] > best) {
            best = distribution[i];
            predicted = static_cast<long>(i);
        }
    }
    return predicted;
}

// Wraps a single value as a distribution. For a nominal class it is a class index and becomes a 1
// in that slot: with three classes, 2 gives {0, 0, 1}. An index out of range leaves zeros, which
// later count as unclassified. A numeric value goes into slot 0 as it is.
std::vector<double> Evaluation::makeDistribution(double value) const {
    std::vector<double> distribution(static_cast<std::size_t>(std::max(m_NumClasses_, 0L)), 0.0);
    if (std::isnan(value) || distribution.empty()) return distribution;
    if (m_ClassIsNominal_) {
        if (value >= 0 && value < static_cast<double>(m_NumClasses_))
            distribution[static_cast<std::size_t>(value)] = 1.0;
    } else {
        distribution[0] = value;
    }
    return distribution;
}

// Scores one row and returns the prediction: the first entry for a numeric class, the winning
// index for a nominal one, MISSING when there is none. The return value does not depend on whether
// the row's own class is known.
double Evaluation::evaluateModelOnceArray(std::span<const double> distribution, const Instance& row) {
    if (!m_ClassIsNominal_) {
        const double predicted = distribution.empty() ? MISSING : distribution[0];
        updateStatsForPredictor(predicted, row);
        return predicted;
    }
    const std::vector<double> dist = fitted(distribution);
    const long predicted = predictedClass(dist);
    updateStatsForClassifier(dist, row);
    return predicted < 0 ? MISSING : static_cast<double>(predicted);
}

// Also keeps the fitted distribution with the actual class and the weight, which the ROC and PRC
// areas need later. Rows with a missing class are recorded too, although the statistics leave them
// out. Numeric predictions are not recorded.
double Evaluation::evaluateModelOnceAndRecordPredictionArray(std::span<const double> distribution,
                                                             const Instance& row) {
    const double predicted = evaluateModelOnceArray(distribution, row);
    if (m_ClassIsNominal_ && !m_DiscardPredictions_) {
        if (!m_Predictions_) m_Predictions_ = std::vector<NominalPrediction>();
        m_Predictions_->emplace_back(row.classValue(), fitted(distribution), row.weight());
    }
    return predicted;
}

void Evaluation::evaluateModelOnce(double prediction, const Instance& row) {
    if (m_ClassIsNominal_) {
        updateStatsForClassifier(makeDistribution(prediction), row);
    } else {
        updateStatsForPredictor(prediction, row);
    }
}

// Books one row for a nominal class. A row without a class value adds to m_MissingClass_ alone. A
// row without a predicted class still counts in m_WithClass_, the margins and the cost, but in
// neither m_Correct_ nor m_Incorrect_, nor in the error sums or the confusion matrix.
void Evaluation::updateStatsForClassifier(std::span<const double> given, const Instance& row) {
    const double weight = row.weight();
    const double actualValue = row.classValue();
    if (std::isnan(actualValue)) {
        m_MissingClass_ += weight;
        return;
    }
    const std::vector<double> distribution = fitted(given);
    const auto actual = static_cast<long>(actualValue);
    // Taken before the check for a prediction, so a row with an all-zero distribution is counted
    // too, with a margin of 0 in the middle of the range.
    updateMargins(distribution, actual, weight);
    const long predicted = predictedClass(distribution);
    m_WithClass_ += weight;
    // A row that got no class is charged the highest cost its actual class can incur, so that
    // withholding an answer is not free.
    if (m_CostMatrix_) {
        m_TotalCost_ += weight * (predicted >= 0 ? m_CostMatrix_->getElement(actual, predicted, row)
                                                 : m_CostMatrix_->getMaxCost(actual, row));
    }
    if (predicted < 0) {
        m_Unclassified_ += weight;
        return;
    }
    // The floor keeps log2(p) finite when the model gave the actual class a probability of 0.
    const double p = std::max(distribution[static_cast<std::size_t>(actual)], MIN_SF_PROB_);
    const double prior = m_ClassPriors_ && static_cast<std::size_t>(actual) < m_ClassPriors_->size()
                             ? (*m_ClassPriors_)[static_cast<std::size_t>(actual)] / m_ClassPriorsSum_
                             : MISSING;
    // The prior must stay the first argument: a comparison with NaN is false, so std::max returns
    // a missing prior as it is, while the reverse order would turn it into the floor value.
    const double q = std::max(prior, MIN_SF_PROB_);
    // Information gained over the prior, in bits. Raising the actual class from q = 0.25 to p =
    // 0.5 adds -1 - (-2) = 1 bit. Falling from 0.5 to 0.25 is measured on the complements:
    // log2(0.75) - log2(0.5) = 0.585 bits are taken away.
    if (p >= q) {
        m_SumKBInfo_ += (std::log2(p) - std::log2(q)) * weight;
    } else {
        m_SumKBInfo_ -= (std::log2(1 - p) - std::log2(1 - q)) * weight;
    }
    m_Entropy.add(p, q, weight);
    // The error sums compare the distribution with a 1 at the actual class and 0 elsewhere, so a
    // correct but unsure prediction still adds error.
    updateNumericScores(distribution, makeDistribution(actualValue), weight);
    cell(actual, predicted) += weight;
    (predicted == actual ? m_Correct_ : m_Incorrect_) += weight;
}

// Adds the row's weight to a histogram of margins, a margin being the probability of the actual
// class less the best of the others. It does nothing unless the bins were allocated. For {0.7,
// 0.2, 0.1} with actual class 0 the margin is 0.5, which lies at 0.75 of k_MarginResolution_.
void Evaluation::updateMargins(std::span<const double> distribution, long actualClass, double weight) {
    if (!m_MarginCounts_ || m_MarginCounts_->empty()) return;
    double best = 0.0;
    for (std::size_t i = 0; i < distribution.size(); ++i)
        if (static_cast<long>(i) != actualClass && distribution[i] > best) best = distribution[i];
    const double own = static_cast<std::size_t>(actualClass) < distribution.size()
                           ? distribution[static_cast<std::size_t>(actualClass)]
                           : 0.0;
    const double margin = own - best;
    // Distributions that do not sum to 1 can leave [-1, 1]; their margins go to the end bins.
    const double position = static_cast<double>(k_MarginResolution_) * ((margin + 1.0) * 0.5);
    const long last = static_cast<long>(m_MarginCounts_->size()) - 1;
    // NaN is tested first because std::clamp would pass it through, and converting NaN to long is
    // undefined.
    const long bin =
        std::isnan(position) ? 0 : static_cast<long>(std::clamp(position, 0.0, static_cast<double>(last)));
    (*m_MarginCounts_)[static_cast<std::size_t>(bin)] += weight;
}

// Adds one row's errors, averaged over the classes, and the errors the class priors alone would
// have made. Predicted {0.7, 0.3} against actual {1, 0} has differences -0.3 and 0.3: the absolute
// error is 0.6 / 2 = 0.3 and the squared error 0.18 / 2 = 0.09, each times the row's weight.
void Evaluation::updateNumericScores(std::span<const double> predicted, std::span<const double> actual,
                                     double weight) {
    double diffSum = 0, absSum = 0, priorAbsSum = 0;
    ScaledSquares sqrSum, priorSqrSum;
    const std::size_t n =
        std::min({predicted.size(), actual.size(), static_cast<std::size_t>(m_NumClasses_)});
    for (std::size_t i = 0; i < n; ++i) {
        const double diff = predicted[i] - actual[i];
        diffSum += diff;
        absSum += std::fabs(diff);
        sqrSum.add(diff, 1.0);
        const double prior =
            m_ClassPriors_ && i < m_ClassPriors_->size() ? (*m_ClassPriors_)[i] / m_ClassPriorsSum_ : MISSING;
        const double priorDiff = prior - actual[i];
        priorAbsSum += std::fabs(priorDiff);
        priorSqrSum.add(priorDiff, 1.0);
    }
    const double k = static_cast<double>(m_NumClasses_);
    m_SumErr_ += weight * diffSum / k;
    m_SumAbsErr_ += weight * absSum / k;
    // The row's sum is handed over together with its unit. Writing it out as a plain number first
    // could overflow, which the units are there to prevent.
    m_SumSqrErr_.addInUnits(weight * sqrSum.sum / k, sqrSum.unit);
    m_SumPriorAbsErr_ += weight * priorAbsSum / k;
    m_SumPriorSqrErr_.addInUnits(weight * priorSqrSum.sum / k, priorSqrSum.unit);
}

// Adds w * x * x to a total held as sum * 2^(2 * unit). The value is split so that its scaled size
// lies in [1, 2): 12 has u = 3 and s = 1.5, and 2.25 * 2^6 = 144.
void Evaluation::ScaledSquares::add(double x, double w) {
    if (!std::isfinite(x)) {
        sum += w * x * x;  // no number or infinite, as the plain sum would be
        return;
    }
    // Zero adds nothing, and ilogb(0) is a special value that could not serve as a unit.
    if (x == 0) return;
    const int u = std::ilogb(x);
    const double s = std::ldexp(x, -u);
    addInUnits(w * s * s, u);
}

// Adds s, counted in units of 2^(2 * u). The unit only grows, so earlier content is scaled down,
// never up. With 144 held as 2.25 in unit 3, adding 40 (1.5625 in unit 5) rescales the sum to
// 0.140625; the total 1.703125 * 1024 is 1744 = 144 + 1600.
void Evaluation::ScaledSquares::addInUnits(double s, int u) {
    if (!std::isfinite(s)) {
        sum += s;
        return;
    }
    if (s == 0) return;
    if (!unitSet) {
        // ldexp leaves zero, infinity and NaN unchanged, so a non-finite value added before the
        // first unit was taken still marks the sum.
        sum = std::ldexp(sum, -2 * u);
        unit = u;
        unitSet = true;
    } else if (u > unit) {
        sum = std::ldexp(sum, 2 * (unit - u));
        unit = u;
    }
    // The unit is now at least u, so the shift is zero or downwards and cannot overflow. An addend
    // too small to register beside the sum fades to 0.
    sum += std::ldexp(s, 2 * (u - unit));
}

// Books one row for a numeric class. A missing actual value counts in m_MissingClass_ alone; a
// missing prediction counts in m_WithClass_ and m_Unclassified_ and stays out of the sums. Hence
// m_WithClass_ - m_Unclassified_ is the weight the sums stand for, which centredSums relies on.
void Evaluation::updateStatsForPredictor(double predicted, const Instance& row) {
    const double weight = row.weight();
    const double actual = row.classValue();
    if (std::isnan(actual)) {
        m_MissingClass_ += weight;
        return;
    }
    m_WithClass_ += weight;
    if (std::isnan(predicted)) {
        m_Unclassified_ += weight;
        return;
    }
    m_SumClass_ += weight * actual;
    m_SumSqrClass_ += weight * actual * actual;
    m_SumClassPredicted_ += weight * actual * predicted;
    m_SumPredicted_ += weight * predicted;
    m_SumSqrPredicted_ += weight * predicted * predicted;
    // The same pairs go into the plain sums above and the co-moments here. Adding to one without
    // the other would make their weights differ and send centredSums to its plain formulas.
    m_CoMoments_.add(actual, predicted, weight);
    // Both estimators are handed to m_Entropy next, so a missing one is dealt with here, at the
    // first row that needs it.
    if (!m_ErrorEstimator_) setNumericPriorsFromBuffer();
    m_Entropy.addNumeric(m_PriorErrorEstimator_, m_ErrorEstimator_, predicted - actual, actual, weight,
                         MIN_SF_PROB_);
    updateNumericScores(makeDistribution(predicted), makeDistribution(actual), weight);
}

// ---- Metrics
// -----------------------------------------------------------------------------------------------

double Evaluation::errorRate() const {
    // A numeric class has no share of wrong rows, so its root mean squared error stands in. For a
    // nominal class without costs, unclassified rows are in the divisor only: 10 rows with 2 wrong
    // and 1 unclassified give 0.2.
    if (!m_ClassIsNominal_) return rootMeanSquaredError();
    return m_CostMatrix_ ? avgCost() : m_Incorrect_ / m_WithClass_;
}

// Agreement beyond what the row and column totals would give by chance. For {{40, 10}, {20, 30}}
// the observed share is 0.7 and the chance share 0.5 * 0.6 + 0.5 * 0.4 = 0.5, so kappa is 0.2 /
// 0.5 = 0.4.
double Evaluation::kappa() const {
    const long k = m_NumClasses_;
    if (m_ConfusionMatrix_.empty()) return 1.0;
    std::vector<double> rowSums(static_cast<std::size_t>(k), 0.0),
        columnSums(static_cast<std::size_t>(k), 0.0);
    double total = 0.0, diagonal = 0.0;
    for (long i = 0; i < k; ++i) {
        for (long j = 0; j < k; ++j) {
            const double c = confusionCell(i, j);
            rowSums[static_cast<std::size_t>(i)] += c;
            columnSums[static_cast<std::size_t>(j)] += c;
            total += c;
        }
        diagonal += confusionCell(i, i);
    }
    // Shares of the total rather than products of totals: weights of any uniform scale give one kappa.
    double chance = 0.0;
    for (long i = 0; i < k; ++i)
        chance += (rowSums[static_cast<std::size_t>(i)] / total) *
                  (columnSums[static_cast<std::size_t>(i)] / total);
    // Rows that all lie in one diagonal cell have a chance share of 1 and would divide by 0; the
    // answer is then 1. A matrix without weight makes chance NaN, fails the comparison and ends
    // there too.
    if (chance < 1) return (diagonal / total - chance) / (1 - chance);
    return 1.0;
}

void Evaluation::CoMoments::raiseUnits(int actualUnit, int predictedUnit) {
    // One side's mean and square sum, and the cross sum they share, taken into a larger unit. Every value so
    // far 0 holds nothing in the old unit: the unit is simply taken.
    const auto raise = [this](double& mean, double& square, int& unit, int newUnit) {
        if (mean == 0 && square == 0) {
            unit = newUnit;
        } else if (newUnit > unit) {
            // f is negative. The square sum holds the unit twice and shifts by 2 * f; the cross
            // sum holds one unit of each side and shifts by f here and by the other side's f in
            // the second call. Going from unit 0 to 2, a mean of 3 becomes 0.75.
            const int f = unit - newUnit;
            mean = std::ldexp(mean, f);
            square = std::ldexp(square, 2 * f);
            cross = std::ldexp(cross, f);
            unit = newUnit;
        }
    };
    raise(meanActual, actual, unitActual, actualUnit);
    raise(meanPredicted, predicted, unitPredicted, predictedUnit);
}

// Updates the weighted means and centred sums by one pair, without keeping the rows. A weight that
// is 0, negative or NaN is ignored. Adding (1, 2) and then (3, 6) with weight 1 leaves 0.5 in each
// sum; with units 1 and 2 these stand for 2, 8 and 4.
void Evaluation::CoMoments::add(double actualValue, double predictedValue, double w) {
    if (!(w > 0)) return;
    // Zero and non-finite values have no usable exponent, so they keep the unit already in force.
    const auto unitOf = [](double x, int current) {
        return std::isfinite(x) && x != 0 ? std::ilogb(x) : current;
    };
    raiseUnits(unitOf(actualValue, unitActual), unitOf(predictedValue, unitPredicted));
    const double a = std::ldexp(actualValue, -unitActual), p = std::ldexp(predictedValue, -unitPredicted);
    weight += w;
    const double da = a - meanActual, dp = p - meanPredicted;
    meanActual += da * (w / weight);
    meanPredicted += dp * (w / weight);
    // Each product takes one deviation from the old mean and one from the new. That pairing makes
    // the update exact, so the means have to move between computing da, dp and these lines.
    actual += w * da * (a - meanActual);
    predicted += w * dp * (p - meanPredicted);
    cross += w * da * (p - meanPredicted);
}

// Joins two sets as if their rows had been added to one. The term with f accounts for the distance
// between the two means: {1, 3} with {5} has 2 + 0 + 3 * 3 * (2 * 1 / 3) = 8, the centred sum of
// all three values.
void Evaluation::CoMoments::merge(const CoMoments& given) {
    if (!(given.weight > 0)) return;
    if (!(weight > 0)) {
        *this = given;
        return;
    }
    // Both in the larger units.
    CoMoments other = given;
    // Both sides have to be in the same units before they are added. The given set is const, so
    // its copy is raised.
    other.raiseUnits(std::max(unitActual, given.unitActual), std::max(unitPredicted, given.unitPredicted));
    raiseUnits(other.unitActual, other.unitPredicted);
    const double total = weight + other.weight, f = weight * other.weight / total;
    const double da = other.meanActual - meanActual, dp = other.meanPredicted - meanPredicted;
    actual += other.actual + da * da * f;
    predicted += other.predicted + dp * dp * f;
    cross += other.cross + da * dp * f;
    meanActual += da * (other.weight / total);
    meanPredicted += dp * (other.weight / total);
    weight = total;
}

// Centred sums of actual, predicted and their product for a divisor w, which may include rows that
// had no prediction.
Evaluation::CentredSums Evaluation::centredSums(double w) const {
    const CoMoments& c = m_CoMoments_;
    const double summed = m_WithClass_ - m_Unclassified_;
    // The co-moments are used only when their weight matches that of the plain sums, within 1e-12
    // relative, or absolute below a weight of 1. Otherwise they do not cover the same rows, and
    // the textbook formulas on the plain sums answer instead.
    if (!(c.weight > 0) || std::fabs(c.weight - summed) > 1e-12 * std::max(1.0, std::fabs(summed)))
        return {m_SumSqrClass_ - m_SumClass_ * (m_SumClass_ / w),
                m_SumSqrPredicted_ - m_SumPredicted_ * (m_SumPredicted_ / w),
                m_SumClassPredicted_ - m_SumClass_ * (m_SumPredicted_ / w)};
    // S_aa - S_a^2 / w = C_aa + S_a^2 (1 / W - 1 / w), W the weight of the summed rows: the second term is 0
    // unless rows without a prediction count in w. It is taken as (S_a / W) (S_a / w) (w - W), whose factors
    // stay finite whatever the scale of the weights, in the co-moments' units.
    if (w == c.weight) return {c.actual, c.predicted, c.cross, c.unitActual, c.unitPredicted};
    // For example, x = y = 16 with W = 8 and w = 10 give 2 * 1.6 * 2 = 6.4, the same as 256 * (1/8
    // - 1/10).
    const auto extra = [&](double x, double y) { return (x / c.weight) * (y / w) * (w - c.weight); };
    const double a = std::ldexp(m_SumClass_, -c.unitActual), p = std::ldexp(m_SumPredicted_, -c.unitPredicted);
    return {c.actual + extra(a, a), c.predicted + extra(p, p), c.cross + extra(a, p), c.unitActual,
            c.unitPredicted};
}

double Evaluation::correlationCoefficient() const {
    if (m_ClassIsNominal_) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kCorrelationNominal);
        return 0.0;
    }
    const CentredSums c = centredSums(m_WithClass_);
    // Each root apart: the product of the two sums overflows or underflows when the weights are huge or tiny.
    if (!(c.actual > 0 && c.predicted > 0)) return 0.0;
    // The units need no undoing: the cross sum holds one of each side, and each root holds one of
    // its own, so they cancel.
    return c.cross / std::sqrt(c.actual) / std::sqrt(c.predicted);
}

double Evaluation::meanPriorAbsoluteError() const {
    return m_NoPriors_ ? MISSING : m_SumPriorAbsErr_ / m_WithClass_;
}

// 100 means no better than predicting from the priors: a mean error of 0.2 against a prior error
// of 0.4 gives 50.
double Evaluation::relativeAbsoluteError() const {
    return m_NoPriors_ ? MISSING : 100 * meanAbsoluteError() / meanPriorAbsoluteError();
}

double Evaluation::rootMeanSquaredError() const {
    return m_SumSqrErr_.rootOver(m_WithClass_);
}

double Evaluation::rootMeanPriorSquaredError() const {
    return m_NoPriors_ ? MISSING : m_SumPriorSqrErr_.rootOver(m_WithClass_);
}

double Evaluation::rootRelativeSquaredError() const {
    // The ratio of the two sums of squares, without forming either.
    return m_NoPriors_ ? MISSING
                       : 100 * std::sqrt(m_SumSqrErr_.over(m_SumPriorSqrErr_.sum, m_SumPriorSqrErr_.unit));
}

// Entropy of the class priors in bits; counts of 1 and 3 give 0.5 + 0.311 = 0.811. Priors have to
// be above 0, since 0 * log2(0) is NaN.
double Evaluation::priorEntropy() const {
    if (!m_ClassIsNominal_) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kEntropyNumeric);
        return 0.0;
    }
    if (m_NoPriors_) return MISSING;
    if (!m_ClassPriors_) return 0.0;
    double entropy = 0.0;
    for (double prior : *m_ClassPriors_) {
        const double p = prior / m_ClassPriorsSum_;
        entropy -= p * std::log2(p);
    }
    return entropy;
}

double Evaluation::KBInformation() const {
    if (!m_ClassIsNominal_) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kKBNumeric);
        return 0.0;
    }
    return m_NoPriors_ ? MISSING : m_SumKBInfo_;
}

double Evaluation::KBMeanInformation() const {
    if (!m_ClassIsNominal_) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kKBNumeric);
        return 0.0;
    }
    return m_NoPriors_ ? MISSING : m_SumKBInfo_ / m_WithClass_;
}

// Divides the total information over all rows, not the mean, by the entropy of one row. Ten rows
// of weight 1 gaining 0.5 bits each over a prior entropy of 1 bit give 500, so values above 100
// are normal.
double Evaluation::KBRelativeInformation() const {
    if (!m_ClassIsNominal_) {
        platform::alert(classifiermsg::kEvaluationError, classifiermsg::kKBNumeric);
        return 0.0;
    }
    return m_NoPriors_ ? MISSING : 100 * KBInformation() / priorEntropy();
}

// ---- Per-class metrics
// ---------------------------------------------------------------------------------------

double Evaluation::numTRUEPositives(long c) const {
    // Matrix rows are actual classes and columns predicted ones. In {{5, 1, 0}, {2, 6, 1}, {0, 3,
    // 4}} class 0 has 5 true positives, 1 false negative (rest of its row), 2 false positives
    // (rest of its column) and 14 true negatives, 22 in all.
    return m_ConfusionMatrix_.empty() ? 0.0 : confusionCell(c, c);
}

double Evaluation::numFALSENegatives(long c) const {
    double sum = 0.0;
    if (m_ConfusionMatrix_.empty()) return sum;
    for (long j = 0; j < m_NumClasses_; ++j)
        if (j != c) sum += confusionCell(c, j);
    return sum;
}

double Evaluation::numFALSEPositives(long c) const {
    double sum = 0.0;
    if (m_ConfusionMatrix_.empty()) return sum;
    for (long i = 0; i < m_NumClasses_; ++i)
        if (i != c) sum += confusionCell(i, c);
    return sum;
}

double Evaluation::numTRUENegatives(long c) const {
    double sum = 0.0;
    if (m_ConfusionMatrix_.empty()) return sum;
    for (long i = 0; i < m_NumClasses_; ++i)
        for (long j = 0; j < m_NumClasses_; ++j)
            if (i != c && j != c) sum += confusionCell(i, j);
    return sum;
}

namespace {

// A rate over nothing counts as 0 rather than NaN: a class that was never predicted has precision
// 0.
double rate(double numerator, double denominator) {
    return denominator == 0 ? 0.0 : numerator / denominator;
}

}  // namespace

double Evaluation::TRUEPositiveRate(long c) const {
    return rate(numTRUEPositives(c), numTRUEPositives(c) + numFALSENegatives(c));
}

double Evaluation::FALSENegativeRate(long c) const {
    return rate(numFALSENegatives(c), numTRUEPositives(c) + numFALSENegatives(c));
}

double Evaluation::FALSEPositiveRate(long c) const {
    return rate(numFALSEPositives(c), numFALSEPositives(c) + numTRUENegatives(c));
}

double Evaluation::TRUENegativeRate(long c) const {
    return rate(numTRUENegatives(c), numFALSEPositives(c) + numTRUENegatives(c));
}

double Evaluation::precision(long c) const {
    return rate(numTRUEPositives(c), numTRUEPositives(c) + numFALSEPositives(c));
}

// Harmonic mean of precision and recall, so one weak side pulls it down. Precision 5/7 and recall
// 5/6 give 0.769; both 0 give 0 instead of 0 / 0.
double Evaluation::fMeasure(long c) const {
    const double p = precision(c), r = recall(c);
    return p + r == 0 ? 0.0 : 2 * p * r / (p + r);
}

double Evaluation::matthewsCorrelationCoefficient(long c) const {
    const double tp = numTRUEPositives(c), tn = numTRUENegatives(c);
    const double fp = numFALSEPositives(c), fn = numFALSENegatives(c);
    // In shares of the total so that weights of any uniform scale neither overflow nor underflow.
    const double total = tp + tn + fp + fn;
    if (!(total > 0)) return 0.0;
    // Dividing all four counts by the total leaves the result unchanged, since the numerator and
    // the root both shrink by its square. Counts of 5, 14, 2 and 1 give 68 / sqrt(10080) = 0.677.
    const double a = tp / total, b = tn / total, p = fp / total, n = fn / total;
    const double denominator = (a + p) * (a + n) * (b + p) * (b + n);
    return denominator == 0 ? 0.0 : (a * b - p * n) / std::sqrt(denominator);
}

// Needs rows that went through evaluateModelOnceAndRecordPredictionArray; without recorded
// predictions, or without a curve for this class, the area is MISSING.
double Evaluation::areaUnderROC(long c) const {
    if (!m_Predictions_) return MISSING;
    const auto points = ThresholdCurve::getCurvePoints(*m_Predictions_, c);
    return points ? ThresholdCurve::rocArea(*points) : MISSING;
}

double Evaluation::areaUnderPRC(long c) const {
    if (!m_Predictions_) return MISSING;
    const auto points = ThresholdCurve::getCurvePoints(*m_Predictions_, c);
    return points ? ThresholdCurve::prcArea(*points) : MISSING;
}

// Averages the class areas by the weight of classified rows in each actual class: areas 0.9 and
// 0.6 on weights 30 and 10 give 33 / 40 = 0.825. A class without an area still adds its weight to
// the divisor. No weight at all gives NaN.
double Evaluation::classWeightedArea(bool roc) const {
    double weighted = 0.0, total = 0.0;
    for (long c = 0; c < m_NumClasses_; ++c) {
        double count = 0.0;
        if (!m_ConfusionMatrix_.empty())
            for (long j = 0; j < m_NumClasses_; ++j) count += confusionCell(c, j);
        total += count;
        const double area = roc ? areaUnderROC(c) : areaUnderPRC(c);
        if (!std::isnan(area)) weighted += area * count;
    }
    return weighted / total;
}

double Evaluation::weightedAreaUnderROC() const {
    return classWeightedArea(true);
}

double Evaluation::weightedAreaUnderPRC() const {
    return classWeightedArea(false);
}

// Exact comparison without tolerance, so the same rows added in another order may differ in the
// last bits. A NaN in a compared sum makes the result false, even against itself. Prior errors,
// entropy, margins and recorded predictions are not compared.
bool Evaluation::equals(const Evaluation& other) const {
    // Both arrays have to list the fields in the same order, since they are compared position by
    // position.
    const double mine[] = {m_Incorrect_,        m_Correct_,     m_Unclassified_, m_MissingClass_,
                           m_WithClass_,        m_SumErr_,      m_SumAbsErr_,    m_SumSqrErr_.value(),
                           m_SumClass_,         m_SumSqrClass_, m_SumPredicted_, m_SumSqrPredicted_,
                           m_SumClassPredicted_};
    const double theirs[] = {other.m_Incorrect_,        other.m_Correct_,      other.m_Unclassified_,
                             other.m_MissingClass_,     other.m_WithClass_,    other.m_SumErr_,
                             other.m_SumAbsErr_,        other.m_SumSqrErr_.value(), other.m_SumClass_,
                             other.m_SumSqrClass_,      other.m_SumPredicted_, other.m_SumSqrPredicted_,
                             other.m_SumClassPredicted_};
    if (m_ClassIsNominal_ != other.m_ClassIsNominal_ || m_NumClasses_ != other.m_NumClasses_) return false;
    for (std::size_t i = 0; i < std::size(mine); ++i)
        if (!(mine[i] == theirs[i])) return false;
    return !m_ClassIsNominal_ || m_ConfusionMatrix_ == other.m_ConfusionMatrix_;
}

}  // namespace norvatek
