/*
 * Keeps one normal estimator per given symbol and passes each weighted value to the one its given
 * value selects, so ndConditionalEstimator has to build the table before values are added.
 */
#include "classifiers/framework/NDConditionalEstimator.h"

#include "platform/KeyedArchive.h"

namespace norvatek {

void NDConditionalEstimator::ndConditionalEstimator(long numCondSymbols, double precision) {
    // Clearing first makes a repeated call start afresh: the old estimators go with their data. A
    // count of 0 or less leaves none.
    m_Estimators.clear();
    for (long i = 0; i < numCondSymbols; ++i)
        m_Estimators.push_back(std::make_shared<NormalEstimator>(precision));
}

void NDConditionalEstimator::addValue(double data, double given, double weight) {
    // A value whose given symbol has no estimator is dropped.
    if (const auto estimator = at(m_Estimators, given)) estimator->addValue(data, weight);
}

std::string NDConditionalEstimator::toString() const {
    return subEstimatorsText("Numeric Domain Conditional Estimator.  %ld  sub-estimators: \n",
                             "Sub-estimator %ld : %@", m_Estimators);
}

void NDConditionalEstimator::encodeWithCoder(platform::KeyedArchiver& coder) const {
    Estimator::encodeWithCoder(coder);
    coder.encodeObjects(m_Estimators, "Estimators");
}

void NDConditionalEstimator::initWithCoder(platform::KeyedUnarchiver& coder) {
    Estimator::initWithCoder(coder);
    m_Estimators = coder.decodeObjects<NormalEstimator>("Estimators");
}

}  // namespace norvatek
