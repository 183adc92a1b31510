// Econometric family of Matrix: Gauss quadrature rules by the Golub-Welsch method (Hermite for the
// standard normal density, Legendre on an interval, Laguerre), the covariogram of a data matrix, the
// simulation of a vector autoregression and principal-component scores.
//
// Golub and Welsch (1969), Calculation of Gauss quadrature rules: the nodes of the rule of order n are the
// eigenvalues of the symmetric tridiagonal Jacobi matrix of the weight function's orthogonal polynomials,
// and each weight is mu0 times the squared first component of the normalised eigenvector. The eigenvalues
// come from implicit QL iterations with shifts that carry only the first row of the eigenvector matrix.

#include <cerrno>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "matrix/Matrix.h"
#include "matrix/MatrixFamilySupport.h"
#include "matrix/Messages.h"
#include "platform/Log.h"

namespace norvatek {

using family::isNull;
using family::newMatrix;
using family::setErr;

namespace {

constexpr double kMachineEpsilon = 2.220446049250313e-16;
constexpr double kSqrtPi = 1.7724538509055159;
constexpr long kJacobiIterations = 30;

}  // namespace

// ---- Quadrature rules ------------------------------------------------------------------------------------------

double Matrix::make_jacobi(long n, int kind, std::span<double> d, std::span<double> e) {
    if (kind < kGaussHermite || kind > kGaussLaguerre) return 0.0;
    for (long i = 0; i < n; ++i) {
        const double b = static_cast<double>(i + 1);
        switch (kind) {
            case kGaussHermite:
                d[i] = 0.0;
                e[i] = std::sqrt(b / 2.0);
                break;
            case kGaussLegendre:
                d[i] = 0.0;
                e[i] = std::sqrt(b * b / (4.0 * b * b - 1.0));
                break;
            default:
                d[i] = 2.0 * i + 1.0;
                e[i] = b;
        }
    }
    return kind == kGaussHermite ? kSqrtPi : kind == kGaussLegendre ? 2.0 : 1.0;
}

long Matrix::diag_jacobi(long n, std::span<double> d, std::span<double> e, std::span<double> z) {
    if (n == 1) return 0;
    e[n - 1] = 0.0;
    errno = 0;
    // l and m count from 1 as in the published iteration; d, e and z are indexed from 0.
    for (long l = 1; l <= n; ++l) {
        for (long iter = 0;; ++iter) {
            long m = l;
            for (; m < n; ++m)
                if (std::fabs(e[m - 1]) <= kMachineEpsilon * (std::fabs(d[m - 1]) + std::fabs(d[m]))) break;
            if (m == l) break;
            if (iter == kJacobiIterations) {
                platform::logWarning("diag_jacobi: iteration limit exceeded");
                return matrixerr::kNotConverged;
            }
            double p = d[l - 1];
            double g = (d[l] - p) / (2.0 * e[l - 1]);
            double r = std::sqrt(g * g + 1.0);
            g = d[m - 1] - p + e[l - 1] / (g + (g < 0.0 ? -r : r));
            double s = 1.0, c = 1.0;
            p = 0.0;
            for (long i = m - 1; i >= l; --i) {
                const double f = s * e[i - 1], b = c * e[i - 1];
                if (std::fabs(g) <= std::fabs(f)) {
                    c = g / f;
                    r = std::sqrt(c * c + 1.0);
                    e[i] = f * r;
                    s = 1.0 / r;
                    c *= s;
                } else {
                    s = f / g;
                    r = std::sqrt(s * s + 1.0);
                    e[i] = g * r;
                    c = 1.0 / r;
                    s *= c;
                }
                g = d[i] - p;
                r = (d[i - 1] - g) * s + 2.0 * c * b;
                p = s * r;
                d[i] = g + p;
                g = c * r - b;
                const double zi = z[i];
                z[i] = s * z[i - 1] + c * zi;
                z[i - 1] = c * z[i - 1] - s * zi;
            }
            d[l - 1] -= p;
            e[l - 1] = g;
            e[m - 1] = 0.0;
        }
    }
    // Ascending order by selection, the first of equal values first.
    for (long i = 0; i < n - 1; ++i) {
        long k = i;
        for (long j = i + 1; j < n; ++j)
            if (d[j] < d[k]) k = j;
        if (k != i) {
            std::swap(d[i], d[k]);
            std::swap(z[i], z[k]);
        }
    }
    if (errno != 0) {
        errno = 0;
        return matrixerr::kNotANumber;
    }
    return 0;
}

long Matrix::gauss_quad_basic(long n, int kind, std::span<double> x, std::span<double> w) {
    std::vector<double> e(static_cast<std::size_t>(n));
    const double mu0 = make_jacobi(n, kind, x, e);
    std::fill(w.begin(), w.begin() + n, 0.0);
    w[0] = std::sqrt(mu0);
    const long code = diag_jacobi(n, x, e, w);
    if (code == 0)
        for (long i = 0; i < n; ++i) w[i] *= w[i];
    return code;
}

long Matrix::legendre_scale(long n, std::span<double> x, std::span<double> w, double a, double b) {
    if (std::fabs(b - a) <= kMachineEpsilon) {
        platform::logWarning("legendre: |b - a| too small");
        return matrixerr::kDataError;
    }
    for (long i = 0; i < n; ++i) {
        x[i] = x[i] * (b - a) / 2.0 + (a + b) / 2.0;
        w[i] = w[i] * (b - a) / 2.0;
    }
    return 0;
}

void Matrix::hermite_scale(long n, std::span<double> x, std::span<double> w, double mu, double sigma) {
    for (long i = 0; i < n; ++i) {
        x[i] = sigma * std::numbers::sqrt2 * x[i] + mu;
        w[i] /= kSqrtPi;
    }
}

MatrixPtr Matrix::quadrule_matrix_new(long n, int method, double a, double b, long* err) {
    if (method < kGaussHermite || method > kGaussLaguerre || n < 0) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    if (n == 0) return null_matrix_new();
    std::vector<double> x(static_cast<std::size_t>(n), 0.0), w(static_cast<std::size_t>(n), 0.0);
    long code = gauss_quad_basic(n, method, x, w);
    if (code == 0) {
        if (method == kGaussHermite) {
            hermite_scale(n, x, w, 0.0, 1.0);
        } else if (method == kGaussLegendre) {
            const bool standard = (a == NADBL && b == NADBL) || (a == -1.0 && b == 1.0);
            if (!standard) code = legendre_scale(n, x, w, a, b);
        }
    }
    if (code != 0) {
        setErr(err, code);
        return nullptr;
    }
    auto rule = newMatrix(n, 2);
    for (long i = 0; i < n; ++i) {
        rule->set(i, 0, x[i]);
        rule->set(i, 1, w[i]);
    }
    return rule;
}

MatrixPtr Matrix::gauss_hermite_matrix_new(long n, long* err) {
    return quadrule_matrix_new(n, kGaussHermite, 0.0, 1.0, err);
}

// ---- Covariogram -----------------------------------------------------------------------------------------------

void Matrix::xtxlag(const MatrixPtr& dest, const MatrixPtr& X, long n, long t, long lag) {
    for (long a = 0; a < n; ++a) {
        const double xa = X->get(t, a);
        for (long b = 0; b < n; ++b) dest->set(a, b, xa * X->get(t - lag, b));
    }
}

MatrixPtr Matrix::matrix_covariogram(const MatrixPtr& X, const MatrixPtr& u, const MatrixPtr& w, long p, long* err) {
    if (isNull(X)) return nullptr;
    const long T = X->m_m, k = X->m_n;
    if ((u && u->m_m != T) || p < 0 || p > T || (w && w->m_m != p + 1)) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    auto V = newMatrix(k, k), G = newMatrix(k, k), Xi = newMatrix(k, k);
    for (long j = 0; j <= p; ++j) {
        matrix_zero(G);
        for (long t = j; t < T; ++t) {
            xtxlag(Xi, X, k, t, j);
            if (u) matrix_multiply_by_scalar(Xi, u->m_block[t] * u->m_block[t - j]);
            matrix_add_to(G, Xi);
        }
        if (j > 0) matrix_add_self_transpose(G);
        if (w) matrix_multiply_by_scalar(G, w->m_block[j]);
        matrix_add_to(V, G);
    }
    return V;
}

// ---- Vector autoregression -------------------------------------------------------------------------------------

MatrixPtr Matrix::reorder_A(const MatrixPtr& A, long n, long np, long* err) {
    if (isNull(A) || n < 1 || A->m_m != n || A->m_n != np || np % n != 0) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    // Blocks A_1 ... A_p side by side become A_p', ..., A_1' stacked, so that the lagged rows in time
    // order x_{t-p}', ..., x_{t-1}' times the result give the sum of A_i x_{t-i}.
    const long p = np / n;
    auto B = newMatrix(np, n);
    for (long i = 0; i < p; ++i)
        for (long r = 0; r < n; ++r)
            for (long c = 0; c < n; ++c) B->set((p - 1 - i) * n + c, r, A->get(r, i * n + c));
    return B;
}

MatrixPtr Matrix::matrix_varsimul(const MatrixPtr& A, const MatrixPtr& U, const MatrixPtr& x0, long* err) {
    if (isNull(A) || isNull(U) || isNull(x0)) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const long n = A->m_m, p = x0->m_m, T = U->m_m;
    if (A->m_n != n * p || U->m_n != n || x0->m_n != n) {
        setErr(err, matrixerr::kNonConformable);
        return nullptr;
    }
    const auto B = reorder_A(A, n, n * p, err);
    if (!B) return nullptr;
    auto X = newMatrix(p + T, n);
    std::copy(x0->m_block.begin(), x0->m_block.end(), X->m_block.begin());
    for (long t = p; t < p + T; ++t) {
        // The p rows before t are contiguous in the block: the stacked lagged row.
        const double* lagged = X->m_block.data() + (t - p) * n;
        for (long c = 0; c < n; ++c) {
            double s = U->get(t - p, c);
            for (long r = 0; r < n * p; ++r) s += lagged[r] * B->get(r, c);
            X->set(t, c, s);
        }
    }
    if (U->m_t1 > p) {
        X->m_t1 = U->m_t1 - p;
        X->m_t2 = U->m_t1 + T - 1;
    }
    setErr(err, 0);
    return X;
}

// ---- Principal components --------------------------------------------------------------------------------------

MatrixPtr Matrix::matrix_pca(const MatrixPtr& X, long p, int opt, long* err) {
    if (isNull(X) || p < 1 || p > X->m_n) {
        setErr(err, matrixerr::kDataError);
        return nullptr;
    }
    const long T = X->m_m, m = X->m_n;
    if (m == 1) return std::make_shared<Matrix>(*X);
    auto xbar = std::make_shared<Matrix>(), ssx = std::make_shared<Matrix>();
    long code = 0;
    const bool covariance = (opt & kPcaCovariance) != 0;
    auto C = real_covariance_matrix(X, covariance ? 0 : 1, xbar, ssx, &code);
    if (code == 0) symmetric_matrix_eigenvals(C, 1, &code);
    if (code != 0) {
        setErr(err, code);
        return nullptr;
    }
    // Components by descending eigenvalue (the eigenvectors come in ascending order); each variable
    // centred by its mean and, for the correlation form, scaled by its standard deviation (divisor T - 1).
    std::vector<double> scale(static_cast<std::size_t>(m), 1.0);
    if (!covariance)
        for (long i = 0; i < m; ++i) {
            const double sd = std::sqrt(ssx->get(i, 0) / static_cast<double>(T - 1));
            scale[i] = sd > 0.0 ? 1.0 / sd : 0.0;
        }
    auto scores = newMatrix(T, p);
    std::vector<double> z(static_cast<std::size_t>(m));
    for (long t = 0; t < T; ++t) {
        for (long i = 0; i < m; ++i) z[i] = (X->get(t, i) - xbar->get(i, 0)) * scale[i];
        for (long j = 0; j < p; ++j) {
            double s = 0.0;
            for (long i = 0; i < m; ++i) s += C->get(i, m - 1 - j) * z[i];
            scores->set(t, j, s);
        }
    }
    return scores;
}

}  // namespace norvatek
