#pragma once
// The distribution of the studentized range Q = (max - min of k standard normals) / s, where s^2 is an
// independent chi-square with df degrees of freedom divided by df: its cdf by numerical integration of
// the range distribution over the density of s, and its quantile by root finding on that cdf. Accurate to
// about 1e-9 relative, also for the few degrees of freedom where the published AS 190 approximation is far
// off; Tukey's comparisons take their critical values from here.

namespace norvatek {

// P(Q <= q) for k >= 2 groups and df > 0 degrees of freedom (df beyond 25000 is taken as infinite); NaN
// for arguments outside those ranges.
double studentizedRangeCdf(double q, double k, double df);

// The q with studentizedRangeCdf(q, k, df) = p, for 0 < p < 1; NaN otherwise.
double studentizedRangeQuantile(double p, double k, double df);

}  // namespace norvatek
