#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NumericsTestSupport.h"
#include "numerics/ClassicalTests.h"
#include "numerics/DistributionObjects.h"
#include "numerics/Sorting.h"
#include "platform/Random.h"

namespace norvatek {
namespace {

using test::values;
using test::vec;

const NumVector<double> kSample1 = vec({2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 2.8, 4.9});
const NumVector<double> kSample2 = vec({3.8, 4.4, 5.1, 6.2, 3.9, 5.5, 6.8});

TEST(MomentTest, AgreesWithScipyMoments) {
    double ave, adev, sdev, var, skew, curt;
    moment(kSample1, ave, adev, sdev, var, skew, curt);
    EXPECT_NEAR(ave, 3.525, 1e-14);
    EXPECT_NEAR(adev, 1.03125, 1e-14);
    EXPECT_NEAR(var, 1.7021428571428576, 1e-14);  // numpy var(ddof=1)
    EXPECT_NEAR(sdev, std::sqrt(1.7021428571428576), 1e-14);
    // scipy.stats.skew(bias=True) * ((n-1)/n)^1.5 and (kurtosis(bias=True) + 3) * ((n-1)/n)^2 - 3
    EXPECT_NEAR(skew, 0.23991363032411675, 1e-13);
    EXPECT_NEAR(curt, -1.5462325541819608, 1e-13);

    double sd = -1;
    EXPECT_EQ(test::thrownText([&] {
                  moment(vec({4, 4}), ave, adev, sd, var, skew, curt);
              }),
              "No skew/kurtosis when variance = 0 (in moment)");
    EXPECT_EQ(sd, 0.0);
}

TEST(StudentTTest, PooledWelchAndPairedAgreeWithScipy) {
    double t, prob;
    ttest(kSample1, kSample2, t, prob);  // scipy.stats.ttest_ind(equal_var=True)
    EXPECT_NEAR(t, -2.4661691753844805, 1e-12);
    EXPECT_NEAR(prob, 0.028338230548863398, 1e-12);
    tutest(kSample1, kSample2, t, prob);  // scipy.stats.ttest_ind(equal_var=False)
    EXPECT_NEAR(t, -2.4890901473011193, 1e-12);
    EXPECT_NEAR(prob, 0.02714445727431002, 1e-12);
    const auto a = vec({12.1, 14.3, 11.8, 15.2, 13.7, 12.9});
    const auto b = vec({11.6, 13.9, 12.2, 14.1, 13.0, 12.2});
    tptest(a, b, t, prob);  // scipy.stats.ttest_rel
    EXPECT_NEAR(t, 2.4397501823713372, 1e-12);
    EXPECT_NEAR(prob, 0.058671752802991375, 1e-12);
}

// The two-sample statistics in units 10^k (both samples alike) are the unscaled ones: the variances of
// samples near 1e160 overflowed and those near 1e-160 underflowed.
TEST(StudentTTest, TwoSampleStatisticsInAnyUnits) {
    const auto a = vec({12.1, 14.3, 11.8, 15.2, 13.7, 12.9});
    const auto b = vec({11.6, 13.9, 12.2, 14.1, 13.0, 12.2});
    using Test = void (*)(const NumVector<double>&, const NumVector<double>&, double&, double&);
    const Test tests[] = {ttest, tutest, tptest, ftest};
    for (std::size_t i = 0; i < 4; ++i) {
        double t0, p0;
        tests[i](a, b, t0, p0);
        for (int k : {-300, -200, -160, -100, -50, 50, 100, 160, 200, 300}) {
            const double f = std::pow(10.0, k);
            NumVector<double> as(a.count()), bs(b.count());
            for (long j = 0; j < a.count(); ++j) {
                as[j] = a[j] * f;
                bs[j] = b[j] * f;
            }
            double t, p;
            tests[i](as, bs, t, p);
            EXPECT_NEAR(t, t0, 1e-11 * std::fabs(t0)) << "test " << i << " 10^" << k;
            EXPECT_NEAR(p, p0, 1e-10) << "test " << i << " 10^" << k;
        }
    }
}

// Samples counted from a far origin (timestamps near 1.7e9, years near 2000): each statistic is the one of
// the values counted back from the origin (exact in doubles). The means were taken before the differences,
// and the paired t of 97 of 100 such designs was off by more than 1e-9 (8e-5 at worst).
TEST(StudentTTest, TwoSampleStatisticsFromAnyOrigin) {
    platform::random::seed(1700000000);
    using Test = void (*)(const NumVector<double>&, const NumVector<double>&, double&, double&);
    const Test tests[] = {ttest, tutest, tptest, ftest};
    for (const double origin : {2000.0, 1e6, 1.7e9, 1e12}) {
        for (int design = 0; design < 100; ++design) {
            const long n = 5 + platform::random::nextInt(40);
            NumVector<double> a(n), b(n), a0(n), b0(n);
            for (long j = 0; j < n; ++j) {
                const double u = 100.0 * platform::random::nextDouble();
                a[j] = origin + u;
                b[j] = origin + u + platform::random::nextGaussian() + 0.3;
                a0[j] = a[j] - origin;  // exact
                b0[j] = b[j] - origin;
            }
            for (std::size_t i = 0; i < std::size(tests); ++i) {
                double t0, p0, t, p;
                tests[i](a0, b0, t0, p0);
                tests[i](a, b, t, p);
                EXPECT_NEAR(t, t0, 1e-11 * std::fabs(t0)) << "test " << i << " from " << origin << " design " << design;
                EXPECT_NEAR(p, p0, 1e-11 + 1e-9 * p0) << "test " << i << " from " << origin << " design " << design;
            }
        }
    }
    // scipy.stats.ttest_rel(a, b) with a = 1.7e9 + numpy.array([12.1, 14.3, 11.8, 15.2, 13.7, 12.9]) and
    // b = 1.7e9 + numpy.array([11.6, 13.9, 12.2, 14.1, 13.0, 12.2]) (the doubles these sums hold).
    const double origin = 1.7e9;
    const auto a = vec({origin + 12.1, origin + 14.3, origin + 11.8, origin + 15.2, origin + 13.7, origin + 12.9});
    const auto b = vec({origin + 11.6, origin + 13.9, origin + 12.2, origin + 14.1, origin + 13.0, origin + 12.2});
    double t, prob;
    tptest(a, b, t, prob);
    EXPECT_NEAR(t, 2.439749785350485, 1e-12);
    EXPECT_NEAR(prob, 0.058671781481837604, 1e-12);
}

TEST(FTest, LargerVarianceOnTopAgreesWithRVarTest) {
    double f, prob, f2, prob2;
    // R: var.test(x2, x1) gives F = 1.2960478607686732, p = 0.76785632298841999
    ftest(kSample1, kSample2, f, prob);
    ftest(kSample2, kSample1, f2, prob2);
    EXPECT_NEAR(f, 1.2960478607686732, 1e-12);
    EXPECT_NEAR(prob, 0.76785632298841999, 1e-10);
    EXPECT_EQ(f, f2);
    EXPECT_EQ(prob, prob2);
}

TEST(ChiSquareTest, BinsAndContingencyTableAgreeWithScipy) {
    double df, chsq, prob;
    // scipy.stats.chisquare([18,22,31,29], [25]*4)
    chsone(vec({18, 22, 31, 29}), vec({25, 25, 25, 25}), df, chsq, prob, 1);
    EXPECT_EQ(df, 3.0);
    EXPECT_NEAR(chsq, 4.4, 1e-13);
    EXPECT_NEAR(prob, 0.2213853871894879, 1e-12);
    // An empty bin with nothing expected drops one degree of freedom.
    chsone(vec({18, 22, 0, 31, 29}), vec({25, 25, 0, 25, 25}), df, chsq, prob, 1);
    EXPECT_EQ(df, 3.0);
    EXPECT_NEAR(prob, 0.2213853871894879, 1e-12);

    // sum((b1-b2)^2/(b1+b2)) with scipy.stats.chi2.sf(chsq, 3)
    chstwo(vec({12, 15, 9, 20, 0}), vec({10, 18, 14, 12, 0}), df, chsq, prob, 1);
    EXPECT_EQ(df, 3.0);
    EXPECT_NEAR(chsq, 3.541501976284585, 1e-13);
    EXPECT_NEAR(prob, 0.3154192106352363, 1e-12);

    // scipy.stats.chi2_contingency(correction=False) and contingency.association('cramer'); the empty
    // middle row does not count towards the degrees of freedom.
    zoridMatrix<long> table{{12, 5, 9}, {0, 0, 0}, {7, 14, 6}};
    double chisq, cramrv, ccc;
    cntab(table, chisq, df, prob, cramrv, ccc);
    EXPECT_NEAR(chisq, 6.162273204378467, 1e-12);
    EXPECT_EQ(df, 2.0);
    EXPECT_NEAR(prob, 0.04590704893264419, 1e-12);
    EXPECT_NEAR(cramrv, 0.3409828525644507, 1e-12);
    EXPECT_NEAR(ccc, 0.32273647268164446, 1e-12);
}

TEST(CorrelationTest, PearsonSpearmanKendallAgreeWithScipy) {
    const auto y = vec({1.423, 3.268, 1.383, 9.408, 5.492, 3.167, 2.402, 7.353});
    double r, prob, z;
    pearsn(kSample1, y, r, prob, z);  // scipy.stats.pearsonr, numpy.arctanh
    EXPECT_NEAR(r, 0.9837341025583646, 1e-12);
    EXPECT_NEAR(prob, 1.0628226998988048e-05, 1e-12);
    EXPECT_NEAR(z, 2.401832761663244, 1e-10);

    // scipy.stats.spearmanr on tied data (midranks in both samples)
    double d, zd, probd, rs, probrs;
    spear(vec({1, 2, 2, 3, 5, 5, 5, 8}), vec({2, 1, 4, 4, 6, 5, 9, 7}), d, zd, probd, rs, probrs);
    EXPECT_NEAR(rs, 0.8706358081229184, 1e-12);
    EXPECT_NEAR(probrs, 0.004900772308368089, 1e-12);
    spear(vec({1, 2, 3}), vec({5, 6, 7}), d, zd, probd, rs, probrs);
    EXPECT_NEAR(rs, 1.0, 1e-15);
    EXPECT_EQ(probrs, 0.0);

    // scipy.stats.kendalltau (tau only: its p-value is exact for small samples); z is the normal score
    const auto u = vec({3.1, 1.2, 5.5, 4.4, 2.8, 6.0, 7.7});
    const auto v = vec({2.0, 1.5, 6.1, 3.9, 3.0, 5.2, 8.8});
    double tau;
    kendl1(u, v, tau, z, prob);
    EXPECT_NEAR(tau, 0.8095238095238096, 1e-14);
    EXPECT_NEAR(z, tau / std::sqrt(38.0 / 378.0), 1e-14);
    EXPECT_NEAR(prob, std::erfc(std::fabs(z) / std::sqrt(2.0)), 2e-7);
}

TEST(CorrelationTest, KendallFromAContingencyTable) {
    // A table of single counts along the diagonal is a perfect concordance of 3 points.
    zoridMatrix<double> diagonal{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double tau, z, prob;
    kendl2(diagonal, tau, z, prob);
    EXPECT_NEAR(tau, 1.0, 1e-15);
    // The same data as pairs: kendl1 sees the same concordance.
    double tau1, z1, prob1;
    kendl1(vec({0, 1, 2}), vec({0, 1, 2}), tau1, z1, prob1);
    EXPECT_NEAR(tau, tau1, 1e-15);
}

TEST(SortingTest, SortRanksAndCompanionArrays) {
    auto w = vec({1, 2, 2, 3});
    double s;
    crank(w, s);
    EXPECT_EQ(values(w), (std::vector<double>{1, 2.5, 2.5, 4}));
    EXPECT_EQ(s, 6.0);

    platform::random::seed(42);
    NumVector<double> a(1000), b(1000);
    for (long i = 0; i < 1000; ++i) {
        a[i] = std::floor(platform::random::nextDouble() * 50);  // many ties
        b[i] = a[i] * 10 + 0.5;
    }
    sort2(a, b);
    for (long i = 1; i < 1000; ++i) EXPECT_LE(a[i - 1], a[i]);
    for (long i = 0; i < 1000; ++i) EXPECT_EQ(b[i], a[i] * 10 + 0.5);

    auto partial = vec({9, 8, 7, 6, 5, 4, 3, 2, 1, 0});
    sort(partial, 4);
    EXPECT_EQ(values(partial), (std::vector<double>{6, 7, 8, 9, 5, 4, 3, 2, 1, 0}));
}

TEST(SortingTest, NaNSortsLastWithoutRunningOffTheEnds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    platform::random::seed(7);
    NumVector<double> a(200);
    for (long i = 0; i < 200; ++i) a[i] = (i % 5 == 0) ? nan : platform::random::nextDouble();
    sort(a);
    for (long i = 0; i < 160; ++i) EXPECT_FALSE(std::isnan(a[i]));
    for (long i = 160; i < 200; ++i) EXPECT_TRUE(std::isnan(a[i]));
    for (long i = 1; i < 160; ++i) EXPECT_LE(a[i - 1], a[i]);
}

TEST(KolmogorovSmirnovTest, StatisticsAgreeWithScipy) {
    auto data = kSample1;
    double d, prob;
    // scipy.stats.kstest(x1, norm(3.5, 1.3).cdf).statistic; the probability is kolmogorov of Stephens'
    // scaled statistic
    ksone(
        data, [](double x) { return 0.5 * std::erfc(-(x - 3.5) / (1.3 * std::sqrt(2.0))); }, d, prob);
    EXPECT_NEAR(d, 0.1556576303966125, 1e-12);
    EXPECT_LE(data[0], data[1]);  // sorted in place
    auto d1 = kSample1, d2 = kSample2;
    kstwo(d1, d2, d, prob);  // scipy.stats.ks_2samp(x1, x2).statistic
    EXPECT_NEAR(d, 0.625, 1e-15);
    const double en = std::sqrt(8.0 * 7.0 / 15.0);
    EXPECT_NEAR(prob, KSdist().qks((en + 0.12 + 0.11 / en) * 0.625), 1e-15);

    auto withNaN = vec({1, std::numeric_limits<double>::quiet_NaN(), 3});
    auto other = vec({2, 4});
    kstwo(withNaN, other, d, prob);
    EXPECT_TRUE(std::isnan(d));
}

TEST(KolmogorovSmirnovTest, TwoDimensionalQuadrants) {
    const auto x = vec({-0.5, 0.5, 0.5, -0.5, 0.0});
    const auto y = vec({-0.5, -0.5, 0.5, 0.5, 0.0});
    double fa, fb, fc, fd;
    quadct(0.0, 0.0, x, y, fa, fb, fc, fd);  // the point itself is skipped but the divisor stays 5
    EXPECT_EQ(fa, 0.2);
    EXPECT_EQ(fb, 0.2);
    EXPECT_EQ(fc, 0.2);
    EXPECT_EQ(fd, 0.2);
    quadvl(0.0, 0.0, fa, fb, fc, fd);
    EXPECT_EQ(fa, 0.25);
    quadvl(3.0, -3.0, fa, fb, fc, fd);  // outside the square: clamped
    EXPECT_EQ(fa, 0.0);
    EXPECT_EQ(fb, 1.0);

    double d, prob;
    ks2d2s(x, y, x, y, d, prob);  // a sample against itself
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(prob, 1.0);
    ks2d1s(x, y, quadvl, d, prob);
    EXPECT_GT(d, 0.0);
    EXPECT_LE(prob, 1.0);
}

TEST(McNemarTest, ContinuityCorrectedAgainstRMcnemarTest) {
    double stat, twotail, left, right;
    // R: mcnemar.test(matrix(c(30,12,4,25),2)): statistic 3.0625, p 0.080118313727634338 (= right);
    // b is taken from A[0] and c from B[1].
    mcnemar_test(vec({4, 0}), vec({0, 12}), stat, twotail, left, right);
    EXPECT_NEAR(stat, 3.0625, 1e-15);
    EXPECT_NEAR(right, 0.080118313727634338, 1e-12);
    EXPECT_NEAR(left + right, 1.0, 1e-15);
    EXPECT_NEAR(twotail, 2 * std::min(left, right), 1e-15);
    mcnemar_test(vec({10, 0}), vec({0, 0}), stat, twotail, left, right);
    EXPECT_NEAR(stat, 8.1, 1e-14);
    mcnemar_test(vec({0, 5}), vec({5, 0}), stat, twotail, left, right);
    EXPECT_EQ(stat + twotail + left + right, 0.0);
}

}  // namespace
}  // namespace norvatek
