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
// same bidiagonal form, with the same shapes and conventions.
//
// Signs, on every route and order, whatever the number of BLAS threads: every column of V has its largest
// component positive, the first of the components within a relative 2^-20 of the largest deciding (so
// that components equal in exact arithmetic decide alike whatever their rounding; the rule of
// ColumnSigns.h, which the eigenvectors of a symmetric matrix follow too); the column of U paired
// with it turns with it. A column of U whose singular value is numerically zero (at or below the rank
// threshold) is not tied to its column of V and follows the same rule on its own components. The rule is
// applied to the factors as either route leaves them, in O(mn + n^2).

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
    // into u, v and w, with the sweeps' signs; false when the iteration cap was reached.
    static bool decompose(Matrix a, long uCols, Matrix& u, Matrix& v, std::vector<double>& w);
    // The sign rule above, on the factors U and V of an m x n matrix with singular values s.
    static void applySignRule(Matrix& U, Matrix& V, const std::vector<double>& s, long m, long n);

private:
    // The decomposition of an A whose largest element lies within 2^+-500 (singularValueDecomposition
    // brings any other there).
    void factor(const Matrix& A);
    // From the order where the dense kernels turn to LAPACK, a finite matrix is decomposed by its divide and
    // conquer routine, with the same shapes, descending non-negative values and orthonormal factors; false
    // leaves it to the sweeps.
    bool fromLapack(const Matrix& A);
};

}  // namespace norvatek
