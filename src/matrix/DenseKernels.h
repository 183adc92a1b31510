#pragma once
// The decomposition kernels of the solver back end: LU, Cholesky, symmetric eigen and singular value
// decompositions of row-major blocks. Small problems run the numerical library's own routines; from
// order kLapackOrder on the same decompositions run in LAPACK, which blocks its work for the cache. Both
// paths give the same results up to rounding: the same pivot choice (rows scaled by their largest
// magnitude), the same refusals with the same texts, eigenvalues and singular values in descending order,
// and the same default singular-value threshold 0.5 sqrt(m + n + 1) w[0] eps.

#include <optional>
#include <vector>

#include "numerics/Cholesky.h"
#include "numerics/LUdcmp.h"
#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek::dense {

// From this order (the larger dimension for a singular value decomposition) on, LAPACK does the work.
inline constexpr long kLapackOrder = 64;

// The decompositions square elements (a sum of squares of elements near 1e160 overflows, one of elements
// near 1e-300 loses its digits), so a matrix whose largest finite |element| lies beyond 2^+-500 is
// decomposed scaled by 2^-farScaleExponent (even, so that square roots scale exactly too), which brings
// that element into [1/2, 2); 0 for any other matrix. Scaling by a power of two is exact: the factors stay
// as they are, and so do the digits of the values. An element the scaling takes below the smallest double
// lies below the rounding of the largest one and moves no value.
int farScaleExponent(const std::vector<double>& rowMajorElements);

// Matrices are given as row pointers (the A() of a Matrix, rows() of a zoridMatrix) and copied once.

// A = P L U of an n x n matrix with implicit partial pivoting. Throws "Singular matrix in LUdcmp" for a
// row of zeros; a zero pivot is replaced by 1e-40, as the numerical library does.
class LuFactors {
public:
    LuFactors(const double* const* a, long n);
    long order() const { return n_; }
    // X (n x k) with A X = B (n x k).
    void solve(const zoridMatrix<double>& B, zoridMatrix<double>& X) const;
    // det A as the product of the pivots.
    double determinant() const;
    // log |det A| and the sign of det A (+1 or -1).
    double logAbsDeterminant() const;
    double determinantSign() const;

private:
    long n_ = 0;
    std::optional<LUdcmp> library_;  // below kLapackOrder
    // LAPACK path: packed L (unit diagonal) and U of the row-scaled matrix, its row interchanges (1-based,
    // as LAPACK numbers them) and the row scales.
    std::vector<double> lu_;
    std::vector<int> pivots_;
    std::vector<double> scale_;
};

// inverse <- A^-1 (n x n, by rows) by LU with partial pivoting in LAPACK's blocked form, for any order;
// false for a zero or non-finite pivot.
bool luInverse(const double* const* a, long n, std::vector<double>& inverse);

// A = L L' of a symmetric positive-definite n x n matrix, read from its upper triangle as the library's routine
// reads it. Throws "Cholesky failed" for a pivot that is not positive, or NaN.
class CholeskyFactors {
public:
    CholeskyFactors(const double* const* a, long n);
    long order() const { return n_; }
    // L, zeros above the diagonal.
    const zoridMatrix<double>& lower() const { return library_ ? library_->el : lower_; }
    // x (n values) with A x = b.
    void solve(const NumVector<double>& b, NumVector<double>& x);
    zoridMatrix<double> inverse() const;
    // log det A = 2 sum log L[i][i].
    double logdet() const;

private:
    long n_ = 0;
    std::optional<Cholesky> library_;  // below kLapackOrder
    std::vector<double> upper_;         // LAPACK path: U = L' in LAPACK's layout
    zoridMatrix<double> lower_;
};

// values (n) <- the eigenvalues of a symmetric n x n matrix in descending order and, when vectors (n x n)
// is given, its columns <- the normalised eigenvectors. Throws "Too many iterations in tqli" when the
// iterations do not converge.
void symmetricEigen(const double* const* a, long n, double* values, double* const* vectors);

// The same by LAPACK for any n >= 1, the values in ascending order unless descending; false when LAPACK
// did not converge.
bool lapackSymmetricEigen(const double* const* a, long n, double* values, double* const* vectors, bool descending);

// The symmetric eigenproblem of the n x n matrix a through its tridiagonal form and divide and conquer:
// values (n, ascending) and vectors (n x n, vector k in column k), with LAPACK's signs. The matrix is
// reduced scaled by a power of two that keeps it clear of overflow and underflow, and its work is taken in
// huge pages. False when LAPACK did not converge.
bool lapackTridiagonalEigen(const double* const* a, long n, double* values, double* const* vectors);

// A = U S V' of the rows x cols matrix given by its columns (columns[j] the j-th column, rows long; rows >=
// cols) through its upper bidiagonal form and divide and conquer: values (cols, descending), u (rows x
// uCols, uCols cols or rows for the whole orthogonal factor) and v (cols x cols), with LAPACK's signs.
// False when LAPACK did not converge.
bool lapackBidiagonalSvd(const double* const* columns, long rows, long cols, long uCols, double* values,
                         double* const* u, double* const* v);

// The m x n block a (row-major, its rows one after another) <- the packed factors of P A = L U by blocked
// partial pivoting over BLAS (the multipliers of L below the diagonal, U on and above it; a zero pivot
// leaves its column undivided); interchanges[j] (min(m, n) entries) <- the row exchanged with row j at step
// j, from 0. The pivot is the first row whose magnitude ties with the largest of its column, within a
// relative 1e-12: rows equal in exact arithmetic are taken in order whatever the rounding of the sums that
// made them.
void luInPlace(double* a, long m, long n, std::vector<long>& interchanges);

// A = U diag(w) V' of an m x n matrix: u (m x n, columns beyond min(m, n) zero), w (n values, descending,
// zeros beyond min(m, n)), v (n x n); tsh is the default threshold below which a singular value counts
// as zero.
struct SingularSystem {
    long m = 0;
    long n = 0;
    zoridMatrix<double> u;
    zoridMatrix<double> v;
    NumVector<double> w;
    double tsh = 0.0;

    long rank() const;
    long nullity() const { return n - rank(); }
    // Least-squares solution of minimum norm: x (n values) of A x = b (m values).
    void solve(const double* b, double* x) const;
    // V W+ U' (n x m), the singular values at or below tsh left out.
    zoridMatrix<double> pseudoInverse() const;
    // Orthonormal bases of the range (m x rank) and of the null space (n x nullity).
    zoridMatrix<double> range() const;
    zoridMatrix<double> nullspace() const;
    // Smallest over largest singular value, 0 when either is not positive.
    double reciprocalCondition() const;
};

// The decomposition of the m x n matrix a; with vectors false only m, n, w and tsh are filled.
SingularSystem singularSystem(const double* const* a, long m, long n, bool vectors = true);
// The same by LAPACK's divide-and-conquer routine for any m, n >= 1; false when it did not converge.
bool lapackSingularSystem(const double* const* a, long m, long n, bool vectors, SingularSystem& out);

}  // namespace norvatek::dense
