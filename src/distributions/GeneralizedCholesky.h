#pragma once
// Generalised Cholesky decomposition A = L D L' of a symmetric non-negative definite matrix, with L unit
// lower triangular and D diagonal. Pivots that fall below a tolerance count as zero, so a singular matrix
// still factors: its rank is returned, the solve sets the components of the zero pivots to 0 and the
// inverse is a generalised inverse with zero rows and columns there. Used by the survival-curve
// comparison and the Cox model fit.
//
// The routines work on the leading n x n block of a square matrix held as rows. The factor replaces
// the lower triangle (L below the diagonal, D on it); the upper triangle keeps the input until the
// inverse is formed.

#include "numerics/zoridMatrix.h"

namespace norvatek {

// Factors the leading n x n block in place. Pivots below toler x (the largest diagonal element) are set
// to 0. Returns the rank, negated when a pivot below -8 x that threshold shows that the matrix is not
// non-negative definite.
long gchol_decompose(zoridMatrix<double>& matrix, long n, double toler);

// Solves A x = y in place for a matrix factored by gchol_decompose; components of zero pivots are 0.
void gchol_solve(const zoridMatrix<double>& matrix, long n, double* y);

// Replaces a matrix factored by gchol_decompose by the (generalised) inverse of the original, written
// to both triangles; the rows and columns of zero pivots are 0.
void gchol_inverse(zoridMatrix<double>& matrix, long n);

}  // namespace norvatek
