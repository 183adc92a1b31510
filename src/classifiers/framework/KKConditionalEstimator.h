#pragma once
// Numeric data given a numeric value: two-dimensional kernels on the (data, given) precision grid. For a
// given value it hands out a kernel estimator of the data values in which each stored pair weighs its
// weight times the normal interval mass of its given value around the one asked for.

#include "classifiers/framework/ConditionalEstimator.h"

#include <vector>

namespace norvatek {

class KKConditionalEstimator : public ConditionalEstimator {
public:
    // Starts without pairs on a grid of that precision.
    void kkConditionalEstimator(double precision);

    // The position of the pair (given, data), else where it would be inserted (pairs are ordered by
    // given value, then by data value).
    long findNearestPair(double given, double data) const;
    double round(double x) const;

    // Both values are snapped to the grid; a pair already stored gains the weight. Missing values are
    // not added.
    void addValue(double data, double given, double weight) override;
    // A new kernel estimator for the given value.
    std::shared_ptr<Estimator> getEstimator(double given) override;
    std::string toString() const override;

    long numPairs() const { return m_NumValues; }
    const std::vector<double>& values() const { return m_Values; }
    const std::vector<double>& condValues() const { return m_CondValues; }
    const std::vector<double>& weights() const { return m_Weights; }
    double standardDev() const { return m_StandardDev; }
    bool allWeightsOne() const { return m_AllWeightsOne; }

private:
    std::vector<double> m_Values;
    std::vector<double> m_CondValues;
    std::vector<double> m_Weights;
    long m_NumValues = 0;
    double m_SumOfWeights = 0.0;
    double m_StandardDev = 0.0;
    bool m_AllWeightsOne = true;
    double m_Precision = 0.0;
};

// The position of the pair (given, data) in lists ordered by given value, then by data value, or where
// it would be inserted.
long findPairPosition(const std::vector<double>& condValues, const std::vector<double>& values, double given,
                      double data);

}  // namespace norvatek
