/*
 * Builds logarithms of factorials, binomials and multinomials from log-gamma, so large counts do
 * not overflow as the factorials themselves would. The two coefficients sum natural logarithms and
 * divide by ln 2 once at the end.
 */
#include "distributions/SpecialFunctions.h"

#include <limits>

#include "data/core/Utilities.h"
#include "distributions/Messages.h"
#include "platform/Alert.h"

namespace norvatek {

double SpecialFunctions::lnFactorial(double x) const {
    return m_statistics.lnGamma(x + 1.0);
}

double SpecialFunctions::log2Binomial(double a, double b) const {
    // Tested first, since a clearly negative a - b has no factorial.
    if (Utilities::gr(b, a)) {
        platform::alert(distmsg::kLog2BinomialTitle, distmsg::kLog2BinomialText, {"Ok"});
        return std::numeric_limits<double>::quiet_NaN();
    }
    return (lnFactorial(a) - lnFactorial(b) - lnFactorial(a - b)) / kLog2;
}

double SpecialFunctions::log2Multinomial(double a, std::span<const double> bs) const {
    double sum = lnFactorial(a);
    for (double part : bs) {
        // Parts are checked one at a time, not their sum. For a = 4 and parts 2, 1, 1 the result
        // is log2(12), about 3.585.
        if (Utilities::gr(part, a)) {
            platform::alert(distmsg::kLog2MultinomialTitle, distmsg::kLog2MultinomialText, {"Ok"});
            return std::numeric_limits<double>::quiet_NaN();
        }
        sum -= lnFactorial(part);
    }
    return sum / kLog2;
}

}  // namespace norvatek
