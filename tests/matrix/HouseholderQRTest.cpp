#include "matrix/HouseholderQR.h"
#include "matrix/Fitsvd.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/MatrixTestSupport.h"
#include "numerics/NumericsError.h"
#include "numerics/NumericsTestSupport.h"
#include "numerics/QRdcmp.h"

using namespace norvatek;
using norvatek::testing::rows;

TEST(HouseholderQR, TallFactorsRebuildTheMatrixAndSolveLeastSquares) {
    // Line through (0, 1), (1, 3), (2, 4): least squares y = 7/6 + 3/2 x (numpy.linalg.lstsq).
    const Matrix a = rows({{1, 0}, {1, 1}, {1, 2}});
    const ThinQR qr = householderQR(a.A(), 3, 2);
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 2; ++j) {
            double sum = 0.0;
            for (long k = 0; k < 2; ++k) sum += qr.Q(i, k) * qr.R(k, j);
            EXPECT_NEAR(sum, a.get(i, j), 1e-14);
        }
    for (long j = 0; j < 2; ++j)
        for (long k = 0; k < 2; ++k) {
            double dot = 0.0;
            for (long i = 0; i < 3; ++i) dot += qr.Q(i, j) * qr.Q(i, k);
            EXPECT_NEAR(dot, j == k ? 1.0 : 0.0, 1e-14);
        }
    EXPECT_EQ(qr.R(1, 0), 0.0);
    const auto x = qr.solve({1, 3, 4});
    EXPECT_NEAR(x[0], 7.0 / 6.0, 1e-14);
    EXPECT_NEAR(x[1], 1.5, 1e-14);
}

TEST(HouseholderQR, RefusesWideInputAndSingularSolve) {
    const Matrix wide = rows({{1, 2, 3}});
    EXPECT_THROW(householderQR(wide.A(), 1, 3), NumericsError);
    const Matrix dependent = rows({{1, 0}, {1, 0}, {1, 0}});
    const ThinQR qr = householderQR(dependent.A(), 3, 2);
    EXPECT_THROW(qr.solve({1, 2, 3}), NumericsError);
}

TEST(HouseholderQR, LargeSquareFactorsMatchTheTextbookRoutineSignForSign) {
    // 80 x 80 (LAPACK's size): the first ten columns are upper triangular, so their reflections are the
    // sign flips LAPACK skips; column 3 is zero from the diagonal down (neither reflects it, R is singular).
    const long n = 80;
    auto values = test::lcgRows(n, n, 4242);
    for (long j = 0; j < 10; ++j)
        for (long i = j + 1; i < n; ++i) values[i][j] = 0.0;
    values[3][3] = 0.0;
    for (const bool singular : {true, false}) {
        SCOPED_TRACE(singular ? "singular" : "regular");
        if (!singular) values[3][3] = -0.25;
        const Matrix a = rows(values);
        const ThinQR ours = squareQR(a.A(), n);
        // The factors written straight into rows, over the matrix itself: the same to the last bit.
        Matrix q(a), r(n, n);
        squareQRInto(q.A(), n, q.A(), r.A());
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) {
                ASSERT_EQ(q.get(i, j), ours.Q(i, j)) << i << " " << j;
                ASSERT_EQ(r.get(i, j), ours.R(i, j)) << i << " " << j;
            }
        zoridMatrix<double> block(n, n);
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) block[i][j] = values[i][j];
        const QRdcmp textbook(block);
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) {
                ASSERT_NEAR(ours.R(i, j), textbook.r[i][j], 1e-12) << i << " " << j;
                ASSERT_NEAR(ours.Q(i, j), textbook.qt[j][i], 1e-12) << i << " " << j;
            }
        std::vector<double> b(n);
        for (long i = 0; i < n; ++i) b[i] = std::cos(0.3 * i);
        if (singular) {
            EXPECT_THROW(ours.solve(b), NumericsError);
            continue;
        }
        NumVector<double> bv(n), x(n);
        for (long i = 0; i < n; ++i) bv[i] = b[i];
        textbook.solve(bv, x);
        const auto solved = ours.solve(b);
        for (long i = 0; i < n; ++i) EXPECT_NEAR(solved[i], x[i], 1e-10 * std::max(1.0, std::fabs(x[i])));
    }
}

// The ridge solve lays its design out column after column and solves it in place; the numbers are those of
// the whole fit (copied basis rows, row-major design) to the last bit, on the reduced path (long designs),
// the direct path (short ones), a design with a repeated column and one with a zero column.
TEST(HouseholderQR, SolveOfColumnsEqualsTheFitBitForBit) {
    struct Case {
        long rows, cols;
        int repeated;  // a column that copies column 0, or -1
        int zero;      // a column of zeros, or -1
    };
    for (const Case& c : {Case{3000, 4, -1, -1}, Case{3000, 4, 2, -1}, Case{2500, 3, -1, 1}, Case{60, 3, -1, -1},
                          Case{900, 5, 4, -1}}) {
        SCOPED_TRACE(c.rows);
        zoridMatrix<double> x(c.rows, c.cols);
        NumVector<double> y(c.rows);
        for (long i = 0; i < c.rows; ++i) {
            for (long j = 0; j < c.cols; ++j) x[i][j] = 10.0 * std::sin(0.37 * (j + 1) * i + j) + j;
            if (c.repeated >= 0) x[i][c.repeated] = x[i][0];
            if (c.zero >= 0) x[i][c.zero] = 0.0;
            y[i] = 3.0 * std::sin(0.7 * i) + 0.5 * x[i][0] - 0.25 * x[i][c.cols - 1];
        }
        const NumVector<double> sig(c.rows, 1.0);
        Fitsvd fit(x, y, sig, identityBasis, 1e-5);
        fit.fit();
        std::vector<double> columns(static_cast<std::size_t>(c.rows * c.cols));
        for (long i = 0; i < c.rows; ++i)
            for (long j = 0; j < c.cols; ++j) columns[static_cast<std::size_t>(j * c.rows + i)] = x[i][j];
        const NumVector<double> a = Fitsvd::coefficientsOfColumns(columns, c.rows, c.cols, y, 1e-5);
        ASSERT_EQ(a.count(), fit.ma);
        for (long j = 0; j < fit.ma; ++j) EXPECT_EQ(a[j], fit.a[j]) << j;

        std::vector<double> again(static_cast<std::size_t>(c.rows * c.cols));
        for (long i = 0; i < c.rows; ++i)
            for (long j = 0; j < c.cols; ++j) again[static_cast<std::size_t>(j * c.rows + i)] = x[i][j];
        const ReducedLeastSquares whole = reduceLeastSquares(x, y);
        const ReducedLeastSquares inPlace = reduceLeastSquaresOfColumns(again, c.rows, c.cols, y);
        for (long i = 0; i < c.cols; ++i) {
            EXPECT_EQ(inPlace.c[i], whole.c[i]);
            for (long j = 0; j < c.cols; ++j) EXPECT_EQ(inPlace.r[i][j], whole.r[i][j]);
        }
    }
}

TEST(HouseholderQR, RowsFoldedBlockByBlockGiveTheFactorOfTheWholeMatrix) {
    // 1000 rows of 4 columns (two of them within 1e-6 of each other) folded in blocks of 64 and one short
    // block: up to the sign of each row, the factor of the QR of the whole matrix.
    const long n = 1000, k = 4;
    std::vector<std::vector<double>> a(n, std::vector<double>(k));
    for (long t = 0; t < n; ++t) {
        const double u = std::sin(0.37 * static_cast<double>(t)), v = std::cos(1.9 * static_cast<double>(t));
        a[t] = {1.0, 1e3 * u, 1e3 * u + 1e-3 * v, static_cast<double>(t % 7)};
    }
    RowReduction reduction(k, 64);
    for (const auto& row : a) std::copy(row.begin(), row.end(), reduction.nextRow());
    const std::vector<double> S = reduction.factor();
    const Matrix whole = rows(a);
    const ThinQR qr = householderQR(whole.A(), n, k);
    for (long i = 0; i < k; ++i) {
        const double sign = (S[i * k + i] < 0) == (qr.R(i, i) < 0) ? 1.0 : -1.0;
        for (long j = 0; j < k; ++j) {
            EXPECT_NEAR(sign * S[i * k + j], qr.R(i, j), 1e-12 * std::fabs(qr.R(j, j)) + 1e-9) << i << " " << j;
            if (j < i) {
                EXPECT_EQ(S[i * k + j], 0.0);
            }
        }
    }
}
