/*
 * Models numeric given values with one normal estimator per data symbol, the roles of data and
 * given being swapped on entry.
 */
#include "classifiers/framework/DNConditionalEstimator.h"

namespace norvatek {

void DNConditionalEstimator::dnConditionalEstimator(long numSymbols, double precision) {
    m_Estimators.clear();
    for (long i = 0; i < numSymbols; ++i)
        m_Estimators.push_back(std::make_shared<NormalEstimator>(precision));
    // Rebuilt with the same symbol count as the list above, since getEstimator combines the two
    // symbol by symbol.
    m_Weights.discreteEstimator(numSymbols, true);
}

void DNConditionalEstimator::addValue(double data, double given, double weight) {
    const auto estimator = at(m_Estimators, data);
    if (!estimator) return;
    // The given value trains the normal estimator, while the data symbol only selects it and gains
    // weight below.
    estimator->addValue(given, weight);
    m_Weights.addValue(data, weight);
}

std::string DNConditionalEstimator::toString() const {
    return subEstimatorsText("Discrete Domain Conditional Upon Numeric Estimator.  %ld  sub-estimators: \n",
                             "Sub-estimator %ld : %@", m_Estimators) +
           "Weights of each estimator by " + m_Weights.toString();
}

}  // namespace norvatek
