// Econometric family of Matrix: element tests, in-place changes, reshaping, inscribing and extracting
// blocks, and printing into the message log.

#include <cmath>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "platform/CFormat.h"
#include "platform/Log.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;

namespace {

// False for a null pointer, so callers may use it as their null test as well. An empty 0 x 0
// matrix passes as square; methods that must refuse it call isNull first.
bool squareMatrix(const MatrixPtr& M) {
    return M && M->getRowDimension() == M->getColumnDimension();
}

// Length of a row or column vector; 0 for anything else.
long vectorLength(const MatrixPtr& v) {
    if (isNull(v)) return 0;
    if (v->getColumnDimension() == 1) return v->getRowDimension();
    if (v->getRowDimension() == 1) return v->getColumnDimension();
    return 0;
}

// Needs an index below vectorLength(v) and does no checks of its own. The orientation is chosen on
// every call, so the loops of vector_mean and vector_variance serve rows and columns alike.
double vectorElement(const MatrixPtr& v, long i) {
    return v->getColumnDimension() == 1 ? v->get(i, 0) : v->get(0, i);
}

}  // namespace

// ---- Tests and measures -----------------------------------------------------------------------------------

bool Matrix::matrix_xna_check(const MatrixPtr& M) {
    if (!M) return false;
    for (double x : M->m_block)
        if (std::isnan(x)) return true;
    return false;
}

// Returns a code: 0 for null or not square, 1 for square without structure, 2 lower triangular, 3
// upper triangular, 4 symmetric, 5 diagonal, 6 identity, 7 for 1 x 1. Comparisons are exact, so a
// rounding residue of 1e-17 below the diagonal already rules out upper triangular.
long Matrix::matrix_get_structure(const MatrixPtr& M) {
    if (isNull(M) || !squareMatrix(M)) return 0;
    const long n = M->m_m;
    if (n == 1) return 7;
    bool lower = true, upper = true, symmetric = true, unitDiagonal = true;
    for (long i = 0; i < n; ++i) {
        for (long j = 0; j < n; ++j) {
            const double x = M->get(i, j);
            if (i == j) {
                if (x != 1.0) unitDiagonal = false;
                continue;
            }
            if (j > i && x != 0.0) lower = false;
            if (j < i && x != 0.0) upper = false;
            if (x != M->get(j, i)) symmetric = false;
        }
        // No flag ever turns true again, so once all three are gone the remaining rows cannot
        // alter the answer.
        if (!lower && !upper && !symmetric) return 1;
    }
    // Zeros on both sides of the diagonal mean a diagonal matrix. It is also symmetric, so this
    // case must be decided before the single flags are read.
    if (lower && upper) return unitDiagonal ? 6 : 5;
    if (lower) return 2;
    if (upper) return 3;
    if (symmetric) return 4;
    return 1;
}

double Matrix::matrix_trace(const MatrixPtr& M) {
    if (isNull(M) || !squareMatrix(M)) return NADBL;
    double sum = 0.0;
    for (long i = 0; i < M->m_m; ++i) sum += M->get(i, i);
    return sum;
}

// Elements equal to NADBL are left out of both sum and count: 1, NADBL, 3 has mean 2. With nothing
// left to count, which includes a null matrix or one that is no vector, the result is NADBL.
double Matrix::vector_mean(const MatrixPtr& v) {
    const long n = vectorLength(v);
    double sum = 0.0;
    long count = 0;
    for (long i = 0; i < n; ++i) {
        const double x = vectorElement(v, i);
        if (x == NADBL) continue;
        sum += x;
        ++count;
    }
    return count > 0 ? sum / static_cast<double>(count) : NADBL;
}

// Divides by the number of elements used, not by one less: 1 and 3 give ((1 - 2)^2 + (3 - 2)^2) /
// 2 = 1.
double Matrix::vector_variance(const MatrixPtr& v) {
    const double mean = vector_mean(v);
    // A mean other than NADBL proves that at least one element counts, so the division at the end
    // cannot be by 0.
    if (mean == NADBL) return NADBL;
    const long n = vectorLength(v);
    double sum = 0.0;
    long count = 0;
    for (long i = 0; i < n; ++i) {
        const double x = vectorElement(v, i);
        if (x == NADBL) continue;
        sum += (x - mean) * (x - mean);
        ++count;
    }
    return sum / static_cast<double>(count);
}

// ---- In-place changes of one matrix -----------------------------------------------------------------------

void Matrix::matrix_multiply_by_scalar(const MatrixPtr& M, double val) {
    if (M) M->timesEquals(val);
}

// A zero divisor returns 1 before M is touched. Otherwise each element is multiplied by the
// reciprocal, which may differ from a direct division in the last digit. A null M still returns 0.
long Matrix::matrix_divide_by_scalar(const MatrixPtr& M, double val) {
    if (val == 0.0) return 1;
    matrix_multiply_by_scalar(M, 1.0 / val);
    return 0;
}

void Matrix::matrix_switch_sign(const MatrixPtr& M) {
    if (isNull(M)) return;
    for (double& x : M->m_block) x = -x;
}

// Raises each element on its own; this is not a matrix power. A negative element with a fractional
// exponent becomes NaN, as std::pow defines it.
void Matrix::matrix_raise(const MatrixPtr& M, double val) {
    if (isNull(M)) return;
    for (double& x : M->m_block) x = std::pow(x, val);
}

long Matrix::add_scalar_to_matrix(const MatrixPtr& M, double val) {
    if (!M) return matrixerr::kDataError;
    for (double& x : M->m_block) x += val;
    return 0;
}

long Matrix::subtract_scalar_from_matrix(const MatrixPtr& M, double val) {
    if (!M) return matrixerr::kDataError;
    for (double& x : M->m_block) x -= val;
    return 0;
}

// Keeps the diagonal in both cases. 'U' clears what lies above it; any other letter clears what
// lies below.
long Matrix::matrix_zero_triangle(const MatrixPtr& M, char t) {
    if (isNull(M)) return matrixerr::kDataError;
    if (!squareMatrix(M)) return matrixerr::kNonConformable;
    for (long i = 0; i < M->m_m; ++i)
        for (long j = 0; j < M->m_n; ++j)
            if ((t == 'U' && j > i) || (t != 'U' && j < i)) M->set(i, j, 0.0);
    return 0;
}

long Matrix::matrix_zero_upper(const MatrixPtr& M) {
    return matrix_zero_triangle(M, 'U');
}

long Matrix::matrix_zero_lower(const MatrixPtr& M) {
    return matrix_zero_triangle(M, 'L');
}

// Replaces M by the identity minus M. A null M is reported as kNonConformable, because
// squareMatrix is the only test.
long Matrix::matrix_I_minus(const MatrixPtr& M) {
    if (!squareMatrix(M)) return matrixerr::kNonConformable;
    for (long i = 0; i < M->m_m; ++i)
        for (long j = 0; j < M->m_n; ++j) {
            const double x = M->get(i, j);
            if (i == j)
                M->set(i, j, 1.0 - x);
            else if (x != 0.0)
                M->set(i, j, -x);
        }
    return 0;
}

// Writes the whole n x n block, zeros included, and leaves the rest of M alone. In a 4 x 4 matrix
// a block at row 2 and column 2 fits with n = 2 (2 + 2 = 4) but is refused with n = 3.
long Matrix::matrix_inscribe_I(const MatrixPtr& M, long row, long col, long n) {
    if (!M || row < 0 || col < 0 || n <= 0 || row + n > M->m_m || col + n > M->m_n)
        return matrixerr::kNonConformable;
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) M->set(row + i, col + j, i == j ? 1.0 : 0.0);
    return 0;
}

// Replaces each pair across the diagonal by its mean: 1 and 3 both become 2. A matrix that is not
// square is left as it was, without a message.
void Matrix::matrix_xtr_symmetric(const MatrixPtr& M) {
    if (!squareMatrix(M)) return;
    for (long i = 1; i < M->m_m; ++i)
        for (long j = 0; j < i; ++j) {
            // Both elements are read before either is written; otherwise the second would be
            // averaged with a value already changed.
            const double mean = 0.5 * (M->get(i, j) + M->get(j, i));
            M->set(i, j, mean);
            M->set(j, i, mean);
        }
}

// The inner loop runs up to and including j = i, so diagonal elements are doubled: a diagonal 5
// becomes 10, and a pair 1 and 3 becomes 4 and 4. Each pair is visited once, which keeps it from
// being added twice.
long Matrix::matrix_add_self_transpose(const MatrixPtr& M) {
    if (!squareMatrix(M)) {
        m_outputResults += matrixmsg::kAddSelfTransposeSquare;
        return matrixerr::kNonConformable;
    }
    for (long i = 0; i < M->m_m; ++i)
        for (long j = 0; j <= i; ++j) {
            const double sum = M->get(i, j) + M->get(j, i);
            M->set(i, j, sum);
            M->set(j, i, sum);
        }
    return 0;
}

// Handles any shape by building the transpose aside and then taking over its sizes and elements.
// The row pointers are rebuilt last, since a 2 x 3 matrix is now 3 x 2 over different storage.
long Matrix::matrix_transpose_in_place(const MatrixPtr& M) {
    if (!M) return 0;
    Matrix t = M->transpose();
    M->m_m = t.m_m;
    M->m_n = t.m_n;
    M->m_block = std::move(t.m_block);
    M->rebuildRowPointers();
    return 0;
}

// Swaps each element below the diagonal with its partner above. Running over the full square would
// swap every pair twice and restore the original. Failure is reported as 1, not as one of the
// matrixerr codes.
long Matrix::square_matrix_transpose(const MatrixPtr& M) {
    if (!squareMatrix(M)) {
        m_outputResults += matrixmsg::kSquareTransposeSquare;
        return 1;
    }
    for (long i = 1; i < M->m_m; ++i)
        for (long j = 0; j < i; ++j) {
            const double x = M->get(i, j);
            M->set(i, j, M->get(j, i));
            M->set(j, i, x);
        }
    return 0;
}

// ---- Two matrices ---------------------------------------------------------------------------------------------

long Matrix::matrix_add_to(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!targ || !src) return matrixerr::kDataError;
    targ->plusEquals(*src);
    return 0;
}

long Matrix::matrix_add_transpose_to(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!targ || !src) return matrixerr::kDataError;
    targ->plusEquals(src->transpose());
    return 0;
}

long Matrix::matrix_subtract_from(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!targ || !src) return matrixerr::kDataError;
    targ->minusEquals(*src);
    return 0;
}

// The result goes into the second argument: b becomes a - b and a stays unchanged. With 5 in a and
// 2 in b, b ends up with 3.
long Matrix::matrix_subtract_reversed(const MatrixPtr& a, const MatrixPtr& b) {
    if (!a || !b) return matrixerr::kDataError;
    if (a->m_m != b->m_m || a->m_n != b->m_n) return matrixerr::kNonConformable;
    for (std::size_t i = 0; i < b->m_block.size(); ++i) b->m_block[i] = a->m_block[i] - b->m_block[i];
    return 0;
}

long Matrix::matrix_transpose(const MatrixPtr& targ, const MatrixPtr& src) {
    if (!targ || !src) return matrixerr::kDataError;
    if (targ->m_m != src->m_n || targ->m_n != src->m_m) return matrixerr::kNonConformable;
    // The size test above lets a matrix through as its own target only if it is square. It is then
    // swapped in place, because the loop below would overwrite elements it has yet to read.
    if (targ == src) return square_matrix_transpose(targ);
    for (long i = 0; i < src->m_m; ++i)
        for (long j = 0; j < src->m_n; ++j) targ->set(j, i, src->get(i, j));
    return 0;
}

// Stacks the columns of src one under another: rows (1, 2) and (3, 4) become 1, 3, 2, 4. targ must
// already be a single column of the right length.
long Matrix::matrix_vectorize(const MatrixPtr& targ, const MatrixPtr& src) {
    if (isNull(src) || isNull(targ)) return matrixerr::kDataError;
    if (targ->m_m != src->m_m * src->m_n || targ->m_n != 1) return matrixerr::kNonConformable;
    const auto values = src->getColumnPackedCopy();
    targ->m_block = values;
    return 0;
}

long Matrix::matrix_unvectorize(const MatrixPtr& targ, const MatrixPtr& src) {
    if (isNull(src) || isNull(targ)) return matrixerr::kDataError;
    if (src->m_m != targ->m_m * targ->m_n || src->m_n != 1) return matrixerr::kNonConformable;
    const auto values = src->m_block;
    // Inverse of matrix_vectorize: element (i, j) sits after j full columns, at i + rows * j. In a
    // 3 x 2 target, (1, 1) comes from position 1 + 3 * 1 = 4.
    for (long i = 0; i < targ->m_m; ++i)
        for (long j = 0; j < targ->m_n; ++j) targ->set(i, j, values[i + targ->m_m * j]);
    return 0;
}

// Stores the upper triangle with its diagonal, row by row. For k = 3 that is 3 * 4 / 2 = 6 values:
// (0,0), (0,1), (0,2), (1,1), (1,2), (2,2). Elements below the diagonal are not read, so src is
// only fully represented if it is symmetric.
long Matrix::matrix_vectorize_h(const MatrixPtr& targ, const MatrixPtr& src) {
    if (isNull(src) || isNull(targ)) return matrixerr::kDataError;
    const long k = src->m_m;
    if (!squareMatrix(src) || targ->m_m != k * (k + 1) / 2 || targ->m_n != 1) return matrixerr::kNonConformable;
    long m = 0;
    for (long i = 0; i < k; ++i)
        for (long j = i; j < k; ++j) targ->set(m++, 0, src->get(i, j));
    return 0;
}

// Reads values in the order matrix_vectorize_h writes them and puts each one on both sides of the
// diagonal, so targ always comes out symmetric.
long Matrix::matrix_unvectorize_h(const MatrixPtr& targ, const MatrixPtr& src) {
    if (isNull(src) || isNull(targ)) return matrixerr::kDataError;
    const long k = targ->m_m;
    if (!squareMatrix(targ) || src->m_m != k * (k + 1) / 2 || src->m_n != 1) return matrixerr::kNonConformable;
    long m = 0;
    for (long i = 0; i < k; ++i)
        for (long j = i; j < k; ++j) {
            const double x = src->get(m++, 0);
            targ->set(i, j, x);
            targ->set(j, i, x);
        }
    return 0;
}

// Places src in targ with its top left corner at (row, col). mod 1 writes its transpose, mod 3
// adds to what is there, and any other value overwrites. Nothing is written unless the whole block
// fits.
long Matrix::matrix_inscribe_matrix(const MatrixPtr& targ, const MatrixPtr& src, long row, long col, long mod) {
    if (!targ || !src) return matrixerr::kDataError;
    if (row < 0 || col < 0) return matrixerr::kNonConformable;
    // Size of the block as it lands in targ: a 2 x 3 src under mod 1 takes up 3 rows and 2
    // columns.
    const long rows = mod == 1 ? src->m_n : src->m_m;
    const long cols = mod == 1 ? src->m_m : src->m_n;
    if (row + rows > targ->m_m || col + cols > targ->m_n) {
        std::string_view line = matrixmsg::kInscribeOutOfBounds;
        line.remove_suffix(1);  // the log ends the line itself
        platform::logWarning("{}", line);
        return matrixerr::kNonConformable;
    }
    // Read through a copy, so that inscribing a matrix into itself sees its elements as they were.
    const Matrix block = targ == src ? Matrix(*src) : Matrix();
    const Matrix& S = targ == src ? block : *src;
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) {
            const double x = mod == 1 ? S.get(j, i) : S.get(i, j);
            if (mod == 3)
                targ->set(row + i, col + j, targ->get(row + i, col + j) + x);
            else
                targ->set(row + i, col + j, x);
        }
    return 0;
}

// The size of targ decides how much is read from src, starting at (row, col). mod 1 fills targ
// with the transpose of that region. The start is tested before the extent, so that the log can
// name the offending row or column.
long Matrix::matrix_extract_matrix(const MatrixPtr& targ, const MatrixPtr& src, long row, long col, long mod) {
    if (!targ || !src) return matrixerr::kDataError;
    if (row < 0 || col < 0) return matrixerr::kNonConformable;
    if (row >= src->m_m) {
        appendf(m_outputResults, matrixmsg::kExtractRow, row, src->m_m);
        return matrixerr::kNonConformable;
    }
    if (col >= src->m_n) {
        appendf(m_outputResults, matrixmsg::kExtractCol, col, src->m_n);
        return matrixerr::kNonConformable;
    }
    // Size of the region in src: a 2 x 3 targ under mod 1 reads 3 rows and 2 columns, and its
    // element (0, 2) comes from (row + 2, col).
    const long rows = mod == 1 ? targ->m_n : targ->m_m;
    const long cols = mod == 1 ? targ->m_m : targ->m_n;
    if (row + rows > src->m_m || col + cols > src->m_n) {
        m_outputResults += matrixmsg::kExtractOutOfBounds;
        return matrixerr::kNonConformable;
    }
    // If targ is also src, the elements are read from a copy; under mod 1 the loop would otherwise
    // read places it has already overwritten.
    const Matrix block = targ == src ? Matrix(*src) : Matrix();
    const Matrix& S = targ == src ? block : *src;
    for (long i = 0; i < targ->m_m; ++i)
        for (long j = 0; j < targ->m_n; ++j)
            targ->set(i, j, mod == 1 ? S.get(row + j, col + i) : S.get(row + i, col + j));
    return 0;
}

MatrixPtr Matrix::matrix_vectorize_new(const MatrixPtr& M) {
    if (isNull(M)) return nullptr;
    auto v = newMatrix(M->m_m * M->m_n, 1);
    // The new vector was made with rows * cols elements, so the column-stacked values match its
    // size exactly.
    v->m_block = M->getColumnPackedCopy();
    return v;
}

// ---- Printing into the log -------------------------------------------------------------------------------

void Matrix::matrix_print(const MatrixPtr& M, const char* msg) {
    if (isNull(M)) {
        if (msg) {
            m_outputResults += matrixmsg::kPrintNull;
            m_outputResults += "\n";
        }
        return;
    }
    if (msg) {
        m_outputResults += msg;
        appendf(m_outputResults, " (%ld x %ld)", M->m_m, M->m_n);
        if (matrix_is_dated(M))
            appendf(m_outputResults, " [number of rows = %ld, number of cols = %ld]\n\n", M->m_t1 + 1, M->m_t2 + 1);
        else
            m_outputResults += "\n\n";
    }
    for (long i = 0; i < M->m_m; ++i) {
        for (long j = 0; j < M->m_n; ++j) m_outputResults += c_format("%#12.5g \n\n", M->get(i, j));
        m_outputResults += "\n";
    }
    m_outputResults += "\n";
}

}  // namespace norvatek
