#pragma once
// Base-2 logarithms of binomial and multinomial coefficients and the natural logarithm of a factorial,
// for minimum-description-length criteria (supervised discretization). Built on the log-gamma function
// of `Statistics`; a part larger than the whole shows an alert and gives NaN.

#include <span>

#include "numerics/Statistics.h"

namespace norvatek {

class SpecialFunctions {
public:
    static constexpr double kLog2 = 0.6931471805599453;

    // log(x!) = ln Gamma(x + 1); the exceptions of lnGamma pass through.
    double lnFactorial(double x) const;
    // log2 C(a, b); b above a (beyond the comparison tolerance) alerts and gives NaN.
    double log2Binomial(double a, double b) const;
    // log2 (a! / prod bs[i]!); a part above a alerts and gives NaN.
    double log2Multinomial(double a, std::span<const double> bs) const;

    const Statistics& statistics() const { return m_statistics; }

private:
    Statistics m_statistics;
};

}  // namespace norvatek
