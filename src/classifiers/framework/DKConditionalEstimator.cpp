/*
 * Keeps one kernel estimator of the given values per data symbol, beside a discrete estimator
 * holding the symbols' own weights.
 */
#include "classifiers/framework/DKConditionalEstimator.h"

namespace norvatek {

void DKConditionalEstimator::dkConditionalEstimator(long numSymbols, double precision) {
    m_Estimators.clear();
    for (long i = 0; i < numSymbols; ++i)
        m_Estimators.push_back(std::make_shared<KernelEstimator>(precision));
    // The Laplace start gives 3 symbols a weight of 1 each, so an unseen symbol holds 1/3 rather
    // than 0.
    m_Weights.discreteEstimator(numSymbols, true);
}

void DKConditionalEstimator::addValue(double data, double given, double weight) {
    const auto estimator = at(m_Estimators, data);
    // Returning before either update keeps kernels and symbol weights in step.
    if (!estimator) return;
    estimator->addValue(given, weight);
    m_Weights.addValue(data, weight);
}

std::string DKConditionalEstimator::toString() const {
    return subEstimatorsText("Discrete Kernel Domain Conditional Estimator.  %ld  sub-estimators: \n",
                             "Sub-estimator %ld : %@", m_Estimators) +
           "Weights of each estimator by " + m_Weights.toString();
}

}  // namespace norvatek
