#pragma once
// Householder QR of a tall or square row x col matrix (row >= col) through LAPACK: A = Q * R with Q of
// row x col orthonormal columns and R col x col upper triangular. The dense solver back end uses it for
// systems that are not square, where the square QR of the numerical library does not apply.

#include <vector>

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

struct ThinQR {
    long rows = 0;
    long cols = 0;
    std::vector<double> q;  // rows x cols, row-major
    std::vector<double> r;  // cols x cols, row-major, zeros below the diagonal

    double Q(long i, long j) const { return q[i * cols + j]; }
    double R(long i, long j) const { return r[i * cols + j]; }
    // x = R^-1 Q^T b, the least-squares solution of A x = b (b of `rows` values). A zero on the diagonal of
    // R (a rank-deficient A) throws NumericsError "attempting solve in a singular QR".
    std::vector<double> solve(const std::vector<double>& b) const;
};

// Factorises the row x col matrix given by row pointers. Requires row >= col >= 1; otherwise throws
// NumericsError.
ThinQR householderQR(const double* const* a, long row, long col);
// The same factors written straight into the rows q (row x col) and r (col x col, zeros below the
// diagonal): no copy of Q is held beside them. a may be q.
void householderQRInto(const double* const* a, long row, long col, double* const* q, double* const* r);

// The n x n factors with the signs of the textbook square routine of the numerical library: there every
// column but the last is reflected, also one already zero below its diagonal, which LAPACK leaves alone;
// such a column's row of R and column of Q change sign here. Otherwise as householderQR.
ThinQR squareQR(const double* const* a, long n);
// The same factors written straight into the rows q and r (n x n each, r with zeros below the diagonal), as
// householderQRInto does. a may be q.
void squareQRInto(const double* const* a, long n, double* const* q, double* const* r);

// The tall least-squares problem min |A x - b| (A of m x n, m >= n >= 1) reduced to the square one
// min |R x - c|: A = Q R and c = the first n entries of Q' b. Both have the same solutions (the residual
// differs by a constant), and R has the singular values of A.
struct ReducedLeastSquares {
    zoridMatrix<double> r;  // n x n, zeros below the diagonal
    NumVector<double> c;    // n values
};
ReducedLeastSquares reduceLeastSquares(const zoridMatrix<double>& a, const NumVector<double>& b);
// The same of an m x n matrix given column after column in `columns`, which the factorisation overwrites
// (no copy of the matrix is made).
ReducedLeastSquares reduceLeastSquaresOfColumns(std::vector<double>& columns, long m, long n,
                                                const NumVector<double>& b);

// The triangular factor S of a tall matrix whose rows arrive one at a time (A = Q S; Q is never formed):
// every block of rows is folded into S by Householder reflections, so that S is as accurate as a QR of the
// whole matrix while only one block of rows is held. S'S = A'A, and the last column of S for A = [X y] holds
// Q'y above the square root of the residual sum of squares.
class RowReduction {
public:
    explicit RowReduction(long cols, long blockRows = 256);
    // Room for the next row's `cols` values, to be filled before the next call.
    double* nextRow();
    // S (cols x cols, row-major, zeros below the diagonal) with every row given so far folded in; the
    // diagonal carries the signs of the reflections.
    std::vector<double> factor();

private:
    void take();
    void fold();
    long m_cols, m_blockRows, m_count = 0;
    bool m_pending = false;
    std::vector<double> m_row;
    std::vector<double> m_s;      // cols x cols, column-major
    std::vector<double> m_block;  // blockRows x cols, column-major
    std::vector<double> m_t, m_work;
};

}  // namespace norvatek
