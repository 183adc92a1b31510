/*
 * Routes each weighted data value to the kernel estimator at its given symbol's index, so
 * kdConditionalEstimator must size the list before values arrive.
 */
#include "classifiers/framework/KDConditionalEstimator.h"

namespace norvatek {

void KDConditionalEstimator::kdConditionalEstimator(long numCondSymbols, double precision) {
    // Dropping the old estimators makes a second call start over instead of appending.
    m_Estimators.clear();
    for (long i = 0; i < numCondSymbols; ++i)
        m_Estimators.push_back(std::make_shared<KernelEstimator>(precision));
}

void KDConditionalEstimator::addValue(double data, double given, double weight) {
    // A value whose symbol yields no estimator is silently ignored.
    if (const auto estimator = at(m_Estimators, given)) estimator->addValue(data, weight);
}

std::string KDConditionalEstimator::toString() const {
    return subEstimatorsText("Kernel Domain Conditional Estimator.  %ld  sub-estimators: \n",
                             "Sub-estimator %ld : %@", m_Estimators);
}

}  // namespace norvatek
