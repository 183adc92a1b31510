#pragma once
// Cholesky decomposition A = L L^T of a symmetric positive-definite matrix, with the solve, the inverse
// and the log-determinant built on the factor.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

struct Cholesky {
    long n;
    zoridMatrix<double> el;  // L, zeros above the diagonal
    long status = 0;         // 0 after construction; 4 after a solve refused its lengths

    // Throws "need square matrix", or "Cholesky failed" when a pivot is not positive (or is NaN).
    explicit Cholesky(const zoridMatrix<double>& a);
    // x (n values) with A x = b.
    void solve(const NumVector<double>& b, NumVector<double>& x);
    // ainv (resized to n x n) = A^-1.
    void inverse(zoridMatrix<double>& ainv) const;
    // log det A = 2 sum log L[i][i].
    double logdet() const;
};

}  // namespace norvatek
