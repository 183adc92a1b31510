#pragma once
// Discrete data given a numeric value: one normal estimator of the given values per data symbol and a
// Laplace-corrected weight per data symbol, combined by Bayes' rule into a discrete estimator for each given
// value.

#include "classifiers/framework/ConditionalEstimator.h"
#include "classifiers/framework/DiscreteEstimator.h"
#include "classifiers/framework/NormalEstimator.h"

namespace norvatek {

class DNConditionalEstimator : public ConditionalEstimator {
public:
    // numSymbols sub-estimators of that precision; symbol weights start at 1 each.
    void dnConditionalEstimator(long numSymbols, double precision);

    void addValue(double data, double given, double weight) override;
    // A new discrete estimator: symbol i weighs P(i) p_i(given).
    std::shared_ptr<Estimator> getEstimator(double given) override {
        return bayesRule(m_Estimators, m_Weights, given);
    }
    std::string toString() const override;

private:
    std::vector<std::shared_ptr<NormalEstimator>> m_Estimators;
    DiscreteEstimator m_Weights;
};

}  // namespace norvatek
