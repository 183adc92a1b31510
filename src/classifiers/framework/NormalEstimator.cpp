#include "classifiers/framework/NormalEstimator.h"

#include "data/core/Utilities.h"
#include "platform/KeyedArchive.h"
#include "platform/Text.h"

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
    return Utilities::normalProbability((x - m_Mean + half) / m_StandardDev) -
           Utilities::normalProbability((x - m_Mean - half) / m_StandardDev);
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
