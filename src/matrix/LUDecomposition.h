#pragma once
// LU decomposition with partial pivoting, P A = L U, of a real m x n matrix by the left-looking
// dot-product (Crout/Doolittle) algorithm: each column is brought up to date with the columns before it,
// then the largest remaining element becomes its pivot. Misuse (a B of the wrong height, a singular or
// non-square matrix) is reported by modal alerts titled "Linear Regression Error".
//
// From the order at which the dense kernels turn to LAPACK, a finite matrix is factored in blocks over BLAS:
// the same pivots and factors up to rounding. There a tie is taken within the rounding of the sums (a
// relative 1e-12): the first of the rows whose magnitudes tie with the largest is the pivot, so that rows
// equal in exact arithmetic (common in matrices of small integers) are taken in order on every machine
// and thread count, as the loop below takes the first of exactly equal ones.
//
// For m < n the factor U has only m rows; rows beyond them count as zero, so such a matrix is singular.

#include <memory>
#include <vector>

#include "matrix/Matrix.h"

namespace norvatek {

class LUDecomposition {
public:
    LUDecomposition() = default;

    // Factors a copy of A.
    void luDecomposition(const Matrix& A);

    // False when some U(j, j), j < n, is zero (or lies beyond the rows).
    bool isNonsingular() const;
    // m x n: the multipliers below the diagonal, 1 on it, 0 above.
    Matrix getL() const;
    // n x n: LU on and above the diagonal (rows that exist), 0 below.
    Matrix getU() const;
    std::vector<long> getPivot() const { return piv; }
    std::vector<double> getDoublePivot() const { return std::vector<double>(piv.begin(), piv.end()); }
    // pivsign times the product of the diagonal; NaN after the alert for a non-square matrix.
    double det() const;
    // X (n x B's columns) with A X = B; null after the alert for a B of another height or a singular A.
    std::shared_ptr<Matrix> solve(const Matrix& B) const;

    Matrix LU;
    long m = 0;
    long n = 0;
    long pivsign = 1;
    std::vector<long> piv;
};

}  // namespace norvatek
