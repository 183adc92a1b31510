#pragma once
// Numeric data given a numeric value: a bivariate normal fitted to the weighted pairs. For a given value
// it hands out a Mahalanobis estimator of the data value. The covariance is computed on demand and kept
// until the next pair is added; with a total weight of 1 or less there is no covariance to invert and
// every probability is 0. It is itself an estimator (options, archive); its archive carries the pairs.

#include "classifiers/framework/ConditionalEstimator.h"
#include "matrix/Matrix.h"

#include <optional>
#include <vector>

namespace norvatek {

class NNConditionalEstimator : public Estimator, public ConditionalEstimator {
public:
    static constexpr double TWO_PI = 6.283185307179586;

    using ConditionalEstimator::addValue;
    using ConditionalEstimator::getProbability;
    using Estimator::addValue;
    using Estimator::getProbability;

    std::string className() const override { return "NNConditionalEstimator"; }

    long findNearestPair(double given, double data) const;
    // Missing values are not added.
    void addValue(double data, double given, double weight) override;
    // Weighted means of both values and their weighted covariance (divisor: total weight - 1).
    void calculateCovariance() const;
    std::shared_ptr<Estimator> getEstimator(double given) override;
    // exp(x^2 / (-2 variance)) / sqrt(2 pi variance).
    double normalKernel(double x, double variance) const;
    std::string toString() const override;

    double valueMean() const { return m_ValueMean; }
    double condMean() const { return m_CondMean; }
    // The covariance, computed first when an addition dropped it.
    const Matrix& covariance() const;

    // Keyed archive: the base keys, "Values", "CondValues", "Weights", "SumOfWeights", "AllWeightsOne".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool isKindOfMyClass(const Estimator& other) const override {
        return dynamic_cast<const NNConditionalEstimator*>(&other) != nullptr;
    }

private:
    std::vector<double> m_Values;
    std::vector<double> m_CondValues;
    std::vector<double> m_Weights;
    double m_SumOfWeights = 0.0;
    mutable double m_CondMean = 0.0;
    mutable double m_ValueMean = 0.0;
    // Nothing after an addition; a matrix without rows while there is nothing to estimate from.
    mutable std::optional<Matrix> m_Covariance = Matrix();
    bool m_AllWeightsOne = true;
};

}  // namespace norvatek
