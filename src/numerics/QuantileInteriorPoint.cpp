// The Frisch-Newton interior-point solver of the quantile-regression dual, its normal-equation solve and
// the reference-style rank-one update and positive-definite solve it uses.

#include "numerics/QuantileKernels.h"

#include "numerics/FitLib.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include <cblas.h>
#include <lapacke.h>
#include <fmt/printf.h>

#include "platform/Log.h"

namespace norvatek {

namespace {

bool upper_or_lower(const char* uplo) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(uplo ? uplo[0] : ' ')));
    return c == 'U' || c == 'L';
}
bool is_upper(const char* uplo) { return std::toupper(static_cast<unsigned char>(uplo[0])) == 'U'; }

// y = A x (A: p runs of n values) and x = A' y.
void times(std::int64_t n, std::int64_t p, const double* a, const double* x, double* y) {
    for (std::int64_t i = 0; i < p; ++i) {
        double s = 0;
        for (std::int64_t j = 0; j < n; ++j) s += a[i * n + j] * x[j];
        y[i] = s;
    }
}
void times_transposed(std::int64_t n, std::int64_t p, const double* a, const double* y, double* x) {
    for (std::int64_t j = 0; j < n; ++j) x[j] = 0;
    for (std::int64_t i = 0; i < p; ++i)
        for (std::int64_t j = 0; j < n; ++j) x[j] += a[i * n + j] * y[i];
}
double dot(std::int64_t n, const double* x, const double* y) {
    double s = 0;
    for (std::int64_t i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
}

}  // namespace

void XERBLA(const char* routine, std::int64_t parameter) {
    platform::logError("{}", fmt::sprintf("\nXERBLA - Fatal error!\n  On entry to routine %s\n  input parameter number "
                                          "%ld had an illegal value.\n",
                                          routine, static_cast<long>(parameter)));
}

double DMACH(int job) {
    double eps = 1;
    while (1 + eps / 2 > 1) eps /= 2;
    if (job == 1) return eps;
    double s = 1, last = 1;
    while (s != 0) {
        last = s;
        s /= 16;
    }
    const double tiny = 100 * last / eps;
    if (job == 2) return tiny;
    if (job == 3) return 1 / tiny;
    platform::logError("{}", fmt::sprintf("\nDMACH - Fatal error!\n  Illegal input value of JOB = %d\n", job));
    return 0;
}

void DSYR(const char* uplo, std::int64_t n, double alpha, const double* x, std::int64_t incx, double* a,
          std::int64_t lda) {
    std::int64_t bad = 0;
    if (!upper_or_lower(uplo))
        bad = 1;
    else if (n < 0)
        bad = 2;
    else if (incx == 0)
        bad = 5;
    else if (lda < std::max<std::int64_t>(1, n))
        bad = 7;
    if (bad) {
        XERBLA("DSYR  ", bad);
        return;
    }
    if (n == 0 || alpha == 0) return;
    cblas_dsyr(CblasColMajor, is_upper(uplo) ? CblasUpper : CblasLower, static_cast<int>(n), alpha, x,
               static_cast<int>(incx), a, static_cast<int>(lda));
}

void DPOSV(const char* uplo, std::int64_t n, std::int64_t nrhs, double* a, std::int64_t lda, double* b,
           std::int64_t ldb, std::int64_t* info) {
    *info = 0;
    if (!upper_or_lower(uplo))
        *info = -1;
    else if (n < 0)
        *info = -2;
    else if (nrhs < 0)
        *info = -3;
    else if (lda < std::max<std::int64_t>(1, n))
        *info = -5;
    else if (ldb < std::max<std::int64_t>(1, n))
        *info = -7;
    if (*info) {
        XERBLA("DPOSV ", -*info);
        return;
    }
    if (n == 0) return;
    *info = LAPACKE_dposv(LAPACK_COL_MAJOR, is_upper(uplo) ? 'U' : 'L', static_cast<lapack_int>(n),
                          static_cast<lapack_int>(nrhs), a, static_cast<lapack_int>(lda), b,
                          static_cast<lapack_int>(ldb));
}

int FitLib::stepy(std::int64_t n, std::int64_t p, const double* a, const double* d, double* b, double* ada,
                  std::int64_t* info) {
    auto form = [&] {
        std::fill(ada, ada + p * p, 0.0);
        for (std::int64_t j = 0; j < n; ++j) DSYR("U", p, d[j], a + j, n, ada, p);
    };
    form();
    std::vector<double> rhs(b, b + p);
    DPOSV("U", p, 1, ada, p, b, p, info);
    if (*info == 0) return 0;
    platform::logWarning("{}", fmt::sprintf("stepy: dposv gave info = %ld\n", static_cast<long>(*info)));
    // The failed factorisation destroyed ada: form it again and solve by LU.
    form();
    for (std::int64_t i = 0; i < p; ++i)
        for (std::int64_t j = 0; j < i; ++j) ada[j * p + i] = ada[i * p + j];
    std::vector<double> full(ada, ada + p * p);
    std::vector<lapack_int> piv(static_cast<std::size_t>(p));
    std::copy(rhs.begin(), rhs.end(), b);
    const lapack_int err = LAPACKE_dgesv(LAPACK_COL_MAJOR, static_cast<lapack_int>(p), 1, full.data(),
                                         static_cast<lapack_int>(p), piv.data(), b, static_cast<lapack_int>(p));
    if (err != 0) {
        appendFormat("stepy: LU_solve: err = %ld\n", static_cast<long>(err));
        return static_cast<int>(err);
    }
    return 0;
}

// The Frisch-Newton iteration (vectors as in rqfnb's split of the work arrays).
int FitLib::lpfnb(std::int64_t n, std::int64_t p, const double* a, const double* c, const double* b, double* d,
                  double* u, double beta, double eps, double* x, double* s, double* y, double* z, double* w,
                  double* dx, double* ds, double* dy, double* dz, double* dw, double* dr, double* rhs, double* ada,
                  std::int64_t* nit, std::int64_t* info) {
    constexpr std::int64_t maxit = 50;
    constexpr double big = 1.0e20;
    nit[0] = 0;
    nit[1] = 0;
    nit[2] = n;
    times(n, p, a, c, y);
    std::fill(d, d + n, 1.0);
    if (const int err = stepy(n, p, a, d, y, ada, info)) return err;
    times_transposed(n, p, a, y, s);
    for (std::int64_t i = 0; i < n; ++i) {
        s[i] = c[i] - s[i];
        if (std::fabs(s[i]) < eps) {
            z[i] = std::max(s[i], 0.0) + eps;
            w[i] = std::max(-s[i], 0.0) + eps;
        } else {
            z[i] = std::max(s[i], 0.0);
            w[i] = std::max(-s[i], 0.0);
        }
        s[i] = u[i] - x[i];
    }
    double gap = dot(n, z, x) + dot(n, w, s);
    // The longest steps that keep x, s (primal) and z, w (dual) non-negative.
    auto bound = [&](std::int64_t i, double& deltap, double& deltad) {
        if (dx[i] < 0) deltap = std::min(deltap, -x[i] / dx[i]);
        if (ds[i] < 0) deltap = std::min(deltap, -s[i] / ds[i]);
        if (dz[i] < 0) deltad = std::min(deltad, -z[i] / dz[i]);
        if (dw[i] < 0) deltad = std::min(deltad, -w[i] / dw[i]);
    };
    std::vector<double> Adz(static_cast<std::size_t>(p)), Ax(static_cast<std::size_t>(p));
    while (gap > eps && nit[0] < maxit) {
        ++nit[0];
        for (std::int64_t i = 0; i < n; ++i) {
            d[i] = 1 / (z[i] / x[i] + w[i] / s[i]);
            ds[i] = z[i] - w[i];
            dz[i] = d[i] * ds[i];
        }
        times(n, p, a, x, Ax.data());
        times(n, p, a, dz, Adz.data());
        for (std::int64_t k = 0; k < p; ++k) {
            dy[k] = b[k] - Ax[static_cast<std::size_t>(k)] + Adz[static_cast<std::size_t>(k)];
            rhs[k] = dy[k];
        }
        if (const int err = stepy(n, p, a, d, dy, ada, info)) return err;
        times_transposed(n, p, a, dy, dx);
        double deltap = big, deltad = big;
        for (std::int64_t i = 0; i < n; ++i) {
            ds[i] = dx[i] - ds[i];
            dx[i] = d[i] * ds[i];
            ds[i] = -dx[i];
            dz[i] = -z[i] * (dx[i] / x[i] + 1);
            dw[i] = -w[i] * (ds[i] / s[i] + 1);
            bound(i, deltap, deltad);
        }
        deltap = std::min(beta * deltap, 1.0);
        deltad = std::min(beta * deltad, 1.0);
        if (std::min(deltap, deltad) < 1) {
            ++nit[1];
            double mu = dot(n, x, z) + dot(n, s, w);
            const double g = mu + deltap * dot(n, dx, z) + deltad * dot(n, dz, x) +
                             deltap * deltad * dot(n, dz, dx) + deltap * dot(n, ds, w) + deltad * dot(n, dw, s) +
                             deltap * deltad * dot(n, ds, dw);
            mu = mu * std::pow(g / mu, 3) / (2.0 * static_cast<double>(n));
            for (std::int64_t i = 0; i < n; ++i)
                dr[i] = d[i] * (mu * (1 / s[i] - 1 / x[i]) + dx[i] * dz[i] / x[i] - ds[i] * dw[i] / s[i]);
            std::swap_ranges(rhs, rhs + p, dy);
            times(n, p, a, dr, Adz.data());
            for (std::int64_t k = 0; k < p; ++k) dy[k] += Adz[static_cast<std::size_t>(k)];
            const lapack_int status = LAPACKE_dpotrs(LAPACK_COL_MAJOR, 'U', static_cast<lapack_int>(p), 1, ada,
                                                     static_cast<lapack_int>(p), dy, static_cast<lapack_int>(p));
            if (status != 0) appendFormat("lpfnb: dpotrs_ gave info = %ld\n", static_cast<long>(status));
            times_transposed(n, p, a, dy, u);
            deltap = deltad = big;
            for (std::int64_t i = 0; i < n; ++i) {
                const double dxdz = dx[i] * dz[i], dsdw = ds[i] * dw[i];
                dx[i] = d[i] * (u[i] - z[i] + w[i]) - dr[i];
                ds[i] = -dx[i];
                dz[i] = -z[i] + (mu - z[i] * dx[i] - dxdz) / x[i];
                dw[i] = -w[i] + (mu - w[i] * ds[i] - dsdw) / s[i];
                bound(i, deltap, deltad);
            }
            deltap = std::min(beta * deltap, 1.0);
            deltad = std::min(beta * deltad, 1.0);
        }
        for (std::int64_t i = 0; i < n; ++i) {
            x[i] += deltap * dx[i];
            s[i] += deltap * ds[i];
            z[i] += deltad * dz[i];
            w[i] += deltad * dw[i];
        }
        for (std::int64_t k = 0; k < p; ++k) y[k] += deltad * dy[k];
        gap = dot(n, z, x) + dot(n, w, s);
    }
    for (std::int64_t i = 0; i < n; ++i) z[i] -= w[i];
    std::swap_ranges(z, z + n, x);
    // Stopping at the iteration limit with the gap still open is not an optimum.
    return gap > eps ? RQFN_NO_CONVERGENCE : 0;
}

int FitLib::rqfnb(std::int64_t n, std::int64_t p, const double* a, const double* y, const double* rhs, double* d,
                  double* u, double beta, double eps, double* wn, double* wp, std::int64_t* nit, std::int64_t* info) {
    double* x = wn;
    double* s = wn + n;
    double* z = wn + 2 * n;
    double* w = wn + 3 * n;
    double* dx = wn + 4 * n;
    double* ds = wn + 5 * n;
    double* dz = wn + 6 * n;
    double* dw = wn + 7 * n;
    double* dr = wn + 8 * n;
    double* yv = wp;
    double* dy = wp + p;
    double* work = wp + 2 * p;
    double* ada = wp + 3 * p;
    return lpfnb(n, p, a, y, rhs, d, u, beta, eps, x, s, yv, z, w, dx, ds, dy, dz, dw, dr, work, ada, nit, info);
}

}  // namespace norvatek
