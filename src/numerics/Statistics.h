#pragma once
// Statistics: the normal cumulative probability and its inverse, chi-square and F tail probabilities,
// the binomial standard error, log-gamma and gamma, the error function and its complement, and the
// regularized incomplete gamma and beta functions, for the contingency-table measures, estimators and
// network scores. The methods are the special-function kernels of numerics/CephesKernels.h with this
// class's own constants (machine precision 2^-53, exponent limits of the full double range) and its own
// failure reports: a modal alert with a NaN result, or a StatisticsException from lnGamma.
//
// Header-only (it needs only the platform layer), so the dataset layer can use it as well.

#include <cmath>
#include <limits>
#include <string>

#include "numerics/CephesKernels.h"
#include "numerics/Messages.h"
#include "numerics/Polynomials.h"
#include "platform/Alert.h"
#include "platform/Errors.h"

namespace norvatek {

// Raised by Statistics::lnGamma at a pole or beyond the largest representable value; what() is the
// exception's name, reason() its reason ("Error in Statistics Parameters").
class StatisticsException : public NorvatekError {
public:
    StatisticsException(const std::string& name, std::string reason)
        : NorvatekError(name), m_reason(std::move(reason)) {}
    const std::string& reason() const { return m_reason; }

private:
    std::string m_reason;
};

namespace detail {

struct StatisticsPolicy {
    static constexpr double machep = 1.1102230246251565e-16;
    static constexpr double maxlog = 709.782712893384;
    static constexpr double minlog = -745.1332191019412;
    static constexpr double ndtriSqrt2Pi = 2.5066282746310002;
    static constexpr double ndtrSplit = 0.7071067811865476;
    static constexpr bool erfcUsesExpx2 = false;

    static double failWithAlert(const char* text) {
        platform::alert(messages::kStatisticsTitle, text, {"Ok"});
        return std::numeric_limits<double>::quiet_NaN();
    }
    static double gammaPole(double) { return failWithAlert(messages::kStatisticsGammaOverflow); }
    static double gammaSineZero(double) { return failWithAlert(messages::kStatisticsGammaOverflow); }
    static double gammaZero(double) { return failWithAlert(messages::kStatisticsGammaSingular); }
    static double lgamPole(double) {
        throw StatisticsException(messages::kStatisticsLnGammaOverflow, messages::kStatisticsTitle);
    }
    static double lgamZero(double) {
        throw StatisticsException(messages::kStatisticsLnGammaZero, messages::kStatisticsTitle);
    }
    static double lgamHuge(double) { return lgamPole(0.0); }
    static void igamUnderflow() {}
    static double incbetDomain() { return failWithAlert(messages::kStatisticsIbetaDomain); }
    static double ndtriDomain(double, bool) { return failWithAlert(messages::kStatisticsOutOfBound); }
};

}  // namespace detail

class Statistics {
public:
    using K = cephes::Kernels<detail::StatisticsPolicy>;

    // 0 when n is 0, else sqrt(p (1 - p) / n).
    double binomialStandardError(double p, long n) const {
        return n == 0 ? 0.0 : std::sqrt(p * (1.0 - p) / static_cast<double>(n));
    }
    // P(chi-square with v degrees > x); 0 for x < 0 or v < 1.
    double chiSquaredProbability(double x, double v) const {
        if (x < 0.0 || v < 1.0) return 0.0;
        return incompleteGammaComplement(v / 2.0, x / 2.0);
    }
    // P(F(df1, df2) > F).
    double FProbability(double F, long df1, long df2) const {
        const double d1 = static_cast<double>(df1), d2 = static_cast<double>(df2);
        return incompleteBeta(d2 / 2.0, d1 / 2.0, d2 / (d2 + d1 * F));
    }
    double normalProbability(double a) const { return K::ndtr(a); }
    double normalInverse(double y) const { return K::ndtri(y); }
    double lnGamma(double x) const { return K::lgam(x); }
    double gamma(double x) const { return K::gamma(x); }
    double stirlingFormula(double x) const { return K::stirf(x); }
    double errorFunction(double x) const { return K::erf(x); }
    double errorFunctionComplemented(double x) const { return K::erfc(x); }
    double incompleteGamma(double a, double x) const { return K::igam(a, x); }
    double incompleteGammaComplement(double a, double x) const { return K::igamc(a, x); }
    double incompleteBeta(double a, double b, double x) const { return K::incbet(a, b, x); }
    double incompleteBetaFraction1(double a, double b, double x) const { return K::incbcf(a, b, x); }
    double incompleteBetaFraction2(double a, double b, double x) const { return K::incbd(a, b, x); }
    double powerSeries(double a, double b, double x) const { return K::pseries(a, b, x); }
    double polevl(double x, const double* coef, long N) const {
        return cephes::polevl(x, coef, static_cast<int>(N));
    }
    double p1evl(double x, const double* coef, long N) const {
        return cephes::p1evl(x, coef, static_cast<int>(N));
    }
};

}  // namespace norvatek
