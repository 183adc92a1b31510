// Decompositions of the solver back end on both sides of the switch to LAPACK (orders 50 and 200, 3 and
// 80): eigenproblems and singular values against numpy/scipy, solves and inverses by their residuals,
// and the same refusals on both paths.

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixTestSupport.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "matrix/reference/SolverReference.h"

using namespace norvatek;
using norvatek::testing::fixture;
using norvatek::testing::rowMajor;
using norvatek::testing::SpectrumReference;

namespace {

// The formulas of reference/make_solver_reference.py.
MatrixPtr symmetric(long n) {
    // F plus its transpose is symmetric whatever F holds. The growing term i + 1 goes on the
    // diagonal alone, so entry (0, 0) is 2 F(0, 0) + 1.
    auto F = fixture(n, n, 0.4);
    auto A = std::make_shared<Matrix>(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) A->set(i, j, F->get(i, j) + F->get(j, i) + (i == j ? i + 1.0 : 0.0));
    return A;
}

// Builds G G' / n + I. The product has no negative eigenvalues, so adding the identity puts them
// at 1 or above, and the Cholesky factor exists for any order.
MatrixPtr spd(long n) {
    auto G = fixture(n, n, 1.7);
    auto B = std::make_shared<Matrix>(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) {
            double s = 0.0;
            for (long k = 0; k < n; ++k) s += G->get(i, k) * G->get(j, k);
            B->set(i, j, s / static_cast<double>(n) + (i == j ? 1.0 : 0.0));
        }
    return B;
}

// The fixture with i + 1 added along its diagonal, not symmetric by construction, for the LU,
// inverse and singular value routes.
MatrixPtr general(long n) {
    auto A = fixture(n, n, 2.3);
    for (long i = 0; i < n; ++i) A->set(i, i, A->get(i, i) + i + 1.0);
    return A;
}

// Column k of V with its largest component made positive.
std::vector<double> signFixed(const std::vector<double>& v) {
    // An eigenvector or singular vector is fixed up to its sign, so both sides of a comparison
    // need one convention: (0.6, -0.8) becomes (-0.6, 0.8). The vector must not be empty, as the
    // largest element is dereferenced.
    const auto big = std::max_element(v.begin(), v.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    std::vector<double> out = v;
    if (*big < 0)
        for (double& x : out) x = -x;
    return out;
}

std::vector<double> columnOf(const Matrix& V, long k) {
    std::vector<double> out;
    for (long i = 0; i < V.getRowDimension(); ++i) out.push_back(V.get(i, k));
    return out;
}

// values descending; vectors(:, k) for the reference's picked positions.
void expectSpectrum(const std::vector<double>& values, const Matrix& vectors, const SpectrumReference& ref) {
    const long n = ref.n;
    ASSERT_EQ(static_cast<long>(values.size()), n);
    // The reference values are in descending order, so the first one sets the scale and small
    // values are held to an error relative to the largest.
    const double scale = std::fabs(ref.values[0]);
    for (long i = 0; i < n; ++i) EXPECT_NEAR(values[i], ref.values[i], 1e-12 * scale) << "value " << i;
    // The first, middle and last columns: 0, 25 and 49 for order 50. The order must match that of
    // ref.vectors, which is indexed by p and not by column.
    const long picks[] = {0, n / 2, n - 1};
    for (int p = 0; p < 3; ++p) {
        const auto got = signFixed(columnOf(vectors, picks[p]));
        const auto& want = ref.vectors[p];
        const double big = std::fabs(*std::max_element(want.begin(), want.end(),
                                                       [](double a, double b) { return std::fabs(a) < std::fabs(b); }));
        for (long i = 0; i < n; ++i) EXPECT_NEAR(got[i], want[i], 1e-12 * std::max(big, 1.0)) << "vector " << picks[p];
    }
}

// Any order other than 50 gets the large reference, so a new order in the suite needs a reference
// and a branch of its own.
const SpectrumReference& pick(long n, const SpectrumReference& small, const SpectrumReference& large) {
    return n == 50 ? small : large;
}

}  // namespace

// The parameter is the matrix order, so a test written against this fixture runs once for each
// order in the suite below.
class SolverKernels : public ::testing::TestWithParam<long> {};

INSTANTIATE_TEST_SUITE_P(BothPaths, SolverKernels, ::testing::Values(50L, 200L));

TEST_P(SolverKernels, SymmetricEigenMatchesNumpy) {
    const long n = GetParam();
    Matrix s;
    auto A = symmetric(n);
    // Starts at a value that is not success, so the check for 0 also proves that the call wrote
    // it.
    long err = -1;
    const auto values = s.symm_matrix_eigenvals_descending(A, 1, &err);
    ASSERT_EQ(err, 0);
    // A went in as the matrix and now holds the eigenvectors in its columns, which is why it is
    // passed here as the vectors.
    expectSpectrum(rowMajor(*values), *A, pick(n, norvatek::testing::kEigh50, norvatek::testing::kEigh200));
}

TEST_P(SolverKernels, GeneralisedEigenMatchesScipy) {
    const long n = GetParam();
    Matrix s;
    auto V = std::make_shared<Matrix>(n, n);
    long err = -1;
    const auto values = s.gensymm_eigenvals(symmetric(n), spd(n), V, &err);
    ASSERT_EQ(err, 0);
    // Ascending here: turned to descending to meet the reference.
    std::vector<double> descending = rowMajor(*values);
    std::reverse(descending.begin(), descending.end());
    Matrix reversed(n, n);
    // Values and columns have to be turned round together: column k comes from column n - 1 - k,
    // or vectors would be compared with those of other values.
    for (long i = 0; i < n; ++i)
        for (long k = 0; k < n; ++k) reversed.set(i, k, V->get(i, n - 1 - k));
    expectSpectrum(descending, reversed, pick(n, norvatek::testing::kGenEigh50, norvatek::testing::kGenEigh200));
}

TEST_P(SolverKernels, SingularValuesMatchNumpy) {
    const long n = GetParam();
    auto A = general(n);
    Matrix u(n, n), s(n, 1), vt(n, n);
    const long rank = A->zoridStat().SVD_Decompose(A->A(), n, n, u.A(), s.A(), vt.A(), nullptr, nullptr);
    EXPECT_EQ(rank, n);
    // The rows of vt are the right singular vectors; the transpose puts them in columns, where
    // expectSpectrum looks for them.
    expectSpectrum(rowMajor(s), vt.transpose(), pick(n, norvatek::testing::kSvd50, norvatek::testing::kSvd200));
}

TEST(SolverKernelsPaths, SolvesAndInversesLeaveSmallResiduals) {
    for (long n : {3L, 80L}) {
        SCOPED_TRACE(n);
        Matrix s;
        const auto A = general(n), P = spd(n);
        // A x = b through LU, P x = b through Cholesky (P then holds its inverse).
        auto b = std::make_shared<Matrix>(n, 1), c = std::make_shared<Matrix>(n, 1);
        for (long i = 0; i < n; ++i) {
            b->set(i, 0, std::cos(0.3 * i));
            c->set(i, 0, std::cos(0.3 * i));
        }
        // The solvers overwrite their arguments: b becomes the solution. A and P are needed
        // unchanged for the residuals, so copies are handed over.
        ASSERT_EQ(s.LU_solve(std::make_shared<Matrix>(*A), b), 0);
        auto Pinv = std::make_shared<Matrix>(*P);
        ASSERT_EQ(s.cholesky_solve(Pinv, c), 0);
        auto Ainv = std::make_shared<Matrix>(*A);
        ASSERT_EQ(s.invert_general_matrix(Ainv), 0);
        // b and c now hold solutions, so the right-hand side is computed again as cos(0.3 i) for
        // the comparison. The inner loop checks that A and P times their inverses give the
        // identity.
        for (long i = 0; i < n; ++i) {
            double ax = 0.0, pc = 0.0;
            for (long j = 0; j < n; ++j) {
                ax += A->get(i, j) * b->get(j, 0);
                pc += P->get(i, j) * c->get(j, 0);
                double aa = 0.0, pp = 0.0;
                for (long k = 0; k < n; ++k) {
                    aa += A->get(i, k) * Ainv->get(k, j);
                    pp += P->get(i, k) * Pinv->get(k, j);
                }
                EXPECT_NEAR(aa, i == j ? 1.0 : 0.0, 1e-11);
                EXPECT_NEAR(pp, i == j ? 1.0 : 0.0, 1e-11);
            }
            EXPECT_NEAR(ax, std::cos(0.3 * i), 1e-11);
            EXPECT_NEAR(pc, std::cos(0.3 * i), 1e-11);
        }
        // log det of the positive definite P: the LU and Cholesky routes agree.
        long err = -1;
        // P has a positive determinant, so its logarithm exists on both routes. The tolerance is
        // relative, with a floor of 1 for values near zero.
        const double viaLU = s.matrix_log_determinant(P, &err);
        EXPECT_NEAR(viaLU, s.vcv_log_determinant(P), 1e-10 * std::max(1.0, std::fabs(viaLU)));
    }
}

TEST(SolverKernelsPaths, RefusalsAreTheSameOnBothPaths) {
    for (long n : {3L, 80L}) {
        SCOPED_TRACE(n);
        Matrix s;
        // A row of zeros: no LU solve.
        auto A = general(n);
        // Row 1 exists for both orders, and zeroing it makes the matrix singular without touching
        // the other rows.
        for (long j = 0; j < n; ++j) A->set(1, j, 0.0);
        EXPECT_EQ(s.LU_solve(A, std::make_shared<Matrix>(n, 1, 1.0)), 3);
        // An indefinite matrix: no Cholesky factor.
        auto I = std::make_shared<Matrix>(Matrix::identity(n, n));
        // With the -1 in the last place, the factorisation gets through n - 1 good pivots before
        // it must refuse. A copy goes to the first call so that the second meets the same matrix.
        I->set(n - 1, n - 1, -1.0);
        EXPECT_EQ(s.matrix_cholesky_decomp(std::make_shared<Matrix>(*I)), 45);
        EXPECT_EQ(s.cholesky_solve(I, std::make_shared<Matrix>(n, 1, 1.0)), 45);
        // Two equal columns: rank n - 1 by the default singular-value threshold.
        auto D = general(n);
        for (long i = 0; i < n; ++i) D->set(i, 1, D->get(i, 0));
        long err = -1;
        EXPECT_EQ(s.matrix_rank(D, &err), n - 1);
    }
}
