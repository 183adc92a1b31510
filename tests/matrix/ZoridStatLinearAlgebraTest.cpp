/*
 * Checks the linear algebra service on matrices small enough to work out by hand: inverses, linear
 * and least-squares solves, eigenvalues, singular values, determinants and rank. The service works
 * on raw row storage, so inputs are built as matrices and handed over by pointer with their
 * dimensions; some calls overwrite that storage with their result, others fill separate output
 * matrices. Results are compared in row-major order. Singular or indefinite input has to end in an
 * exception, and where the test looks at it afterwards the matrix is unchanged. A last test
 * compares two least-squares routes on a long random design.
 */
#include "matrix/ZoridStatLinearAlgebra.h"

#include <cmath>
#include <new>

#include <gtest/gtest.h>

#include "matrix/MatrixTestSupport.h"
#include "numerics/NumericsError.h"
#include "platform/Alert.h"
#include "platform/Random.h"

using namespace norvatek;
using norvatek::testing::rowMajor;
using norvatek::testing::rows;

namespace {

const ZoridStatLinearAlgebra& service() {
    return ZoridStatLinearAlgebra::shared();
}

// Compares element by element with an absolute tolerance. The sizes are asserted first, because
// the loop indexes expected by the length of actual.
void expectNearVector(const std::vector<double>& actual, const std::vector<double>& expected, double tol = 1e-12) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], tol) << "at " << k;
}

}  // namespace

TEST(SolverBackEnd, GeneralInverseUsesGaussJordanOrThePseudoInverse) {
    long rank = -1;
    // The determinant is 4 * 6 - 7 * 2 = 10, so the inverse is [[6, -7], [-2, 4]] / 10.
    auto inv = service().findInverseGeneral(rows({{4, 7}, {2, 6}}), &rank);
    ASSERT_TRUE(inv);
    EXPECT_EQ(rank, 2);
    expectNearVector(rowMajor(*inv), {0.6, -0.7, -0.2, 0.4});

    // Rank 1: the pseudo-inverse of [[1, 2], [2, 4]] is A / 25 (numpy.linalg.pinv).
    inv = service().findInverseGeneral(rows({{1, 2}, {2, 4}}), &rank);
    EXPECT_EQ(rank, 1);
    expectNearVector(rowMajor(*inv), {0.04, 0.08, 0.08, 0.16});
    // The rank pointer may be null when the caller does not want the rank; a result still comes
    // back for a singular matrix.
    EXPECT_TRUE(service().findInverseGeneral(rows({{1, 2}, {2, 4}}), nullptr));

    // Non-square: the n x m pseudo-inverse.
    inv = service().findInverseGeneral(rows({{1, 0}, {0, 1}, {0, 0}}), &rank);
    EXPECT_EQ(inv->getRowDimension(), 2);
    expectNearVector(rowMajor(*inv), {1, 0, 0, 0, 1, 0});
}

TEST(SolverBackEnd, GaussJordanInverseReportsASingularMatrix) {
    Matrix a = rows({{4, 7}, {2, 6}});
    service().findInverse(a.A(), 2);
    expectNearVector(rowMajor(a), {0.6, -0.7, -0.2, 0.4});
    // The leading entry is 0, so elimination cannot start without exchanging rows or columns, and
    // the exchange has to be undone in the result.
    Matrix swap = rows({{0, 1}, {-1, 0}});
    service().findInverse(swap.A(), 2);
    expectNearVector(rowMajor(swap), {0, -1, 1, 0});

    Matrix singular = rows({{1, 2}, {2, 4}});
    // Caught by hand rather than with EXPECT_THROW, because the message is compared as well.
    try {
        service().findInverse(singular.A(), 2);
        FAIL() << "no error for a singular matrix";
    } catch (const NumericsError& e) {
        EXPECT_STREQ(e.what(), "Singular matrix in findInverseGaussJordan");
    }
    EXPECT_EQ(rowMajor(singular), (std::vector<double>{1, 2, 2, 4}));  // left as it was
    Matrix withNaN = rows({{NAN, 1}, {1, 1}});
    EXPECT_THROW(service().findInverse(withNaN.A(), 2), NumericsError);
}

TEST(SolverBackEnd, CholeskySolveInvertsInPlace) {
    Matrix a = rows({{4, 2}, {2, 3}});
    const Matrix y = rows({{2}, {1}});
    Matrix lower(2, 2);
    // One call gives three results: the solution, the lower factor with zeros above its diagonal,
    // and the inverse written over a. The determinant is 8, so the inverse is [[3, -2], [-2, 4]] /
    // 8, and times (2, 1) it gives (0.5, 0).
    const Matrix x = service().cholesky_Solve(a.A(), y.A(), 2, lower.A());
    expectNearVector(rowMajor(x), {0.5, 0});
    expectNearVector(rowMajor(lower), {2, 0, 1, std::sqrt(2.0)});
    expectNearVector(rowMajor(a), {0.375, -0.25, -0.25, 0.5});

    Matrix b = rows({{4, 2}, {2, 3}});
    // Without a right-hand side the call just inverts in place and returns a matrix with no rows.
    const Matrix none = service().cholesky_Solve(b.A(), nullptr, 2, nullptr);
    EXPECT_EQ(none.getRowDimension(), 0);
    expectNearVector(rowMajor(b), {0.375, -0.25, -0.25, 0.5});

    // The eigenvalues are 3 and -1, so there is no Cholesky factor. The matrix must be unchanged
    // after the exception, although success would have overwritten it.
    Matrix indefinite = rows({{1, 2}, {2, 1}});
    EXPECT_THROW(service().cholesky_Solve(indefinite.A(), y.A(), 2, nullptr), NumericsError);
    EXPECT_EQ(rowMajor(indefinite), (std::vector<double>{1, 2, 2, 1}));
}

TEST(SolverBackEnd, QRSolvesSquareAndTallSystems) {
    const Matrix a = rows({{1, 1}, {1, -1}});
    const Matrix y = rows({{2}, {0}});
    Matrix q(2, 2), r(2, 2);
    expectNearVector(rowMajor(service().QR_Solve(a.A(), y.A(), 2, 2, q.A(), r.A())), {1, 1});
    expectNearVector(rowMajor(q.timesMatrix(r)), rowMajor(a));

    // A tall system gets its least-squares solution (numpy.linalg.lstsq: 7/6, 3/2), not zeros.
    const Matrix tall = rows({{1, 0}, {1, 1}, {1, 2}});
    const Matrix b = rows({{1}, {3}, {4}});
    Matrix tq(3, 2), tr(2, 2);
    const Matrix x = service().QR_Solve(tall.A(), b.A(), 3, 2, tq.A(), tr.A());
    // The result has as many rows as the right-hand side, not as many as there are unknowns: the
    // two coefficients come first and the rest is zero.
    ASSERT_EQ(x.getRowDimension(), 3);
    expectNearVector(rowMajor(x), {7.0 / 6.0, 1.5, 0.0});
    expectNearVector(rowMajor(tq.timesMatrix(tr)), rowMajor(tall));
    EXPECT_EQ(tr.get(1, 0), 0.0);
}

TEST(SolverBackEnd, SVDAndLUSolveEveryRightHandSide) {
    const Matrix a = rows({{2, 1}, {1, 3}});
    const Matrix B = rows({{3, 1}, {4, 2}});  // columns (3, 4) and (1, 2): solutions (1, 1) and (0.2, 0.6)
    Matrix inverse(2, 2);
    double rcond = -1;
    const Matrix xs = service().SVD_Solve(a.A(), B.A(), 2, 2, 2, inverse.A(), &rcond);
    // Solutions stand in columns, so the row-major list interleaves them: 1, 0.2 is the first
    // unknown of both systems.
    expectNearVector(rowMajor(xs), {1, 0.2, 1, 0.6});
    expectNearVector(rowMajor(inverse), {0.6, -0.2, -0.2, 0.4});
    // Singular values of [[2, 1], [1, 3]] are (5 +- sqrt 5) / 2.
    EXPECT_NEAR(rcond, (5 - std::sqrt(5.0)) / (5 + std::sqrt(5.0)), 1e-14);

    const Matrix xl = service().LU_Solve(a.A(), B.A(), 2, 2, 2);
    expectNearVector(rowMajor(xl), {1, 0.2, 1, 0.6});
    const Matrix row = rows({{3, 4}});  // one right-hand side given as a row
    // The single right-hand side (3, 4) may lie along a row, and the solution is the same (1, 1)
    // as for the first column of B.
    expectNearVector(rowMajor(service().LU_Solve(a.A(), row.A(), 2, 1, 2)), {1, 1});

    // A wide system gets the minimum-norm solution: x + y = 2 -> (1, 1).
    const Matrix wide = rows({{1, 1}});
    const Matrix rhs = rows({{2}});
    // Any (1 + t, 1 - t) solves the equation, and t = 0 gives the shortest. The null pointer
    // stands for an inverse that is not wanted.
    expectNearVector(rowMajor(service().SVD_Solve(wide.A(), rhs.A(), 1, 2, 1, nullptr)), {1, 1});
    // A tall one the least-squares solution.
    const Matrix tall = rows({{1, 0}, {1, 1}, {1, 2}});
    const Matrix b = rows({{1}, {3}, {4}});
    expectNearVector(rowMajor(service().SVD_Solve(tall.A(), b.A(), 3, 2, 1, nullptr)), {7.0 / 6.0, 1.5});
}

TEST(SolverBackEnd, ToeplitzEigenAndDecompose) {
    // An order of 2 takes 2 * 2 - 1 = 3 values, one for each diagonal of the matrix. The solution
    // (1, 1) checks as 2 + 1 = 3 and 3 + 2 = 5; it fills the first of the two result columns and
    // the second stays zero.
    const Matrix g = rows({{1}, {2}, {3}});  // matrix rows (2, 1) and (3, 2)
    const Matrix y = rows({{3}, {5}});
    const Matrix x = service().toeplitz_solve(g.A(), y.A(), 2, 2);
    EXPECT_EQ(x.getColumnDimension(), 2);
    expectNearVector(rowMajor(x), {1, 0, 1, 0});

    const Matrix s = rows({{2, 1}, {1, 2}});
    double values[2];
    Matrix vectors(2, 2);
    service().eigen_sym(s.A(), values, vectors.A(), 2);
    EXPECT_NEAR(values[0], 3, 1e-14);
    EXPECT_NEAR(values[1], 1, 1e-14);
    // The sign of an eigenvector is free, so the size of one entry and the relation between the
    // two are checked: equal for the value 3, opposite for the value 1.
    EXPECT_NEAR(std::fabs(vectors.get(0, 0)), std::sqrt(0.5), 1e-14);
    EXPECT_NEAR(vectors.get(0, 0), vectors.get(1, 0), 1e-14);
    EXPECT_NEAR(vectors.get(0, 1), -vectors.get(1, 1), 1e-14);

    const Matrix a = rows({{3, 0}, {0, 0}, {0, 4}});
    Matrix u(3, 2), sv(2, 1), vt(2, 2), range(3, 2), null(2, 2);
    EXPECT_EQ(service().SVD_Decompose(a.A(), 3, 2, u.A(), sv.A(), vt.A(), range.A(), null.A()), 2);
    // Singular values come largest first, so the 4 from the second column precedes the 3. The
    // product below does not depend on the signs chosen for the singular vectors.
    expectNearVector(rowMajor(sv), {4, 3});
    expectNearVector(rowMajor(u.timesMatrix(rows({{4, 0}, {0, 3}})).timesMatrix(vt)), rowMajor(a));
}

TEST(SolverBackEnd, SVDLeastSquaresKeepsTheMinimumNormSolution) {
    // Two identical columns: the minimum-norm split gives each half the slope.
    const Matrix X = rows({{1, 1}, {2, 2}, {3, 3}});
    const Matrix y = rows({{2}, {4}, {6}});
    Matrix b(2, 1), vcv(2, 2);
    // Any pair of coefficients with sum 2 fits y exactly, and (1, 1) is the shortest of them.
    service().SVD_ols(y, X, b, &vcv);
    expectNearVector(rowMajor(b), {1, 1});
    // The kept singular value is sqrt(28) with v = (1, 1)/sqrt 2: vcv = 1/56 everywhere.
    expectNearVector(rowMajor(vcv), {1.0 / 56, 1.0 / 56, 1.0 / 56, 1.0 / 56});
}

TEST(SolverBackEnd, RidgeSolveShrinksTowardsZero) {
    // X = [[1, 0], [0, 1], [1, 1]], y = (1, 2, 3): (X'X + r I) b = X'y with X'X = [[2, 1], [1, 2]],
    // X'y = (4, 5). r = 0: (1, 2); r = 1: [[3, 1], [1, 3]] b = (4, 5) -> (7/8, 11/8).
    const Matrix X = rows({{1, 0}, {0, 1}, {1, 1}});
    const std::vector<double> y = {1, 2, 3};
    double b[2];
    // b is a plain array that the call fills, so it must have room for one value per column of X,
    // here 2.
    service().ridgeSolve(X.A(), y, b, 3, 2, 0.0);
    EXPECT_NEAR(b[0], 1, 1e-12);
    EXPECT_NEAR(b[1], 2, 1e-12);
    service().ridgeSolve(X.A(), y, b, 3, 2, 1.0);
    EXPECT_NEAR(b[0], 7.0 / 8.0, 1e-12);
    EXPECT_NEAR(b[1], 11.0 / 8.0, 1e-12);
}

TEST(SolverBackEnd, LogDeterminantsReturnTheirValues) {
    const Matrix d = rows({{4, 0}, {0, 9}});
    EXPECT_NEAR(service().logDeterminantChol(d.A(), 2), std::log(36.0), 1e-14);
    const Matrix neg = rows({{-1, 0}, {0, 1}});
    EXPECT_THROW(service().logDeterminantChol(neg.A(), 2), NumericsError);

    const Matrix a = rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 10}});  // det -3
    // A logarithm cannot carry the sign, so it is returned beside the logarithm of the absolute
    // value, and determinant() joins them: -1 * exp(log 3) = -3.
    const auto lu = service().logDeterminantLU(a.A(), 3);
    EXPECT_EQ(lu.sign, -1.0);
    EXPECT_NEAR(lu.logAbs, std::log(3.0), 1e-13);
    EXPECT_NEAR(lu.determinant(), -3.0, 1e-12);
    const Matrix swap = rows({{0, 1}, {1, 0}});
    // The zero in the first pivot place forces a row exchange, which turns the sign: the
    // determinant is -1, not 1.
    EXPECT_NEAR(service().logDeterminantLU(swap.A(), 2).determinant(), -1.0, 1e-15);
}

TEST(SolverBackEnd, RankCheck) {
    long rank = -1;
    double rcnd = -1;
    EXPECT_EQ(service().check_QR_Rank(rows({{1, 0}, {0, 1}}), &rank, &rcnd), 0);
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(rcnd, 1.0);
    // A zero column lowers the rank to 1 and the reciprocal condition to 0, yet the return value
    // is still 0: a deficient rank is a result, not an error.
    EXPECT_EQ(service().check_QR_Rank(rows({{1, 0}, {0, 0}}), &rank, &rcnd), 0);
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(rcnd, 0.0);
    // A matrix with rows but no columns is accepted and has rank 0.
    EXPECT_EQ(service().check_QR_Rank(Matrix(3, 0), &rank, &rcnd), 0);
    EXPECT_EQ(rank, 0);
}

TEST(SolverBackEnd, LongDesignsGiveTheSameLeastSquaresAsTheQRSolve) {
    // Long designs are reduced to their triangle before the decomposition; the solution is still the
    // least-squares one.
    platform::random::seed(5);
    const long n = 3000;
    Matrix X(n, 3), y(n, 1);
    for (long i = 0; i < n; ++i) {
        X.set(i, 0, 1.0);
        // This column is about 1e4 times larger than the others, so the two routes are compared on
        // a badly scaled design. Its coefficient 3e-4 still moves y by about 3.
        X.set(i, 1, platform::random::nextGaussian() * 1e4);
        X.set(i, 2, platform::random::nextGaussian());
        y.set(i, 0, 2.0 + 3e-4 * X.get(i, 1) - X.get(i, 2) + platform::random::nextGaussian());
    }
    Matrix b(3, 1), vcv(3, 3), q(n, 3), r(3, 3);
    service().SVD_ols(y, X, b, &vcv);
    const Matrix qr = service().QR_Solve(X.A(), y.A(), n, 3, q.A(), r.A());
    // The limit is relative for large coefficients and absolute for small ones, such as the slope
    // near 3e-4.
    for (long j = 0; j < 3; ++j)
        EXPECT_NEAR(b.get(j, 0), qr.get(j, 0), 1e-12 * (1 + std::fabs(qr.get(j, 0))));
    // The unscaled covariance is (X'X)^-1 = (R'R)^-1.
    const Matrix rtr = r.transpose().timesMatrix(r);
    // Multiplying R'R by the covariance and expecting the identity avoids a second inversion. The
    // limit is looser than above because the entries of R'R run from thousands to about 3e11.
    const Matrix identity = rtr.timesMatrix(vcv);
    for (long i = 0; i < 3; ++i)
        for (long j = 0; j < 3; ++j) EXPECT_NEAR(identity.get(i, j), i == j ? 1.0 : 0.0, 1e-9);
}
