#pragma once
// A Poisson distribution of counts whose mean is the weighted mean of the values added.

#include "classifiers/framework/ConditionalEstimator.h"

namespace norvatek {

class PoissonEstimator : public ConditionalEstimator {
public:
    using ConditionalEstimator::addValue;
    using ConditionalEstimator::getProbability;

    void addValue(double data, double weight);
    double getProbability(double data) const { return poisson(data); }
    // exp(x ln lambda - lambda - ln x!); with lambda 0 all the mass lies on 0.
    double poisson(double x) const;
    // ln x!: the sum of ln k for k = 2 .. x; 0 below 2.
    static double logFac(double x);
    double lambda() const { return m_Lambda; }
    std::string toString() const override;

private:
    double m_NumValues = 0.0;
    double m_SumOfValues = 0.0;
    double m_Lambda = 0.0;
};

}  // namespace norvatek
