// Econometric family of Matrix: the sample range of a matrix's rows, joins, cumulation, differences and
// lags of columns.

#include <cmath>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"

namespace norvatek {

using family::isNull;
using family::newMatrix;
using family::setErr;

namespace {

// A matrix with neither rows nor columns.
bool isEmpty(const Matrix& M) {
    // Stricter than isNull: both dimensions must be 0. A 0 x 3 matrix is not empty here and still
    // has to match the column count in a row join.
    return M.getRowDimension() == 0 && M.getColumnDimension() == 0;
}

}  // namespace

// ---- Sample range -------------------------------------------------------------------------------------------

long Matrix::matrix_set_t1(const MatrixPtr& M, long t1) {
    // The value is stored as given, without a check against the number of rows or against t2;
    // matrix_is_dated judges the pair later.
    if (!M) return matrixerr::kDataError;
    M->m_t1 = t1;
    return 0;
}

long Matrix::matrix_set_t2(const MatrixPtr& M, long t2) {
    if (!M) return matrixerr::kDataError;
    M->m_t2 = t2;
    return 0;
}

long Matrix::matrix_get_t1(const MatrixPtr& M) {
    // 0 is also what matrix_add_info stores, so a nil matrix reads like one without a sample
    // range.
    return M ? M->m_t1 : 0;
}

long Matrix::matrix_get_t2(const MatrixPtr& M) {
    return M ? M->m_t2 : 0;
}

long Matrix::matrix_is_dated(const MatrixPtr& M) {
    // The end must lie strictly after the start: 5 to 9 is dated, while 5 to 5 or the reset state
    // 0 to 0 is not.
    return M && M->m_t1 > 0 && M->m_t2 > M->m_t1 ? 1 : 0;
}

long Matrix::matrix_copy_info(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!targ || !src) return matrixerr::kDataError;
    // Dimensions are not compared, so the caller must make sure that the names fit the shape of
    // targ.
    targ->m_t1 = src->m_t1;
    targ->m_t2 = src->m_t2;
    targ->m_columnNames = src->m_columnNames;
    targ->m_rowNames = src->m_rowNames;
    return 0;
}

long Matrix::matrix_add_info(const MatrixPtr& M) {
    if (!M) return matrixerr::kOutOfMemory;
    M->m_t1 = 0;
    M->m_t2 = 0;
    M->m_columnNames.clear();
    M->m_rowNames.clear();
    return 0;
}

// ---- Joins ---------------------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_row_concat(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    // err is written only on failure, here and in matrix_col_concat, so a caller that reads it
    // must set it to 0 beforehand.
    if (!A || !B) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    if (isEmpty(*A)) return matrix_copy(B);
    if (isEmpty(*B)) return matrix_copy(A);
    // The result starts out filled with x, and M is copied over all but one row, which keeps x.
    // For M = [1 2], x = 9 and first = true this gives [9 9; 1 2].
    const auto filledRow = [](const Matrix& M, double x, bool first) {
        auto out = newMatrix(M.m_m + 1, M.m_n, x);
        for (long i = 0; i < M.m_m; ++i)
            for (long j = 0; j < M.m_n; ++j) out->set(first ? i + 1 : i, j, M.get(i, j));
        return out;
    };
    // A scalar is stretched to a full row, so this must come before the column check, which would
    // refuse a 1 x 1 beside a 2 x 3. With a one-column partner the ordinary join already gives the
    // right result.
    if (A->m_m == 1 && A->m_n == 1 && B->m_n != 1) return filledRow(*B, A->get(0, 0), true);
    if (B->m_m == 1 && B->m_n == 1 && A->m_n != 1) return filledRow(*A, B->get(0, 0), false);
    if (A->m_n != B->m_n) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    // Here the column counts agree but there is nothing to store, as with 0 x 3 on 0 x 3 or 2 x 0
    // on 3 x 0.
    if (A->m_m + B->m_m == 0 || A->m_n == 0) return null_matrix_new();
    return std::make_shared<Matrix>(A->rbind(*B));
}

MatrixPtr Matrix::matrix_col_concat(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    if (!A || !B) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    if (isEmpty(*A)) return matrix_copy(B);
    if (isEmpty(*B)) return matrix_copy(A);
    // Column counterpart of filledRow: M is shifted right by one or left in place, and the free
    // column keeps x.
    const auto filledColumn = [](const Matrix& M, double x, bool first) {
        auto out = newMatrix(M.m_m, M.m_n + 1, x);
        for (long i = 0; i < M.m_m; ++i)
            for (long j = 0; j < M.m_n; ++j) out->set(i, first ? j + 1 : j, M.get(i, j));
        return out;
    };
    if (A->m_m == 1 && A->m_n == 1 && B->m_m > 1) return filledColumn(*B, A->get(0, 0), true);
    if (B->m_m == 1 && B->m_n == 1 && A->m_m > 1) return filledColumn(*A, B->get(0, 0), false);
    if (A->m_m != B->m_m) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    if (A->m_m == 0 || A->m_n + B->m_n == 0) return null_matrix_new();
    return std::make_shared<Matrix>(A->cbind(*B));
}

MatrixPtr Matrix::matrix_direct_sum(const MatrixPtr& A, const MatrixPtr& B, long* err) {
    const bool noA = isNull(A), noB = isNull(B);
    if (noA && noB) return null_matrix_new();
    if (noA) return matrix_copy(B);
    if (noB) return matrix_copy(A);
    (void)err;  // the sum always gives a matrix (unequal sizes show the size alert of plus)
    return std::make_shared<Matrix>(A->plus(*B));
}

// Appends to A the columns of B whose mask byte is nonzero, or all of them when mask is null. The
// mask must have one entry per column of B. With A 4 x 2, B 4 x 3 and mask {1, 0, 1}, A grows to 4
// x 4 and columns 0 and 2 of B land in columns 2 and 3.
long Matrix::matrix_inplace_colcat(const MatrixPtr& A, const MatrixPtr& B, const char* mask) {
    if (!A || !B) return matrixerr::kDataError;
    if (A->m_m != B->m_m) return matrixerr::kNonConformable;
    long c = 0;
    for (long j = 0; j < B->m_n; ++j)
        if (!mask || mask[j]) ++c;
    if (c == 0) return 0;
    const long n0 = A->m_n;
    // The selected columns are counted first so that A is resized once. The existing elements are
    // not written again, so this relies on resize keeping them in place.
    A->resize(A->m_m, n0 + c);
    long col = n0;
    for (long j = 0; j < B->m_n; ++j) {
        if (mask && !mask[j]) continue;
        for (long i = 0; i < A->m_m; ++i) A->set(i, col, B->get(i, j));
        ++col;
    }
    return 0;
}

// ---- Cumulation, differences, lags ---------------------------------------------------------------------------

MatrixPtr Matrix::matrix_cumcol(const MatrixPtr& A, long* err) {
    // A nil A also leaves err at 0, so the null result is the only sign of it; matrix_diffcol does
    // the same.
    setErr(err, 0);
    if (isNull(A)) return nullptr;
    auto C = newMatrix(A->m_m, A->m_n);
    for (long j = 0; j < A->m_n; ++j) {
        double sum = 0.0;
        for (long i = 0; i < A->m_m; ++i) {
            // The column 1, 2, 3 becomes 1, 3, 6. A NaN stays in the sum and marks every later row
            // of its column.
            sum += A->get(i, j);
            C->set(i, j, sum);
        }
    }
    return C;
}

MatrixPtr Matrix::matrix_diffcol(const MatrixPtr& A, double missval, long* err) {
    setErr(err, 0);
    if (isNull(A)) return nullptr;
    auto C = newMatrix(A->m_m, A->m_n);
    for (long j = 0; j < A->m_n; ++j) {
        // The first row has no predecessor and takes missval: 5, 7, 4 becomes missval, 2, -3.
        C->set(0, j, missval);
        for (long i = 1; i < A->m_m; ++i) C->set(i, j, A->get(i, j) - A->get(i - 1, j));
    }
    return C;
}

MatrixPtr Matrix::matrix_lag(const MatrixPtr& A, const MatrixPtr& K, double missval) {
    if (isNull(A) || !K || K->m_m == 0 || K->m_n == 0) return nullptr;
    // Orders are read from the first column of K, one per row, and each gives a block of n columns
    // in the result.
    const long T = A->m_m, n = A->m_n, p = K->m_m;
    auto C = newMatrix(T, p * n);
    for (long i = 0; i < p; ++i) {
        const double order = std::trunc(K->get(i, 0));
        // An order beyond every row (or not a number) leaves the whole block missing.
        const bool usable = std::fabs(order) < static_cast<double>(T);
        // The cast happens only after the range test, because converting a NaN or an oversized
        // double to long is undefined.
        const long L = usable ? static_cast<long>(order) : 0;
        for (long t = 0; t < T; ++t)
            for (long j = 0; j < n; ++j) {
                // A positive order looks back and a negative one ahead. With A = 10, 20, 30, order
                // 1 gives missval, 10, 20 and order -1 gives 20, 30, missval.
                const long s = t - L;
                C->set(t, i * n + j, usable && s >= 0 && s < T ? A->get(s, j) : missval);
            }
    }
    return C;
}

long Matrix::matrix_inplace_lag(const MatrixPtr& targ, const MatrixPtr& src, long k) {
    if (isNull(targ) || isNull(src)) return matrixerr::kDataError;
    if (targ->m_m != src->m_m || targ->m_n != src->m_n) return matrixerr::kNonConformable;
    const long T = targ->m_m;
    // Read through a copy: the target may be the source itself.
    const Matrix S = *src;
    for (long t = 0; t < T; ++t)
        for (long j = 0; j < targ->m_n; ++j) targ->set(t, j, t - k >= 0 && t - k < T ? S.get(t - k, j) : 0.0);
    return 0;
}

}  // namespace norvatek
