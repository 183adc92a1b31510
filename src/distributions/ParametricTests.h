#pragma once
// Sign, t, F and variance tests of the hypothesis-test dispatcher. Each kernel computes its statistic
// and reports three probabilities through out-arguments, in the order two-tailed, left tail, right tail.
// The left tail is P(statistic <= observed) under the null hypothesis (evidence for a smaller location or
// scale), the right tail its complement, and the two-tailed value 2 min(left, right), never above 1.
// All three are set to 0 on entry; a degenerate sample (too few values, no spread) gives 1, 1, 1.
// Texts thrown by the distribution records and betai propagate.
//
// Samples are read only. Of the two counts of the two-sample kernels the first is ignored; the second
// sample's size is countY when countY equals the first sample's length, else the second vector's
// length, and never more than that length.

#include "numerics/NumVector.h"

namespace norvatek {

// One-sample sign test of the median m: k values above m out of d values different from m (NaN counts
// as different, not above), X ~ binomial(d, 1/2): left P(X <= k), right P(X >= k).
void sign_test(const NumVector<double>& x, long count, double m, double& both, double& left, double& right);

// One-sample Student t test of the mean mu0 on n - 1 degrees of freedom.
void ttest_one_sample(const NumVector<double>& x, long count, double mu0, double& both, double& left,
                      double& right);

// Two-sample t test with pooled variance on n + m - 2 degrees of freedom.
void ttest_two_sample(const NumVector<double>& x, long count, const NumVector<double>& y, long countY,
                      double& both, double& left, double& right);

// Two-sample t test with unequal variances and unrounded Welch-Satterthwaite degrees of freedom.
void ttest_unequal_var(const NumVector<double>& x, long count, const NumVector<double>& y, long countY,
                       double& both, double& left, double& right);

// F test of equal variances, F = var(x)/var(y) on (n - 1, m - 1) degrees of freedom; needs three values
// per sample. Two-tailed: P(F <= Fmin) + P(F >= 1/Fmin) with Fmin = min(F, 1/F).
void variance_ratio_test(const NumVector<double>& x, long count, const NumVector<double>& y, long countY,
                         double& both, double& left, double& right);

// Chi-square test of the variance s0sq: (n - 1) s^2 / s0sq on n - 1 degrees of freedom. s0sq must be
// positive (a negative one throws "bad x2 in Chisqdist").
void variance_test(const NumVector<double>& x, long count, double s0sq, double& both, double& left,
                   double& right);

}  // namespace norvatek
