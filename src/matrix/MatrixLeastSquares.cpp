// Econometric family of Matrix: ordinary least squares (Cholesky solve of the packed normal equations,
// switching to QR when they are near singular; a regressor exactly collinear with those before it is left
// out, and X with fewer rows than columns goes to the singular value decomposition), its covariance,
// residuals and error variance, R-squared, and the multivariate and restricted fits.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <lapacke.h>

#include "matrix/DenseKernels.h"
#include "matrix/LimitedPivotQR.h"
#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "numerics/NumericsError.h"

namespace norvatek {

using family::appendf;
using family::isNull;
using family::newMatrix;
using family::setErr;
using family::vectorLength;

namespace {

constexpr double kDblEpsilon = 2.220446049250313e-16;


bool anyEmpty(std::initializer_list<const MatrixPtr*> list) {
    for (const MatrixPtr* M : list)
        if (isNull(*M)) return true;
    return false;
}

// Numerical rank of X from its own singular values (the library's default threshold). The rank of X'X
// would square X's condition: Longley's X (condition 4.6e9) has X'X of 2e19, beyond double precision.
long rankOf(const Matrix& X) {
    return dense::singularSystem(X.A(), X.getRowDimension(), X.getColumnDimension(), false).rank();
}

// The singular values of X that the SVD least squares keeps (those above kSvdOlsTolerance of the largest):
// the rank of the fit it makes.
long keptSingularValues(const Matrix& X) {
    const dense::SingularSystem svd = dense::singularSystem(X.A(), X.getRowDimension(), X.getColumnDimension(), false);
    const long n = std::min(X.getRowDimension(), X.getColumnDimension());
    long kept = 0;
    for (long j = 0; j < n; ++j)
        if (svd.w[j] > kSvdOlsTolerance * svd.w[0]) ++kept;
    return kept;
}

// Whether X is surely of full rank by the test on its own singular values, judged from the eigenvalues of
// X'X (packed by rows of its upper triangle). Forming X'X and its eigenvalues costs at most a few times
// T eps of the largest, so a smallest one above 1e-8 of the largest puts every singular value of X above
// about 1e-4 of the largest, far above the test's threshold (near 1e-13). Otherwise (Longley's X'X, for
// one) only X's own decomposition can tell.
bool surelyFullRank(const Matrix& packed, long k) {
    zoridMatrix<double> xtx(k, k);
    for (long i = 0, m = 0; i < k; ++i)
        for (long j = i; j < k; ++j, ++m) xtx[i][j] = xtx[j][i] = packed.get(m, 0);
    std::vector<double> values(static_cast<std::size_t>(k));
    try {
        dense::symmetricEigen(xtx.rows(), k, values.data(), nullptr);
    } catch (const NumericsError&) {
        return false;
    }
    const double largest = values[0], smallest = values[k - 1];
    return std::isfinite(largest) && largest > 0.0 && smallest > 1e-8 * largest;
}

}  // namespace

long Matrix::matrix_ols(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& vcv,
                        const MatrixPtr& uhat, double* s2) {
    if (anyEmpty({&y, &X, &b})) return matrixerr::kDataError;
    // Each regressor in units of a power of two near its largest value: every decision of the fit (the
    // near-zero diagonal of X'X, the rank of X, the singular values the SVD route keeps) is then the same
    // in any units of the regressors, where a regressor in units 1e14 apart from the others was taken for
    // a collinear one. The scaling is exact, so the Cholesky and QR solves give the same coefficients to
    // the bit, scaled back below.
    const long k = X->m_n;
    std::vector<double> unit(static_cast<std::size_t>(k), 1.0);
    bool scaled = false;
    for (long j = 0; j < k; ++j) {
        double largest = 0.0;
        for (long t = 0; t < X->m_m; ++t) largest = std::max(largest, std::fabs(X->get(t, j)));
        if (largest > 0.0 && std::isfinite(largest)) unit[static_cast<std::size_t>(j)] = std::exp2(-std::ilogb(largest));
        scaled = scaled || unit[static_cast<std::size_t>(j)] != 1.0;
    }
    if (!scaled) return olsInItsUnits(y, X, b, vcv, uhat, s2);
    auto Xs = matrix_copy(X);
    for (long t = 0; t < X->m_m; ++t)
        for (long j = 0; j < k; ++j) Xs->set(t, j, X->get(t, j) * unit[static_cast<std::size_t>(j)]);
    const long code = olsInItsUnits(y, Xs, b, vcv, uhat, s2);
    if (code != 0) return code;
    if (vectorLength(*b) == k)
        for (long j = 0; j < k; ++j) b->m_block[static_cast<std::size_t>(j)] *= unit[static_cast<std::size_t>(j)];
    if (vcv && vcv->m_m == k && vcv->m_n == k) {
        // A variance that no double holds (a regressor near 1e-200 beside a response near 1) is no
        // covariance: refused, with the coefficients, the residuals and s2 written.
        long beyond = -1;
        for (long i = 0; i < k; ++i)
            for (long j = 0; j < k; ++j) {
                const double v = vcv->get(i, j), scaledBack = v * unit[static_cast<std::size_t>(i)] * unit[static_cast<std::size_t>(j)];
                if (i == j && beyond < 0 && v != 0.0 && !(std::isfinite(scaledBack) && std::fabs(scaledBack) >= std::numeric_limits<double>::min()))
                    beyond = j;
                vcv->set(i, j, scaledBack);
            }
        if (beyond >= 0) {
            appendf(m_outputResults, matrixmsg::kOlsVarianceBeyondRange, beyond);
            return matrixerr::kDataError;
        }
    }
    return 0;
}

long Matrix::olsInItsUnits(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& vcv,
                           const MatrixPtr& uhat, double* s2) {
    const long T = X->m_m, k = X->m_n;
    if (T < k) return matrix_SVD_ols(y, X, b, vcv, uhat, s2);
    if (vectorLength(*b) != k || vectorLength(*y) != T) return matrixerr::kNonConformable;
    if (vcv && (vcv->m_m != k || vcv->m_n != k)) return matrixerr::kNonConformable;
    // A column exactly collinear with the columns before it is left out, and only that column: the fit is
    // that of the others. The singular values of X cannot tell which direction is aliased, and cutting them
    // at a share of the largest also cut the direction that tells a regressor counted from 1e6 from the
    // constant (the slope fell to 0).
    const std::vector<long> aliased = aliasedColumnsOf(*X);
    if (!aliased.empty()) return olsWithoutAliased(y, X, b, vcv, uhat, s2, aliased);
    long nasty = 0;
    const auto xpx = matrix_packed_XTX_new(X, &nasty);
    if (!xpx) return matrixerr::kOutOfMemory;
    if (!surelyFullRank(*xpx, k) && rankOf(*X) < k) return matrix_SVD_ols(y, X, b, vcv, uhat, s2);

    long code = 0;
    if (!nasty) code = matrix_multiply_mod(X, 1, y, 0, b, 0);
    if (vcv && code == 0) code = matrix_unvectorize_h(vcv, xpx);
    bool viaQR = false;
    if (code == 0) {
        if (!nasty) code = native_cholesky_decomp_solve(xpx, b);
        if (nasty || code == matrixerr::kSingular) {
            m_outputResults += "matrix_ols: switching to QR decomp\n";
            // The covariance then comes from the QR factor: (X'X)^-1 = R^-1 R^-T.
            code = matrix_QR_ols(y, X, b, nullptr, vcv, nullptr);
            viaQR = true;
        }
    }
    if (code != 0) return code;
    const double sigma2 = get_ols_error_variance(y, X, b, 0);
    if (s2) *s2 = sigma2;
    if (vcv) {
        if (viaQR) {
            if (s2) matrix_multiply_by_scalar(vcv, sigma2);
        } else {
            code = get_ols_vcv(vcv, s2);
        }
    }
    if (uhat) get_ols_uhat(y, X, b, uhat);
    return code;
}

long Matrix::olsWithoutAliased(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b,
                               const MatrixPtr& vcv, const MatrixPtr& uhat, double* s2,
                               const std::vector<long>& aliased) {
    const long T = X->m_m, k = X->m_n;
    std::vector<long> kept;
    for (long j = 0; j < k; ++j)
        if (std::find(aliased.begin(), aliased.end(), j) == aliased.end()) kept.push_back(j);
    for (const long j : aliased) appendf(m_outputResults, matrixmsg::kOlsAliasedColumn, j);
    const long r = static_cast<long>(kept.size());
    auto Xk = newMatrix(T, r), bk = newMatrix(r, 1);
    for (long t = 0; t < T; ++t)
        for (long c = 0; c < r; ++c) Xk->set(t, c, X->get(t, kept[static_cast<std::size_t>(c)]));
    const MatrixPtr vk = vcv ? newMatrix(r, r) : nullptr;
    const long code = r > 0 ? olsInItsUnits(y, Xk, bk, vk, uhat, s2) : 0;
    if (code != 0) return code;
    for (long j = 0; j < k; ++j) b->m_block[static_cast<std::size_t>(j)] = 0.0;
    if (r == 0) {  // every column aliased (zeros): nothing is fitted
        if (s2) *s2 = get_ols_error_variance(y, X, b, k);
        if (uhat) get_ols_uhat(y, X, b, uhat);
    }
    for (long c = 0; c < r; ++c)
        b->m_block[static_cast<std::size_t>(kept[static_cast<std::size_t>(c)])] =
            bk->m_block[static_cast<std::size_t>(c)];
    if (vcv) {
        for (long i = 0; i < k; ++i)
            for (long j = 0; j < k; ++j) vcv->set(i, j, 0.0);
        for (long a = 0; a < r; ++a)
            for (long c = 0; c < r; ++c)
                vcv->set(kept[static_cast<std::size_t>(a)], kept[static_cast<std::size_t>(c)], vk->get(a, c));
    }
    return 0;
}

MatrixPtr Matrix::matrix_packed_XTX_new(const MatrixPtr& X, long* nasty) {
    if (isNull(X)) return nullptr;
    const long k = X->m_n;
    // X'X through the product layer, then packed by rows of its upper triangle.
    auto full = newMatrix(k, k);
    matrix_multiply_self_transpose(X, 1, full, 0);
    auto packed = newMatrix(k * (k + 1) / 2, 1);
    long m = 0;
    for (long i = 0; i < k; ++i)
        for (long j = i; j < k; ++j) {
            const double x = full->get(i, j);
            if (i == j && x < kDblEpsilon && nasty) *nasty = 1;
            packed->set(m++, 0, x);
        }
    return packed;
}

double Matrix::get_ols_error_variance(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, long nr) {
    const long T = X->m_m, k = X->m_n;
    double ssr = 0.0;
    for (long t = 0; t < T; ++t) {
        double fit = 0.0;
        for (long j = 0; j < k; ++j) fit += X->get(t, j) * b->m_block[j];
        const double u = y->m_block[t] - fit;
        ssr += u * u;
    }
    return ssr / static_cast<double>(T - k + nr);
}

long Matrix::get_ols_vcv(const MatrixPtr& vcv, const double* s2) {
    if (invert_general_matrix(vcv) != 0) {
        m_outputResults += vcv->toString() + "\n ols_vcv inversion failed";
        return matrixerr::kNoText;
    }
    if (s2) matrix_multiply_by_scalar(vcv, *s2);
    return 0;
}

void Matrix::get_ols_uhat(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& uhat) {
    const long nb = vectorLength(*b);
    for (long i = 0; i < uhat->m_m; ++i) {
        double fit = 0.0;
        for (long j = 0; j < nb; ++j) fit += X->get(i, j) * b->m_block[j];
        uhat->set(i, 0, y->m_block[i] - fit);
    }
}

long Matrix::matrix_SVD_ols(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, const MatrixPtr& vcv,
                            const MatrixPtr& uhat, double* s2) {
    if (anyEmpty({&y, &X, &b})) return matrixerr::kDataError;
    if (X->m_n != b->m_m) return matrixerr::kNonConformable;
    const long T = X->m_m, k = X->m_n;
    Matrix unscaled(k, k);
    zoridStat().SVD_ols(*y, *X, *b, vcv ? &unscaled : nullptr);
    // The residual variance over the degrees of freedom of the fit made: T less the number of singular
    // values the solve keeps (above kSvdOlsTolerance of the largest), written with or without a covariance.
    const long rank = keptSingularValues(*X);
    double ssr = 0.0;
    for (long t = 0; t < T; ++t) {
        double fit = 0.0;
        for (long j = 0; j < k; ++j) fit += X->get(t, j) * b->get(j, 0);
        ssr += (y->m_block[t] - fit) * (y->m_block[t] - fit);
    }
    const double sigma2 = T > rank ? ssr / static_cast<double>(T - rank) : NADBL;
    if (s2) *s2 = sigma2;
    if (vcv) {
        vcv->m_block = unscaled.m_block;
        if (s2 && sigma2 != NADBL) matrix_multiply_by_scalar(vcv, sigma2);
    }
    if (uhat) get_ols_uhat(y, X, b, uhat);
    return 0;
}

long Matrix::matrix_QR_ols(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& B, const MatrixPtr& E,
                           const MatrixPtr& XTX, const MatrixPtr& Q) {
    if (anyEmpty({&Y, &X, &B})) return matrixerr::kDataError;
    const long T = X->m_m, k = X->m_n, g = Y->m_n;
    if (k != B->m_m || g != B->m_n || T != Y->m_m || (E && (E->m_m != T || E->m_n != g)))
        return matrixerr::kNonConformable;
    if (T < k) return matrixerr::kDegreesOfFreedom;
    auto q = matrix_copy(X);
    auto R = newMatrix(k, k);
    const long code = QR_OLS_work(q, R);
    if (code != 0) return code;
    auto G = newMatrix(k, g);
    matrix_multiply_mod(q, 1, Y, 0, G, 0);
    matrix_multiply_mod(R, 0, G, 0, B, 0);
    if (E) {
        matrix_copy_values(E, Y);
        matrix_multiply_mod(X, 0, B, 0, E, 4);
    }
    if (XTX) matrix_multiply_mod(R, 0, R, 1, XTX, 0);
    if (Q) matrix_grab_content(Q, q);
    return 0;
}

long Matrix::QR_OLS_work(const MatrixPtr& Q, const MatrixPtr& R) {
    long code = matrix_QR_decomp(Q, R);
    if (code != 0) return code;
    long failed = 0;
    const long rank = check_QR_rank(R, &failed, nullptr);
    if (failed) return failed;
    if (rank < R->m_m) return matrixerr::kSingular;
    invert_matrix(R);
    return 0;
}

double Matrix::matrix_r_squared(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& b, long* err) {
    if (anyEmpty({&y, &X, &b}) || y->m_m != X->m_m || b->m_m != X->m_n) {
        setErr(err, matrixerr::kNonConformable);
        return NADBL;
    }
    const double ybar = vector_mean(y);
    double ssr = 0.0, sst = 0.0;
    for (long t = 0; t < X->m_m; ++t) {
        double fit = 0.0;
        for (long j = 0; j < X->m_n; ++j) fit += X->get(t, j) * b->get(j, 0);
        ssr += (y->get(t, 0) - fit) * (y->get(t, 0) - fit);
        sst += (y->get(t, 0) - ybar) * (y->get(t, 0) - ybar);
    }
    // A constant y has no variation to explain.
    return sst > 0.0 ? 1.0 - ssr / sst : NADBL;
}

// ---- Multivariate and restricted fits ---------------------------------------------------------------------

long Matrix::multiOlsChecks(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& B, const MatrixPtr& E) {
    if (anyEmpty({&Y, &X, &B})) return matrixerr::kDataError;
    const long T = X->m_m, k = X->m_n, g = Y->m_n;
    if (B->m_m != k || B->m_n != g) {
        appendf(m_outputResults, "matrix_multi_ols: B is %ld x %ld, should be %ld x %ld\n", B->m_m, B->m_n, k, g);
        return matrixerr::kNonConformable;
    }
    if (Y->m_m != T) {
        appendf(m_outputResults, "matrix_multi_ols: Y has %ld rows, should have %ld\n", Y->m_m, T);
        return matrixerr::kNonConformable;
    }
    if (E && (E->m_m != T || E->m_n != g)) {
        appendf(m_outputResults, "matrix_multi_ols: E is %ld x %ld, should be %ld x %ld\n", E->m_m, E->m_n, T, g);
        return matrixerr::kNonConformable;
    }
    return T < k ? matrixerr::kDegreesOfFreedom : 0;
}

long Matrix::matrix_multi_ols(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& B, const MatrixPtr& E,
                              const MatrixPtr& XTX) {
    long code = multiOlsChecks(Y, X, B, E);
    if (code != 0) return code;
    // A rank-deficient X goes to the singular value decomposition.
    if (rankOf(*X) < X->m_n) return matrix_multi_SVD_ols(Y, X, B, E, XTX);
    auto xtx = matrix_XTX_new(X);
    matrix_multiply_mod(X, 1, Y, 0, B, 0);
    auto work = matrix_copy(xtx);
    code = cholesky_solve(work, B);
    if (code != 0) {
        m_outputResults += "matrix_multi_ols: switching to QR decomp\n";
        return matrix_QR_ols(Y, X, B, E, XTX, nullptr);
    }
    if (E) {
        matrix_copy_values(E, Y);
        matrix_multiply_mod(X, 0, B, 0, E, 4);
    }
    if (XTX) {
        matrix_copy_values(XTX, xtx);
        invert_symmetric_indef_matrix(XTX);
        matrix_mirror(XTX, 'L');
    }
    return 0;
}

long Matrix::matrix_multi_SVD_ols(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& B, const MatrixPtr& E,
                                  const MatrixPtr& XTX) {
    long code = multiOlsChecks(Y, X, B, E);
    if (code != 0) return code;
    const long k = X->m_n, g = Y->m_n;
    Matrix unscaled(k, k);
    for (long c = 0; c < g; ++c) {
        Matrix y(X->m_m, 1), b(k, 1);
        for (long t = 0; t < X->m_m; ++t) y.set(t, 0, Y->get(t, c));
        zoridStat().SVD_ols(y, *X, b, c == 0 ? &unscaled : nullptr);
        for (long j = 0; j < k; ++j) B->set(j, c, b.get(j, 0));
    }
    if (E) {
        matrix_copy_values(E, Y);
        matrix_multiply_mod(X, 0, B, 0, E, 4);
    }
    if (XTX && XTX->m_m == k && XTX->m_n == k) XTX->m_block = unscaled.m_block;
    return 0;
}

MatrixPtr Matrix::build_augmented_XTX(const MatrixPtr& X, const MatrixPtr& R, long* err) {
    if (isNull(X) || isNull(R) || R->m_n != X->m_n) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    const long k = X->m_n, r = R->m_m;
    auto W = newMatrix(k + r, k + r);
    auto xtx = matrix_XTX_new(X);
    matrix_inscribe_matrix(W, xtx, 0, 0, 0);
    matrix_inscribe_matrix(W, R, k, 0, 0);
    matrix_inscribe_matrix(W, R, 0, k, 1);
    return W;
}

void Matrix::matrix_dgglsse(const MatrixPtr& B, const MatrixPtr& C, const MatrixPtr& D, const MatrixPtr& sol) {
    // min |c - A x| subject to B x = d, with A = B here the regressors (m x k) and the constraints C (r x k).
    const long m = B->m_m, k = B->m_n, r = C->m_m;
    std::vector<double> a = B->m_block, cons = C->m_block, c = sol->m_block, d = D->m_block, x(k);
    LAPACKE_dgglse(LAPACK_ROW_MAJOR, static_cast<lapack_int>(m), static_cast<lapack_int>(k),
                   static_cast<lapack_int>(r), a.data(), static_cast<lapack_int>(k), cons.data(),
                   static_cast<lapack_int>(k), c.data(), d.data(), x.data());
    sol->matrix(k, 1, 0.0);
    sol->m_block = x;
}

long Matrix::matrix_gglse(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& R, const MatrixPtr& q,
                          const MatrixPtr& b) {
    if (anyEmpty({&y, &X, &R, &b})) return matrixerr::kDataError;
    const long k = X->m_n, r = R->m_m;
    if (R->m_n != k || y->m_m != X->m_m || r > k || X->m_m + r < k) return matrixerr::kNonConformable;
    auto d = q ? matrix_copy(q) : newMatrix(r, 1);
    auto sol = matrix_copy(y);
    matrix_dgglsse(matrix_copy(X), matrix_copy(R), d, sol);
    for (long j = 0; j < k; ++j) b->m_block[j] = sol->get(j, 0);
    return 0;
}

std::vector<double> Matrix::get_exact_list(const MatrixPtr& R) {
    std::vector<double> list;
    if (isNull(R)) return list;
    for (long i = 0; i < R->m_m; ++i) {
        long nonzero = 0, column = -1;
        for (long j = 0; j < R->m_n; ++j)
            if (R->get(i, j) != 0.0) {
                ++nonzero;
                column = j;
            }
        if (nonzero == 1) list.push_back(static_cast<double>(column));
    }
    return list;
}

long Matrix::matrix_restricted_ols(const MatrixPtr& y, const MatrixPtr& X, const MatrixPtr& R, const MatrixPtr& q,
                                   const MatrixPtr& b, const MatrixPtr& vcv, const MatrixPtr& uhat, double* s2) {
    if (anyEmpty({&y, &X, &R, &b})) return matrixerr::kDataError;
    const long k = X->m_n, r = R->m_m;
    if (b->m_m != k) {
        appendf(m_outputResults, "matrix_restricted_ols: b should be a %ld-vector\n", k);
        return matrixerr::kNonConformable;
    }
    long code = 0;
    MatrixPtr W = vcv ? build_augmented_XTX(X, R, &code) : nullptr;
    if (code != 0) return code;
    code = matrix_gglse(y, X, R, q, b);
    if (code != 0) return code;
    const double sigma2 = get_ols_error_variance(y, X, b, r);
    if (s2) *s2 = sigma2;
    if (vcv) {
        code = get_ols_vcv(W, &sigma2);
        if (code != 0) return code;
        for (long i = 0; i < k; ++i)
            for (long j = 0; j < k; ++j) vcv->set(i, j, W->get(i, j));
        for (double fixed : get_exact_list(R)) {
            const long c = static_cast<long>(fixed);
            for (long j = 0; j < k; ++j) {
                vcv->set(c, j, 0.0);
                vcv->set(j, c, 0.0);
            }
        }
    }
    if (uhat) get_ols_uhat(y, X, b, uhat);
    return 0;
}

long Matrix::matrix_restricted_multi_ols(const MatrixPtr& Y, const MatrixPtr& X, const MatrixPtr& R,
                                         const MatrixPtr& q, const MatrixPtr& B, const MatrixPtr& U,
                                         const MatrixPtr& W) {
    if (anyEmpty({&Y, &X, &R, &B})) return matrixerr::kDataError;
    const long T = X->m_m, k = X->m_n, g = Y->m_n, r = R->m_m, gk = g * k;
    if (Y->m_m != T || B->m_m != k || B->m_n != g || R->m_n != gk || (q && q->m_m != r))
        return matrixerr::kNonConformable;
    // [[I_g (x) X'X, R'], [R, 0]] (vec B, lambda) = (vec X'Y, q).
    auto xtx = matrix_XTX_new(X);
    auto xty = newMatrix(k, g);
    matrix_multiply_mod(X, 1, Y, 0, xty, 0);
    auto S = newMatrix(gk + r, gk + r), rhs = newMatrix(gk + r, 1);
    for (long c = 0; c < g; ++c) {
        matrix_inscribe_matrix(S, xtx, c * k, c * k, 0);
        for (long j = 0; j < k; ++j) rhs->set(c * k + j, 0, xty->get(j, c));
    }
    matrix_inscribe_matrix(S, R, gk, 0, 0);
    matrix_inscribe_matrix(S, R, 0, gk, 1);
    for (long i = 0; q && i < r; ++i) rhs->set(gk + i, 0, q->get(i, 0));
    auto Sinv = W ? matrix_copy(S) : nullptr;
    const long code = LU_solve(S, rhs);
    if (code != 0) return code;
    for (long c = 0; c < g; ++c)
        for (long j = 0; j < k; ++j) B->set(j, c, rhs->get(c * k + j, 0));
    if (U) {
        matrix_copy_values(U, Y);
        matrix_multiply_mod(X, 0, B, 0, U, 4);
    }
    if (W) {
        invert_general_matrix(Sinv);
        W->matrix(gk, gk, 0.0);
        for (long i = 0; i < gk; ++i)
            for (long j = 0; j < gk; ++j) W->set(i, j, Sinv->get(i, j));
    }
    return 0;
}

}  // namespace norvatek
