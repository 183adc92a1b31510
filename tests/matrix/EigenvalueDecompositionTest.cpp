#include "matrix/EigenvalueDecomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "MatrixTestSupport.h"
#include "matrix/ColumnSigns.h"
#include "numerics/BlasThreads.h"
#include "numerics/NumericsError.h"
#include "numerics/NumericsTestSupport.h"
#include "platform/Log.h"

namespace norvatek {
namespace {

using testing::largestNearOne;
using testing::rows;
using testing::timesPowerOfTwo;

// Largest |(A V - V D)(i, j)|.
double residual(const Matrix& a, const EigenvalueDecomposition& eig) {
    const Matrix av = a.timesMatrix(eig.getV());
    const Matrix vd = eig.getV().timesMatrix(eig.getD());
    double worst = 0.0;
    for (long i = 0; i < a.getRowDimension(); ++i)
        for (long j = 0; j < a.getColumnDimension(); ++j)
            worst = std::max(worst, std::fabs(av.get(i, j) - vd.get(i, j)));
    return worst;
}

TEST(EigenvalueDecomposition, SmallCases) {
    struct Case {
        std::string name;
        std::vector<std::vector<double>> a;
        bool symmetric;
        std::vector<double> d, e;
    };
    const std::vector<Case> cases = {
        {"symmetric 2 x 2", {{2, 1}, {1, 2}}, true, {1, 3}, {0, 0}},
        {"rotation", {{0, -1}, {1, 0}}, false, {0, 0}, {1, -1}},
        {"1 x 1", {{5}}, true, {5}, {0}},
        {"diagonal", {{3, 0, 0}, {0, -2, 0}, {0, 0, 1}}, true, {-2, 1, 3}, {0, 0, 0}},
        {"symmetric 3 x 3",
         {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}},
         true,
         {2 - std::sqrt(2.0), 2, 2 + std::sqrt(2.0)},
         {0, 0, 0}},
        {"triangular", {{1, 5, 2}, {0, 3, 4}, {0, 0, 2}}, false, {1, 3, 2}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Matrix a = rows(c.a);
        EigenvalueDecomposition eig;
        eig.eigenvalueDecomposition(a);
        EXPECT_EQ(eig.issymmetric, c.symmetric);
        ASSERT_EQ(eig.getRealEigenvalues().size(), c.d.size());
        for (size_t i = 0; i < c.d.size(); ++i) {
            EXPECT_NEAR(eig.getRealEigenvalues()[i], c.d[i], 1e-14);
            EXPECT_NEAR(eig.getImagEigenvalues()[i], c.e[i], 1e-14);
        }
        EXPECT_LT(residual(a, eig), 1e-14);
        if (c.symmetric) {
            const Matrix vtv = eig.getV().transpose().timesMatrix(eig.getV());
            for (long i = 0; i < vtv.getRowDimension(); ++i)
                for (long j = 0; j < vtv.getColumnDimension(); ++j) EXPECT_NEAR(vtv.get(i, j), i == j, 1e-15);
        }
    }
    EigenvalueDecomposition rotation;
    rotation.eigenvalueDecomposition(rows({{0, -1}, {1, 0}}));
    EXPECT_EQ(testing::rowMajor(rotation.getD()), (std::vector<double>{0, 1, -1, 0}));
    EigenvalueDecomposition diagonal;
    diagonal.eigenvalueDecomposition(rows({{3, 0, 0}, {0, -2, 0}, {0, 0, 1}}));
    std::vector<double> magnitudes;
    for (double v : testing::rowMajor(diagonal.getV())) magnitudes.push_back(std::fabs(v));
    EXPECT_EQ(magnitudes, (std::vector<double>{0, 0, 1, 1, 0, 0, 0, 1, 0}));
}

TEST(EigenvalueDecomposition, MatchesNumpyOn30By30Fixtures) {
    // G = lcg(30, 30, 909), S = G + G^T; numpy.linalg.eigvalsh(S), eigvals(G) (eigenvalue_decomposition.py).
    const auto ref = test::readNamedRows("matrix/eigenvalue_decomposition.txt");
    const Matrix g = rows(test::lcgRows(30, 30, 909));
    const Matrix s = g.plus(g.transpose());

    EigenvalueDecomposition symmetric;
    symmetric.eigenvalueDecomposition(s);
    ASSERT_TRUE(symmetric.issymmetric);
    const double normS = ref.at("symmetric_norm")[0];
    const auto& w = ref.at("symmetric");
    for (int i = 0; i < 30; ++i) EXPECT_NEAR(symmetric.getRealEigenvalues()[i], w[i], 1e-12 * normS);
    EXPECT_LT(residual(s, symmetric), 1e-12 * normS);

    EigenvalueDecomposition general;
    general.eigenvalueDecomposition(g);
    ASSERT_FALSE(general.issymmetric);
    const double normG = ref.at("general_norm")[0];
    EXPECT_LT(residual(g, general), 1e-12 * normG);
    std::vector<int> order(30);
    std::iota(order.begin(), order.end(), 0);
    const auto& re = general.getRealEigenvalues();
    const auto& im = general.getImagEigenvalues();
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return re[a] != re[b] ? re[a] < re[b] : im[a] < im[b]; });
    const auto& wantRe = ref.at("general_real");
    const auto& wantIm = ref.at("general_imag");
    for (int i = 0; i < 30; ++i) {
        EXPECT_NEAR(re[order[i]], wantRe[i], 1e-12 * normG);
        EXPECT_NEAR(im[order[i]], wantIm[i], 1e-12 * normG);
    }
}

// From order 64 LAPACK does the work; tred2 and tql2 run by hand on the same matrix, their vectors turned
// by the sign rule, give the reference: every vector has the same sign on either route, whatever the order
// and the number of BLAS threads. Besides general matrices: one already tridiagonal, one whose last row has
// a zero beside the diagonal, and Gram matrices X'X of rank below their order (X with repeated columns),
// whose reductions meet elements beside the diagonal within rounding of zero. Before, the vectors took the
// sign of the QL iterations, which LAPACK's factors could not give there: such a matrix went through tred2
// and tql2 (ten times LAPACK's time at order 1000), and below order 64 the vectors did not follow the rule.
// The vectors of the repeated eigenvalue 0 of a Gram matrix are any basis of its null space; only the
// others are compared.
TEST(EigenvalueDecomposition, LargeSymmetricMatchesTheQlIterationsWithTheSignRule) {
    const auto symmetric = [](long n, unsigned long long seed) {
        const Matrix g = rows(test::lcgRows(n, n, seed));
        return g.plus(g.transpose());
    };
    // X'X of an m x n X whose last `repeated` columns are its first ones again: rank n - repeated.
    const auto gram = [](long m, long n, long repeated, unsigned long long seed) {
        Matrix x = rows(test::lcgRows(m, n, seed));
        for (long i = 0; i < m; ++i)
            for (long j = n - repeated; j < n; ++j) x.set(i, j, x.get(i, j - (n - repeated)));
        Matrix g = x.transpose().timesMatrix(x);
        for (long i = 0; i < n; ++i)  // the product rounds its two triangles alike only up to their order
            for (long j = 0; j < i; ++j) g.set(i, j, g.get(j, i));
        return g;
    };
    Matrix tridiagonal(70, 70);
    for (long i = 0; i < 70; ++i) {
        tridiagonal.set(i, i, static_cast<double>((i * 37) % 11) - 5.0);
        if (i + 1 < 70) {
            const double beside = (i % 3 == 0 ? -1.0 : 1.0) * (1.0 + static_cast<double>(i % 7) / 8.0);
            tridiagonal.set(i, i + 1, beside);
            tridiagonal.set(i + 1, i, beside);
        }
    }
    Matrix zeroBeside = symmetric(70, 7);
    zeroBeside.set(69, 68, 0.0);
    zeroBeside.set(68, 69, 0.0);
    const struct {
        Matrix a;
        long nullity;
    } cases[] = {{symmetric(64, 31337), 0}, {symmetric(80, 31337), 0}, {symmetric(200, 11), 0},
                 {tridiagonal, 0},          {zeroBeside, 0},           {gram(30, 20, 4, 5), 4},
                 {gram(120, 80, 10, 3), 10}, {gram(300, 200, 30, 8), 30}};
    const int threads = numerics::blasThreads();
    for (const auto& [s, nullity] : cases) {
        const long n = s.getRowDimension();
        SCOPED_TRACE(std::to_string(n) + ", nullity " + std::to_string(nullity));
        EigenvalueDecomposition ql;
        ql.n = n;
        ql.d.assign(n, 0.0);
        ql.e.assign(n, 0.0);
        ql.V = s;
        ql.tred2();
        ql.tql2();
        turnColumns(ql.V, columnSigns(ql.V));
        double largest = 0.0;
        for (double v : ql.d) largest = std::max(largest, std::fabs(v));
        // Eight threads on the smaller matrices (on a busy machine each BLAS call waits for its threads).
        for (const int t : {1, 8}) {
            if (t > 1 && n > 120) continue;
            numerics::setBlasThreads(t);
            EigenvalueDecomposition eig;
            eig.eigenvalueDecomposition(s);
            ASSERT_TRUE(eig.issymmetric);
            for (long k = 0; k < n; ++k) {
                EXPECT_NEAR(eig.getRealEigenvalues()[k], ql.d[k], 1e-12 * n * std::max(largest, 1.0)) << k;
                EXPECT_EQ(eig.getImagEigenvalues()[k], 0.0);
                if (k < nullity) continue;
                for (long i = 0; i < n; ++i)
                    ASSERT_NEAR(eig.V.get(i, k), ql.V.get(i, k), 1e-9) << i << " " << k << ", " << t << " threads";
            }
            EXPECT_LT(residual(s, eig), 1e-11 * std::max(largest, 1.0));
        }
    }
    numerics::setBlasThreads(threads);
}

// Below order 64 too every vector has its largest component positive (the first of equal ones): the rule
// is the same on every route (before, these vectors kept the sign the QL iterations gave them).
TEST(EigenvalueDecomposition, SmallSymmetricVectorsFollowTheSignRule) {
    const Matrix g = rows(test::lcgRows(12, 12, 4));
    for (const Matrix& a : {g.plus(g.transpose()), rows({{2, 1}, {1, 2}}), rows({{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}})}) {
        EigenvalueDecomposition eig;
        eig.eigenvalueDecomposition(a);
        const long n = a.getRowDimension();
        for (long k = 0; k < n; ++k) {
            double largest = 0.0;
            for (long i = 0; i < n; ++i) largest = std::max(largest, std::fabs(eig.V.get(i, k)));
            long first = 0;
            while (std::fabs(eig.V.get(first, k)) < largest * (1 - 1e-6)) ++first;
            EXPECT_GT(eig.V.get(first, k), 0.0) << n << " " << k;
        }
    }
}

// Elements near 1e160 overflowed the reductions' sums of squares (every value NaN) and elements near 1e-300
// lost digits in them: such a matrix gives the decomposition of the same matrix near 1, its values scaled.
TEST(EigenvalueDecomposition, ElementsFarFromOneGiveTheValuesOfTheMatrixNearOneScaled) {
    // The largest element in [1/2, 1), so that scaling by 2^540 or 2^-990 and back is exact.
    const auto nearOne = [](long n, unsigned long long seed, bool symmetric) {
        const Matrix a = rows(test::lcgRows(n, n, seed));
        return largestNearOne(symmetric ? a.plus(a.transpose()) : a);
    };
    // The QL iterations, LAPACK's divide and conquer, and the QR iterations of a matrix with complex pairs.
    for (const Matrix& a : {nearOne(10, 5, true), nearOne(80, 5, true), nearOne(10, 5, false)}) {
        EigenvalueDecomposition reference;
        reference.eigenvalueDecomposition(a);
        for (const int power : {540, -990}) {
            SCOPED_TRACE(std::to_string(a.getRowDimension()) + (reference.issymmetric ? " symmetric, 2^" : ", 2^") +
                         std::to_string(power));
            EigenvalueDecomposition eig;
            eig.eigenvalueDecomposition(timesPowerOfTwo(a, power));
            EXPECT_EQ(eig.issymmetric, reference.issymmetric);
            for (long k = 0; k < a.getRowDimension(); ++k) {
                ASSERT_EQ(eig.getRealEigenvalues()[k], std::ldexp(reference.getRealEigenvalues()[k], power)) << k;
                ASSERT_EQ(eig.getImagEigenvalues()[k], std::ldexp(reference.getImagEigenvalues()[k], power)) << k;
            }
            EXPECT_EQ(eig.getV().elements(), reference.getV().elements());
        }
        if (!reference.issymmetric) {
            EXPECT_TRUE(std::any_of(reference.getImagEigenvalues().begin(), reference.getImagEigenvalues().end(),
                                    [](double v) { return v != 0.0; }));
        }
    }
}

TEST(EigenvalueDecomposition, NaNStopsAtTheIterationCapAndNonSquareIsRefused) {
    std::vector<std::string> logged;
    auto previous =
        platform::setLogSink([&](platform::LogLevel, std::string_view line) { logged.emplace_back(line); });
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const auto& a : {rows({{1, nan, 0}, {nan, 2, 1}, {0, 1, 3}}),  // symmetric shape, but NaN != NaN
                          rows({{1, 2, 0}, {3, nan, 1}, {0, 1, 3}}), rows({{1, 2}, {2, nan}}),
                          rows({{1, inf, 0}, {inf, 2, 1}, {0, 1, 3}}),  // symmetric: the QL iterations
                          [&] {  // also at the size that otherwise goes to LAPACK
                              Matrix big(70, 70);
                              for (long i = 0; i < 70; ++i) big.set(i, i, 1.0 + i);
                              big.set(0, 1, inf);
                              big.set(1, 0, inf);
                              return big;
                          }()}) {
        EigenvalueDecomposition eig;
        eig.eigenvalueDecomposition(a);
        for (double v : eig.getRealEigenvalues()) EXPECT_TRUE(std::isnan(v));
    }
    platform::setLogSink(previous);
    EXPECT_FALSE(logged.empty());

    for (const auto& shape : {Matrix(2, 3), Matrix(3, 2)}) {
        EigenvalueDecomposition eig;
        EXPECT_THROW(eig.eigenvalueDecomposition(shape), NumericsError);
    }
}

}  // namespace
}  // namespace norvatek
