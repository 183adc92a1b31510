// Econometric family of Matrix: the product layer (general product with transposition and accumulation,
// plain product, products into new matrices, X'X, dot products, quadratic forms, diagonal sandwich and
// column-wise product). Large products go to BLAS on the row-major blocks directly; small ones run in a
// plain loop that sums in increasing index order.

#include <algorithm>
#include <cmath>
#include <vector>

#include <cblas.h>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;
using family::setErr;
using family::vectorLength;

namespace {

// Products with fewer multiply-adds than this run in the plain loop.
constexpr double kBlasThreshold = 32.0 * 32.0 * 32.0;

// An entry of the left factor of a quadratic form whose part in its row's form is below this share of the
// largest part takes none (nor does a NaN entry). The share is relative: a coefficient of 3e-14 beside a
// weight of 1e28 (a Wald statistic's inverse covariance) is no smaller a part than 1 beside 1.
constexpr double kQformNegligible = 1e-20;

// Sets to 0 the NaN entries of op(A) (r x q, row-major) and those whose part in their row's form is
// negligible. The part of entry (i, k) is bounded by |a_ik| t_ik, t_ik = sum_l (|X_kl| + |X_lk|) |a_il|: the
// row's own terms, which every change of units of the columns of A (and the opposite one of X) leaves in
// proportion. A bound over all rows (max_j |a_jl| in place of |a_il|) let a large row outweigh a small row's
// own entries: a form lost an entry of 1 beside one of 1e-20 because another row held 1e40. The bounds run on
// each row divided by its largest finite entry and X by its own, so that they stay numbers at any scale.
void dropNegligible(double* a, long r, long q, const double* X, long ldx) {
    const auto at = [](long i) { return static_cast<std::size_t>(i); };
    const auto largestFinite = [](double largest, double v) {
        return std::isfinite(v) ? std::max(largest, std::fabs(v)) : largest;
    };
    double sX = 0.0;
    for (long i = 0; i < r * q; ++i)
        if (std::isnan(a[i])) a[i] = 0.0;
    for (long k = 0; k < q; ++k)
        for (long l = 0; l < q; ++l) sX = largestFinite(sX, X[k * ldx + l]);
    if (sX == 0.0) sX = 1.0;
    thread_local std::vector<double> row, part;
    row.assign(at(q), 0.0);
    part.assign(at(q), 0.0);
    for (long i = 0; i < r; ++i) {
        double* ai = a + i * q;
        double sA = 0.0;
        for (long k = 0; k < q; ++k) sA = largestFinite(sA, ai[k]);
        if (sA == 0.0) sA = 1.0;
        for (long l = 0; l < q; ++l) row[at(l)] = std::fabs(ai[l]) / sA;
        double largest = 0.0;
        for (long k = 0; k < q; ++k) {
            double t = 0.0;
            if (row[at(k)] != 0.0)
                for (long l = 0; l < q; ++l) t += (std::fabs(X[k * ldx + l]) + std::fabs(X[l * ldx + k])) / sX * row[at(l)];
            part[at(k)] = row[at(k)] * t;
            largest = std::max(largest, part[at(k)]);
        }
        // A row whose parts are all below the range of doubles, or one with an infinite part, keeps its
        // entries: there is nothing to judge by.
        if (!(largest > 0.0) || !std::isfinite(largest)) continue;
        for (long k = 0; k < q; ++k)
            if (part[at(k)] <= kQformNegligible * largest) ai[k] = 0.0;
    }
}

bool useBlas(long m, long n, long k) {
    return static_cast<double>(m) * static_cast<double>(n) * static_cast<double>(k) >= kBlasThreshold;
}

// C (m x n, leading dimension ldc) <- alpha op(A) op(B) + beta C, row-major; op(A) is m x k and op(B) k x n.
// beta is 0 or 1.
void gemm(bool ta, bool tb, long m, long n, long k, double alpha, const double* A, long lda, const double* B,
          long ldb, double beta, double* C, long ldc) {
    if (useBlas(m, n, k)) {
        cblas_dgemm(CblasRowMajor, ta ? CblasTrans : CblasNoTrans, tb ? CblasTrans : CblasNoTrans,
                    static_cast<int>(m), static_cast<int>(n), static_cast<int>(k), alpha, A, static_cast<int>(lda),
                    B, static_cast<int>(ldb), beta, C, static_cast<int>(ldc));
        return;
    }
    const auto a = [&](long i, long t) { return ta ? A[t * lda + i] : A[i * lda + t]; };
    const auto b = [&](long t, long j) { return tb ? B[j * ldb + t] : B[t * ldb + j]; };
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j) {
            double sum = 0.0;
            for (long t = 0; t < k; ++t) sum += a(i, t) * b(t, j);
            double& c = C[i * ldc + j];
            c = beta == 0.0 ? alpha * sum : c + alpha * sum;
        }
}

// target <- value, target + value (cmod 3) or target - value (cmod 4).
double underMod(double target, double value, long cmod) {
    if (cmod == 3) return target + value;
    if (cmod == 4) return target - value;
    return value;
}

long rowsOf(const Matrix& M, bool transposed) {
    return transposed ? M.getColumnDimension() : M.getRowDimension();
}
long colsOf(const Matrix& M, bool transposed) {
    return transposed ? M.getRowDimension() : M.getColumnDimension();
}


}  // namespace

// ---- General product and its steps ---------------------------------------------------------------------------

long Matrix::matrix_multiply_mod(const MatrixPtr& A, long amod, const MatrixPtr& B, long bmod, const MatrixPtr& C,
                                 long cmod) {
    if (isNull(A) || isNull(B) || isNull(C)) return matrixerr::kDataError;
    if (C == A || C == B) {
        m_outputResults += matrixmsg::kProductDistinct;
        appendf(m_outputResults, matrixmsg::kProductAddresses, static_cast<const void*>(A.get()),
                static_cast<const void*>(B.get()), static_cast<const void*>(C.get()));
        return matrixerr::kNoText;
    }
    if (A == B && ((amod == 1) != (bmod == 1)) && C->m_m == C->m_n)
        return matrix_multiply_self_transpose(A, amod == 1, C, cmod);
    if (A->m_m == 1 && A->m_n == 1) return matmul_mod_w_scalar(A->get(0, 0), B, bmod == 1, C, cmod);
    if (B->m_m == 1 && B->m_n == 1) return matmul_mod_w_scalar(B->get(0, 0), A, amod == 1, C, cmod);

    const long lrows = rowsOf(*A, amod == 1), lcols = colsOf(*A, amod == 1);
    const long rrows = rowsOf(*B, bmod == 1), rcols = colsOf(*B, bmod == 1);
    if (lcols != rrows || C->m_m != lrows || C->m_n != rcols) {
        m_outputResults += matrixmsg::kProductNotConformable;
        appendf(m_outputResults, matrixmsg::kProductRequested, lrows, lcols, rrows, rcols, C->m_m, C->m_n);
        return matrixerr::kNonConformable;
    }
    dgemm(A, amod == 1, B, bmod == 1, C, cmod, C->m_m, C->m_n, lcols);
    return 0;
}

void Matrix::dgemm(const MatrixPtr& A, long atr, const MatrixPtr& B, long btr, const MatrixPtr& C, long cmod,
                   long /*m*/, long /*n*/, long /*k*/) {
    const long m = rowsOf(*A, atr != 0), k = colsOf(*A, atr != 0), n = colsOf(*B, btr != 0);
    // The destination is written while the operands are read: when it is one of them, work on a copy.
    Matrix scratch;
    Matrix& target = (C == A || C == B) ? (scratch = *C) : *C;
    const bool cumulate = cmod == 3 || cmod == 4;
    gemm(atr != 0, btr != 0, m, n, k, cmod == 4 ? -1.0 : 1.0, A->m_block.data(), A->m_n, B->m_block.data(), B->m_n,
         cumulate ? 1.0 : 0.0, target.m_block.data(), target.m_n);
    if (&target == &scratch) C->m_block = scratch.m_block;
}

long Matrix::matrix_multiply_self_transpose(const MatrixPtr& A, long atr, const MatrixPtr& C, long mod) {
    const long dim = atr ? A->m_n : A->m_m;
    const long inner = atr ? A->m_m : A->m_n;
    if (dim != C->m_m || dim != C->m_n) return matrixerr::kNonConformable;
    // P = A'A or AA', one triangle computed and mirrored, then stored into C under mod.
    std::vector<double> P(static_cast<std::size_t>(dim * dim), 0.0);
    if (useBlas(dim, dim, inner)) {
        cblas_dsyrk(CblasRowMajor, CblasUpper, atr ? CblasTrans : CblasNoTrans, static_cast<int>(dim),
                    static_cast<int>(inner), 1.0, A->m_block.data(), static_cast<int>(A->m_n), 0.0, P.data(),
                    static_cast<int>(dim));
        for (long i = 1; i < dim; ++i)
            for (long j = 0; j < i; ++j) P[i * dim + j] = P[j * dim + i];
    } else {
        gemm(atr != 0, atr == 0, dim, dim, inner, 1.0, A->m_block.data(), A->m_n, A->m_block.data(), A->m_n, 0.0,
             P.data(), dim);
    }
    for (long i = 0; i < dim; ++i)
        for (long j = 0; j < dim; ++j) C->set(i, j, underMod(C->get(i, j), P[i * dim + j], mod));
    return 0;
}

long Matrix::matmul_mod_w_scalar(double x, const MatrixPtr& M, long mtr, const MatrixPtr& C, long cmod) {
    const long rows = rowsOf(*M, mtr != 0), cols = colsOf(*M, mtr != 0);
    if (C->m_m != rows || C->m_n != cols) return matrixerr::kNonConformable;
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) {
            const double v = x * (mtr ? M->get(j, i) : M->get(i, j));
            C->set(i, j, underMod(C->get(i, j), v, cmod));
        }
    return 0;
}

// ---- Plain products ---------------------------------------------------------------------------------------------

long Matrix::matrix_multiply(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& C) {
    if (isNull(A) || isNull(B) || isNull(C)) return matrixerr::kDataError;
    const auto scaled = [&](const MatrixPtr& values, double factor) {
        const long code = matrix_copy_values(C, values);
        if (code != 0) return code;
        matrix_multiply_by_scalar(C, factor);
        return 0L;
    };
    if (A->m_m == 1 && A->m_n == 1) return scaled(B, A->get(0, 0));
    if (B->m_m == 1 && B->m_n == 1) return scaled(A, B->get(0, 0));
    return matrix_multiply_mod(A, 0, B, 0, C, 0);
}

MatrixPtr Matrix::matrix_multiply_new(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    if (isNull(A) || isNull(B)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    if (A->m_n != B->m_m) {
        appendf(m_outputResults, matrixmsg::kMultiplyNewRequested, A->m_m, A->m_n, B->m_m, B->m_n);
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    auto C = newMatrix(A->m_m, B->m_n);
    const long code = matrix_multiply_mod(A, 0, B, 0, C, 0);
    setErr(err, code);
    return code == 0 ? C : nullptr;
}

MatrixPtr Matrix::matrix_XTX_new(const MatrixPtr& X) {
    if (isNull(X)) return nullptr;
    auto C = newMatrix(X->m_n, X->m_n);
    matrix_multiply_self_transpose(X, 1, C, 0);
    return C;
}

// ---- Dot products ----------------------------------------------------------------------------------------------

double Matrix::vector_dot_product(const MatrixPtr& a, const MatrixPtr& b, long* err) {
    if (isNull(a) || isNull(b)) return NADBL;
    const long len = vectorLength(*a);
    if (len == 0 || len != vectorLength(*b)) {
        setErr(err, matrixerr::kNonConformable);
        return NADBL;
    }
    // Both blocks hold the vector's elements in order, whatever its orientation.
    double sum = 0.0;
    for (long i = 0; i < len; ++i) sum += a->m_block[i] * b->m_block[i];
    return sum;
}

double Matrix::matrix_dot_product(const MatrixPtr& A, long amod, const MatrixPtr& B, long bmod, long* err) {
    if (isNull(A) || isNull(B)) return NADBL;
    if (vectorLength(*A) > 0 && vectorLength(*B) > 0) return vector_dot_product(A, B, err);
    auto C = newMatrix(1, 1);
    const long code = matrix_multiply_mod(A, amod, B, bmod, C, 0);
    setErr(err, code);
    return code == 0 ? C->get(0, 0) : NADBL;
}

// ---- Quadratic forms -----------------------------------------------------------------------------------------------

long Matrix::matrix_qform(const MatrixPtr& A, long amod, const MatrixPtr& X, const MatrixPtr& C, long cmod) {
    if (isNull(A) || isNull(X) || isNull(C)) return matrixerr::kDataError;
    const bool tr = amod != 0;
    const long r = rowsOf(*A, tr), q = colsOf(*A, tr);
    // X is read as a square matrix of order X.m; one with fewer columns cannot be.
    if (q != X->m_m || X->m_n < X->m_m) {
        appendf(m_outputResults, matrixmsg::kQformInner, tr ? "A'" : "A", r, q, X->m_m, X->m_n);
        return matrixerr::kNonConformable;
    }
    if (C->m_m != r || C->m_n != r) {
        m_outputResults += matrixmsg::kQformDestination;
        return matrixerr::kNonConformable;
    }
    // op(A) with its negligible entries set to 0, then W = op(A) X op(A)'. The work space is kept per
    // thread: estimators form these many times per iteration, and fresh large blocks cost page faults.
    thread_local std::vector<double> work;
    work.resize(static_cast<std::size_t>(2 * r * q + r * r));
    double* a = work.data();
    double* AX = a + r * q;
    double* W = AX + r * q;
    for (long i = 0; i < r; ++i)
        for (long k = 0; k < q; ++k) a[i * q + k] = tr ? A->get(k, i) : A->get(i, k);
    dropNegligible(a, r, q, X->m_block.data(), X->m_n);
    gemm(false, false, r, q, q, 1.0, a, q, X->m_block.data(), X->m_n, 0.0, AX, q);
    gemm(false, true, r, r, q, 1.0, AX, q, a, q, 0.0, W, r);
    for (long i = 0; i < r; ++i)
        for (long j = i; j < r; ++j) {
            const double v = underMod(C->get(i, j), W[i * r + j], cmod);
            C->set(i, j, v);
            C->set(j, i, v);
        }
    return 0;
}

double Matrix::scalar_qform(const MatrixPtr& b, const MatrixPtr& X, long* err) {
    if (isNull(b) || isNull(X)) {
        setErr(err, matrixerr::kDataError);
        return NADBL;
    }
    if (b->m_m != X->m_m || b->m_m != X->m_n) {
        setErr(err, matrixerr::kNonConformable);
        return NADBL;
    }
    auto C = newMatrix(1, 1);
    const long code = matrix_qform(b, b->m_m > 1 ? 1 : 0, X, C, 0);
    setErr(err, code);
    return code == 0 ? C->get(0, 0) : NADBL;
}

// ---- Other products ------------------------------------------------------------------------------------------------

long Matrix::matrix_diagonal_sandwich(const MatrixPtr& d, const MatrixPtr& X, const MatrixPtr& DXD) {
    if (isNull(d) || isNull(X) || isNull(DXD)) return matrixerr::kDataError;
    const long k = d->m_m == 1 ? d->m_n : d->m_m;
    if (X->m_m != k || X->m_n != k || DXD->m_m != k || DXD->m_n != k) return matrixerr::kNonConformable;
    const auto di = [&d](long i) { return d->m_m == 1 ? d->get(0, i) : d->get(i, 0); };
    for (long i = 0; i < k; ++i)
        for (long j = 0; j < k; ++j) DXD->set(i, j, di(i) * X->get(i, j) * di(j));
    return 0;
}

long Matrix::matrix_columnwise_product(const MatrixPtr& A, const MatrixPtr& B, const MatrixPtr& C) {
    if (isNull(A) || isNull(B) || isNull(C)) return matrixerr::kDataError;
    if (A->m_m != B->m_m || A->m_m != C->m_m || C->m_n != A->m_n * B->m_n) return matrixerr::kNonConformable;
    for (long i = 0; i < A->m_n; ++i)
        for (long j = 0; j < B->m_n; ++j)
            for (long t = 0; t < A->m_m; ++t) C->set(t, i * B->m_n + j, A->get(t, i) * B->get(t, j));
    return 0;
}

}  // namespace norvatek
