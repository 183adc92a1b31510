#pragma once
// Classical parametric and nonparametric tests: moments, t tests, the F test of variances, chi-square
// tests of binned data and contingency tables, Pearson, Spearman and Kendall correlation with their
// significance, one- and two-sample Kolmogorov-Smirnov tests in one and two dimensions, and McNemar's
// test. Results come back through the output arguments, in the order listed; bad input throws the texts
// of numerics/Messages.h. ksone, kstwo and the sorts reorder their vectors in place.

#include <functional>

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

void moment(const NumVector<double>& data, double& ave, double& adev, double& sdev, double& var, double& skew,
            double& curt);
void avevar(const NumVector<double>& data, double& ave, double& var);

// Student's t with pooled variance, with unequal variances (Welch), and for paired samples.
void ttest(const NumVector<double>& data1, const NumVector<double>& data2, double& t, double& prob);
void tutest(const NumVector<double>& data1, const NumVector<double>& data2, double& t, double& prob);
void tptest(const NumVector<double>& data1, const NumVector<double>& data2, double& t, double& prob);
// F test that two variances are equal; the larger variance is always the numerator.
void ftest(const NumVector<double>& data1, const NumVector<double>& data2, double& f, double& prob);

void chsone(const NumVector<double>& bins, const NumVector<double>& ebins, double& df, double& chsq,
            double& prob, long knstrn = 1);
void chstwo(const NumVector<double>& bins1, const NumVector<double>& bins2, double& df, double& chsq,
            double& prob, long knstrn = 1);
// Chi-square test of a contingency table of counts, with Cramer's V and the contingency coefficient.
void cntab(const zoridMatrix<long>& nn, double& chisq, double& df, double& prob, double& cramrv, double& ccc);

// Pearson r, its two-sided significance and Fisher's z.
void pearsn(const NumVector<double>& x, const NumVector<double>& y, double& r, double& prob, double& z);
// Spearman: sum of squared rank differences d with its normal score zd and probability probd, and the
// rank correlation rs with its Student probability probrs.
void spear(const NumVector<double>& data1, const NumVector<double>& data2, double& d, double& zd,
           double& probd, double& rs, double& probrs);
void kendl1(const NumVector<double>& data1, const NumVector<double>& data2, double& tau, double& z,
            double& prob);
void kendl2(const zoridMatrix<double>& tab, double& tau, double& z, double& prob);

using CumulativeDistribution = std::function<double(double)>;
// Model of a two-dimensional distribution: the fractions of its mass in the four quadrants around (x, y).
using QuadrantModel = std::function<void(double x, double y, double& fa, double& fb, double& fc, double& fd)>;

void ksone(NumVector<double>& data, const CumulativeDistribution& func, double& d, double& prob);
void kstwo(NumVector<double>& data1, NumVector<double>& data2, double& d, double& prob);
void quadct(double x, double y, const NumVector<double>& xx, const NumVector<double>& yy, double& fa,
            double& fb, double& fc, double& fd);
// Quadrant fractions of the uniform distribution on [-1, 1] x [-1, 1].
void quadvl(double x, double y, double& fa, double& fb, double& fc, double& fd);
void ks2d1s(const NumVector<double>& x1, const NumVector<double>& y1, const QuadrantModel& quadvl, double& d1,
            double& prob);
void ks2d2s(const NumVector<double>& x1, const NumVector<double>& y1, const NumVector<double>& x2,
            const NumVector<double>& y2, double& d, double& prob);

// McNemar's test (continuity-corrected) with b = A[0] and c = B[1].
void mcnemar_test(const NumVector<double>& A, const NumVector<double>& B, double& stat, double& twotail,
                  double& left, double& right);

}  // namespace norvatek
