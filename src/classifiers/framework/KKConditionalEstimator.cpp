/*
 * Estimates numeric data given a numeric condition by keeping weighted (given, data) pairs and
 * weighing them by closeness when asked. addValue rounds each pair and files it in three parallel
 * arrays, sorted by condition and then by data, which findPairPosition relies on. getEstimator
 * turns the stored pairs into a kernel estimator for one condition. kkConditionalEstimator sets
 * the precision and empties everything, so it comes before any value.
 */
#include "classifiers/framework/KKConditionalEstimator.h"

#include "classifiers/framework/Estimator.h"

#include "classifiers/framework/KernelEstimator.h"
#include "classifiers/framework/NormalEstimator.h"
#include "classifiers/framework/PlainNumber.h"
#include "data/core/Utilities.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

// Binary search for the first pair not below (given, data), which is also the insertion point.
// With pairs (1,3), (1,5), (2,4), searching (1,4) returns 1; a pair above all others returns the
// size.
long findPairPosition(const std::vector<double>& condValues, const std::vector<double>& values, double given,
                      double data) {
    std::size_t low = 0, high = condValues.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        const bool below =
            condValues[middle] < given || (condValues[middle] == given && values[middle] < data);
        if (below) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return static_cast<long>(low);
}

void KKConditionalEstimator::kkConditionalEstimator(double precision) {
    m_Values.clear();
    m_CondValues.clear();
    m_Weights.clear();
    m_Values.reserve(50);
    m_CondValues.reserve(50);
    m_Weights.reserve(50);
    m_NumValues = 0;
    m_SumOfWeights = 0.0;
    m_StandardDev = 0.0;
    m_AllWeightsOne = true;
    m_Precision = precision;
}

long KKConditionalEstimator::findNearestPair(double given, double data) const {
    return findPairPosition(m_CondValues, m_Values, given, data);
}

double KKConditionalEstimator::round(double x) const {
    return Estimator::roundToPrecision(x, m_Precision);
}

void KKConditionalEstimator::addValue(double data, double given, double weight) {
    // A NaN compares false with everything and would break the sort order.
    if (std::isnan(data) || std::isnan(given) || std::isnan(weight)) return;
    // Rounding before the search lets the exact comparison below recognise repeated pairs.
    const double x = round(data);
    const double g = round(given);
    const auto i = static_cast<std::size_t>(findNearestPair(g, x));
    if (i < m_Values.size() && m_CondValues[i] == g && m_Values[i] == x) {
        m_Weights[i] += weight;
        // Two additions of weight 1 leave a weight of 2, so toString must print weights from now
        // on.
        m_AllWeightsOne = false;
    } else {
        const auto at = static_cast<std::ptrdiff_t>(i);
        m_Values.insert(m_Values.begin() + at, x);
        m_CondValues.insert(m_CondValues.begin() + at, g);
        m_Weights.insert(m_Weights.begin() + at, weight);
        ++m_NumValues;
        if (weight != 1.0) m_AllWeightsOne = false;
    }
    m_SumOfWeights += weight;
    // Sorting puts the smallest condition in front and the largest at the back. A range of 4 with
    // total weight 4 gives 2; a single condition gives 0, so a sixth of the precision applies.
    const double range = m_CondValues.back() - m_CondValues.front();
    m_StandardDev = std::max(m_Precision / 6.0, range / std::sqrt(m_SumOfWeights));
}

std::shared_ptr<Estimator> KKConditionalEstimator::getEstimator(double given) {
    auto result = std::make_shared<KernelEstimator>(m_Precision);
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        // The normal estimator's mass, which keeps its digits for narrow intervals and in both tails.
        const double mass = NormalEstimator::intervalMass(m_CondValues[i] - given, m_Precision, m_StandardDev);
        // Pairs whose condition lies near the given one count more, in proportion to their stored
        // weight.
        result->addValue(m_Values[i], m_Weights[i] * mass);
    }
    return result;
}

std::string KKConditionalEstimator::toString() const {
    std::string text = platform::stringWithFormat(
        "KK Conditional Estimator. %ld Normal Kernels:\n StandardDev = %@ \nMeans =", m_NumValues,
        Utilities::doubleToString(m_StandardDev, 4, 2));
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        text +=
            platform::stringWithFormat(" (%@, %@)", plainNumber(m_Values[i]), plainNumber(m_CondValues[i]));
        if (!m_AllWeightsOne) text += "w= " + plainNumber(m_Weights[i]);
    }
    return text;
}

}  // namespace norvatek
