#include "classifiers/framework/PoissonEstimator.h"

#include "data/core/Utilities.h"
#include "platform/Text.h"

#include <cmath>

namespace norvatek {

void PoissonEstimator::addValue(double data, double weight) {
    m_NumValues += weight;
    m_SumOfValues += data * weight;
    if (m_NumValues != 0.0) m_Lambda = m_SumOfValues / m_NumValues;
}

double PoissonEstimator::logFac(double x) {
    double sum = 0.0;
    for (double k = 2.0; k <= x; k += 1.0) sum += std::log(k);
    return sum;
}

double PoissonEstimator::poisson(double x) const {
    // x ln 0 is 0 at x = 0, where the whole mass of a Poisson with mean 0 lies.
    if (m_Lambda == 0.0) return x == 0.0 ? 1.0 : 0.0;
    return std::exp(x * std::log(m_Lambda) - m_Lambda - logFac(x));
}

std::string PoissonEstimator::toString() const {
    return platform::stringWithFormat("Poisson Lambda = %@\n", Utilities::doubleToString(m_Lambda, 4, 2));
}

}  // namespace norvatek
