/*
 * Computes hypergeometric probabilities from logarithms of binomial coefficients, which keeps
 * large factorials from overflowing, and accumulates them for the cumulative form.
 */
#include "distributions/HyperGeometricRecord.h"

#include <algorithm>
#include <cmath>

#include "distributions/Messages.h"
#include "numerics/NumericsError.h"
#include "numerics/specfun.h"

namespace norvatek {
namespace {

double logBinomial(long a, long b) {
    return gammln(a + 1.0) - gammln(b + 1.0) - gammln(static_cast<double>(a - b) + 1.0);
}

// With popsize 10, successes 7 and draws 5, only 3 items are unmarked, so the lower end is 2.
long supportLow(const HyperGeometricdist& d) {
    return std::max(0L, d.draws - (d.popsize - d.successes));
}

long supportHigh(const HyperGeometricdist& d) {
    return std::min(d.successes, d.draws);
}

// Callers keep j within the support; outside it a log-gamma argument would be zero or negative.
double supportMass(const HyperGeometricdist& d, long j) {
    return std::exp(logBinomial(d.successes, j) + logBinomial(d.popsize - d.successes, d.draws - j) - d.fac);
}

}  // namespace

double pdf(const HyperGeometricdist& d, long j) {
    if (j < 0) numericsFail(distmsg::kBadXHyperGeometric);
    if (j < supportLow(d) || j > supportHigh(d)) return 0.0;
    return supportMass(d, j);
}

double cdf(HyperGeometricdist& d, long j) {
    if (j < 0) numericsFail(distmsg::kBadKHyperGeometric);
    if (j > d.popsize) return 1.0;
    d.total = 0.0;
    const long last = std::min(j, supportHigh(d));
    for (long i = supportLow(d); i <= last; ++i) d.total += supportMass(d, i);
    // Rounding can lift the sum just above 1; the cap leaves d.total itself unchanged.
    return std::min(d.total, 1.0);
}

}  // namespace norvatek
