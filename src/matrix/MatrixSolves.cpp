// Econometric family of Matrix: linear solves (LU, general, SVD, QR, Cholesky of packed normal equations
// and of full systems, Toeplitz), the QR decomposition with its rank check, the triangular inverse, the
// Cholesky factor and the root of a positive semidefinite matrix.

#include <cmath>
#include <vector>

#include "matrix/DenseKernels.h"
#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "numerics/NumericsError.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;
using family::setErr;
using family::vectorLength;

namespace {

// Relative size of a new pivot of the packed Cholesky solve below which the normal equations count as
// singular, and below which a warning is written.
constexpr double kPackedRefuse = 8e-9;
// A ratio between the two limits is only logged and the solve goes on; below kPackedRefuse it is
// logged and then refused. Keeping this limit the larger one ensures that a refusal also leaves
// its line in the output.
constexpr double kPackedWarn = 1e-8;


}  // namespace

// ---- LU and general solves -------------------------------------------------------------------------------

long Matrix::LU_solve(const MatrixPtr& A, const MatrixPtr& B) {
    if (isNull(A) || isNull(B) || A->m_m != A->m_n) return matrixerr::kDataError;
    const long n = A->m_n;
    // A B with a single row is taken as one right-hand side lying on its side: it must have n
    // elements, and the solution goes back into the same row. Otherwise every column is a
    // right-hand side.
    const bool row = B->m_m == 1;
    const long nrhs = row ? 1 : B->m_n;
    const long ldb = row ? B->m_n : B->m_m;
    if ((row && B->m_n != n) || (!row && B->m_m != n)) return matrixerr::kNonConformable;
    Matrix X;
    try {
        // The solution arrives in a separate matrix, and B is written only after the solver has
        // returned.
        X = zoridStat().LU_Solve(A->A(), B->A(), n, nrhs, ldb);
    } catch (const NumericsError&) {
        // A row of zeros: no solution.
        return matrixerr::kSingular;
    }
    for (long i = 0; i < n; ++i)
        for (long k = 0; k < nrhs; ++k) {
            if (row)
                B->set(0, i, X.get(i, 0));
            else
                B->set(i, k, X.get(i, k));
        }
    return 0;
}

// The solve comes before the inversion, so when the second step returns kSingular, B has already
// been replaced by the solution.
long Matrix::LU_solve_invert(const MatrixPtr& A, const MatrixPtr& B) {
    if (isNull(A) || isNull(B) || A->m_m != A->m_n) return matrixerr::kDataError;
    const long code = LU_solve(A, B);
    if (code != 0) return code;
    try {
        zoridStat().findInverse(A->A(), A->m_n);
    } catch (const NumericsError&) {
        return matrixerr::kSingular;
    }
    return 0;
}

// The shape of A picks the method: square systems go to LU_solve, tall ones to QR_solve for least
// squares, and wide ones are refused with kDataError.
long Matrix::matrix_solve(const MatrixPtr& A, const MatrixPtr& B) {
    if (isNull(A) || isNull(B)) return matrixerr::kDataError;
    if (A->m_m == A->m_n) return LU_solve(A, B);
    if (A->m_m > A->m_n) {
        // rhs stays an alias of B unless a row has to be turned into a column, which is why
        // comparing rhs with B further down tells whether the solution still needs copying back.
        // With a 5 x 2 A and a 1 x 5 B, the first two elements of B become the solution and the
        // other three keep their values.
        MatrixPtr rhs = B;
        if (B->m_m == 1 && B->m_n == A->m_m) rhs = matrix_copy_transpose(B);
        if (rhs->m_m == A->m_m) {
            const long code = QR_solve(A, rhs, A->m_m, A->m_n);
            if (code != 0 || rhs == B) return code;
            // The row B receives the solution in its first columns.
            for (long i = 0; i < A->m_n; ++i) B->set(0, i, rhs->get(i, 0));
            return 0;
        }
    }
    return matrixerr::kDataError;
}

// With mod zero this is left division, the X solving A X = B; otherwise it is right division, the
// X solving X B = A. The operands stay unchanged because the solvers, which overwrite their
// right-hand side, work on copies.
MatrixPtr Matrix::matrix_divide(const MatrixPtr& A, const MatrixPtr& B, long mod, long* err) {
    if (isNull(A) || isNull(B)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const auto scaled = [](const Matrix& M, double divisor) {
        auto out = std::make_shared<Matrix>(M);
        for (double& x : out->m_block) x /= divisor;
        return out;
    };
    // A 1 x 1 divisor scales the other operand element by element, whatever its shape, so this
    // must precede the conformability test. These returns do not touch err.
    if (mod == 0 && A->m_m == 1 && A->m_n == 1) return scaled(*B, A->get(0, 0));
    if (mod == 1 && B->m_m == 1 && B->m_n == 1) return scaled(*A, B->get(0, 0));
    if ((mod == 0 && A->m_m != B->m_m) || (mod != 0 && A->m_n != B->m_n)) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    // A X = B, or for right division B' X' = A'.
    const MatrixPtr lhs = mod == 0 ? matrix_copy(A) : matrix_copy_transpose(B);
    MatrixPtr rhs = mod == 0 ? matrix_copy(B) : matrix_copy_transpose(A);
    const long code = matrix_solve(lhs, rhs);
    setErr(err, code);
    if (code != 0) return nullptr;
    // A tall system leaves its solution in the first columns-of-A rows.
    if (lhs->m_m > lhs->m_n) rhs = std::make_shared<Matrix>(rhs->getMatrix(0, lhs->m_n - 1, 0, rhs->m_n - 1));
    // Right division was solved in transposed form, so its solution is transposed back.
    return mod == 0 ? rhs : matrix_copy_transpose(rhs);
}

// ---- Solves by decomposition ------------------------------------------------------------------------------

long Matrix::SVD_solve(const MatrixPtr& A, const MatrixPtr& B, long m, long n, long nrhs) {
    if (n < m && !B) {
        m_outputResults += "svd solve error";
        return matrixerr::kDataError;
    }
    // B needs max(m, n) rows because it carries m rows of right-hand sides in and n rows of
    // solution out: with m = 2 and n = 4 it must have 4 rows.
    if (isNull(A) || A->m_m < m || A->m_n < n || (B && (B->m_m < std::max(m, n) || B->m_n < nrhs)))
        return matrixerr::kDataError;
    if (!B) return 0;
    // A's leading m x n block, and B's first m rows as the right-hand sides.
    const Matrix a = A->getMatrix(0, m - 1, 0, n - 1);
    const Matrix y = B->getMatrix(0, m - 1, 0, std::max(nrhs, 1L) - 1);
    const Matrix X = zoridStat().SVD_Solve(a.A(), y.A(), m, n, std::max(nrhs, 1L), nullptr);
    // Only the first n rows are overwritten; when m exceeds n, the rows below still hold the old
    // right-hand sides.
    for (long i = 0; i < n; ++i)
        for (long k = 0; k < X.m_n; ++k) B->set(i, k, X.get(i, k));
    return 0;
}

long Matrix::QR_solve(const MatrixPtr& A, const MatrixPtr& B, long row, long col) {
    if (col < row && !B) {
        m_outputResults += "Error in QR solve";
        return matrixerr::kDataError;
    }
    if (isNull(A) || A->m_m < row || A->m_n < col || row < col) return matrixerr::kDataError;
    // A's leading row x col block; A itself when that is all of it and B does not overwrite it.
    Matrix block;
    // Passing A directly saves a copy, but is possible only if A has exactly the requested size
    // and is a different object from B, whose columns are overwritten while A is still being read.
    const bool whole = A->m_m == row && A->m_n == col && B.get() != A.get();
    if (!whole) block = A->getMatrix(0, row - 1, 0, col - 1);
    const Matrix& a = whole ? *A : block;
    if (!B) {
        Matrix q(row, col), r(col, col);
        zoridStat().QR_Solve(a.A(), nullptr, row, col, q.A(), r.A());
        return 0;
    }
    if (B->m_m < row) return matrixerr::kDataError;
    // Every column of B is a right-hand side.
    for (long k = 0; k < B->m_n; ++k) {
        Matrix y(row, 1);
        for (long i = 0; i < row; ++i) y.set(i, 0, B->get(i, k));
        Matrix x;
        try {
            x = zoridStat().QR_Solve(a.A(), y.A(), row, col, nullptr, nullptr);
        } catch (const NumericsError&) {
            return matrixerr::kSingular;
        }
        for (long i = 0; i < col; ++i) B->set(i, k, x.get(i, 0));
    }
    return 0;
}

// P holds the upper triangle packed row by row; for nv = 3 the order is (0,0), (0,1), (0,2),
// (1,1), (1,2), (2,2). It is overwritten by the factor, with the reciprocal of each diagonal
// element stored in its place so that the substitutions multiply instead of divide.
long Matrix::native_cholesky_decomp_solve(const MatrixPtr& P, const MatrixPtr& b) {
    if (isNull(P) || isNull(b)) return matrixerr::kDataError;
    const long nv = b->m_m;
    if (P->m_m * P->m_n < nv * (nv + 1) / 2) return matrixerr::kNonConformable;
    double* p = P->m_block.data();
    // The solve runs on a copy of b, so b keeps its values if a pivot is refused, although P is by
    // then partly factored.
    std::vector<double> rhs(static_cast<std::size_t>(nv));
    for (long i = 0; i < nv; ++i) rhs[i] = b->get(i, 0);

    if (p[0] <= 0.0) {
        m_outputResults += "native_cholesky_decomp_solve: xtx <= 0.0\n";
        return matrixerr::kNotANumber;
    }
    double e = 1.0 / std::sqrt(p[0]);
    p[0] = e;
    rhs[0] *= e;
    for (long i = 1; i < nv; ++i) p[i] *= e;
    // kk walks through the packed triangle and stands on the diagonal element of row j at the top
    // of each pass; the first row has nv elements, so row 1 starts at nv.
    long kk = nv;
    for (long j = 1; j < nv; ++j) {
        double d = 0.0, d1 = 0.0;
        // q steps down column j through the rows already factored. Row l - 1 is one element longer
        // than the next, so the stride nv - l shrinks: for nv = 3 and j = 2 it visits 2, 4 and 5.
        // d gathers the squares for the pivot and d1 the forward substitution of the right-hand
        // side.
        long q = j;
        for (long l = 1; l <= j; ++l) {
            const double v = p[q];
            d1 += v * rhs[l - 1];
            d += v * v;
            q += nv - l;
        }
        const double d2 = p[kk] - d;
        // This is the share of the diagonal element left after the earlier columns are removed: 4
        // with d = 3 leaves 0.25. Being relative, it does not depend on the scale of the
        // regressor. A NaN passes both comparisons and is caught by the check on the coefficients.
        const double test = d2 / p[kk];
        if (test < kPackedWarn) appendf(m_outputResults, "cholesky: test[%ld] = %g\n", j, test);
        if (test < kPackedRefuse) return matrixerr::kSingular;
        e = 1.0 / std::sqrt(d2);
        p[kk] = e;
        rhs[j] = (rhs[j] - d1) * e;
        for (long i = j + 1; i < nv; ++i) {
            ++kk;
            d = 0.0;
            q = j;
            for (long l = 1; l <= j; ++l) {
                // p[q] and p[q - j + i] lie in the same factored row, in columns j and i.
                d += p[q] * p[q - j + i];
                q += nv - l;
            }
            p[kk] = (p[kk] - d) * e;
        }
        ++kk;
    }
    // The factorisation leaves kk one past the last element. Back substitution then runs through
    // the triangle in reverse, meeting each row's off-diagonal elements before its reciprocal
    // diagonal.
    --kk;
    rhs[nv - 1] *= p[kk];
    for (long j = nv - 2; j >= 0; --j) {
        double d = rhs[j];
        for (long i = nv - 1; i > j; --i) {
            --kk;
            d -= rhs[i] * p[kk];
        }
        --kk;
        rhs[j] = d * p[kk];
    }
    for (long j = 0; j < nv; ++j) {
        b->set(j, 0, rhs[j]);
        if (std::isnan(rhs[j])) {
            appendf(m_outputResults, "native_cholesky_decomp_solve: coeff %ld is NaN\n", j);
            return matrixerr::kNotANumber;
        }
    }
    return 0;
}

long Matrix::cholesky_decomp_solve(const MatrixPtr& A, const MatrixPtr& B) {
    if (isNull(A) || isNull(B)) return matrixerr::kDataError;
    const long code = cholesky_solve(A, B);
    // Only a matrix that is not positive definite is reported; the other codes are not passed on.
    return code == matrixerr::kNotPositiveDefinite ? code : 0;
}

// Solves for each column of B in place. On kNotPositiveDefinite A is unchanged, since it is
// assigned only after the last column has been solved, but columns of B solved before the failure
// stay overwritten.
long Matrix::cholesky_solve(const MatrixPtr& A, const MatrixPtr& B) {
    if (isNull(A) || isNull(B)) return matrixerr::kDataError;
    if (A->m_m != A->m_n || B->m_m != A->m_m) return matrixerr::kNonConformable;
    const long n = A->m_m;
    Matrix L(n, n);
    try {
        // Every column of B is a right-hand side; A ends holding its inverse, as the solver leaves it.
        Matrix original(*A);
        for (long k = 0; k < B->m_n; ++k) {
            Matrix y(n, 1);
            for (long i = 0; i < n; ++i) y.set(i, 0, B->get(i, k));
            // The solver changes the matrix it is given, so each column starts from a fresh copy
            // of the original.
            Matrix work(original);
            const Matrix x = zoridStat().cholesky_Solve(work.A(), y.A(), n, L.A());
            for (long i = 0; i < n; ++i) B->set(i, k, x.get(i, 0));
            if (k == B->m_n - 1) A->m_block = work.m_block;
        }
    } catch (const NumericsError&) {
        return matrixerr::kNotPositiveDefinite;
    }
    return 0;
}

long Matrix::cholesky_invert(const MatrixPtr& A) {
    if (isNull(A) || A->m_m != A->m_n) return matrixerr::kDataError;
    try {
        zoridStat().findInverse(A->A(), A->m_n);
    } catch (const NumericsError&) {
        return matrixerr::kSingular;
    }
    return 0;
}

MatrixPtr Matrix::toeplitz_solve(const MatrixPtr& c, const MatrixPtr& r, const MatrixPtr& b, long* err) {
    const long n = c ? vectorLength(*c) : 0;
    if (n == 0 || !r || !b || vectorLength(*r) != n || vectorLength(*b) != n) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    // g lays the matrix out as one sequence of 2n - 1 values, with the first row reversed before
    // the first column. For n = 3 it is r2, r1, c0, c1, c2; the corner comes from c, and the first
    // element of r is not read.
    Matrix g(2 * n - 1, 1), y(n, 1);
    for (long k = 1; k < n; ++k) g.set(n - 1 - k, 0, r->m_block[k]);
    for (long k = 0; k < n; ++k) {
        g.set(n - 1 + k, 0, c->m_block[k]);
        y.set(k, 0, b->m_block[k]);
    }
    try {
        return std::make_shared<Matrix>(zoridStat().toeplitz_solve(g.A(), y.A(), n, 1));
    } catch (const NumericsError&) {
        setErr(err, matrixerr::kSingular);
        return nullptr;
    }
}

// ---- QR decomposition and rank ------------------------------------------------------------------------------

long Matrix::matrix_QR_decomp(const MatrixPtr& M, const MatrixPtr& R) {
    if (isNull(M)) return matrixerr::kDataError;
    const long m = M->m_m, n = M->m_n;
    // R must already exist as n x n and M may not be wider than tall: a 5 x 2 matrix needs a 2 x 2
    // R.
    if (!R || R->m_m != n || R->m_n != n || m < n) return matrixerr::kNonConformable;
    // Q (m x n, M's own shape) overwrites M in place.
    zoridStat().QR_Solve(M->A(), nullptr, m, n, M->A(), R->A());
    return 0;
}

long Matrix::check_QR_rank(const MatrixPtr& R, long* err, double* rcd) {
    if (isNull(R)) return 0;
    long rank = 0;
    double rcnd = 0.0;
    const int failed = zoridStat().check_QR_Rank(*R, &rank, &rcnd);
    // err receives a plain 0 or 1 flag here, not one of the matrixerr codes. For a null R neither
    // output is written.
    if (err) *err = failed ? 1 : 0;
    if (rcd) *rcd = rcnd;
    return rank;
}

long Matrix::get_R_rank(const MatrixPtr& R) {
    if (isNull(R)) return 0;
    long rank = R->m_m;
    for (long i = 0; i < std::min(R->m_m, R->m_n); ++i) {
        // The limit is absolute, not relative to the size of R: a diagonal of 3, 1e-9, 2 gives
        // rank 2. Elements that are not finite also lower the rank.
        const double d = R->get(i, i);
        if (!std::isfinite(d) || std::fabs(d) < 1e-8) --rank;
    }
    return rank;
}

long Matrix::matrix_rank(const MatrixPtr& A, long* err) {
    if (isNull(A)) return 0;
    long rank = 0;
    // The rank is a by-product of the general inverse, and it is returned even when that call
    // reports failure through err.
    if (!zoridStat().findInverseGeneral(*A, &rank)) setErr(err, matrixerr::kNoText);
    return rank;
}

double Matrix::svd_smin(const MatrixPtr& A) {
    // The threshold grows with the matrix, so rescaling A rescales it too: a norm of 5 gives
    // 1e-11.
    return 2e-12 * matrix_infinity_norm(A);
}

// ---- Triangular inverse, Cholesky factor, psd root ------------------------------------------------------------

long Matrix::invert_triangular_matrix(const MatrixPtr& T, char uplo) {
    if (isNull(T)) return matrixerr::kDataError;
    if (T->m_m != T->m_n) return matrixerr::kNonConformable;
    const long n = T->m_n;
    // Any uplo other than 'U' selects the lower triangle. The rank is checked on T after this
    // step, so a kSingular result does not mean that T still holds its input.
    if ((uplo == 'U' ? invertUpper(T, n) : invertLower(T, n)) != 0) return matrixerr::kDataError;
    long failed = 0;
    return check_QR_rank(T, &failed, nullptr) < n ? matrixerr::kSingular : 0;
}

long Matrix::matrix_cholesky_decomp(const MatrixPtr& A) {
    if (isNull(A)) return matrixerr::kDataError;
    if (A->m_m != A->m_n) return matrixerr::kNonConformable;
    const long n = A->m_n;
    try {
        const dense::CholeskyFactors chol(A->A(), n);
        // The loop is reached only when the factorisation succeeded; it writes the lower factor
        // over A and clears everything above the diagonal.
        for (long i = 0; i < n; ++i)
            for (long j = 0; j < n; ++j) A->set(i, j, j <= i ? chol.lower()[i][j] : 0.0);
    } catch (const NumericsError&) {
        return matrixerr::kNotPositiveDefinite;
    }
    return 0;
}

// Builds the lower triangular L with L L' = A row by row, reading only the lower triangle of A.
// Unlike matrix_cholesky_decomp it accepts zero pivots: for a 2 x 2 matrix of ones L has rows 1, 0
// and 1, 0.
long Matrix::matrix_psd_root(const MatrixPtr& A) {
    if (isNull(A)) return matrixerr::kDataError;
    if (A->m_m != A->m_n) return matrixerr::kNonConformable;
    const long n = A->m_n;
    Matrix L(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j <= i; ++j) {
            double s = 0.0;
            for (long k = 0; k < j; ++k) s += L.get(i, k) * L.get(j, k);
            if (i == j) {
                const double pivot = A->get(i, i) - s;
                // There is no tolerance: any negative pivot is refused, even one that comes from
                // rounding. A is still intact at that point because the factor is built in L.
                if (pivot < 0.0) {
                    m_outputResults += "Matrix is not positive semidefinite\n";
                    return matrixerr::kDataError;
                }
                L.set(i, i, std::sqrt(pivot));
            } else {
                // A zero pivot leaves its column zero below it: the root of a singular matrix.
                const double ljj = L.get(j, j);
                L.set(i, j, ljj == 0.0 ? 0.0 : (A->get(i, j) - s) * (1.0 / ljj));
            }
        }
    A->m_block = L.m_block;
    return 0;
}

}  // namespace norvatek
