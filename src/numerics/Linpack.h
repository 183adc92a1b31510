#pragma once
// Dense kernels of the mixed-effects and additive-model fitters, after the LINPACK collection (Dongarra,
// Bunch, Moler and Stewart, "LINPACK Users' Guide", SIAM 1979): pivoted Cholesky, Householder QR and its
// application, triangular condition estimate, determinant, inverse and solve, and the positive definite
// band factor and solve.
//
// Conventions shared by every routine:
// - Matrices are column-major; element (i, j), counted from 1, of a matrix with leading dimension lda is
//   at offset (i - 1) + (j - 1) * lda. A caller holding a row-major `Matrix` copies it into such a buffer.
// - Sizes, job codes, pivot entries and info results are 64-bit integers; pivot arrays hold 1-based
//   column numbers.
// - Band storage (positive definite band routines, m superdiagonals): element (i, j) of the upper band,
//   j - m <= i <= j, is at abd(m + 1 + i - j, j).
// - No routine throws, prints or allocates, and none checks its sizes: arrays must hold every element the
//   sizes address. Failure is reported through the info result or a small rcond only.

#include <cstdint>

namespace norvatek::linpack {

using Int = std::int64_t;

// Small scalar helpers of the collection.
constexpr double r8_abs(double x) {
    return x < 0.0 ? -x : x;
}
constexpr double r8_sign(double x) {
    return x < 0.0 ? -1.0 : 1.0;
}
constexpr double r8_max(double a, double b) {
    return a > b ? a : b;
}
constexpr Int i8_max(Int a, Int b) {
    return a > b ? a : b;
}
constexpr Int i8_min(Int a, Int b) {
    return a < b ? a : b;
}

// Cholesky factor R (R^T R = the permuted a) of the p x p symmetric positive semidefinite a, written over
// its upper triangle; the strict lower triangle is not touched. work: p doubles of scratch.
// job = 0: no pivoting (ipvt not read). job != 0: on entry ipvt(k) > 0 makes column k an initial column,
// 0 a free one, < 0 a final one; among free columns the largest remaining diagonal is the pivot. On return
// ipvt(j) is the original number of the column in position j.
// Returns the number of leading positive pivots: p, or k - 1 when the k-th pivot is not positive (only
// the first info rows of R are then valid).
Int dchdc(double* a, Int lda, Int p, double* work, Int* ipvt, Int job);

// Householder QR of the n x p matrix x in place: R in the upper triangle, the Householder vectors below
// it, their leading elements in qraux (p doubles; qraux(n) = 0 when n <= p). job = 0: no pivoting (jpvt
// and work not read); job != 0: column pivoting on the largest remaining norm, jpvt as ipvt of dchdc,
// work p doubles of scratch.
void dqrdc(double* x, Int ldx, Int n, Int p, double* qraux, Int* jpvt, double* work, Int job);

// Applies the output of dqrdc (first k columns) to y. job is read as decimal digits abcde: a qy = Q y,
// b qty = Q^T y, c the coefficients b, d the residuals rsd = y - X_k b, e the fit xb = X_k b (qty is formed
// whenever any of c, d, e is). Outputs not asked for are not touched. y may be the same array as qty, rsd
// or xb (the fitters pass one array for several outputs); x is restored before return.
// Returns 0, or the largest j <= k with R(j, j) = 0 when the coefficients were asked for.
Int dqrsl(double* x, Int ldx, Int n, Int k, const double* qraux, const double* y, double* qy, double* qty,
          double* b, double* rsd, double* xb, Int job);

// Estimate of the reciprocal 1-norm condition number of the triangle t (job = 0 lower, else upper; only
// that triangle is read). z: n doubles; on return an approximate null vector of unit 1-norm when t is
// nearly singular. 0 when the triangle is zero.
double dtrco(const double* t, Int ldt, Int n, double* z, Int job);

// Determinant and/or inverse of the triangle t in place. job digits: hundreds != 0 determinant into
// det(1) * 10^det(2) with 1 <= |det(1)| < 10 or det(1) = 0; tens != 0 inverse; units != 0 upper, 0 lower.
// Returns 0, or (inverse asked for) the index of a zero diagonal element, t partly inverted.
Int dtrdi(double* t, Int ldt, Int n, double* det, Int job);

// Solves T x = b (tens digit 0) or T^T x = b (tens != 0), T upper (units != 0) or lower, in place in b.
// Returns the index of the first zero diagonal element with b untouched, else 0. n >= 1.
Int dtrsl(const double* t, Int ldt, Int n, double* b, Int job);

// Cholesky factor R of the positive definite band matrix (m superdiagonals) in band storage, in place.
// Returns 0, or k when the leading minor of order k is not positive definite.
Int dpbfa(double* abd, Int lda, Int n, Int m);

// Solves R^T R x = b in place in b (n doubles) with the band factor of dpbfa.
void dpbsl(const double* abd, Int lda, Int n, Int m, double* b);

// ---- The rest of the collection ---------------------------------------------------------------------------
// General band storage (ml sub-, mu superdiagonals): abd has at least 2 ml + mu + 1 rows; with
// m = ml + mu + 1, element (i, j) is at abd(i - j + m, j); rows 1..ml take the fill-in of the factor.
// Packed storage: the upper triangle column by column, element (i, j), i <= j, at ap(i + j (j - 1) / 2).
// Determinants are det(1) * 10^det(2) with 1 <= |det(1)| < 10 or det(1) = 0.

// LU with partial pivoting (first largest magnitude). Returns 0, or the last k with a zero pivot.
Int dgefa(double* a, Int lda, Int n, Int* ipvt);
// Factors with dgefa and estimates the reciprocal 1-norm condition number (z: n doubles of scratch).
double dgeco(double* a, Int lda, Int n, Int* ipvt, double* z);
// Solves A x = b (job 0) or A^T x = b in place in b.
void dgesl(const double* a, Int lda, Int n, const Int* ipvt, double* b, Int job);
// job tens != 0: determinant; units != 0: inverse in place (work: n doubles). A zero pivot gives infinities.
void dgedi(double* a, Int lda, Int n, const Int* ipvt, double* det, double* work, Int job);

Int dgbfa(double* abd, Int lda, Int n, Int ml, Int mu, Int* ipvt);
double dgbco(double* abd, Int lda, Int n, Int ml, Int mu, Int* ipvt, double* z);
void dgbsl(const double* abd, Int lda, Int n, Int ml, Int mu, const Int* ipvt, double* b, Int job);
void dgbdi(const double* abd, Int lda, Int n, Int ml, Int mu, const Int* ipvt, double* det);

// Tridiagonal: c(2..n) the subdiagonal, d the diagonal, e(1..n-1) the superdiagonal; c, d, e destroyed.
// Returns k at the first zero pivot (b partly changed), else 0.
Int dgtsl(Int n, double* c, double* d, double* e, double* b);
// Positive definite tridiagonal (d the diagonal, e(1..n-1) the off-diagonal), eliminated from both ends;
// d and b overwritten.
void dptsl(Int n, double* d, const double* e, double* b);

// Cholesky R in the upper triangle; returns k when the leading minor of order k is not positive definite.
Int dpofa(double* a, Int lda, Int n);
// Factors with dpofa; 0 when that fails.
double dpoco(double* a, Int lda, Int n, double* z);
void dposl(const double* a, Int lda, Int n, double* b);
// job tens != 0: determinant of A; units != 0: inverse of A into the upper triangle.
void dpodi(double* a, Int lda, Int n, double* det, Int job);

double dpbco(double* abd, Int lda, Int n, Int m, double* z);
void dpbdi(const double* abd, Int lda, Int n, Int m, double* det);

Int dppfa(double* ap, Int n);
double dppco(double* ap, Int n, double* z);
void dppsl(const double* ap, Int n, double* b);
void dppdi(double* ap, Int n, double* det, Int job);

// Cholesky factor R (p x p, upper) updated for an added row x: R'^T R' = R^T R + x x^T. The nz columns of
// z (leading dimension ldz) are rotated with y, and rho(j) becomes sqrt(rho(j)^2 + zeta^2) (a negative
// rho(j) is left alone); c, s receive the p rotations.
void dchud(double* r, Int ldr, Int p, const double* x, double* z, Int ldz, Int nz, const double* y, double* rho,
           double* c, double* s);
// Downdate for a removed row x: returns 0; -1 when impossible (R^T a = x has ||a|| >= 1; R unchanged);
// 1 when some rho(j) cannot be downdated (that rho(j) set to -1).
Int dchdd(double* r, Int ldr, Int p, const double* x, double* z, Int ldz, Int nz, const double* y, double* rho,
          double* c, double* s);
// R after a circular shift of columns k..l (k < l): job 1 moves column l to position k, any other value
// column k to position l; the rotations are applied to the nz columns of z.
void dchex(double* r, Int ldr, Int p, Int k, Int l, double* z, Int ldz, Int nz, double* c, double* s, Int job);

// Symmetric indefinite (Bunch-Kaufman, upper triangle from column n down): A = U D U^T with 1 x 1 and 2 x 2
// blocks; kpvt(k) > 0 for a 1 x 1 pivot (the row it was interchanged with), negative on both rows of a
// 2 x 2 pivot. A zero pivot does not stop it: returns 0, or the smallest k whose pivot was zero.
Int dsifa(double* a, Int lda, Int n, Int* kpvt);
double dsico(double* a, Int lda, Int n, Int* kpvt, double* z);
void dsisl(const double* a, Int lda, Int n, const Int* kpvt, double* b);
// job hundreds != 0: inertia (positive, negative, zero eigenvalues); tens != 0: determinant; units != 0:
// inverse into the upper triangle (work: n doubles).
void dsidi(double* a, Int lda, Int n, const Int* kpvt, double* det, Int* inert, double* work, Int job);
Int dspfa(double* ap, Int n, Int* kpvt);
double dspco(double* ap, Int n, Int* kpvt, double* z);
void dspsl(const double* ap, Int n, const Int* kpvt, double* b);
void dspdi(double* ap, Int n, const Int* kpvt, double* det, Int* inert, double* work, Int job);

// Singular value decomposition of the n x p matrix x (destroyed). job digits: tens 0 no left vectors, 1 all
// n in u (n x n), >= 2 the first min(n, p) (n x min(n, p)); units != 0 the right vectors in v (p x p).
// s (min(n + 1, p) doubles) gets the singular values in descending order, e (p doubles) the superdiagonal
// of the final bidiagonal matrix (zero on success); work: n doubles. At most 30 QR steps per value: returns
// 0, or the number of values still unconverged (the values above that index are correct).
Int dsvdc(double* x, Int ldx, Int n, Int p, double* s, double* e, double* u, Int ldu, double* v, Int ldv,
          double* work, Int job);

}  // namespace norvatek::linpack
