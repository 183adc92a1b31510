#pragma once
// The dense solver service behind every Matrix solve, inverse, rank, QR, singular-value and eigen
// problem, and the small numerical services of the ridge regression and the determinant operations. It is
// stateless: each call copies its arguments into the containers of the numerical library, runs one
// decomposition there and copies the results back, so one shared instance serves every matrix (the
// distribution object forwards its linear-algebra methods here). From order 64 on, the LU, Cholesky,
// symmetric eigen and singular value decompositions run in LAPACK (matrix/DenseKernels.h).
//
// C matrix arguments are row pointers into a row-major block (Matrix::A()), indexed [row][column] from 0.
// Failures of the numerical library (a singular or indefinite matrix, bad sizes) pass through as
// NumericsError with its fixed text, except where a method says it catches them.

#include <cstdint>
#include <memory>
#include <vector>

#include "matrix/Matrix.h"
#include "numerics/zoridMatrix.h"

namespace norvatek {

// The singular values the SVD least squares keeps: those above this share of the largest.
inline constexpr double kSvdOlsTolerance = 1e-5;

// Set to 1 when the general inverse or the rank check catches a failure; the finite-mixture run reads it
// after a run and clears it before the next one. Per thread, as parallel evaluations may solve at once.
extern thread_local std::uint8_t modelFailureFlag;

class ZoridStatLinearAlgebra {
public:
    // The one shared instance.
    static const ZoridStatLinearAlgebra& shared();

    // ---- Ridge, Gauss-Jordan, log-determinants, rank ---------------------------------------------------
    // solution (col values) <- b minimising |data b - rightSide|^2 + ridge |b|^2, that is the solution of
    // (X'X + ridge I) b = X'y; singular values below 1e-5 times the largest are dropped (minimum norm). A
    // ridge of 0 or below gives the least-squares coefficients. No constant column is added.
    void ridgeSolve(const double* const* data, const std::vector<double>& rightSide, double* solution,
                    long row, long col, double ridge) const;
    // a's leading n x n block <- its inverse, by Gauss-Jordan elimination with partial pivoting. A zero or
    // non-finite pivot throws NumericsError "Singular matrix in findInverseGaussJordan" (a is then partly
    // changed).
    void findInverseGaussJordan(zoridMatrix<double>& a, long n) const;
    // values (n x n) <- its inverse; a singular matrix throws as above and leaves values unchanged.
    void findInverse(double* const* values, long n) const;
    // log det of a symmetric positive-definite matrix from its Cholesky factor; throws "Cholesky failed".
    double logDeterminantChol(const double* const* values, long n) const;
    struct LogDeterminant {
        double logAbs = 0.0;  // log |det|
        double sign = 1.0;    // +1 or -1 (0 for a zero determinant, with logAbs -inf)
        double determinant() const;
    };
    // log |det| and the sign of the determinant from the LU factors; throws "Singular matrix in LUdcmp"
    // for a matrix with a row of zeros.
    LogDeterminant logDeterminantLU(const double* const* values, long n) const;
    // Numerical rank of R (singular values above the default threshold) and the ratio of the smallest to
    // the largest singular value (0 when either is not positive). Returns 0; 1 after a caught failure
    // other than the library's own texts (alert shown, modelFailureFlag set).
    int check_QR_Rank(const Matrix& R, long* rank, double* rcnd) const;

    // ---- Solver back end ---------------------------------------------------------------------------------
    // Inverse of a square M by Gauss-Jordan when its singular value decomposition finds no null space,
    // else the pseudo-inverse (also for a non-square M, whose result is n x m); rank stored when given.
    // Null after a caught failure other than the library's own texts (alert shown, modelFailureFlag set).
    // An element that is not a finite number throws kInverseNotFinite; an inverse that no double holds,
    // kInverseOutOfRange.
    std::shared_ptr<Matrix> findInverseGeneral(const Matrix& M, long* rank) const;
    // findInverseGeneral on M as a whole brought to a largest element near 1, and on M with its rows and
    // columns brought near unit size.
    std::shared_ptr<Matrix> inverseUniformlyScaled(const Matrix& M, long* rank) const;
    std::shared_ptr<Matrix> inverseEquilibrated(const Matrix& M, long* rank) const;
    // Least-squares solutions of minimum norm of A X = Y through the SVD of the row x col matrix A, one
    // for each of the nrhs columns of y (row x nrhs; null for none): a col x nrhs result (col x 1 when y
    // is null, all zeros). When inverse is given it receives the col x row (pseudo-)inverse; reciprocal,
    // when given, the ratio of the smallest to the largest singular value.
    Matrix SVD_Solve(const double* const* A, const double* const* y, long row, long col, long nrhs,
                     double* const* inverse, double* reciprocal = nullptr) const;
    // A = U S V' of the row x col matrix A: u (row x col), s (col x 1, descending), vt (col x col, row l
    // the l-th right singular vector); range (row x rank) and nullspace (col x nullity) when given.
    // Returns the rank.
    long SVD_Decompose(const double* const* A, long row, long col, double* const* u, double* const* s,
                       double* const* vt, double* const* range, double* const* nullspace) const;
    // Solves the row x row system A X = B by LU with partial pivoting. With nrhs = 1 the right-hand side is
    // the ldb consecutive values of y's block (a row or a column vector); otherwise the nrhs columns of y
    // (row x nrhs). The result is row x nrhs.
    Matrix LU_Solve(const double* const* A, const double* const* y, long row, long nrhs, long ldb) const;
    // A = Q R of the row x col matrix A (row >= col): q (row x col, orthonormal columns) and r (col x col,
    // upper triangular, zeros below). With y (column 0 read) the result's first col entries hold the
    // least-squares solution R^-1 Q' y; the result is row x 1. Throws "attempting solve in a singular QR"
    // for a rank-deficient A when y is given. A is read in full before q is written, so q may be A itself.
    // With y, q and r may both be null when only the solution is wanted.
    Matrix QR_Solve(const double* const* A, const double* const* y, long row, long col, double* const* q,
                    double* const* r) const;
    // Cholesky solve of the row x row symmetric positive-definite A with y (column 0): the row x 1
    // solution (0 x 0 without y), lowerTriangle <- L when given; A is then overwritten by its inverse.
    // "Cholesky failed" leaves A unchanged.
    Matrix cholesky_Solve(double* const* A, const double* const* y, long row,
                          double* const* lowerTriangle) const;
    // Levinson solve of the row x row Toeplitz system whose generator is A[k][0], k < 2 row - 1 (element
    // (i, j) = g[row - 1 + i - j]), right-hand side y[i][0]: a row x col result whose column 0 is x.
    Matrix toeplitz_solve(const double* const* A, const double* const* y, long row, long col) const;
    // Eigenvalues (descending) and eigenvectors (columns) of the symmetric row x row A.
    void eigen_sym(const double* const* A, double* eigenval, double* const* eigenvect, long row) const;
    // b (k x 1) <- the least-squares coefficients of y on X (T x k) by SVD with the 1e-5 relative cut
    // (kSvdOlsTolerance);
    // vcv (k x k), when given, <- their unscaled covariance V W+^2 V'.
    void SVD_ols(const Matrix& y, const Matrix& X, Matrix& b, Matrix* vcv) const;
};

}  // namespace norvatek
