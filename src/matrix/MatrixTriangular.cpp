// Econometric family of Matrix: forward and back substitution, in-place inversion of triangular matrices
// and completing a symmetric matrix from one triangle.

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"

namespace norvatek {

using family::appendf;

namespace {

// A square block of order n that T holds (a shorter T is never read past its end).
bool holds(const MatrixPtr& T, long n) {
    return T && n >= 0 && T->getRowDimension() >= n && T->getColumnDimension() >= n;
}
// Only the first column of a vector argument is used, so further columns or rows are allowed.
bool holdsVector(const MatrixPtr& v, long n) {
    return v && v->getRowDimension() >= n && v->getColumnDimension() >= 1;
}

// Appends one line per zero among the n diagonal elements; true when there was one.
bool zeroDiagonal(const Matrix& T, long n, const char* line, std::string& log) {
    bool any = false;
    for (long i = 0; i < n; ++i)
        if (T.get(i, i) == 0.0) {
            // The loop goes on after a hit, so the log lists every zero pivot by its index from 0.
            appendf(log, line, i);
            any = true;
        }
    return any;
}

}  // namespace

// Solves Ly = b from the first row down, each step using the y values already found. For L with
// rows (2, 0) and (1, 4) and b = (4, 10), y is 2 and then (10 - 1 * 2) / 4 = 2. Returns 0 on
// success, 1 for a zero pivot and kDataError for unfit sizes.
long Matrix::solveLower(const MatrixPtr& L, const MatrixPtr& y, const MatrixPtr& b, long nrow) {
    if (!holds(L, nrow) || !holdsVector(y, nrow) || !holdsVector(b, nrow)) return matrixerr::kDataError;
    // Testing the whole diagonal first means that a singular L leaves y untouched.
    if (zeroDiagonal(*L, nrow, matrixmsg::kSolveLowerZero, m_outputResults)) return 1;
    for (long i = 0; i < nrow; ++i) {
        double sum = b->get(i, 0);
        for (long j = 0; j < i; ++j) sum -= L->get(i, j) * y->get(j, 0);
        // b(i) has been read by now and is not needed again, so y and b may be the same matrix.
        y->set(i, 0, sum / L->get(i, i));
    }
    return 0;
}

long Matrix::solveUpper(const MatrixPtr& U, const MatrixPtr& x, const MatrixPtr& y, long nrow) {
    if (!holds(U, nrow) || !holdsVector(x, nrow) || !holdsVector(y, nrow)) return matrixerr::kDataError;
    if (zeroDiagonal(*U, nrow, matrixmsg::kSolveUpperZero, m_outputResults)) return 1;
    // Runs from the last row up, because row i needs the x values to its right.
    for (long i = nrow - 1; i >= 0; --i) {
        double sum = y->get(i, 0);
        for (long j = i + 1; j < nrow; ++j) sum -= U->get(i, j) * x->get(j, 0);
        x->set(i, 0, sum / U->get(i, i));
    }
    return 0;
}

// Overwrites the lower triangle with its inverse, column by column; elements above the diagonal
// are neither read nor changed.
long Matrix::invertLower(const MatrixPtr& L, long n) {
    if (!holds(L, n)) return matrixerr::kDataError;
    if (zeroDiagonal(*L, n, matrixmsg::kInvertLowerZero, m_outputResults)) return 1;
    for (long j = 0; j < n; ++j) {
        L->set(j, j, 1.0 / L->get(j, j));
        for (long i = j + 1; i < n; ++i) {
            double sum = 0.0;
            // L(i, k) is still an original element, while L(k, j) already belongs to the inverse.
            // Ascending columns and rows keep it so. For rows (2, 0) and (1, 4), L(0, 0) becomes
            // 0.5 and L(1, 0) becomes -(1 * 0.5) / 4 = -0.125.
            for (long k = j; k < i; ++k) sum += L->get(i, k) * L->get(k, j);
            L->set(i, j, -sum / L->get(i, i));
        }
    }
    return 0;
}

long Matrix::invertUpper(const MatrixPtr& U, long n) {
    if (!holds(U, n)) return matrixerr::kDataError;
    if (zeroDiagonal(*U, n, matrixmsg::kInvertUpperZero, m_outputResults)) return 1;
    // Columns go from right to left and rows upwards, so that the columns to the left and the
    // pivot U(i, i) are still original when read.
    for (long j = n - 1; j >= 0; --j) {
        U->set(j, j, 1.0 / U->get(j, j));
        for (long i = j - 1; i >= 0; --i) {
            double sum = 0.0;
            for (long k = i + 1; k <= j; ++k) sum += U->get(i, k) * U->get(k, j);
            U->set(i, j, -sum / U->get(i, i));
        }
    }
    return 0;
}

// An uplo of 'U' copies the upper triangle onto the lower one; any other character copies the
// lower onto the upper. The diagonal stays as it is.
long Matrix::matrix_mirror(const MatrixPtr& A, char uplo) {
    if (!A || A->m_m != A->m_n) {
        m_outputResults += matrixmsg::kMirrorNotSquare;
        return 1;
    }
    for (long i = 1; i < A->m_m; ++i)
        for (long j = 0; j < i; ++j) {
            if (uplo == 'U')
                A->set(i, j, A->get(j, i));
            else
                A->set(j, i, A->get(i, j));
        }
    return 0;
}

}  // namespace norvatek
