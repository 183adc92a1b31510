#include "distributions/ParametricTests.h"

#include <algorithm>
#include <cmath>

#include "distributions/DistributionRecords.h"
#include "numerics/ClassicalTests.h"
#include "numerics/DistributionObjects.h"
#include "numerics/specfun.h"

namespace norvatek {
namespace {

// Both tails are computed directly (never as 1 minus the other), so that a tiny tail keeps its digits.
void report(double lower, double upper, double& both, double& left, double& right) {
    left = lower;
    right = upper;
    both = std::min(1.0, 2.0 * std::min(lower, upper));
}

void reportDegenerate(double& both, double& left, double& right) {
    both = left = right = 1.0;
}

// The second sample as the kernels see it: its first `size` values.
long secondSampleSize(long n, const NumVector<double>& y, long countY) {
    return std::min(countY == n ? countY : y.count(), y.count());
}

NumVector<double> firstValues(const NumVector<double>& y, long m) {
    if (m == y.count()) return y;
    NumVector<double> head(m);
    std::copy_n(y.begin(), m, head.begin());
    return head;
}

struct MeanVariance {
    double mean = 0.0;
    double variance = 0.0;  // divisor n - 1; exactly 0 for a constant sample
};

// Corrected two-pass mean and variance of at least two values.
MeanVariance meanVariance(const NumVector<double>& v) {
    MeanVariance out;
    avevar(v, out.mean, out.variance);
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    if (*lo == *hi || out.variance < 0.0) out.variance = 0.0;
    return out;
}

// P(T <= t) and P(T >= t) for Student t with nu degrees of freedom.
void reportStudent(double nu, double t, double& both, double& left, double& right) {
    const Studentdist student(nu, 0.0, 1.0);
    report(cdf(student, t), cdf(student, -t), both, left, right);
}

// P(X <= j) for X ~ binomial(d, 1/2), as the upper tail P(X >= d - j) = I_1/2(d - j, j + 1).
double halfBinomialAtMost(long j, long d) {
    if (j < 0) return 0.0;
    if (j >= d) return 1.0;
    return betai(static_cast<double>(d - j), static_cast<double>(j + 1), 0.5);
}

}  // namespace

void sign_test(const NumVector<double>& x, long, double m, double& both, double& left, double& right) {
    both = left = right = 0.0;
    const long n = x.count();
    if (n < 2) return reportDegenerate(both, left, right);
    long above = 0, different = 0;
    for (double v : x) {
        if (v > m) ++above;
        if (!(v == m)) ++different;
    }
    if (different == 0) return reportDegenerate(both, left, right);
    // X ~ binomial(d, 1/2) is symmetric: P(X >= k) = P(X <= d - k).
    both = std::min(1.0, 2.0 * halfBinomialAtMost(std::min(above, different - above), different));
    left = halfBinomialAtMost(above, different);
    right = halfBinomialAtMost(different - above, different);
}

void ttest_one_sample(const NumVector<double>& x, long, double mu0, double& both, double& left,
                      double& right) {
    both = left = right = 0.0;
    const long n = x.count();
    if (n < 2) return reportDegenerate(both, left, right);
    const MeanVariance s = meanVariance(x);
    const double sd = std::sqrt(s.variance);
    if (sd == 0.0) return reportDegenerate(both, left, right);
    const double t = (s.mean - mu0) / (sd / std::sqrt(static_cast<double>(n)));
    reportStudent(n - 1.0, t, both, left, right);
}

void ttest_two_sample(const NumVector<double>& x, long, const NumVector<double>& y, long countY, double& both,
                      double& left, double& right) {
    both = left = right = 0.0;
    const long n = x.count(), m = secondSampleSize(n, y, countY);
    if (n < 2 || m < 2) return reportDegenerate(both, left, right);
    const MeanVariance sx = meanVariance(x), sy = meanVariance(firstValues(y, m));
    const double nd = static_cast<double>(n), md = static_cast<double>(m);
    const double ss = sx.variance * (nd - 1.0) + sy.variance * (md - 1.0);
    const double se = std::sqrt((1.0 / md + 1.0 / nd) * ss / (nd + md - 2.0));
    if (se == 0.0) return reportDegenerate(both, left, right);
    reportStudent(nd + md - 2.0, (sx.mean - sy.mean) / se, both, left, right);
}

void ttest_unequal_var(const NumVector<double>& x, long, const NumVector<double>& y, long countY,
                       double& both, double& left, double& right) {
    both = left = right = 0.0;
    const long n = x.count(), m = secondSampleSize(n, y, countY);
    if (n < 2 || m < 2) return reportDegenerate(both, left, right);
    const MeanVariance sx = meanVariance(x), sy = meanVariance(firstValues(y, m));
    if (sx.variance == 0.0 || sy.variance == 0.0) return reportDegenerate(both, left, right);
    const double nd = static_cast<double>(n), md = static_cast<double>(m);
    const double s = sx.variance / nd + sy.variance / md;
    const double t = (sx.mean - sy.mean) / std::sqrt(s);
    const double c = (sx.variance / nd) / s;
    const double df = (nd - 1.0) * (md - 1.0) / ((md - 1.0) * c * c + (1.0 - c) * (1.0 - c) * (nd - 1.0));
    // The smaller tail of the Student distribution, from whichever side t lies.
    const double tail = 0.5 * betai(0.5 * df, 0.5, df / (df + t * t));
    if (t > 0.0)
        report(1.0 - tail, tail, both, left, right);
    else
        report(tail, 1.0 - tail, both, left, right);
}

void variance_ratio_test(const NumVector<double>& x, long, const NumVector<double>& y, long countY,
                         double& both, double& left, double& right) {
    both = left = right = 0.0;
    const long n = x.count(), m = secondSampleSize(n, y, countY);
    if (n < 3 || m < 3) return reportDegenerate(both, left, right);
    const MeanVariance sx = meanVariance(x);
    if (sx.variance == 0.0) return reportDegenerate(both, left, right);
    const MeanVariance sy = meanVariance(firstValues(y, m));
    if (sy.variance == 0.0) return reportDegenerate(both, left, right);
    const double f = sx.variance / sy.variance;
    const double fmin = std::min(f, 1.0 / f);
    const Fdist fdist(n - 1.0, m - 1.0), reversed(m - 1.0, n - 1.0);
    both = std::min(1.0, 1.0 - (cdf(fdist, 1.0 / fmin) - cdf(fdist, fmin)));
    // P(F(n-1, m-1) >= f) = P(F(m-1, n-1) <= 1/f).
    left = cdf(fdist, f);
    right = cdf(reversed, 1.0 / f);
}

void variance_test(const NumVector<double>& x, long, double s0sq, double& both, double& left, double& right) {
    both = left = right = 0.0;
    const long n = x.count();
    if (n < 2) return reportDegenerate(both, left, right);
    const MeanVariance s = meanVariance(x);
    if (s.variance == 0.0) return reportDegenerate(both, left, right);
    Chisqdist chisq(n - 1.0);
    const double stat = s.variance * (n - 1.0) / s0sq;
    const double lower = chisq.cdf(stat);
    report(lower, chisq.gammq(0.5 * chisq.nu, 0.5 * stat), both, left, right);
}

}  // namespace norvatek
