// The singular value decomposition and LU decomposition objects.

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/LUDecomposition.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/SingularValueDecomposition.h"
#include "matrix/reference/PeripheryReference.h"
#include "numerics/BlasThreads.h"
#include "numerics/NumericsTestSupport.h"
#include "platform/Alert.h"

using namespace norvatek;
using norvatek::testing::largestNearOne;
using norvatek::testing::rowMajor;
using norvatek::testing::rows;
using norvatek::testing::timesPowerOfTwo;

namespace {

// Column j of M up to sign against want.
void expectColumnUpToSign(const Matrix& M, long j, const std::vector<std::vector<double>>& want) {
    const double sign = M.get(0, j) * want[0][j] < 0 ? -1.0 : 1.0;
    for (long i = 0; i < M.getRowDimension(); ++i) EXPECT_NEAR(sign * M.get(i, j), want[i][j], 1e-13) << i << " " << j;
}

}  // namespace

TEST(SingularValueDecomposition, MatchesNumpyTallSquareAndWide) {
    for (const auto& c : norvatek::testing::kSvd) {
        const Matrix A = rows(c.a);
        const long m = A.getRowDimension(), n = A.getColumnDimension(), k = std::min(m, n);
        SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n));
        SingularValueDecomposition svd;
        svd.singularValueDecomposition(A);
        ASSERT_EQ(static_cast<long>(svd.getSingularValues().size()), std::min(m + 1, n));
        for (long i = 0; i < k; ++i) EXPECT_NEAR(svd.getSingularValues()[i], c.s[i], 1e-13 * c.s[0]);
        EXPECT_EQ(svd.getU().getColumnDimension(), k);
        EXPECT_EQ(svd.getV().getRowDimension(), n);
        for (long j = 0; j < k; ++j) {
            expectColumnUpToSign(svd.getU(), j, c.u);
            expectColumnUpToSign(svd.getV(), j, c.v);
        }
        // A = U [S 0] V'.
        const Matrix U = svd.getU(), V = svd.getV();
        for (long i = 0; i < m; ++i)
            for (long j = 0; j < n; ++j) {
                double sum = 0.0;
                for (long l = 0; l < k; ++l) sum += U.get(i, l) * svd.getSingularValues()[l] * V.get(j, l);
                EXPECT_NEAR(sum, A.get(i, j), 1e-13);
            }
        EXPECT_EQ(svd.rank(), k);
        EXPECT_NEAR(svd.cond(), c.s[0] / c.s[k - 1], 1e-12 * svd.cond());
    }
}

TEST(SingularValueDecomposition, EdgeCases) {
    SingularValueDecomposition svd;
    svd.singularValueDecomposition(rows({{3, 0}, {0, -4}}));
    EXPECT_EQ(svd.getSingularValues(), (std::vector<double>{4, 3}));
    EXPECT_EQ(svd.norm2(), 4);
    EXPECT_DOUBLE_EQ(svd.cond(), 4.0 / 3);
    EXPECT_EQ(svd.rank(), 2);
    EXPECT_EQ(rowMajor(svd.getS()), (std::vector<double>{4, 0, 0, 3}));

    svd.singularValueDecomposition(rows({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}));
    EXPECT_NEAR(svd.getSingularValues()[0], 3, 1e-14);
    EXPECT_NEAR(svd.getSingularValues()[1], 0, 1e-14);
    EXPECT_EQ(svd.rank(), 1);

    // NaN input never converges: the sweeps stop at their cap and every result is NaN.
    svd.singularValueDecomposition(rows({{1, std::nan("")}, {2, 3}}));
    for (double v : svd.getSingularValues()) EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(std::isnan(svd.getU().get(0, 0)));
}

TEST(SingularValueDecomposition, LargeTallSquareAndWideKeepTheirShapesAndOrder) {
    // From order 64 on LAPACK does the work; the object's shapes and conventions stay.
    for (const auto& [m, n] : {std::pair{90L, 70L}, std::pair{80L, 80L}, std::pair{70L, 90L}}) {
        SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n));
        const Matrix A = rows(norvatek::test::lcgRows(m, n, 777));
        const long k = std::min(m, n);
        SingularValueDecomposition svd;
        svd.singularValueDecomposition(A);
        const auto& s = svd.getSingularValues();
        ASSERT_EQ(static_cast<long>(s.size()), std::min(m + 1, n));
        if (m < n) {
            EXPECT_EQ(s.back(), 0.0);
        }
        for (long i = 0; i + 1 < k; ++i) EXPECT_GE(s[i], s[i + 1]);
        EXPECT_GT(s[k - 1], 0.0);
        const Matrix U = svd.getU(), V = svd.getV();
        ASSERT_EQ(U.getRowDimension(), m);
        ASSERT_EQ(U.getColumnDimension(), k);
        ASSERT_EQ(V.getRowDimension(), n);
        ASSERT_EQ(V.getColumnDimension(), n);
        // U'U = I (k x k), V'V = I (n x n: the whole orthogonal factor), A = U [S 0] V'.
        const Matrix utu = U.transpose().timesMatrix(U), vtv = V.transpose().timesMatrix(V);
        for (long i = 0; i < k; ++i)
            for (long j = 0; j < k; ++j) ASSERT_NEAR(utu.get(i, j), i == j, 1e-13);
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) ASSERT_NEAR(vtv.get(i, j), i == j, 1e-13);
        for (long i = 0; i < m; ++i)
            for (long j = 0; j < n; ++j) {
                double sum = 0.0;
                for (long l = 0; l < k; ++l) sum += U.get(i, l) * s[l] * V.get(j, l);
                ASSERT_NEAR(sum, A.get(i, j), 1e-13);
            }
        EXPECT_EQ(svd.rank(), k);
    }
    // Non-finite input at that size still ends in the sweeps' NaN results.
    Matrix bad(70, 70, 1.0);
    bad.set(3, 4, std::nan(""));
    SingularValueDecomposition svd;
    svd.singularValueDecomposition(bad);
    for (double v : svd.getSingularValues()) EXPECT_TRUE(std::isnan(v));
}

// Every pair of singular vectors has one sign on every route: the sweeps (below order 64) and LAPACK's divide
// and conquer (from there) both leave each column of V with its largest component positive, the column of
// U turned with it. The sweeps run alone on the same matrix, the rule applied, give the reference (before,
// two pairs of the 200 x 200 matrix took other signs from LAPACK than from the sweeps). Besides general
// matrices: one already upper bidiagonal (every column and row reduced to one element), one whose first
// column has a zero on the diagonal, and one of rank 60 whose last ten columns repeat earlier ones (its
// vectors of value 0 span a space but are not unique: the others and the values are compared; before, such
// a matrix dropped LAPACK's result for the sweeps).
TEST(SingularValueDecomposition, EveryRouteGivesTheSameVectors) {
    Matrix bidiagonal(90, 70);
    for (long j = 0; j < 70; ++j) {
        bidiagonal.set(j, j, (j % 3 == 0 ? -1.0 : 1.0) * (2.0 + static_cast<double>((j * 7) % 5)));
        if (j + 1 < 70) bidiagonal.set(j, j + 1, (j % 4 == 1 ? -1.0 : 1.0) * (1.0 + static_cast<double>(j % 3) / 4));
    }
    Matrix zeroCorner = rows(norvatek::test::lcgRows(70, 66, 5));
    zeroCorner.set(0, 0, 0.0);
    Matrix repeated = rows(norvatek::test::lcgRows(90, 70, 31));
    for (long i = 0; i < 90; ++i)
        for (long j = 60; j < 70; ++j) repeated.set(i, j, repeated.get(i, j - 60));
    const struct {
        Matrix a;
        long rank;
    } cases[] = {{rows(norvatek::test::lcgRows(90, 70, 777)), 70},
                 {rows(norvatek::test::lcgRows(64, 64, 3)), 64},
                 {rows(norvatek::test::lcgRows(70, 90, 777)), 70},
                 {rows(norvatek::test::lcgRows(200, 150, 9)), 150},
                 {rows(norvatek::test::lcgRows(200, 200, 10)), 200},
                 {bidiagonal, 70},
                 {zeroCorner, 66},
                 {repeated, 60}};
    for (const auto& [A, rank] : cases) {
        const long m = A.getRowDimension(), n = A.getColumnDimension();
        SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n));
        Matrix U, V;
        std::vector<double> s;
        ASSERT_TRUE(m >= n ? SingularValueDecomposition::decompose(A, n, U, V, s)
                           : SingularValueDecomposition::decompose(A.transpose(), n, V, U, s));
        SingularValueDecomposition::applySignRule(U, V, s, m, n);
        SingularValueDecomposition svd;
        svd.singularValueDecomposition(A);
        for (long k = 0; k < std::min(m, n); ++k)
            EXPECT_NEAR(svd.getSingularValues()[k], s[k], 1e-12 * m) << k;
        EXPECT_EQ(svd.rank(), rank);
        for (const auto& [mine, want] : {std::pair{svd.getU(), U}, std::pair{svd.getV(), V}}) {
            ASSERT_EQ(mine.getRowDimension(), want.getRowDimension());
            ASSERT_EQ(mine.getColumnDimension(), want.getColumnDimension());
            for (long i = 0; i < want.getRowDimension(); ++i)
                for (long j = 0; j < std::min(rank, want.getColumnDimension()); ++j)
                    ASSERT_NEAR(mine.get(i, j), want.get(i, j), 1e-6) << i << " " << j;
        }
    }
}

// The vectors of one matrix are the same, element by element, on one and on eight BLAS threads (they agree
// to 3e-13). Before, the sign taken from the sweeps run on LAPACK's bidiagonal form turned two pairs of this
// 200 x 200 matrix and fourteen of this 500 x 500 one to opposite signs on the two thread counts.
TEST(SingularValueDecomposition, VectorsAreTheSameOnOneAndEightThreads) {
    const int threads = numerics::blasThreads();
    for (const auto& [n, seed] : {std::pair{200L, 14ULL}, std::pair{500L, 6ULL}}) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n) + ", seed " + std::to_string(seed));
        const Matrix A = rows(norvatek::test::lcgRows(n, n, seed));
        SingularValueDecomposition one, eight;
        numerics::setBlasThreads(1);
        one.singularValueDecomposition(A);
        numerics::setBlasThreads(8);
        eight.singularValueDecomposition(A);
        for (const auto& [a, b] : {std::pair{one.getU(), eight.getU()}, std::pair{one.getV(), eight.getV()}})
            for (long j = 0; j < n; ++j)
                for (long i = 0; i < n; ++i) ASSERT_NEAR(a.get(i, j), b.get(i, j), 1e-9) << i << " " << j;
    }
    numerics::setBlasThreads(threads);
}

// Elements near 1e-300 lost digits in the sums of squares (the largest value came out a third too small): a
// matrix far from 1 gives the factors of the same matrix near 1, its values scaled.
TEST(SingularValueDecomposition, ElementsFarFromOneGiveTheValuesOfTheMatrixNearOneScaled) {
    // The largest element in [1/2, 1), so that scaling by 2^540 or 2^-990 and back is exact.
    const auto nearOne = [](long m, long n) { return largestNearOne(rows(norvatek::test::lcgRows(m, n, 41))); };
    // The sweeps (tall and wide) and LAPACK's divide and conquer.
    for (const Matrix& a : {nearOne(10, 7), nearOne(7, 10), nearOne(80, 70)}) {
        SingularValueDecomposition reference;
        reference.singularValueDecomposition(a);
        for (const int power : {540, -990}) {
            SCOPED_TRACE(std::to_string(a.getRowDimension()) + " x " + std::to_string(a.getColumnDimension()) +
                         ", 2^" + std::to_string(power));
            SingularValueDecomposition svd;
            svd.singularValueDecomposition(timesPowerOfTwo(a, power));
            ASSERT_EQ(svd.getSingularValues().size(), reference.getSingularValues().size());
            for (std::size_t k = 0; k < reference.getSingularValues().size(); ++k)
                ASSERT_EQ(svd.getSingularValues()[k], std::ldexp(reference.getSingularValues()[k], power)) << k;
            EXPECT_EQ(svd.getU().elements(), reference.getU().elements());
            EXPECT_EQ(svd.getV().elements(), reference.getV().elements());
            EXPECT_EQ(svd.rank(), reference.rank());
        }
    }
}

TEST(LUDecomposition, FactorsSolveAndDeterminant) {
    LUDecomposition lu;
    lu.luDecomposition(rows({{1, 2}, {3, 4}}));
    EXPECT_EQ(lu.getPivot(), (std::vector<long>{1, 0}));
    EXPECT_EQ(lu.pivsign, -1);
    const auto L = rowMajor(lu.getL()), U = rowMajor(lu.getU());
    const std::vector<double> wantL = {1, 0, 1.0 / 3, 1}, wantU = {3, 4, 0, 2.0 / 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(L[i], wantL[i], 1e-15);
        EXPECT_NEAR(U[i], wantU[i], 1e-15);
    }
    EXPECT_NEAR(lu.det(), -2, 1e-14);
    const auto x = lu.solve(rows({{5}, {11}}));
    ASSERT_TRUE(x);
    EXPECT_NEAR(x->get(0, 0), 1, 1e-14);
    EXPECT_NEAR(x->get(1, 0), 2, 1e-14);
    EXPECT_EQ(lu.getDoublePivot(), (std::vector<double>{1, 0}));
}

TEST(LUDecomposition, LargeMatricesKeepThePivotOrderAndFactors) {
    // B is column diagonally dominant, so partial pivoting on B exchanges nothing; A holds B's rows in a
    // shuffled order, row r of A being row order[r] of B, and the pivots must restore B: LU row i is A's
    // row piv[i] with order[piv[i]] = i. Tall and wide matrices rebuild P A = L U.
    const long n = 80;
    auto b = norvatek::test::lcgRows(n, n, 99);
    for (long j = 0; j < n; ++j) b[j][j] = j % 2 ? n : -n;
    std::vector<long> order(n);
    for (long r = 0; r < n; ++r) order[r] = (r * 37 + 11) % n;
    std::vector<std::vector<double>> a(n);
    for (long r = 0; r < n; ++r) a[r] = b[order[r]];
    LUDecomposition lu;
    lu.luDecomposition(rows(a));
    const auto piv = lu.getPivot();
    for (long i = 0; i < n; ++i) ASSERT_EQ(order[piv[i]], i) << i;
    // The sign of the shuffle by counting its inversions.
    long inversions = 0;
    for (long i = 0; i < n; ++i)
        for (long j = i + 1; j < n; ++j) inversions += piv[i] > piv[j];
    EXPECT_EQ(lu.pivsign, inversions % 2 ? -1 : 1);
    for (long i = 0; i < n; ++i) EXPECT_NEAR(lu.getU().get(i, i), b[i][i], 1.0);

    for (const auto& [m, c] : {std::pair{n, n}, std::pair{90L, 70L}, std::pair{70L, 90L}}) {
        SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(c));
        const Matrix A = rows(m == n && c == n ? a : norvatek::test::lcgRows(m, c, 5));
        lu.luDecomposition(A);
        const auto p = lu.getPivot();
        const long k = std::min(m, c);
        for (long i = 0; i < m; ++i)
            for (long j = 0; j < c; ++j) {
                double sum = 0.0;
                for (long l = 0; l <= std::min({i, j, k - 1}); ++l)
                    sum += (l == i ? 1.0 : lu.LU.get(i, l)) * lu.LU.get(l, j);
                ASSERT_NEAR(sum, A.get(p[i], j), 1e-12) << i << " " << j;
                if (j < i && j < k) {
                    ASSERT_LE(std::fabs(lu.LU.get(i, j)), 1.0);
                }
            }
    }
}

// A matrix of small integers has rows that tie exactly in a column; the pivot is the first of them, as
// the loop below the LAPACK order takes it, whatever the rounding of the blocked sums and on any number
// of BLAS threads. (LAPACK's own routine took a later row of a tie here, one unit in the last place larger
// in its sums.)
TEST(LUDecomposition, LargeMatricesTakeTheFirstOfTiedRows) {
    const long n = 64;
    std::mt19937_64 random(50);
    Matrix A(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) A.set(i, j, static_cast<double>(static_cast<long>(random() % 3) - 1));
    // The pivots of the column-by-column loop: each column brought up to date by dot products, then the
    // first of its largest magnitudes below the diagonal.
    std::vector<long> expected(n);
    {
        Matrix lu = A;
        std::iota(expected.begin(), expected.end(), 0L);
        std::vector<double> column(n);
        for (long j = 0; j < n; ++j) {
            for (long i = 0; i < n; ++i) {
                double s = 0.0;
                for (long k = 0; k < std::min(i, j); ++k) s += lu.get(i, k) * column[k];
                column[i] = lu.get(i, j) - s;
                lu.set(i, j, column[i]);
            }
            long p = j;
            for (long i = j + 1; i < n; ++i)
                if (std::fabs(column[i]) > std::fabs(column[p])) p = i;
            if (p != j) {
                for (long c = 0; c < n; ++c) {
                    const double t = lu.get(p, c);
                    lu.set(p, c, lu.get(j, c));
                    lu.set(j, c, t);
                }
                std::swap(expected[p], expected[j]);
            }
            if (lu.get(j, j) != 0.0)
                for (long i = j + 1; i < n; ++i) lu.set(i, j, lu.get(i, j) / lu.get(j, j));
        }
    }
    const int threads = numerics::blasThreads();
    for (const int t : {1, 8}) {
        numerics::setBlasThreads(t);
        LUDecomposition lu;
        lu.luDecomposition(A);
        EXPECT_EQ(lu.getPivot(), expected) << t << " threads";
    }
    numerics::setBlasThreads(threads);
}

TEST(LUDecomposition, MisuseShowsItsAlerts) {
    platform::RecordingAlerts alerts;
    LUDecomposition lu;
    lu.luDecomposition(rows({{1, 2}, {2, 4}}));
    EXPECT_FALSE(lu.isNonsingular());
    EXPECT_FALSE(lu.solve(rows({{1}, {2}})));
    EXPECT_FALSE(lu.solve(rows({{1}, {2}, {3}})));
    // A wide matrix: U has fewer rows than columns, so it is singular; nothing is read past its rows.
    lu.luDecomposition(rows({{1, 2, 3}, {4, 5, 6}}));
    EXPECT_FALSE(lu.isNonsingular());
    EXPECT_EQ(lu.getU().get(2, 2), 0);
    EXPECT_TRUE(std::isnan(lu.det()));
    ASSERT_EQ(alerts.count(), 3u);
    EXPECT_EQ(alerts.alerts()[0], (platform::AlertRequest{"Linear Regression Error", "Matrix is singular.", {"Ok"}}));
    EXPECT_EQ(alerts.alerts()[1].informativeText, "Matrix row dimensions must agree..");
    EXPECT_EQ(alerts.alerts()[2].informativeText, "Matrix must be square.");
}
