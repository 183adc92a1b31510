#pragma once
// Numeric data given a discrete value: one kernel estimator of the data values per given symbol.

#include "classifiers/framework/ConditionalEstimator.h"
#include "classifiers/framework/KernelEstimator.h"

namespace norvatek {

class KDConditionalEstimator : public ConditionalEstimator {
public:
    // numCondSymbols kernel estimators of that precision.
    void kdConditionalEstimator(long numCondSymbols, double precision);

    void addValue(double data, double given, double weight) override;
    // The live sub-estimator of the given symbol.
    std::shared_ptr<Estimator> getEstimator(double given) override { return at(m_Estimators, given); }
    std::string toString() const override;

private:
    std::vector<std::shared_ptr<KernelEstimator>> m_Estimators;
};

}  // namespace norvatek
