// Econometric family of Matrix: constructors, sizing, copies and row and column shuffles.

#include <algorithm>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;
using family::setErr;

// ---- Constructors ---------------------------------------------------------------------------------------

MatrixPtr Matrix::zero_matrix_new(long rows, long cols) {
    // A negative size counts as 0, so the request ends in an empty matrix instead of a failure;
    // the two constructors below clamp the same way.
    return newMatrix(std::max(rows, 0L), std::max(cols, 0L), 0.0);
}

MatrixPtr Matrix::unit_matrix_new(long rows, long cols) {
    return newMatrix(std::max(rows, 0L), std::max(cols, 0L), 1.0);
}

MatrixPtr Matrix::filled_matrix_new(long rows, long cols, double val) {
    return newMatrix(std::max(rows, 0L), std::max(cols, 0L), val);
}

// A size of 0 or less gives nullptr here, unlike the clamping constructors above, so callers must
// test the result.
MatrixPtr Matrix::identity_matrix_new(long k) {
    if (k <= 0) return nullptr;
    return std::make_shared<Matrix>(Matrix::identity(k, k));
}

// Builds a tridiagonal matrix: -1 beside the diagonal, 2 on it, and 1 in its first and last place.
// For k = 3 the diagonal is 1, 2, 1; for k = 1 the single element is 1. Only a negative k gives
// nullptr.
MatrixPtr Matrix::DW_matrix_new(long k) {
    if (k < 0) return nullptr;
    auto D = newMatrix(k, k);
    for (long i = 0; i < k; ++i) {
        D->set(i, i, (i == 0 || i == k - 1) ? 1.0 : 2.0);
        // The last row has no right neighbour; without this test the two writes would land at
        // index k, outside the matrix.
        if (i + 1 < k) {
            D->set(i, i + 1, -1.0);
            D->set(i + 1, i, -1.0);
        }
    }
    return D;
}

MatrixPtr Matrix::null_matrix_new() {
    return std::make_shared<Matrix>();
}

// One matrix per entry, in the order of the entries, so a caller can match them by position. Each
// is allocated separately, and negative sizes are clamped by filled_matrix_new.
std::vector<MatrixPtr> Matrix::matrix_block_new(const std::vector<MatrixBlockEntry>& entries) {
    std::vector<MatrixPtr> out;
    out.reserve(entries.size());
    for (const auto& entry : entries) out.push_back(filled_matrix_new(entry.nrows, entry.ncols, entry.val));
    return out;
}

// Both ends are included: startobs 2 and endobs 5 give a 4 x 1 vector holding x[2] to x[5]. An
// empty series fails the last test for every endobs and gives nullptr.
MatrixPtr Matrix::vector_from_series(std::span<const double> x, long startobs, long endobs) {
    if (startobs < 0 || endobs < startobs || endobs >= static_cast<long>(x.size())) return nullptr;
    auto v = newMatrix(endobs - startobs + 1, 1);
    for (long i = 0; i <= endobs - startobs; ++i) v->set(i, 0, x[startobs + i]);
    return v;
}

// ---- Sizing and filling ---------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_reuse(const MatrixPtr& M, long row, long cols) {
    // The resize works on a copy, so M keeps its own size. A -1 for either dimension keeps that
    // dimension of M.
    if (!M) return nullptr;
    auto out = std::make_shared<Matrix>(*M);
    out->resize(row == -1 ? M->m_m : row, cols == -1 ? M->m_n : cols);
    return out;
}

// A matrix that already has the wanted size is left untouched. The result is 0 even for a null M,
// so it says nothing about whether a resize took place.
long Matrix::matrix_realloc(const MatrixPtr& M, long row, long col) {
    if (M && (M->m_m != row || M->m_n != col)) M->resize(row, col);
    return 0;
}

void Matrix::matrix_init_full(const MatrixPtr& M, long row, long col, const double* const* val) {
    if (M) M->matrixRowCol(val, row, col);
}

void Matrix::matrix_init(const MatrixPtr& M) {
    if (M) M->allocate(0, 0, 0.0);
}

void Matrix::matrix_zero(const MatrixPtr& M) {
    if (M) M->matrix(M->m_m, M->m_n, 0.0);
}

// Null entries in the list are skipped by matrix_zero, and a null list does nothing.
void Matrix::matrix_block_zero(const std::vector<MatrixPtr>* list) {
    if (!list) return;
    for (const auto& M : *list) matrix_zero(M);
}

// Writes into the existing elements, so size and row pointers stay as they are.
void Matrix::matrix_fill(const MatrixPtr& M, double val) {
    if (M) std::fill(M->m_block.begin(), M->m_block.end(), val);
}

// ---- Copies ---------------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_copy(const MatrixPtr& M) {
    return M ? std::make_shared<Matrix>(*M) : nullptr;
}

MatrixPtr Matrix::matrix_copy_tmp(const MatrixPtr& M) {
    return matrix_copy(M);
}

MatrixPtr Matrix::matrix_copy_transpose(const MatrixPtr& M) {
    return M ? std::make_shared<Matrix>(M->transpose()) : nullptr;
}

// Only mod 1 asks for the transpose; every other value gives a plain copy. A null M comes back as
// nullptr on both paths.
MatrixPtr Matrix::matrix_copy_mod(const MatrixPtr& M, long mod) {
    return mod == 1 ? matrix_copy_transpose(M) : matrix_copy(M);
}

// The order of the tests matters: a null src is logged and refused even when targ is null too,
// while copying a matrix onto itself succeeds at once. A null targ is refused without a message.
long Matrix::matrix_copy_values(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!src) {
        m_outputResults += matrixmsg::kCopyValuesNull;
        return matrixerr::kDataError;
    }
    if (targ == src) return 0;
    if (!targ) return matrixerr::kDataError;
    if (targ->m_m != src->m_m || targ->m_n != src->m_n) {
        appendf(m_outputResults, matrixmsg::kCopyValuesSize, targ->m_m, targ->m_n, src->m_m, src->m_n);
        return matrixerr::kNonConformable;
    }
    // The sizes agree by now, so only the elements change hands and the row pointers are not
    // rebuilt, in contrast to matrix_grab_content.
    targ->m_block = src->m_block;
    return 0;
}

long Matrix::matrix_copy_data(const MatrixPtr& targ, const MatrixPtr& src) {
    return matrix_copy_values(targ, src);
}

long Matrix::vector_copy_values(const MatrixPtr& targ, const MatrixPtr& src) {
    matrix_copy_values(targ, src);
    return 0;
}

// Asks only for the same number of elements, not the same shape: a 2 x 6 source fits a 3 x 4
// target. Elements go over in storage order, so element (i, j) of the source need not end up at
// (i, j) of the target.
long Matrix::matrix_copy_values_shaped(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!targ || !src) return matrixerr::kDataError;
    if (targ->m_block.size() != src->m_block.size() || targ->m_m * targ->m_n != src->m_m * src->m_n) {
        appendf(m_outputResults, matrixmsg::kCopyShapedSize, targ->m_m, targ->m_n, src->m_m, src->m_n);
        return matrixerr::kNonConformable;
    }
    if (targ != src) targ->m_block = src->m_block;
    return 0;
}

// Different widths give kNonConformable, while a row index out of range gives kDataError. Both
// matrices may be the same one, since only row di is written.
long Matrix::matrix_copy_row(const MatrixPtr& dest, long di, const MatrixPtr& src, long si) {
    if (isNull(dest) || isNull(src)) return matrixerr::kDataError;
    if (dest->m_n != src->m_n) return matrixerr::kNonConformable;
    if (di < 0 || di >= dest->m_m || si < 0 || si >= src->m_m) return matrixerr::kDataError;
    for (long j = 0; j < src->m_n; ++j) dest->set(di, j, src->get(si, j));
    return 0;
}

// The row is laid down as a column: vector needs as many rows as M has columns. Further columns of
// vector stay unchanged.
long Matrix::matrix_get_row(const MatrixPtr& M, long row, const MatrixPtr& vector) {
    if (!M || !vector) return matrixerr::kDataError;
    if (M->m_n != vector->m_m || vector->m_n < 1) return matrixerr::kNonConformable;
    if (row < 0 || row >= M->m_m) return matrixerr::kDataError;
    for (long i = 0; i < M->m_n; ++i) vector->set(i, 0, M->get(row, i));
    return 0;
}

// Works for non-square matrices too, taking the shorter side as length: a 2 x 3 matrix gives (0,0)
// and (1,1). A null M yields a null matrix with err still 0.
MatrixPtr Matrix::matrix_get_diagonal(const MatrixPtr& M, long* err) {
    setErr(err, 0);
    if (isNull(M)) return null_matrix_new();
    const long k = std::min(M->m_m, M->m_n);
    auto d = newMatrix(k, 1);
    for (long i = 0; i < k; ++i) d->set(i, 0, M->get(i, i));
    return d;
}

MatrixPtr Matrix::matrix_steal_data(const MatrixPtr& M) {
    if (!M) return null_matrix_new();
    auto out = std::make_shared<Matrix>();
    out->m_m = M->m_m;
    out->m_n = M->m_n;
    out->m_block = std::move(M->m_block);
    // Has to follow the move and the size assignments, since the rows are laid out over the
    // storage that out now owns.
    out->rebuildRowPointers();
    // Without its elements M keeps no size either: a later read of it finds an empty matrix instead of
    // reading past storage it no longer has.
    M->allocate(0, 0, 0.0);
    return out;
}

// Despite the word grab, src keeps its elements: they are copied. No sizes are compared, because
// targ takes over those of src, whatever it held before.
void Matrix::matrix_grab_content(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!targ || !src || targ == src) return;
    targ->m_m = src->m_m;
    targ->m_n = src->m_n;
    targ->m_block = src->m_block;
    targ->rebuildRowPointers();
}

// ---- Row and column shuffles ------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_reverse_rows(const MatrixPtr& M) {
    if (!M) return nullptr;
    if (isNull(M)) return null_matrix_new();
    auto out = newMatrix(M->m_m, M->m_n);
    for (long i = 0; i < M->m_m; ++i) matrix_copy_row(out, i, M, M->m_m - 1 - i);
    return out;
}

// A null pointer returns nullptr, but a matrix that isNull rejects returns a new null matrix, as
// in matrix_reverse_rows.
MatrixPtr Matrix::matrix_reverse_cols(const MatrixPtr& M) {
    if (!M) return nullptr;
    if (isNull(M)) return null_matrix_new();
    auto out = newMatrix(M->m_m, M->m_n);
    for (long i = 0; i < M->m_m; ++i)
        for (long j = 0; j < M->m_n; ++j) out->set(i, j, M->get(i, M->m_n - 1 - j));
    return out;
}

}  // namespace norvatek
