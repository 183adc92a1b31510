/*
 * Routes each weighted observation to the discrete estimator of its given symbol, so the
 * sub-estimators together form a table of conditional counts.
 */
#include "classifiers/framework/DDConditionalEstimator.h"

namespace norvatek {

void DDConditionalEstimator::ddConditionalEstimator(long numSymbols, long numCondSymbols, bool laplace) {
    m_Estimators.clear();
    for (long i = 0; i < numCondSymbols; ++i)
        m_Estimators.push_back(std::make_shared<DiscreteEstimator>(numSymbols, laplace));
}

void DDConditionalEstimator::addValue(double data, double given, double weight) {
    // When at() yields no estimator for the given symbol, the observation is dropped and the
    // counts stay as they were.
    if (const auto estimator = at(m_Estimators, given)) estimator->addValue(data, weight);
}

std::string DDConditionalEstimator::toString() const {
    return subEstimatorsText("Discrete Domain Conditional Estimator.  %ld  sub-estimators: \n",
                             "Sub-estimator %ld: %@", m_Estimators);
}

}  // namespace norvatek
