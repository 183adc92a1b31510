/*
 * Checks sample statistics, covariances and correlations in three ways: against small cases worked
 * by hand, against reference values from R, numpy and scipy, and against each other, where a batch
 * or matrix routine must agree with its one-at-a-time counterpart. Results come back mostly
 * through output arguments, and a matrix passed in may be overwritten, so the tests rebuild their
 * inputs before the next call. Constant series, single observations, ties and extreme scales get
 * cases of their own, with 0 as the agreed correlation wherever a series has no spread.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LocaleFree.h"
#include "NumericsTestSupport.h"
#include "numerics/ClassicalTests.h"
#include "numerics/Descriptive.h"
#include "platform/Random.h"

namespace norvatek {
namespace {

using test::vec;

TEST(SampleStatisticsTest, MomentsMedianAndPercentiles) {
    double mean, variance, skewness, kurtosis;
    // The variance divides by n - 1: the squared deviations 1 + 0 + 1 over 2 give 1. The sample is
    // symmetric about its mean, hence the zero skewness.
    sample_moments(vec({1, 2, 3}), mean, variance, skewness, kurtosis);
    EXPECT_EQ(mean, 2.0);
    EXPECT_EQ(variance, 1.0);
    EXPECT_EQ(skewness, 0.0);
    // scipy.stats.skew(bias=True) * ((n-1)/n)^1.5, (kurtosis(bias=True) + 3) * ((n-1)/n)^2 - 3
    sample_moments(vec({2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 2.8, 4.9}), mean, variance, skewness, kurtosis);
    EXPECT_NEAR(variance, 1.7021428571428576, 1e-14);
    EXPECT_NEAR(skewness, 0.23991363032411675, 1e-13);
    EXPECT_NEAR(kurtosis, -1.5462325541819608, 1e-13);

    // One value stores the mean before the variance text.
    EXPECT_EQ(test::thrownText([&] { sample_moments(vec({7}), mean, variance, skewness, kurtosis); }),
              "No skew/kurtosis when variance = 0 (in moment)");
    // The previous sample left a mean of 3.525 in this variable, so a 7 can only come from the
    // call that threw.
    EXPECT_EQ(mean, 7.0);

    double mad;
    // Unlike the variance, this divides by n: the mean is 3 and the distances 2, 1, 0 and 3 sum to
    // 6, so 6 / 4 = 1.5.
    sample_mean_abs_dev(vec({1, 2, 3, 6}), mad);
    EXPECT_EQ(mad, 1.5);

    // An even count averages the two middle values, so {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. The
    // last case has ties on both sides of the middle.
    const struct {
        std::vector<double> data;
        double median;
    } medians[] = {{{5}, 5}, {{1, 9}, 5}, {{3, 1, 2}, 2}, {{4, 1, 3, 2}, 2.5}, {{7, 7, 1, 9, 3, 7}, 7}};
    for (const auto& c : medians) {
        // Starting at -1 makes the check on n fail if the call leaves it unwritten.
        long n = -1;
        double median;
        sample_median(vec(c.data), n, median);
        EXPECT_EQ(median, c.median);
        EXPECT_EQ(n, static_cast<long>(c.data.size()));
    }

    // R: quantile(x, c(0.1, 0.25, 0.5, 0.9, 0.333), type = 7)
    const auto x = vec({2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 2.8, 4.9});
    // Points are given in percent, not as fractions. The position in the sorted sample is (n - 1)
    // p / 100, interpolated between neighbours: p = 10 gives 0.7, so 1.9 + 0.7 * (2.1 - 1.9) =
    // 2.04. The ends 0 and 100 give the minimum and maximum.
    const struct {
        double p, expected;
    } percentiles[] = {{10, 2.04},
                       {25, 2.6249999999999996},
                       {50, 3.3499999999999996},
                       {90, 5.1099999999999994},
                       {33.3, 2.9654999999999996},
                       {0, 1.9},
                       {100, 5.6}};
    for (const auto& c : percentiles) {
        double value;
        sample_percentile(x, c.p, value);
        EXPECT_NEAR(value, c.expected, 1e-14) << c.p;
    }
    double value;
    sample_percentile(vec({1, 2, 3, 4}), 50, value);
    EXPECT_EQ(value, 2.5);
}

TEST(DescriptiveTest, SeveralPercentilesAtOnceEqualThemOneByOne) {
    // Ties, tiny samples and points given in any order, repeated, or at the ends.
    std::vector<double> many(1001);
    // 97 is prime and does not divide 7919, so the values run through all 97 residues in scrambled
    // order and then repeat; over 1001 entries each value occurs ten or eleven times.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>((i * 7919) % 97) - 40.5;
    const std::vector<std::vector<double>> samples = {{3.5}, {2, 1}, {1, 1, 1}, {2.1, 3.4, 1.9, 5.6, 4.2, 3.3, 2.8, 4.9}, many};
    const std::vector<std::vector<double>> pointSets = {{25, 50, 75}, {75, 25, 50}, {0, 100}, {10, 10, 33.3}, {99.9, 0.1}};
    for (const auto& sample : samples)
        for (const auto& points : pointSets) {
            // The output is sized by the caller, one slot for each point, and results must stand
            // in the order of the points, even when these are not ascending.
            std::vector<double> together(points.size());
            sample_percentiles(vec(sample), points, together);
            for (std::size_t i = 0; i < points.size(); ++i) {
                double alone = 0.0;
                sample_percentile(vec(sample), points[i], alone);
                // Equality is exact on purpose: both routines must pick the same order statistics
                // and interpolate with the same rounding.
                EXPECT_EQ(together[i], alone) << "n = " << sample.size() << ", p = " << points[i];
            }
        }
}

TEST(TwoSampleTest, CovarianceAndCorrelations) {
    long n = 0;
    // Only the first three values of y are used: they are constant.
    EXPECT_EQ(covariance2(vec({1, 2, 3}), vec({5, 5, 5, 7}), n), 0.0);
    EXPECT_EQ(n, 3);
    // A constant series would lead to 0 / 0; the convention is a correlation of 0, not NaN.
    EXPECT_EQ(pearson2(vec({1, 2, 3}), vec({5, 5, 5, 7})), 0.0);
    // The products sum to 44 and n times both means is 3 * 7/3 * 14/3 = 98/3, which leaves 34/3;
    // divided by n - 1 = 2 this is 17/3.
    EXPECT_NEAR(covariance2(vec({1, 2, 4}), vec({2, 3, 9}), n), 17.0 / 3.0, 1e-14);
    EXPECT_NEAR(spearman2(vec({10, 30, 20}), vec({1, 3, 2}), n), 1.0, 1e-15);
    // The ranks are (1, 3, 2) and (2, 1, 3), with squared differences 1 + 4 + 1 = 6, so 1 - 6 * 6
    // / (3 * 8) = -0.5.
    EXPECT_NEAR(spearman2(vec({10, 30, 20}), vec({2, 1, 3}), n), -0.5, 1e-15);
    EXPECT_EQ(spearman2(vec({4}), vec({1}), n), 0.0);
}

// X of 6 observations: columns 0, 1 and 3 vary, column 2 is constant.
zoridMatrix<double> sampleSet() {
    // Column 3 holds 4.0 twice, so the rank correlations have to give both rows the shared rank
    // 3.5.
    return {{1.0, 4.0, 7.0, 2.0}, {2.0, 3.5, 7.0, 9.0}, {4.0, 3.0, 7.0, 1.0},
            {3.5, 1.0, 7.0, 4.0}, {5.0, 0.5, 7.0, 4.0}, {6.5, 2.0, 7.0, 8.0}};
}

void expectMatrix(const zoridMatrix<double>& actual, const std::vector<std::vector<double>>& expected) {
    // The shape is asserted before any element is read, which keeps the loops inside both tables.
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_EQ(actual.nrows(), static_cast<long>(expected.size()));
    for (long j = 0; j < actual.nrows(); ++j) {
        ASSERT_EQ(actual.ncols(), static_cast<long>(expected[j].size()));
        for (long k = 0; k < actual.ncols(); ++k)
            EXPECT_NEAR(actual[j][k], expected[j][k], 1e-13) << j << "," << k;
    }
}

// numpy.cov / numpy.corrcoef / scipy.stats.spearmanr of columns 0, 1 and 3, with the constant column's
// row and column set to 0.
TEST(MatrixStatisticsTest, CovariancePearsonSpearmanWithAConstantColumn) {
    auto X = sampleSet();
    zoridMatrix<double> out;
    long n = 0, p = 0;
    covariance_matrix(X, n, p, out);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(p, 4);
    expectMatrix(out, {{3.9666666666666672, -1.8666666666666665, 0, 1.4666666666666668},
                       {-1.8666666666666665, 1.9666666666666668, 0, -0.16666666666666669},
                       {0, 0, 0, 0},
                       {1.4666666666666668, -0.16666666666666669, 0, 10.266666666666666}});
    // Column 0 sums to 22, so its mean 22 / 6 has been subtracted in place. A caller that needs
    // the raw values afterwards must keep a copy.
    EXPECT_NEAR(X[0][0], 1.0 - 22.0 / 6.0, 1e-14);  // the input comes back centred

    X = sampleSet();
    pearson_matrix(X, out);
    // The constant column has 0 on the diagonal too, where the varying columns have 1.
    expectMatrix(out, {{1, -0.6683262825448205, 0, 0.22982847615424107},
                       {-0.6683262825448205, 1, 0, -0.03709100836006794},
                       {0, 0, 0, 0},
                       {0.22982847615424107, -0.03709100836006794, 0, 1}});

    X = sampleSet();
    spearman_matrix(X, out);
    expectMatrix(out, {{1, -0.7142857142857143, 0, 0.14494275891311212},
                       {-0.7142857142857143, 1, 0, -0.11595420713048968},
                       {0, 0, 0, 0},
                       {0.14494275891311212, -0.11595420713048968, 0, 1}});

    // With a single row no column has any spread and n - 1 is 0; the result must still be a full 3
    // x 3 matrix of zeros.
    zoridMatrix<double> one{{1, 2, 3}};
    spearman_matrix(one, out);
    expectMatrix(out, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
}

// Columns of X against y = (2, 1, 0.5, 3, 2.5, 4) (the first six rows of Y) and a constant column:
// numpy.cov, numpy.corrcoef, scipy.stats.spearmanr.
TEST(MatrixStatisticsTest, CrossMatricesUseTheFirstNRowsOfY) {
    // The seventh row lies beyond the six rows of X. Reading it would show, since column 1 is
    // constant only over the first six rows.
    const zoridMatrix<double> Y{{2.0, 1.0}, {1.0, 1.0}, {0.5, 1.0}, {3.0, 1.0},
                                {2.5, 1.0}, {4.0, 1.0}, {9.0, 9.0}};
    auto X = sampleSet();
    auto Ycopy = Y;
    zoridMatrix<double> out;
    // The result has a row for each column of X and a column for each column of Y, here 4 x 2.
    cross_covariance_matrix(X, Ycopy, out);
    expectMatrix(out, {{1.4666666666666668, 0}, {-1.0166666666666668, 0}, {0, 0}, {1.3666666666666667, 0}});

    X = sampleSet();
    Ycopy = Y;
    pearson_cross_matrix(X, Ycopy, out);
    expectMatrix(out, {{0.5704192767259046, 0}, {-0.5615505169179772, 0}, {0, 0}, {0.3303874152504059, 0}});

    X = sampleSet();
    Ycopy = Y;
    long n, p, q;
    spearman_cross_matrix(X, Ycopy, n, p, q, out);
    EXPECT_EQ(q, 2);
    expectMatrix(out, {{0.48571428571428577, 0}, {-0.5428571428571429, 0}, {0, 0}, {0.4058397249567139, 0}});

    // A set against itself gives its covariance matrix.
    auto A = sampleSet(), B = sampleSet(), C = sampleSet();
    zoridMatrix<double> cross, cov;
    cross_covariance_matrix(A, B, cross);
    covariance_matrix(C, n, p, cov);
    for (long j = 0; j < 4; ++j)
        for (long k = 0; k < 4; ++k) EXPECT_NEAR(cross[j][k], cov[j][k], 1e-14);
}

TEST(MatrixStatisticsTest, SpearmanMatrixOfManyRowsMatchesPairwiseRankCorrelation) {
    // The generator's state is shared, so seeding it fixes the draws whatever ran before.
    platform::random::seed(3);
    const long n = 500;
    zoridMatrix<double> X(n, 3);
    for (long i = 0; i < n; ++i) {
        // Rounding down leaves at most twenty distinct values in 500 rows, which forces long runs
        // of ties in the ranks of this column.
        X[i][0] = std::floor(platform::random::nextDouble() * 20);
        X[i][1] = X[i][0] + platform::random::nextGaussian() * 5;
        X[i][2] = platform::random::nextGaussian();
    }
    // The two columns are copied out, and the pairwise value computed from the copies, before X is
    // handed to the matrix routine.
    NumVector<double> c0(n), c1(n);
    for (long i = 0; i < n; ++i) {
        c0[i] = X[i][0];
        c1[i] = X[i][1];
    }
    long m;
    const double rho01 = spearman2(c0, c1, m);
    zoridMatrix<double> out;
    spearman_matrix(X, out);
    EXPECT_NEAR(out[0][1], rho01, 1e-13);
    EXPECT_NEAR(out[1][0], rho01, 1e-13);
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

TEST(Correlations, EveryScaleOfEitherSeries) {
    // Correlations do not depend on the units of either series: x times fx and y times fy give the unscaled
    // coefficient through pearsn, pearson2 and the correlation matrices. Before, series near 1e-25 had a
    // correlation of 0 from pearsn (its guard 1e-20 beside sqrt(sxx syy) near 1e-50), and series near
    // 1e160 had NaN (their sums of squares beyond the range of doubles) or 0 near 1e-160.
    const std::vector<double> x = {1.2, 2.9, 3.1, 4.8, 5.5, 7.1, 6.8, 8.9}, y = {2.0, 1.7, 3.9, 3.5, 6.1, 5.2, 8.4, 7.7};
    const auto times = [](const std::vector<double>& v, double c) {
        NumVector<double> out(static_cast<long>(v.size()));
        for (std::size_t i = 0; i < v.size(); ++i) out[static_cast<long>(i)] = v[i] * c;
        return out;
    };
    double base = 0.0, prob = 0.0, z = 0.0;
    pearsn(times(x, 1.0), times(y, 1.0), base, prob, z);
    // The loop reuses prob as an output, so the unscaled probability has to be saved first.
    const double baseProb = prob;
    // The data stay finite at both ends (8.9e300 is in range), but squares and products do not:
    // 1e300 squared overflows and 1e-300 squared becomes 0. Only a calculation that scales each
    // series first can pass all 49 pairs.
    for (const double fx : {1e-300, 1e-160, 1e-25, 1.0, 1e25, 1e160, 1e300})
        for (const double fy : {1e-300, 1e-160, 1e-25, 1.0, 1e25, 1e160, 1e300}) {
            const std::string what = testing::fixedText(fx) + " " + testing::fixedText(fy);
            double r = 0.0;
            pearsn(times(x, fx), times(y, fy), r, prob, z);
            EXPECT_NEAR(r, base, 1e-14) << what;
            EXPECT_NEAR(prob, baseProb, 1e-12) << what;
            EXPECT_NEAR(pearson2(times(x, fx), times(y, fy)), base, 1e-14) << what;
            // Both series sit in one matrix at different scales, up to 1e-300 beside 1e300, so one
            // common factor for the whole matrix would not do.
            zoridMatrix<double> X(8, 2), Y(8, 1), corr, cross;
            for (long i = 0; i < 8; ++i) {
                X[i][0] = x[static_cast<std::size_t>(i)] * fx;
                X[i][1] = y[static_cast<std::size_t>(i)] * fy;
                Y[i][0] = y[static_cast<std::size_t>(i)] * fy;
            }
            pearson_matrix(X, corr);
            EXPECT_NEAR(corr[0][1], base, 1e-14) << what;
            // A column whose spread had underflowed would count as constant and show 0 here
            // instead of 1.
            EXPECT_NEAR(corr[1][1], 1.0, 1e-14) << what;
            // X has already been through pearson_matrix, so the column is built afresh from x.
            zoridMatrix<double> X1(8, 1);
            for (long i = 0; i < 8; ++i) X1[i][0] = x[static_cast<std::size_t>(i)] * fx;
            pearson_cross_matrix(X1, Y, cross);
            EXPECT_NEAR(cross[0][0], base, 1e-14) << what;
        }
}

}  // namespace
}  // namespace norvatek
