#include "matrix/ZoridStatLinearAlgebra.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <string_view>
#include <utility>

#include "matrix/DenseKernels.h"
#include "matrix/Fitsvd.h"
#include "matrix/HouseholderQR.h"
#include "matrix/Messages.h"
#include "numerics/LinearSystems.h"
#include "numerics/NumericsError.h"
#include "numerics/QRdcmp.h"
#include "platform/Alert.h"
#include "platform/Memory.h"

namespace norvatek {

thread_local std::uint8_t modelFailureFlag = 0;

namespace {

zoridMatrix<double> copyBlock(const double* const* a, long rows, long cols) {
    zoridMatrix<double> out(rows, cols);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) out[i][j] = a[i][j];
    return out;
}

zoridMatrix<double> copyMatrix(const Matrix& m) {
    zoridMatrix<double> out(m.getRowDimension(), m.getColumnDimension());
    for (long i = 0; i < out.nrows(); ++i)
        for (long j = 0; j < out.ncols(); ++j) out[i][j] = m.get(i, j);
    return out;
}

// Failures that are not the numerical library's own texts (running out of memory, for one) end the
// model: they are shown once and flagged for the finite-mixture run.
void reportModelingFailure(const std::exception& e) {
    modelFailureFlag = 1;
    platform::alert(matrixmsg::kModelingFailed, e.what(), {"Ok", "Cancel"});
}

// 1-norm (largest column sum of magnitudes) of an n x n block given by rows.
double oneNorm(const double* const* a, long n) {
    std::vector<double> sums(static_cast<std::size_t>(n), 0.0);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) sums[j] += std::fabs(a[i][j]);
    return n > 0 ? *std::max_element(sums.begin(), sums.end()) : 0.0;
}

// The inverse of a square M that is surely of full rank by the singular-value test; null when that is
// not sure. With cond_2 <= n cond_1 and cond_1 = |a|_1 |a^-1|_1, a cond_1 a
// hundred times below 1 / (n 0.5 sqrt(2n + 1) eps) keeps every singular value far above the test's
// threshold, so the decomposition would choose the inverse anyway.
std::shared_ptr<Matrix> inverseOfFullRank(const Matrix& M) {
    const long n = M.getRowDimension();
    const double sure = 1e-2 / (n * 0.5 * std::sqrt(2.0 * n + 1.0) * std::numeric_limits<double>::epsilon());
    std::vector<double> inverse;
    if (!dense::luInverse(M.A(), n, inverse)) return nullptr;
    auto result = std::make_shared<Matrix>(n, n);
    for (long i = 0; i < n; ++i) std::copy_n(inverse.begin() + i * n, n, result->A()[i]);
    const double condition = oneNorm(M.A(), n) * oneNorm(result->A(), n);
    return condition <= sure ? result : nullptr;
}

}  // namespace

const ZoridStatLinearAlgebra& ZoridStatLinearAlgebra::shared() {
    static const ZoridStatLinearAlgebra instance;
    return instance;
}

// ---- Ridge, Gauss-Jordan, log-determinants, rank -------------------------------------------------------

void ZoridStatLinearAlgebra::ridgeSolve(const double* const* data, const std::vector<double>& rightSide,
                                        double* solution, long row, long col, double ridge) const {
    if (row < 1 || col < 1) return;
    // The ridge system (X'X + ridge I) b = X'y is the least-squares problem of X stacked on sqrt(ridge) I
    // with y stacked on zeros; solving that by SVD avoids squaring the condition of X.
    const long extra = ridge > 0.0 ? col : 0;
    const long m = row + extra;
    // Every weight 1, and only the coefficients are read: the stacked matrix is laid out column after
    // column, as the factorisation takes it, and solved in place.
    std::vector<double> columns;
    platform::assignHugePaged(columns, static_cast<std::size_t>(m * col), 0.0);
    NumVector<double> y(m, 0.0);
    for (long i = 0; i < row; ++i) {
        for (long j = 0; j < col; ++j) columns[static_cast<std::size_t>(j * m + i)] = data[i][j];
        y[i] = rightSide[i];
    }
    for (long j = 0; j < extra; ++j) columns[static_cast<std::size_t>(j * m + row + j)] = std::sqrt(ridge);
    const NumVector<double> a = Fitsvd::coefficientsOfColumns(columns, m, col, y, 1e-5);
    for (long j = 0; j < a.count(); ++j) solution[j] = a[j];
}

void ZoridStatLinearAlgebra::findInverseGaussJordan(zoridMatrix<double>& a, long n) const {
    if (n >= dense::kLapackOrder) {
        // Elimination with partial pivoting and the same refusal, blocked by LAPACK.
        std::vector<double> inverse;
        if (!dense::luInverse(a.rows(), n, inverse)) numericsFail(matrixmsg::kSingularGaussJordan);
        for (long i = 0; i < n; ++i) std::copy_n(inverse.begin() + i * n, n, a[i]);
        return;
    }
    zoridMatrix<double> W(n, 2 * n, 0.0);
    for (long i = 0; i < n; ++i) {
        for (long j = 0; j < n; ++j) W[i][j] = a[i][j];
        W[i][n + i] = 1.0;
    }
    for (long c = 0; c < n; ++c) {
        long p = c;
        for (long r = c + 1; r < n; ++r)
            if (std::fabs(W[r][c]) > std::fabs(W[p][c])) p = r;
        if (p != c) std::swap_ranges(W[c], W[c] + 2 * n, W[p]);
        const double pivot = W[c][c];
        if (pivot == 0.0 || !std::isfinite(pivot)) numericsFail(matrixmsg::kSingularGaussJordan);
        for (long r = 0; r < n; ++r) {
            const double f = W[r][c];
            if (r == c) {
                for (long m = 0; m < 2 * n; ++m) W[c][m] /= f;
            } else {
                for (long m = 0; m < 2 * n; ++m) W[r][m] -= W[c][m] * f / W[c][c];
            }
        }
    }
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) a[i][j] = W[i][n + j];
}

void ZoridStatLinearAlgebra::findInverse(double* const* values, long n) const {
    zoridMatrix<double> a = copyBlock(values, n, n);
    findInverseGaussJordan(a, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) values[i][j] = a[i][j];
}

double ZoridStatLinearAlgebra::logDeterminantChol(const double* const* values, long n) const {
    return dense::CholeskyFactors(values, n).logdet();
}

double ZoridStatLinearAlgebra::LogDeterminant::determinant() const {
    return sign * std::exp(logAbs);
}

ZoridStatLinearAlgebra::LogDeterminant ZoridStatLinearAlgebra::logDeterminantLU(const double* const* values,
                                                                                long n) const {
    const dense::LuFactors lu(values, n);
    LogDeterminant out;
    out.sign = lu.determinantSign();
    out.logAbs = lu.logAbsDeterminant();
    if (out.logAbs == -HUGE_VAL) out.sign = 0.0;
    return out;
}

int ZoridStatLinearAlgebra::check_QR_Rank(const Matrix& R, long* rank, double* rcnd) const {
    try {
        if (R.getRowDimension() < 1 || R.getColumnDimension() < 1) {
            *rank = 0;
            *rcnd = 0.0;
            return 0;
        }
        const dense::SingularSystem svd = dense::singularSystem(R.A(), R.getRowDimension(), R.getColumnDimension(), false);
        *rank = svd.rank();
        *rcnd = svd.reciprocalCondition();
        return 0;
    } catch (const NumericsError&) {
        throw;
    } catch (const std::exception& e) {
        reportModelingFailure(e);
        return 1;
    }
}

// ---- Solver back end -----------------------------------------------------------------------------------

std::shared_ptr<Matrix> ZoridStatLinearAlgebra::inverseUniformlyScaled(const Matrix& M, long* rank) const {
    // The inverse of c M is the inverse of M over c: the decomposition works on M brought to a largest
    // element between 1 and 2 by a power of two (exact), so that no square or sum of squares inside it
    // overflows or underflows however large or small M's elements are, and the result is scaled back.
    double largest = 0.0;
    for (long i = 0; i < M.getRowDimension(); ++i)
        for (long j = 0; j < M.getColumnDimension(); ++j) largest = std::max(largest, std::fabs(M.get(i, j)));
    if (std::isfinite(largest) && largest > 0.0 && (largest < 0.5 || largest >= 2.0)) {
        const int e = std::ilogb(largest);
        Matrix scaled(M);
        for (long i = 0; i < M.getRowDimension(); ++i)
            for (long j = 0; j < M.getColumnDimension(); ++j) scaled.set(i, j, std::scalbn(M.get(i, j), -e));
        auto inverse = inverseUniformlyScaled(scaled, rank);
        if (!inverse) return inverse;
        bool representable = true;
        for (long i = 0; i < inverse->getRowDimension(); ++i)
            for (long j = 0; j < inverse->getColumnDimension(); ++j) {
                const double x = inverse->get(i, j), back = std::scalbn(x, -e);
                representable = representable && std::isfinite(back) && (x == 0.0 || back != 0.0);
                inverse->set(i, j, back);
            }
        // An inverse whose elements leave the range of doubles is no inverse: never zeros or infinities.
        if (!representable) throw NumericsError(matrixmsg::kInverseOutOfRange);
        return inverse;
    }
    try {
        const long m = M.getRowDimension(), n = M.getColumnDimension();
        if (m == n && m >= dense::kLapackOrder) {
            if (auto inverse = inverseOfFullRank(M)) {
                if (rank) *rank = m;
                return inverse;
            }
        }
        zoridMatrix<double> a = copyMatrix(M);
        // The singular values alone decide; the vectors are needed only for a pseudo-inverse.
        const dense::SingularSystem values = dense::singularSystem(a.rows(), m, n, false);
        const long nullity = values.nullity();
        if (rank) *rank = values.rank();
        auto result = std::make_shared<Matrix>(n, m);
        if (nullity > 0 || m != n) {
            const zoridMatrix<double> pinv = dense::singularSystem(a.rows(), m, n).pseudoInverse();
            for (long i = 0; i < n; ++i)
                for (long j = 0; j < m; ++j) result->set(i, j, pinv[i][j]);
        } else {
            findInverseGaussJordan(a, m);
            for (long i = 0; i < n; ++i)
                for (long j = 0; j < m; ++j) result->set(i, j, a[i][j]);
        }
        return result;
    } catch (const NumericsError&) {
        throw;
    } catch (const std::exception& e) {
        reportModelingFailure(e);
        return nullptr;
    }
}

namespace {

// 2^-e with 2^e <= |v| < 2^(e+1) (1 for 0): a scale that is exact.
double unitOf(double v) {
    return v != 0.0 ? std::exp2(-std::ilogb(v)) : 1.0;
}

}  // namespace

std::shared_ptr<Matrix> ZoridStatLinearAlgebra::inverseEquilibrated(const Matrix& M, long* rank) const {
    // M's rows and columns brought near unit size by powers of two (exact): D1 M D2 has the inverse
    // D2^-1 M^-1 D1^-1. A symmetric M with a positive diagonal is scaled by one D on both sides, 1 / sqrt
    // of its diagonal, so that the result stays symmetric.
    const long n = M.getRowDimension();
    std::vector<double> r(static_cast<std::size_t>(n), 1.0), c(static_cast<std::size_t>(n), 1.0);
    bool symmetric = true;
    for (long i = 0; i < n && symmetric; ++i) {
        symmetric = M.get(i, i) > 0.0;
        for (long j = 0; j < i && symmetric; ++j) symmetric = M.get(i, j) == M.get(j, i);
    }
    if (symmetric) {
        for (long i = 0; i < n; ++i) r[static_cast<std::size_t>(i)] = c[static_cast<std::size_t>(i)] = unitOf(std::sqrt(M.get(i, i)));
    } else {
        for (long i = 0; i < n; ++i) {
            double largest = 0.0;
            for (long j = 0; j < n; ++j) largest = std::max(largest, std::fabs(M.get(i, j)));
            r[static_cast<std::size_t>(i)] = unitOf(largest);
        }
        for (long j = 0; j < n; ++j) {
            double largest = 0.0;
            for (long i = 0; i < n; ++i) largest = std::max(largest, std::fabs(M.get(i, j) * r[static_cast<std::size_t>(i)]));
            c[static_cast<std::size_t>(j)] = unitOf(largest);
        }
    }
    Matrix scaled(M);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j)
            scaled.set(i, j, M.get(i, j) * r[static_cast<std::size_t>(i)] * c[static_cast<std::size_t>(j)]);
    long found = 0;
    auto inverse = inverseUniformlyScaled(scaled, &found);
    if (rank) *rank = found;
    if (!inverse || found < n) return inverse;
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j)
            inverse->set(i, j, inverse->get(i, j) * c[static_cast<std::size_t>(i)] * r[static_cast<std::size_t>(j)]);
    return inverse;
}

std::shared_ptr<Matrix> ZoridStatLinearAlgebra::findInverseGeneral(const Matrix& M, long* rank) const {
    // An element that is no finite number makes every decomposition meaningless (and some never return).
    for (long i = 0; i < M.getRowDimension(); ++i)
        for (long j = 0; j < M.getColumnDimension(); ++j)
            if (!std::isfinite(M.get(i, j))) throw NumericsError(matrixmsg::kInverseNotFinite);
    const long n = M.getRowDimension();
    const bool square = n == M.getColumnDimension();
    long found = 0;
    std::shared_ptr<Matrix> inverse;
    bool outOfRange = false;
    try {
        inverse = inverseUniformlyScaled(M, &found);
    } catch (const NumericsError& e) {
        if (!square || std::string_view(e.what()) != matrixmsg::kInverseOutOfRange) throw;
        outOfRange = true;
    }
    // Rows or columns of very different sizes (a regressor in units 1e10 apart from the others) make a
    // regular matrix look singular to working precision, or its inverse seem to leave the range of doubles
    // once it is scaled as a whole: with its rows and columns brought near unit size it is inverted as it
    // is, whenever that inverse exists and a double holds it.
    if (square && n > 1 && (outOfRange || (inverse && found < n))) {
        long balanced = 0;
        std::shared_ptr<Matrix> retry;
        try {
            retry = inverseEquilibrated(M, &balanced);
        } catch (const NumericsError&) {
            retry = nullptr;
        }
        bool holds = retry && balanced == n;
        for (long i = 0; holds && i < n; ++i)
            for (long j = 0; holds && j < n; ++j) holds = std::isfinite(retry->get(i, j));
        if (holds) {
            if (rank) *rank = n;
            return retry;
        }
    }
    if (outOfRange) throw NumericsError(matrixmsg::kInverseOutOfRange);
    if (rank) *rank = found;
    return inverse;
}

Matrix ZoridStatLinearAlgebra::SVD_Solve(const double* const* A, const double* const* y, long row, long col,
                                         long nrhs, double* const* inverse, double* reciprocal) const {
    if (row < 1 || col < 1) return Matrix();
    const dense::SingularSystem svd = dense::singularSystem(A, row, col, y || inverse);
    Matrix result(col, y ? std::max(nrhs, 1L) : 1);
    if (y) {
        std::vector<double> b(static_cast<std::size_t>(row)), x(static_cast<std::size_t>(col));
        for (long k = 0; k < nrhs; ++k) {
            for (long i = 0; i < row; ++i) b[i] = y[i][k];
            svd.solve(b.data(), x.data());
            for (long i = 0; i < col; ++i) result.set(i, k, x[i]);
        }
    }
    if (reciprocal) *reciprocal = svd.reciprocalCondition();
    if (inverse) {
        const zoridMatrix<double> inv = svd.pseudoInverse();
        for (long i = 0; i < col; ++i)
            for (long j = 0; j < row; ++j) inverse[i][j] = inv[i][j];
    }
    return result;
}

long ZoridStatLinearAlgebra::SVD_Decompose(const double* const* A, long row, long col, double* const* u,
                                           double* const* s, double* const* vt, double* const* range,
                                           double* const* nullspace) const {
    if (row < 1 || col < 1) return 0;
    const dense::SingularSystem svd = dense::singularSystem(A, row, col);
    for (long i = 0; i < row; ++i)
        for (long j = 0; j < col; ++j) u[i][j] = svd.u[i][j];
    for (long i = 0; i < col; ++i) {
        s[i][0] = svd.w[i];
        for (long j = 0; j < col; ++j) vt[i][j] = svd.v[j][i];
    }
    const long rank = svd.rank();
    if (range) {
        const zoridMatrix<double> basis = svd.range();
        for (long i = 0; i < basis.nrows(); ++i)
            for (long j = 0; j < basis.ncols(); ++j) range[i][j] = basis[i][j];
    }
    if (nullspace) {
        const zoridMatrix<double> basis = svd.nullspace();
        for (long i = 0; i < basis.nrows(); ++i)
            for (long j = 0; j < basis.ncols(); ++j) nullspace[i][j] = basis[i][j];
    }
    return rank;
}

Matrix ZoridStatLinearAlgebra::LU_Solve(const double* const* A, const double* const* y, long row, long nrhs,
                                        long ldb) const {
    if (row < 1) return Matrix();
    const dense::LuFactors lu(A, row);
    const long columns = std::max(nrhs, 1L);
    zoridMatrix<double> B(row, columns, 0.0), X(row, columns);
    if (!y) {
        // No right-hand side: the zero solution.
    } else if (nrhs <= 1) {
        // One right-hand side: consecutive values of y's block, which may be a row or a column vector.
        const double* values = y[0];
        for (long i = 0; i < std::min(row, ldb); ++i) B[i][0] = values[i];
    } else {
        for (long i = 0; i < row; ++i)
            for (long k = 0; k < nrhs; ++k) B[i][k] = y[i][k];
    }
    lu.solve(B, X);
    Matrix result(row, columns);
    for (long i = 0; i < row; ++i)
        for (long k = 0; k < columns; ++k) result.set(i, k, X[i][k]);
    return result;
}

Matrix ZoridStatLinearAlgebra::QR_Solve(const double* const* A, const double* const* y, long row, long col,
                                        double* const* q, double* const* r) const {
    Matrix result(std::max(row, 0L), 1);
    if (row < 1 || col < 1) return result;
    if (row == col && row < dense::kLapackOrder) {
        const QRdcmp qr(copyBlock(A, row, row));
        if (y) {
            NumVector<double> b(row), t(row), x(row);
            for (long i = 0; i < row; ++i) b[i] = y[i][0];
            qr.qtmult(b, t);
            qr.rsolve(t, x);
            for (long i = 0; i < row; ++i) result.set(i, 0, x[i]);
        }
        if (q && r)
            for (long i = 0; i < row; ++i)
                for (long j = 0; j < row; ++j) {
                    q[i][j] = qr.qt[j][i];
                    r[i][j] = qr.r[i][j];
                }
        return result;
    }
    // A large square system in LAPACK with the square routine's signs; one that is not square: least
    // squares through the thin factorisation. The factors go straight to q and r when nothing is solved.
    if (!y) {
        if (row == col) squareQRInto(A, row, q, r);
        else householderQRInto(A, row, col, q, r);
        return result;
    }
    const ThinQR qr = row == col ? squareQR(A, row) : householderQR(A, row, col);
    std::vector<double> b(static_cast<std::size_t>(row));
    for (long i = 0; i < row; ++i) b[i] = y[i][0];
    const std::vector<double> x = qr.solve(b);
    for (long i = 0; i < col; ++i) result.set(i, 0, x[i]);
    if (q && r) {
        for (long i = 0; i < row; ++i)
            for (long j = 0; j < col; ++j) q[i][j] = qr.Q(i, j);
        for (long i = 0; i < col; ++i)
            for (long j = 0; j < col; ++j) r[i][j] = qr.R(i, j);
    }
    return result;
}

Matrix ZoridStatLinearAlgebra::cholesky_Solve(double* const* A, const double* const* y, long row,
                                              double* const* lowerTriangle) const {
    if (row < 1) return Matrix();
    dense::CholeskyFactors chol(A, row);
    Matrix result;
    if (y) {
        NumVector<double> b(row), x(row);
        for (long i = 0; i < row; ++i) b[i] = y[i][0];
        chol.solve(b, x);
        result.matrix(row, 1);
        for (long i = 0; i < row; ++i) result.set(i, 0, x[i]);
        if (lowerTriangle)
            for (long i = 0; i < row; ++i)
                for (long j = 0; j < row; ++j) lowerTriangle[i][j] = chol.lower()[i][j];
    }
    const zoridMatrix<double> inverse = chol.inverse();
    for (long i = 0; i < row; ++i)
        for (long j = 0; j < row; ++j) A[i][j] = inverse[i][j];
    return result;
}

Matrix ZoridStatLinearAlgebra::toeplitz_solve(const double* const* A, const double* const* y, long row,
                                              long col) const {
    Matrix result(std::max(row, 0L), std::max(col, 1L));
    if (row < 1) return result;
    NumVector<double> g(2 * row - 1), b(row), x(row);
    for (long k = 0; k < 2 * row - 1; ++k) g[k] = A[k][0];
    for (long i = 0; i < row; ++i) b[i] = y[i][0];
    toeplz(g, x, b);
    for (long i = 0; i < row; ++i) result.set(i, 0, x[i]);
    return result;
}

void ZoridStatLinearAlgebra::eigen_sym(const double* const* A, double* eigenval, double* const* eigenvect,
                                       long row) const {
    if (row < 1) return;
    dense::symmetricEigen(A, row, eigenval, eigenvect);
}

void ZoridStatLinearAlgebra::SVD_ols(const Matrix& y, const Matrix& X, Matrix& b, Matrix* vcv) const {
    const long T = X.getRowDimension(), k = X.getColumnDimension();
    if (T < 1 || k < 1) return;
    const zoridMatrix<double> x = copyMatrix(X);
    NumVector<double> values(T);
    for (long i = 0; i < T; ++i) values[i] = y.get(i, 0);
    const NumVector<double> sig(T, 1.0);
    Fitsvd fit(x, values, sig, identityBasis, kSvdOlsTolerance);
    fit.fit();
    for (long i = 0; i < k; ++i) b.set(i, 0, fit.a[i]);
    if (vcv)
        for (long i = 0; i < k; ++i)
            for (long j = 0; j < k; ++j) vcv->set(i, j, fit.covar[i][j]);
}

}  // namespace norvatek
