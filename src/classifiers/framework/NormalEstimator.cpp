#include "classifiers/framework/NormalEstimator.h"

#include "data/core/Utilities.h"
#include "numerics/Statistics.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

void NormalEstimator::normalEstimator(double precision) {
    m_Precision = precision;
    m_StandardDev = precision / 6.0;
}

double NormalEstimator::round(double x) const {
    return std::rint(x / m_Precision) * m_Precision;
}

void NormalEstimator::addValue(double data, double weight) {
    if (weight == 0.0 || std::isnan(weight) || std::isnan(data)) return;
    const double x = round(data);
    const double previousMean = m_SumOfWeights > 0.0 ? m_SumOfValues / m_SumOfWeights : 0.0;
    m_SumOfWeights += weight;
    m_SumOfValues += x * weight;
    m_SumOfValuesSq += x * x * weight;
    if (m_SumOfWeights > 0.0) {
        m_Mean = m_SumOfValues / m_SumOfWeights;
        m_SumOfSquaredDeviations += weight * (x - previousMean) * (x - m_Mean);
        const double s = std::sqrt(std::fabs(m_SumOfSquaredDeviations) / m_SumOfWeights);
        // A spread of (numerically) zero keeps the previous width, at first precision / 6.
        if (s > 1e-10) m_StandardDev = std::max(m_Precision / 6.0, s);
    }
}

namespace {

// The largest q with sqrt(q) <= 1e-10: since the square root is correctly rounded and never decreasing,
// sqrt(q) > 1e-10 exactly when q > this bound.
double spreadBound() {
    double q = 1e-20;
    while (std::sqrt(q) > 1e-10) q = std::nextafter(q, 0.0);
    while (std::sqrt(std::nextafter(q, 1.0)) <= 1e-10) q = std::nextafter(q, 1.0);
    return q;
}

}  // namespace

void NormalEstimator::addWeightedValues(std::span<const double> data, std::span<const double> weights) {
    static const double bound = spreadBound();
    // The running sums as addValue keeps them; the spread is taken at the last step whose spread counted.
    double sumOfWeights = m_SumOfWeights, sumOfValues = m_SumOfValues, sumOfValuesSq = m_SumOfValuesSq;
    double deviations = m_SumOfSquaredDeviations, mean = m_Mean;
    double lastSpread = -1.0;
    double previousMean = sumOfWeights > 0.0 ? sumOfValues / sumOfWeights : 0.0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const double weight = weights[i];
        if (weight == 0.0 || std::isnan(weight) || std::isnan(data[i])) continue;
        const double x = round(data[i]);
        sumOfWeights += weight;
        sumOfValues += x * weight;
        sumOfValuesSq += x * x * weight;
        if (sumOfWeights > 0.0) {
            mean = sumOfValues / sumOfWeights;
            deviations += weight * (x - previousMean) * (x - mean);
            const double q = std::fabs(deviations) / sumOfWeights;
            if (q > bound) lastSpread = q;
            previousMean = mean;  // the same quotient addValue would form at the next step
        } else {
            previousMean = 0.0;
        }
    }
    m_SumOfWeights = sumOfWeights;
    m_SumOfValues = sumOfValues;
    m_SumOfValuesSq = sumOfValuesSq;
    m_SumOfSquaredDeviations = deviations;
    m_Mean = mean;
    if (lastSpread >= 0.0) m_StandardDev = std::max(m_Precision / 6.0, std::sqrt(lastSpread));
}

void NormalEstimator::aggregate(const NormalEstimator& other) {
    if (!(other.m_SumOfWeights > 0.0)) return;
    const double weights = m_SumOfWeights + other.m_SumOfWeights;
    const double delta = other.m_Mean - (m_SumOfWeights > 0.0 ? m_Mean : other.m_Mean);
    m_SumOfSquaredDeviations +=
        other.m_SumOfSquaredDeviations + delta * delta * m_SumOfWeights * other.m_SumOfWeights / weights;
    m_SumOfWeights = weights;
    m_SumOfValues += other.m_SumOfValues;
    m_SumOfValuesSq += other.m_SumOfValuesSq;
    m_Mean = m_SumOfValues / m_SumOfWeights;
    const double s = std::sqrt(std::fabs(m_SumOfSquaredDeviations) / m_SumOfWeights);
    if (s > 1e-10) m_StandardDev = std::max(m_Precision / 6.0, s);
}

double NormalEstimator::getProbability(double data) const {
    const double x = round(data);
    const double half = m_Precision / 2.0;
    // The cumulative normal of the statistics kernels, inlined: prediction evaluates it twice per
    // attribute, class and row.
    using K = Statistics::K;
    return K::ndtr((x - m_Mean + half) / m_StandardDev) - K::ndtr((x - m_Mean - half) / m_StandardDev);
}

std::string NormalEstimator::toString() const {
    return platform::stringWithFormat(
        "Normal Distribution. Mean = %@ StandardDev = %@  WeightSum = %@ Precision = %lf",
        Utilities::doubleToString(m_Mean, 4), Utilities::doubleToString(m_StandardDev, 4),
        Utilities::doubleToString(m_SumOfWeights, 4), m_Precision);
}

void NormalEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Estimator::encodeWithCoder(coder);
    coder.encodeDouble(m_SumOfWeights, "SumOfWeights");
    coder.encodeDouble(m_SumOfValues, "SumOfValues");
    coder.encodeDouble(m_SumOfValuesSq, "SumOfValuesSq");
    coder.encodeDouble(m_SumOfSquaredDeviations, "SumOfSquaredDeviations");
    coder.encodeDouble(m_Mean, "Mean");
    coder.encodeDouble(m_StandardDev, "StandardDev");
    coder.encodeDouble(m_Precision, "Precision");
}

void NormalEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    Estimator::initWithCoder(coder);
    m_SumOfWeights = coder.decodeDouble("SumOfWeights");
    m_SumOfValues = coder.decodeDouble("SumOfValues");
    m_SumOfValuesSq = coder.decodeDouble("SumOfValuesSq");
    m_SumOfSquaredDeviations = coder.decodeDouble("SumOfSquaredDeviations");
    m_Mean = coder.decodeDouble("Mean");
    m_StandardDev = coder.decodeDouble("StandardDev");
    m_Precision = coder.decodeDouble("Precision");
}

}  // namespace norvatek
