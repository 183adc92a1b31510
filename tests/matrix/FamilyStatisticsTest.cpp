// Row and column statistics, joins and lags, and triangular operations of the econometric family.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/reference/FamilyReference.h"
#include "platform/Alert.h"

using namespace norvatek;
using norvatek::testing::fixture;
using norvatek::testing::ptr;
using norvatek::testing::rowMajor;

namespace {
// Flattens a result row by row, so a 1x2 and a 2x1 matrix with the same numbers compare equal. The
// pointer is not checked, so a call expected to be refused is tested with EXPECT_FALSE instead.
std::vector<double> statisticValues(const MatrixPtr& m) {
    return rowMajor(*m);
}
}  // namespace

TEST(FamilyStatistics, SumsMeansAndDeviations) {
    Matrix s;
    long err = 0;
    const auto M = ptr({{1, 2}, {3, 4}});
    const auto means = s.matrix_column_mean(M, &err);
    EXPECT_EQ(statisticValues(means), (std::vector<double>{2, 3}));
    EXPECT_EQ(means->getColumnDimension(), 1);
    EXPECT_EQ(statisticValues(s.matrix_row_mean(M, &err)), (std::vector<double>{1.5, 3.5}));
    EXPECT_EQ(statisticValues(s.matrix_row_sum(M, &err)), (std::vector<double>{3, 7}));
    // The deviations from the mean 2 are -1 and 1, their squares sum to 2. matrix_column_sd
    // divides by the 2 rows, matrix_column_sd2 by the degrees of freedom it is given, here 1.
    EXPECT_EQ(statisticValues(s.matrix_column_sd(ptr({{1}, {3}}), &err)), (std::vector<double>{1}));
    EXPECT_EQ(statisticValues(s.matrix_column_sd2(ptr({{1}, {3}}), 1, &err)), (std::vector<double>{std::sqrt(2.0)}));
    // A row index on either side of 0..1 yields NADBL; these calls have no error code to inspect.
    EXPECT_EQ(s.row_sum(M, -1), NADBL);
    EXPECT_EQ(s.row_sum(M, 2), NADBL);
    EXPECT_EQ(s.matrix_row_i_mean(M, 2), NADBL);
    EXPECT_FALSE(s.matrix_sum(nullptr, 1, &err));
    EXPECT_EQ(err, 2);

    auto D = ptr({{1, 2}, {3, 6}});
    s.matrix_demean_by_row(D);
    EXPECT_EQ(statisticValues(D), (std::vector<double>{-0.5, 0.5, -1.5, 1.5}));
}

TEST(FamilyStatistics, VcvCentresItsArgument) {
    Matrix s;
    EXPECT_FALSE(s.matrix_vcv(ptr({{1, 2, 3}, {4, 5, 6}})));
    EXPECT_EQ(s.outputResults(), "matrix_vcv: expected rows >= cols\n");
    const auto X = ptr({{1, 2}, {2, 4}, {3, 9}});
    // Subtracts the column means 2 and 5 from X itself, so a caller that still needs the raw data
    // must pass a copy. The centred cross products 2, 7 and 26 are divided by the 3 rows, not by
    // rows minus one.
    const auto V = s.matrix_vcv(X);
    EXPECT_EQ(statisticValues(X), (std::vector<double>{-1, -3, 0, -1, 1, 4}));
    EXPECT_DOUBLE_EQ(V->get(0, 0), 2.0 / 3.0);
    EXPECT_DOUBLE_EQ(V->get(0, 1), 7.0 / 3.0);
    EXPECT_DOUBLE_EQ(V->get(1, 1), 26.0 / 3.0);
}

TEST(FamilyStatistics, CovarianceAndCorrelationMatchPeer) {
    auto X = fixture(40, 5, 0.6);
    // 0.1 has no exact binary form, so averaging 40 of them can leave a rounding residue. It must
    // not turn into a spurious correlation.
    for (long t = 0; t < 40; ++t) X->set(t, 2, 0.1);
    Matrix s;
    // Starts at -1 so that the zero expected below must have been written by the call.
    long err = -1;
    const auto V = s.covariance_matrix(X, 0, &err);
    EXPECT_EQ(err, 0);
    const auto R = s.covariance_matrix(X, 1, &err);
    for (long i = 0; i < 5; ++i)
        for (long j = 0; j < 5; ++j) {
            EXPECT_NEAR(V->get(i, j), norvatek::testing::kCovariance[i][j], 1e-13);
            EXPECT_NEAR(R->get(i, j), norvatek::testing::kCorrelation[i][j], 1e-13);
        }
    // The constant column's row and column are exact zeros, its diagonal too.
    for (long j = 0; j < 5; ++j) EXPECT_EQ(R->get(2, j), 0.0);
    EXPECT_FALSE(s.covariance_matrix(ptr({{1, 2}}), 0, &err));
    EXPECT_EQ(err, 2);

    const auto xbar = std::make_shared<Matrix>(), ssx = std::make_shared<Matrix>();
    s.real_covariance_matrix(ptr({{1, 10}, {3, 10}}), 1, xbar, ssx, &err);
    EXPECT_EQ(statisticValues(xbar), (std::vector<double>{2, 10}));
    EXPECT_EQ(statisticValues(ssx), (std::vector<double>{2, 0}));
}

// Columns times 10^k, one factor each: correlations are those of the data at every scale, covariances 10^(ki
// + kj) times the data's where a double holds them, and otherwise refused naming the column and its scale. R:
// X <- cbind(c(1.5, 2.25, 3, 4.75, 5.5), c(2, 1, 4, 3, 6), c(10, 12, 9, 15, 11)); cov(X); cor(X). They were
// inf, 0 or NaN at 1e+-160 and 1e+-300.
TEST(FamilyStatistics, CovarianceAndCorrelationAtEveryScale) {
    // The divisor is rows minus one, unlike in matrix_vcv: the first column has mean 3.4 and
    // squared deviations summing to 11.325, and 11.325 / 4 = 2.83125.
    const double cov[3][3] = {{2.8312499999999998, 2.5249999999999999, 1.7375},
                              {2.5249999999999999, 3.7000000000000002, -0.84999999999999998},
                              {1.7375, -0.84999999999999998, 5.2999999999999998}};
    const double cor[3][3] = {{1, 0.78013796071868635, 0.44853647822897685},
                              {0.78013796071868635, 1, -0.19194646967528659},
                              {0.44853647822897685, -0.19194646967528659, 1}};
    const double x[5][3] = {{1.5, 2, 10}, {2.25, 1, 12}, {3, 4, 9}, {4.75, 3, 15}, {5.5, 6, 11}};
    // Exponents of the three columns. A column also pairs with itself, so -170 gives -340 and the
    // covariance is refused, while -150, 0, 150 reaches exactly 300 in magnitude and must still
    // succeed.
    const int scales[][3] = {{0, 0, 0},          {-160, -160, -160}, {160, 160, 160}, {-300, -300, -300},
                             {300, 300, 300},    {-150, 0, 150},     {100, -100, 0},  {-170, 140, 3},
                             {-140, -140, -140}, {140, 140, 140}};
    for (const auto& k : scales) {
        SCOPED_TRACE(std::to_string(k[0]) + " " + std::to_string(k[1]) + " " + std::to_string(k[2]));
        auto X = std::make_shared<Matrix>(5, 3);
        for (long t = 0; t < 5; ++t)
            for (long j = 0; j < 3; ++j) X->set(t, j, x[t][j] * std::pow(10.0, k[j]));
        Matrix s;
        long err = -1;
        const auto R = s.covariance_matrix(X, 1, &err);
        // Correlations have no scale, so one table serves every case, and they must succeed even
        // where the covariance is refused.
        ASSERT_EQ(err, 0);
        for (long i = 0; i < 3; ++i)
            for (long j = 0; j < 3; ++j) EXPECT_NEAR(R->get(i, j), cor[i][j], 1e-13);
        // In each case the largest sum is either at most 300 or at least 320 in magnitude, so none
        // falls in the doubtful zone near the limits of double, about 1e308 and 1e-308.
        bool representable = true;
        for (long i = 0; i < 3; ++i)
            for (long j = 0; j < 3; ++j) representable = representable && std::abs(k[i] + k[j]) <= 300;
        const auto V = s.covariance_matrix(X, 0, &err);
        if (representable) {
            ASSERT_EQ(err, 0);
            for (long i = 0; i < 3; ++i)
                for (long j = 0; j < 3; ++j) {
                    // Dividing brings the entry back to the size of the table, where a relative
                    // tolerance applies. An absolute one on raw entries would accept anything at
                    // 1e-280.
                    const double scale = std::pow(10.0, k[i] + k[j]);
                    EXPECT_NEAR(V->get(i, j) / scale, cov[i][j], 1e-13 * std::abs(cov[i][j]));
                }
        } else {
            EXPECT_FALSE(V);
            EXPECT_EQ(err, 2);
            EXPECT_NE(s.outputResults().find("lie beyond the range of double precision"), std::string::npos)
                << s.outputResults();
        }
    }
}

TEST(FamilyStatistics, QuantilesOverValuesThatAreNotMissing) {
    // R: quantile(x, c(.1, .25, .5, .9), type = 7, na.rm = TRUE) for the two columns.
    const double NA = NADBL;
    auto A = std::make_shared<Matrix>(9, 2);
    // Missing entries are dropped per column, not per row: 8 values remain in x and 7 in y.
    const double x[] = {3, NA, 1, 4, 1, 5, 9, 2, 6}, y[] = {2.5, 7, NA, NA, 1, 8, 2, 8, 1.5};
    for (long t = 0; t < 9; ++t) {
        A->set(t, 0, x[t]);
        A->set(t, 1, y[t]);
    }
    Matrix s;
    long err = 0;
    const auto Q = s.matrix_quantiles(A, ptr({{0.1}, {0.25}, {0.5}, {0.9}}), &err);
    ASSERT_TRUE(Q);
    // One row per probability, one column per column of A. The position among n sorted values is
    // (n - 1)p: for x and p = 0.9 it is 6.3, between 6 and 9, giving 6 + 0.3 * 3 = 6.9. For y and
    // p = 0.1 it is 0.6, giving 1 + 0.6 * 0.5 = 1.3.
    const std::vector<double> expected{1, 1.3, 1.75, 1.75, 3.5, 2.5, 6.8999999999999995, 8};
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(statisticValues(Q)[k], expected[k], 1e-14);
    EXPECT_FALSE(s.matrix_quantiles(A, ptr({{0.5}, {1.0}}), &err));
    EXPECT_EQ(err, 18);
}

TEST(FamilyStatistics, ElementTests) {
    Matrix s;
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(s.is_identity_matrix(ptr({{1, 0, 0}, {0, 1, 0}})), 1);
    EXPECT_EQ(s.is_identity_matrix(ptr({{1, 0}, {0, NaN}})), 0);
    EXPECT_EQ(s.is_zero_matrix(ptr({{0, -0.0}})), 1);
    EXPECT_EQ(s.is_zero_matrix(ptr({{0, NaN}})), 0);
    long err = 0;
    EXPECT_EQ(statisticValues(s.matrix_isfinite(ptr({{NaN, HUGE_VAL, 1}}), &err)), (std::vector<double>{0, 1, 1}));
    // NaN differs from itself, so element (0,1) is a mismatch even with identical input.
    EXPECT_EQ(s.matrices_are_equal(ptr({{1, NaN}}), ptr({{1, NaN}}), &err), 0);
    EXPECT_EQ(s.outputResults(), "matrices_are_equal:\n a(0,1) = nan but b(0,1) = nan\n");
    EXPECT_EQ(s.matrices_are_equal(ptr({{1, 2}}), ptr({{1}, {2}}), &err), -1);
    EXPECT_EQ(err, 37);
}

TEST(FamilyJoins, SampleRangeAndInfo) {
    Matrix s;
    const auto M = ptr({{1, 2}, {3, 4}});
    EXPECT_EQ(s.matrix_is_dated(M), 0);
    EXPECT_EQ(s.matrix_set_t1(M, 5), 0);
    EXPECT_EQ(s.matrix_set_t2(M, 9), 0);
    EXPECT_EQ(s.matrix_is_dated(M), 1);
    EXPECT_EQ(M->getRowDimension(), 2);
    // A start of 0 makes the matrix undated although t2 is still 9.
    s.matrix_set_t1(M, 0);
    EXPECT_EQ(s.matrix_is_dated(M), 0);
    EXPECT_EQ(s.matrix_set_t1(nullptr, 1), 2);

    M->setColumnNames({"a", "b"});
    s.matrix_set_t1(M, 3);
    const auto T = ptr({{0}});
    // T has a single column yet takes both names: the copy does not fit them to the target's
    // width.
    EXPECT_EQ(s.matrix_copy_info(T, M), 0);
    EXPECT_EQ(s.matrix_get_t1(T), 3);
    EXPECT_EQ(s.matrix_get_t2(T), 9);
    EXPECT_EQ(T->getColumnNames(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.matrix_add_info(T), 0);
    EXPECT_EQ(s.matrix_get_t2(T), 0);
    EXPECT_TRUE(T->getColumnNames().empty());
}

TEST(FamilyJoins, Concatenations) {
    Matrix s;
    long err = 0;
    const auto B = ptr({{1, 2, 3}, {4, 5, 6}});
    // A 1x1 operand is spread to the other's width, so 7 becomes a row of three. Other column
    // counts must agree.
    EXPECT_EQ(statisticValues(s.matrix_row_concat(ptr({{7}}), B, &err)), (std::vector<double>{7, 7, 7, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(statisticValues(s.matrix_row_concat(B, ptr({{1, 2, 3}}), &err)),
              (std::vector<double>{1, 2, 3, 4, 5, 6, 1, 2, 3}));
    EXPECT_FALSE(s.matrix_row_concat(B, ptr({{1, 2}, {3, 4}}), &err));
    EXPECT_EQ(err, 37);
    err = 0;
    EXPECT_EQ(statisticValues(s.matrix_row_concat(std::make_shared<Matrix>(), B, &err)), statisticValues(B));
    EXPECT_FALSE(s.matrix_row_concat(nullptr, B, &err));
    EXPECT_EQ(err, 2);

    err = 0;
    EXPECT_EQ(statisticValues(s.matrix_col_concat(ptr({{1, 2}, {3, 4}, {5, 6}}), ptr({{0}}), &err)),
              (std::vector<double>{1, 2, 0, 3, 4, 0, 5, 6, 0}));
    EXPECT_EQ(statisticValues(s.matrix_col_concat(ptr({{1}, {2}}), ptr({{3, 4}, {5, 6}}), &err)),
              (std::vector<double>{1, 3, 4, 2, 5, 6}));
    EXPECT_FALSE(s.matrix_col_concat(ptr({{1}, {2}}), ptr({{3, 4}, {5, 6}, {7, 8}}), &err));
    EXPECT_EQ(err, 37);

    // Adds element by element, 1 + 3 and 2 + 4. A null operand gives back the other one's values,
    // whereas matrix_row_concat refuses null.
    EXPECT_EQ(statisticValues(s.matrix_direct_sum(ptr({{1, 2}}), ptr({{3, 4}}), &err)), (std::vector<double>{4, 6}));
    EXPECT_EQ(statisticValues(s.matrix_direct_sum(nullptr, ptr({{3, 4}}), &err)), (std::vector<double>{3, 4}));

    const auto A = ptr({{1}, {2}});
    // One char per source column, nonzero to take it; here 20 and 50 are appended to A itself.
    const char mask[] = {0, 1, 0};
    EXPECT_EQ(s.matrix_inplace_colcat(A, ptr({{10, 20, 30}, {40, 50, 60}}), mask), 0);
    EXPECT_EQ(statisticValues(A), (std::vector<double>{1, 20, 2, 50}));
    EXPECT_EQ(s.matrix_inplace_colcat(A, ptr({{1}}), nullptr), 37);
}

TEST(FamilyJoins, CumulationDifferencesAndLags) {
    Matrix s;
    long err = -1;
    EXPECT_EQ(statisticValues(s.matrix_cumcol(ptr({{1, 1}, {2, 0}, {3, 5}}), &err)), (std::vector<double>{1, 1, 3, 1, 6, 6}));
    EXPECT_EQ(statisticValues(s.matrix_diffcol(ptr({{1}, {4}, {9}}), NADBL, &err)), (std::vector<double>{NADBL, 3, 5}));
    const double x = -99;
    // One output column per requested lag. Lag 1 shifts down to x, 1, 2 and lag -1 shifts up to 2,
    // 3, x, with x filling the rows that have no source.
    EXPECT_EQ(statisticValues(s.matrix_lag(ptr({{1}, {2}, {3}}), ptr({{1}, {-1}}), x)),
              (std::vector<double>{x, 2, 1, 3, 2, x}));
    EXPECT_EQ(statisticValues(s.matrix_lag(ptr({{1}, {2}}), ptr({{5}}), x)), (std::vector<double>{x, x}));
    const auto src = ptr({{1, 2}, {3, 4}, {5, 6}});
    // Filled with 9 beforehand, so the zeros in the first row show that the call itself writes the
    // rows without a source.
    const auto targ = std::make_shared<Matrix>(3, 2, 9.0);
    EXPECT_EQ(s.matrix_inplace_lag(targ, src, 1), 0);
    EXPECT_EQ(statisticValues(targ), (std::vector<double>{0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(s.matrix_inplace_lag(targ, ptr({{1}}), 1), 37);
}

TEST(FamilyTriangular, SolvesInversionsAndMirror) {
    Matrix s;
    const auto L = ptr({{2, 0}, {1, 4}});
    const auto y = std::make_shared<Matrix>(2, 1);
    EXPECT_EQ(s.solveLower(L, y, ptr({{2}, {9}}), 2), 0);
    EXPECT_EQ(statisticValues(y), (std::vector<double>{1, 2}));
    const auto x = std::make_shared<Matrix>(2, 1);
    EXPECT_EQ(s.solveUpper(ptr({{2, 1}, {0, 4}}), x, ptr({{4}, {8}}), 2), 0);
    EXPECT_EQ(statisticValues(x), (std::vector<double>{1, 2}));
    // Overwrites L with its inverse, so the solve that needs L has to come first.
    EXPECT_EQ(s.invertLower(L, 2), 0);
    EXPECT_EQ(statisticValues(L), (std::vector<double>{0.5, 0, -0.125, 0.25}));
    const auto U = ptr({{2, 1, 3}, {0, 4, 5}, {0, 0, 8}});
    // A copy, because the inversion is in place and the product below still needs U.
    const auto Uinv = std::make_shared<Matrix>(*U);
    EXPECT_EQ(s.invertUpper(Uinv, 3), 0);
    const Matrix product = U->timesMatrix(*Uinv);
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 3; ++j) EXPECT_NEAR(product.get(i, j), i == j ? 1.0 : 0.0, 1e-15);
    EXPECT_EQ(s.outputResults(), "");

    const auto Z = ptr({{0, 0}, {1, 0}});
    // Both zero diagonal elements are reported in one call and Z keeps its values, so a failed
    // inversion leaves no half-inverted matrix behind.
    EXPECT_EQ(s.invertLower(Z, 2), 1);
    EXPECT_EQ(statisticValues(Z), (std::vector<double>{0, 0, 1, 0}));
    EXPECT_EQ(s.outputResults(),
              "\nInvert Lower Triangular Matrix error: Diagonal element 0 of the L matrix is zero.\n"
              "\nInvert Lower Triangular Matrix error: Diagonal element 1 of the L matrix is zero.\n");
    EXPECT_EQ(s.invertLower(ptr({{1}}), 2), 2);  // a matrix smaller than n is never read past

    const auto M = ptr({{1, 2}, {3, 4}});
    // 'U' copies the upper triangle over the lower, so 3 becomes 2; 'L' does the reverse.
    EXPECT_EQ(s.matrix_mirror(M, 'U'), 0);
    EXPECT_EQ(statisticValues(M), (std::vector<double>{1, 2, 2, 4}));
    const auto N = ptr({{1, 2}, {3, 4}});
    EXPECT_EQ(s.matrix_mirror(N, 'L'), 0);
    EXPECT_EQ(statisticValues(N), (std::vector<double>{1, 3, 3, 4}));
    // A new object, so that messages from the earlier calls on s cannot mix into the text
    // compared.
    Matrix t;
    EXPECT_EQ(t.matrix_mirror(ptr({{1, 2}}), 'U'), 1);
    EXPECT_EQ(t.outputResults(), "matrix_mirror: input is not square\n");
}
