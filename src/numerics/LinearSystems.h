#pragma once
// Small dense solvers: the Toeplitz solver (Levinson recursion), Gauss-Jordan elimination with full
// pivoting, and the overflow-safe hypotenuse used by the decompositions.

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

// sqrt(a^2 + b^2) without overflow or destructive underflow.
double pythag(double a, double b);

// Solves sum_j r[n-1+i-j] x[j] = y[i], i < n = y.count(); r holds 2n - 1 values with r[n-1] on the
// diagonal. x must hold n values.
void toeplz(const NumVector<double>& r, NumVector<double>& x, const NumVector<double>& y);

// a (n x n) is replaced by its inverse and the columns of b by the solutions of a x = b.
void gaussj(zoridMatrix<double>& a, zoridMatrix<double>& b);
void gaussj(zoridMatrix<double>& a);

}  // namespace norvatek
