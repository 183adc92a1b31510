#pragma once
// Singular value decomposition A = U S V' of a real m x n matrix by the Golub-Kahan-Reinsch method:
// Householder bidiagonalisation, then implicitly shifted QR sweeps on the bidiagonal matrix (Golub and
// Reinsch, "Singular value decomposition and least squares solutions", Numer. Math. 14, 1970; the
// formulation of LINPACK's dsvdc with both factors wanted).
//
// m >= n: U is m x n, V n x n, s the n singular values (descending, non-negative).
// m < n: the transpose is decomposed (A' = V S U'), so that U is m x m and V the whole n x n orthogonal
// factor; s holds the m singular values and a trailing 0 (min(m + 1, n) entries), and A = U [S 0] V'.
//
// Input that never meets the convergence test (NaN elements) stops at an iteration cap: the failure is
// logged and every singular value and vector element is NaN.
//
// From order 64 (the larger dimension) a finite matrix is decomposed by LAPACK's divide and conquer on the
// same bidiagonal form, with the same shapes and conventions. Signs: each pair of singular vectors (u_k,
// v_k) has the sign the sweeps give it, at every order and on every route, whatever the number of BLAS
// threads. Below order 64 the sweeps are the decomposition; from order 64 each of LAPACK's pairs is turned
// to that sign: the sweeps run on LAPACK's bidiagonal form (its signs brought to the sweeps' conventions),
// following only the rows of their rotations of V (of U for a wide matrix) that decide the vectors (the
// first row, and for a vector with no component of 2^-20 on the rows taken, the row of its largest
// component), in O(n^2) for a dense matrix. A pair whose deciding components are below 2^-26 has the
// largest component of that vector (the first of equal ones) positive; where the two reductions may reflect
// differently (a reflected element within rounding of zero) the sweeps do the work.

#include <vector>

#include "matrix/Matrix.h"

namespace norvatek {

class SingularValueDecomposition {
public:
    SingularValueDecomposition() = default;

    // Fills every field from a copy of A.
    void singularValueDecomposition(const Matrix& A);

    // A copy of U (m x min(m, n)).
    Matrix getU() const { return U; }
    // A copy of V (n x n).
    Matrix getV() const { return V; }
    // The object's own list.
    const std::vector<double>& getSingularValues() const { return s; }
    // n x n, s on the diagonal.
    Matrix getS() const;
    double norm2() const { return s.empty() ? 0.0 : s[0]; }
    // Largest over smallest of the min(m, n) singular values.
    double cond() const;
    // Singular values above max(m, n) s[0] 2^-52.
    long rank() const;

    Matrix U;
    Matrix V;
    std::vector<double> s;
    long m = 0;
    long n = 0;

    // The sweeps alone, whatever the order (below the LAPACK order they are the decomposition): the rows x
    // cols block a (rows >= cols) with uCols columns of U (cols, or rows for the whole orthogonal factor)
    // into u, v and w; false when the iteration cap was reached.
    static bool decompose(Matrix a, long uCols, Matrix& u, Matrix& v, std::vector<double>& w);

private:
    // The decomposition of an A whose largest element lies within 2^+-500 (singularValueDecomposition
    // brings any other there).
    void factor(const Matrix& A);
    // From the order where the dense kernels turn to LAPACK, a finite matrix is decomposed by its divide and
    // conquer routine, with the same shapes, descending non-negative values and orthonormal factors, each
    // pair of vectors with the sign the sweeps give it; false leaves it to the sweeps.
    bool fromLapack(const Matrix& A);
};

}  // namespace norvatek
