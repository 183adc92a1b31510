#pragma once
// Discrete data given a discrete value: one discrete estimator of the data symbols per given symbol.

#include "classifiers/framework/ConditionalEstimator.h"
#include "classifiers/framework/DiscreteEstimator.h"

namespace norvatek {

class DDConditionalEstimator : public ConditionalEstimator {
public:
    // numCondSymbols discrete estimators over numSymbols data symbols.
    void ddConditionalEstimator(long numSymbols, long numCondSymbols, bool laplace);

    void addValue(double data, double given, double weight) override;
    // The live sub-estimator of the given symbol (later additions show in it).
    std::shared_ptr<Estimator> getEstimator(double given) override { return at(m_Estimators, given); }
    std::string toString() const override;

private:
    std::vector<std::shared_ptr<DiscreteEstimator>> m_Estimators;
};

}  // namespace norvatek
