#pragma once
// All eigenvalues and eigenvectors of a real square matrix. A symmetric matrix is reduced to tridiagonal
// form by Householder transformations and diagonalised by the implicit QL method (tred2, tql2); any other
// matrix is reduced to upper Hessenberg form by orthogonal similarity transformations and brought to real
// Schur form by the shifted QR method, with back substitution for the eigenvectors (orthes, hqr2). After
// the EISPACK procedures (Smith et al., "Matrix Eigensystem Routines - EISPACK Guide", Springer 1976).
//
// Symmetric input: real eigenvalues ascending, orthonormal eigenvectors in the columns of V. Otherwise the
// values come in the order the QR iteration deflates them; a complex pair is (d[i] +- i e[i]) with e[i] > 0
// first, and its eigenvectors are the real and imaginary parts in columns i and i + 1, so that
// A V = V D with D the block-diagonal getD().
//
// From the order at which the dense kernels turn to LAPACK (64), a finite symmetric matrix is decomposed by
// LAPACK's divide and conquer instead, with the same ascending order and orthonormal columns.
//
// Signs, on every route and order, whatever the number of BLAS threads: every eigenvector of a symmetric
// matrix has its largest component positive, the first of the components within a relative 2^-20 of the
// largest deciding (the rule of ColumnSigns.h, which the singular vectors follow too). It is applied to the
// vectors as either route leaves them, in O(n^2). A non-symmetric matrix always goes through orthes and hqr2,
// its vectors as hqr2 leaves them.
//
// An input that never meets the convergence tests (NaN elements) stops at an iteration cap: the failure
// is logged and every eigenvalue and eigenvector element is NaN.

#include <optional>
#include <vector>

#include "matrix/Matrix.h"

namespace norvatek {

class EigenvalueDecomposition {
public:
    EigenvalueDecomposition() = default;

    // Fills every field from A. A matrix that is not square is refused with a NumericsError before any
    // element is read.
    void eigenvalueDecomposition(const Matrix& A);

    // A copy of the eigenvector matrix.
    Matrix getV() const { return V; }
    // The object's own lists of real and imaginary parts.
    const std::vector<double>& getRealEigenvalues() const { return d; }
    const std::vector<double>& getImagEigenvalues() const { return e; }
    // The block-diagonal eigenvalue matrix: d on the diagonal, e[i] > 0 at (i, i + 1), e[i] < 0 at (i, i -
    // 1).
    Matrix getD() const;

    // The steps run by eigenvalueDecomposition (on the fields).
    void tred2();
    void tql2();
    void orthes();
    void hqr2();
    // (cdivr, cdivi) <- (xr + i xi) / (yr + i yi), by Smith's method.
    void cdiv(double xr, double xi, double yr, double yi);

    long n = 0;
    bool issymmetric = false;
    std::vector<double> d, e;
    Matrix V;
    std::optional<Matrix> H;  // Hessenberg form (non-symmetric input only)
    std::vector<double> ort;  // Householder vector of orthes (non-symmetric input only)
    double cdivr = 0.0, cdivi = 0.0;

private:
    // The decomposition of a square A whose largest element lies within 2^+-500 (eigenvalueDecomposition
    // brings any other there).
    void decompose(const Matrix& A);
    void hqr2DoubleShiftStep(long l, long nn, double x, double y, double w, double eps);
    void hqr2BackSubstitute(double norm, double eps);
    void hqr2RealVector(long nn, double p, double norm, double eps);
    void hqr2ComplexVector(long nn, double p, double q, double norm, double eps);
    // Logs the stop at the iteration cap and sets every value and vector element to NaN.
    void failToConverge(const char* step);
    // A large symmetric matrix by LAPACK; false leaves it to tred2 and tql2.
    bool fromLapack(const Matrix& A);
};

}  // namespace norvatek
