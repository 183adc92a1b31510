#pragma once
// Eigenvalues, and optionally eigenvectors, of a real symmetric matrix: the driver `rs` over Householder
// tridiagonalisation (tred1, or tred2 accumulating the transformation) and the QL method (tqlrat,
// rational, values only; tql2, implicit shifts, with vectors). After the EISPACK guide (Smith et al.,
// "Matrix Eigensystem Routines - EISPACK Guide", Springer 1976).
//
// Integers are 64-bit (sizes by value, ierr by reference); matrices are column-major with leading
// dimension nm, element (i, j), counted from 1, at offset (i - 1) + (j - 1) * nm. Only the lower triangle
// of a symmetric input is read. Failures come back through ierr: 10 n when n > nm (nothing touched), l when
// eigenvalue l did not converge in 30 iterations (values 1 .. l - 1 are correct, not necessarily the
// smallest).

#include <cstdint>

namespace norvatek::eispack {

using Int = std::int64_t;

// w (n values, ascending) and, with matz != 0, the orthonormal eigenvectors as the columns of z (nm x n).
// fv1, fv2: n doubles of scratch (fv2 only for values). Values only overwrite a's strict lower triangle
// (a caller decomposing again must refill it); with vectors a is not changed.
void rs(Int nm, Int n, double* a, double* w, Int matz, double* z, double* fv1, double* fv2, Int& ierr);

// Tridiagonal form of a: diagonal d, subdiagonal e(2..n) (e(1) = 0), its squares in e2. The Householder
// vectors go into a's strict lower triangle; its diagonal and upper triangle are kept.
void tred1(Int nm, Int n, double* a, double* d, double* e, double* e2);
// Eigenvalues of the tridiagonal matrix (d, e2) in ascending order into d; e2 is destroyed.
void tqlrat(Int n, double* d, double* e2, Int& ierr);
// As tred1, with the orthogonal transformation accumulated in z; a is not changed.
void tred2(Int nm, Int n, const double* a, double* d, double* e, double* z);
// Eigenvalues and eigenvectors of the tridiagonal matrix (d, e), z entering as the transformation of
// tred2; values ascending with their vectors.
void tql2(Int nm, Int n, double* d, double* e, double* z, Int& ierr);

// |x| times the rounding unit 2^-52.
double epslon(double x);
// sqrt(a^2 + b^2) without destructive overflow or underflow.
double pythag(double a, double b);
// |a| with the sign of b (+ for b = 0).
double d_sign(double a, double b);

}  // namespace norvatek::eispack
