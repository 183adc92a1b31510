// The singular value decomposition and LU decomposition objects.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/LUDecomposition.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/SingularValueDecomposition.h"
#include "matrix/reference/PeripheryReference.h"
#include "platform/Alert.h"

using namespace norvatek;
using norvatek::testing::rowMajor;
using norvatek::testing::rows;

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
