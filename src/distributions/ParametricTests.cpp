#include "distributions/ParametricTests.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

// The statistics are the same in any units of the data, and their sums of squares run on the values in
// units of a power of two near the largest of them (exact, so ordinary samples keep their bits): squares
// of values near 1e155 overflowed (p of 1, or no number at all) and those near 1e-162 vanished (a varying
// sample taken as constant, 1, 1, 1).
int exponentOf(std::initializer_list<const NumVector<double>*> samples) {
    double largest = 0.0;
    for (const NumVector<double>* v : samples)
        for (double x : *v)
            if (std::isfinite(x)) largest = std::max(largest, std::fabs(x));
    return largest > 0.0 ? std::ilogb(largest) : 0;
}

struct MeanVariance {
    double mean = 0.0;      // in the units given
    double variance = 0.0;  // in the units given, divisor n - 1; exactly 0 for a constant sample
};

// Corrected two-pass mean and variance of at least two values, in units of 2^exponent; the mean is counted
// from `origin`. The means that a test compares are counted from one value of the data: measurements counted
// from a far origin (a year, a timestamp near 1.7e9) keep the digits of their difference, which means taken
// from 0 lose before they are compared.
MeanVariance meanVariance(const NumVector<double>& v, int exponent, double origin = 0.0) {
    NumVector<double> scaled(v.count());
    const double from = std::ldexp(origin, -exponent);
    std::transform(v.begin(), v.end(), scaled.begin(),
                   [exponent, from](double x) { return std::ldexp(x, -exponent) - from; });
    MeanVariance out;
    avevar(scaled, out.mean, out.variance);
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
    const int e = exponentOf({&x});
    const MeanVariance s = meanVariance(x, e, x[0]);
    const double sd = std::sqrt(s.variance);
    if (sd == 0.0) return reportDegenerate(both, left, right);
    const double t = (s.mean - (std::ldexp(mu0, -e) - std::ldexp(x[0], -e))) / (sd / std::sqrt(static_cast<double>(n)));
    reportStudent(n - 1.0, t, both, left, right);
}

void ttest_two_sample(const NumVector<double>& x, long, const NumVector<double>& y, long countY, double& both,
                      double& left, double& right) {
    both = left = right = 0.0;
    const long n = x.count(), m = secondSampleSize(n, y, countY);
    if (n < 2 || m < 2) return reportDegenerate(both, left, right);
    const NumVector<double> head = firstValues(y, m);
    const int e = exponentOf({&x, &head});
    const MeanVariance sx = meanVariance(x, e, x[0]), sy = meanVariance(head, e, x[0]);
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
    const NumVector<double> head = firstValues(y, m);
    const int e = exponentOf({&x, &head});
    const MeanVariance sx = meanVariance(x, e, x[0]), sy = meanVariance(head, e, x[0]);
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
    // Each sample in its own units: the ratio of variances is then scaled by the ratio of the units squared,
    // infinite or 0 only where the ratio itself lies beyond the range of doubles.
    const int ex = exponentOf({&x});
    const MeanVariance sx = meanVariance(x, ex);
    if (sx.variance == 0.0) return reportDegenerate(both, left, right);
    const NumVector<double> head = firstValues(y, m);
    const int ey = exponentOf({&head});
    const MeanVariance sy = meanVariance(head, ey);
    if (sy.variance == 0.0) return reportDegenerate(both, left, right);
    const double f = std::ldexp(sx.variance / sy.variance, 2 * (ex - ey));
    const Fdist fdist(n - 1.0, m - 1.0), reversed(m - 1.0, n - 1.0);
    if (f == 0.0 || std::isinf(f)) return report(f == 0.0 ? 0.0 : 1.0, f == 0.0 ? 1.0 : 0.0, both, left, right);
    const double fmin = std::min(f, 1.0 / f);
    both = std::min(1.0, 1.0 - (cdf(fdist, 1.0 / fmin) - cdf(fdist, fmin)));
    // P(F(n-1, m-1) >= f) = P(F(m-1, n-1) <= 1/f).
    left = cdf(fdist, f);
    right = cdf(reversed, 1.0 / f);
}

void variance_test(const NumVector<double>& x, long, double s0sq, double& both, double& left, double& right) {
    both = left = right = 0.0;
    const long n = x.count();
    if (n < 2) return reportDegenerate(both, left, right);
    const int e = exponentOf({&x});
    const MeanVariance s = meanVariance(x, e);
    if (s.variance == 0.0) return reportDegenerate(both, left, right);
    Chisqdist chisq(n - 1.0);
    // The hypothesised variance in the sample's units too (0 or infinite only where the statistic is).
    const double stat = s.variance * (n - 1.0) / std::ldexp(s0sq, -2 * e);
    const double lower = chisq.cdf(stat);
    report(lower, chisq.gammq(0.5 * chisq.nu, 0.5 * stat), both, left, right);
}

}  // namespace norvatek
