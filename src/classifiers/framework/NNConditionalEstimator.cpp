/*
 * Collects weighted pairs in three parallel vectors and fits a bivariate normal to them on demand.
 * Adding a pair drops the cached covariance, and covariance() refits both it and the two means at
 * the next use. The means are therefore current only after that call, which getEstimator and
 * toString make first. The archive carries the pairs but not the fit, which is rebuilt on loading.
 */
#include "classifiers/framework/NNConditionalEstimator.h"

#include "classifiers/framework/KKConditionalEstimator.h"
#include "classifiers/framework/MahalanobisEstimator.h"
#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

long NNConditionalEstimator::findNearestPair(double given, double data) const {
    return findPairPosition(m_CondValues, m_Values, given, data);
}

void NNConditionalEstimator::addValue(double data, double given, double weight) {
    if (std::isnan(data) || std::isnan(given) || std::isnan(weight)) return;
    // The position found is also the insertion point, so all three vectors must insert there to
    // keep each pair and its weight at one index.
    const auto i = static_cast<std::size_t>(findNearestPair(given, data));
    // Only an exact match is merged: adding the same pair twice with weight 1 leaves one entry of
    // weight 2. The size test comes first because the position may be past the end.
    if (i < m_Values.size() && m_CondValues[i] == given && m_Values[i] == data) {
        m_Weights[i] += weight;
        m_AllWeightsOne = false;
    } else {
        const auto at = static_cast<std::ptrdiff_t>(i);
        m_Values.insert(m_Values.begin() + at, data);
        m_CondValues.insert(m_CondValues.begin() + at, given);
        m_Weights.insert(m_Weights.begin() + at, weight);
        if (weight != 1.0) m_AllWeightsOne = false;
    }
    m_SumOfWeights += weight;
    m_Covariance.reset();
}

void NNConditionalEstimator::calculateCovariance() const {
    const double w = m_SumOfWeights;
    double sumValues = 0.0, sumCond = 0.0;
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        sumValues += m_Weights[i] * m_Values[i];
        sumCond += m_Weights[i] * m_CondValues[i];
    }
    m_ValueMean = w > 0.0 ? sumValues / w : 0.0;
    m_CondMean = w > 0.0 ? sumCond / w : 0.0;
    // The divisor w - 1 would be 0 or negative here. The empty matrix still counts as a cached
    // result, so it is not recomputed at each call.
    if (!(w > 1.0)) {
        m_Covariance = Matrix();
        return;
    }
    double xx = 0.0, xg = 0.0, gg = 0.0;
    for (std::size_t i = 0; i < m_Values.size(); ++i) {
        const double dx = m_Values[i] - m_ValueMean;
        const double dg = m_CondValues[i] - m_CondMean;
        xx += m_Weights[i] * dx * dx;
        xg += m_Weights[i] * dx * dg;
        gg += m_Weights[i] * dg * dg;
    }
    // Index 0 is the data value, 1 the given value. Data 2 and 6 at given 1 and 3, each of weight
    // 1, have means 4 and 2 and sums 8, 4 and 2; divided by 2 - 1 they give rows (8, 4) and (4,
    // 2).
    Matrix covariance(2, 2);
    covariance.set(0, 0, xx / (w - 1.0));
    covariance.set(0, 1, xg / (w - 1.0));
    covariance.set(1, 0, xg / (w - 1.0));
    covariance.set(1, 1, gg / (w - 1.0));
    m_Covariance = std::move(covariance);
}

const Matrix& NNConditionalEstimator::covariance() const {
    if (!m_Covariance) calculateCovariance();
    return *m_Covariance;
}

std::shared_ptr<Estimator> NNConditionalEstimator::getEstimator(double given) {
    // This must precede the use of the means below, which it may refresh.
    const Matrix& cov = covariance();
    auto result = std::make_shared<MahalanobisEstimator>();
    result->mahalanobisEstimator(cov, given - m_CondMean, m_ValueMean);
    return result;
}

double NNConditionalEstimator::normalKernel(double x, double variance) const {
    return std::exp(x * x / (-2.0 * variance)) / std::sqrt(variance * TWO_PI);
}

std::string NNConditionalEstimator::toString() const {
    const Matrix& cov = covariance();
    return platform::stringWithFormat(
               "NN Conditional Estimator.   %ld  data points.  Mean = %@  Conditional mean= %@    Covariance "
               "Matrix: \n",
               static_cast<long>(m_Values.size()), Utilities::doubleToString(m_ValueMean, 4, 2),
               Utilities::doubleToString(m_CondMean, 4, 2)) +
           cov.toString();
}

void NNConditionalEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Estimator::encodeWithCoder(coder);
    coder.encodeDoubles(m_Values, "Values");
    coder.encodeDoubles(m_CondValues, "CondValues");
    coder.encodeDoubles(m_Weights, "Weights");
    coder.encodeDouble(m_SumOfWeights, "SumOfWeights");
    coder.encodeBool(m_AllWeightsOne, "AllWeightsOne");
}

void NNConditionalEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    Estimator::initWithCoder(coder);
    // Pairs of finite values with their weights; the total weight is theirs, and the covariance every
    // estimate is made of is finite.
    m_Values = coder.decodeFinites("Values");
    m_CondValues = coder.decodeFinites("CondValues", m_Values.size());
    m_Weights = coder.decodeCounts("Weights", m_Values.size());
    m_SumOfWeights = coder.decodeCount("SumOfWeights");
    double sum = 0.0;
    for (double weight : m_Weights) sum += weight;
    // The total was added up in order of arrival, the sum here in stored order, so rounding may
    // differ. The tolerance is 1e-9 up to a sum of 1 and relative above: a sum of 1000 allows
    // 1e-6.
    coder.require(std::fabs(m_SumOfWeights - sum) <= 1e-9 * std::max(1.0, sum), "SumOfWeights",
                  "is not the sum of the weights");
    m_AllWeightsOne = coder.containsValueForKey("AllWeightsOne") ? coder.decodeBool("AllWeightsOne") : true;
    // Without this, covariance() would return the matrix cached before decoding, and the check
    // below would test the wrong pairs.
    m_Covariance.reset();
    const Matrix& spread = covariance();
    for (long i = 0; i < spread.getRowDimension(); ++i)
        for (long j = 0; j < spread.getColumnDimension(); ++j)
            coder.require(std::isfinite(spread.get(i, j)), "Values",
                          "hold pairs whose covariance is not finite");
}

}  // namespace norvatek
