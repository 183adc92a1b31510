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

private:
    // From the order where the dense kernels turn to LAPACK, a finite matrix is decomposed by its divide and
    // conquer routine, with the same shapes, descending non-negative values and orthonormal factors; false
    // leaves it to the sweeps.
    bool fromLapack(const Matrix& A);
    // Decomposes the rows x cols block a (rows >= cols) with uCols columns of U (cols, or rows for the
    // whole orthogonal factor) into u, v and w; false when the iteration cap was reached.
    static bool decompose(Matrix a, long uCols, Matrix& u, Matrix& v, std::vector<double>& w);
};

}  // namespace norvatek
