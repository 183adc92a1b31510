#pragma once
// Probability and cumulative probability of the hypergeometric record: X marked items among `draws`
// drawn without replacement from `popsize` items of which `successes` are marked. Used by the distribution
// explorer's tables and by the exact tests of 2 x 2 tables.

#include "numerics/DistributionObjects.h"

namespace norvatek {

// P(X = j) = C(K, j) C(N - K, n - j) / C(N, n) through log-gamma values; 0 outside the support
// max(0, n - (N - K)) .. min(K, n). Throws "bad x in HyperGeometricdist" for j < 0.
double pdf(const HyperGeometricdist& d, long j);
// P(X <= j), summed over the support from its lower end into the record's running total; 1 for j > N.
// Throws "bad k in HyperGeometricdist" for j < 0.
double cdf(HyperGeometricdist& d, long j);

}  // namespace norvatek
