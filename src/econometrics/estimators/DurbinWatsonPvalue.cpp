// The exact p-value of the Durbin-Watson statistic: the eigenvalues of its quadratic form under the
// regression's residual projection, fed to Imhof's numerical inversion of the characteristic function of a
// weighted sum of chi-square(1) variables.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/printf.h>
#include <cblas.h>
#include <lapacke.h>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/EstimatorHelpers.h"
#include "econometrics/estimators/VozazovStat_DIZO_bfgs.h"
#include "econometrics/estimators/VozazovStat_DIZO_qrregress.h"

namespace norvatek {

using estimator_pieces::at;

double VozazovStat_DIZO_qrregress::vecsum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

int VozazovStat_DIZO_qrregress::imhof_get_eigenvals(const std::vector<double>& m, std::int64_t n,
                                                    std::vector<double>& lambda) {
    std::vector<double> a = m;
    lambda.assign(at(n), 0.0);
    // Symmetric forms only (a quadratic form's matrix can always be taken symmetric): the lower triangle.
    const lapack_int info = LAPACKE_dsyev(LAPACK_ROW_MAJOR, 'N', 'L', static_cast<lapack_int>(n), a.data(),
                                          static_cast<lapack_int>(n), lambda.data());
    return info == 0 ? 0 : 45;
}

double VozazovStat_DIZO_qrregress::imhof_bound(const std::vector<double>& lambda, int* err) {
    std::int64_t m = 0;
    double s = 0;
    for (double l : lambda)
        if (std::fabs(l) > 1e-4) {
            ++m;
            s += std::log(std::fabs(l));
        }
    if (lambda.empty() || m == 0) {
        *outputResults += "imhof_bound: got no non-zero eigenvalues\n";
        *err = 2;
        return NA;
    }
    const double h = static_cast<double>(m) / 2;
    const double bound = std::exp(-(std::log(std::numbers::pi * h) + s / 2 - 9.210340371976182) / h) + 5 / h;
    if (bound < 0) {
        *outputResults += "imhof_bound: got negative result\n";
        *err = 2;
        return NA;
    }
    return bound;
}

double VozazovStat_DIZO_qrregress::imhof_f(double u, const std::vector<double>& lambda, double x) {
    if (u == 0) return (vecsum(lambda) - x) / 2;
    double theta = -x * u, r = 0;
    for (double l : lambda) {
        theta += std::atan(l * u);
        r += std::log(1 + (l * u) * (l * u));
    }
    return std::sin(theta / 2) / (u * std::exp(r / 4));
}

double VozazovStat_DIZO_qrregress::imhof_integral(double x, const std::vector<double>& lambda, double bound, int* err) {
    double base = imhof_f(0, lambda, x) + imhof_f(bound, lambda, x), I0 = 0, I = 0;
    std::int64_t n = 2;
    for (;;) {
        const double step = bound / static_cast<double>(n);
        double s = 0;
        for (std::int64_t j = 1; j <= n; j += 2) s += imhof_f(static_cast<double>(j) * step, lambda, x);
        I = (base + 4 * s) * step;
        if (n > 8 && std::fabs(I - I0) < 3 * std::numbers::pi * 1e-4) break;
        base += 2 * s;
        I0 = I;
        n *= 2;
        if (n >= 2048) break;
    }
    double p = 0.5 - I / (3 * std::numbers::pi);
    if (p > -1e-14 && p < 0) p = 0;
    if (p <= -1e-14) {
        *outputResults += fmt::sprintf("n = %ld, Imhof integral gave negative value %g\n", n, p);
        *outputResults += "Imhof integral gave negative value";
        *err = 2;
        return NA;
    }
    return p;
}

double VozazovStat_DIZO_qrregress::imhof(const std::vector<double>& m, std::int64_t rows, std::int64_t cols, double x,
                                         int* err) {
    *err = 0;
    std::vector<double> lambda;
    if (cols == 1) {
        lambda.assign(m.begin(), m.begin() + rows);
    } else if (rows == cols) {
        *err = imhof_get_eigenvals(m, rows, lambda);
    } else {
        *err = 2;
    }
    if (*err) return NA;
    const double bound = imhof_bound(lambda, err);
    if (*err) return NA;
    const double p = imhof_integral(x, lambda, bound, err);
    // A mathematical function that failed shows as a number that is not finite.
    if (*err == 0 && !std::isfinite(p)) {
        *outputResults += "imhof: the integral is not a number\n";
        *err = 33;
        return NA;
    }
    return p;
}

double VozazovStat_DIZO_qrregress::dw_pval(const std::vector<double>& u, const std::vector<double>& X, std::int64_t n,
                                           std::int64_t k, double* pDW, int* err) {
    *err = 0;
    // The n x n forms grow as n^2 (and their eigenvalues as n^3): refuse what would not fit.
    if (n > kDwMaxObs) {
        *outputResults += fmt::sprintf("dw_pval: %ld observations exceed the limit of %ld for the exact p-value\n", n,
                                       kDwMaxObs);
        *err = 18;
        return NA;
    }
    // (X'X)^-1.
    std::vector<double> XX(at(k * k), 0.0);
    for (std::int64_t t = 0; t < n; ++t)
        for (std::int64_t i = 0; i < k; ++i)
            for (std::int64_t j = 0; j < k; ++j) XX[at(i * k + j)] += X[at(t * k + i)] * X[at(t * k + j)];
    if ((*err = invert_spd(XX, k))) return NA;
    // M = I - X (X'X)^-1 X'.
    std::vector<double> XV(at(n * k), 0.0), M(at(n * n), 0.0);
    for (std::int64_t t = 0; t < n; ++t)
        for (std::int64_t j = 0; j < k; ++j)
            for (std::int64_t i = 0; i < k; ++i) XV[at(t * k + j)] += X[at(t * k + i)] * XX[at(i * k + j)];
    for (std::int64_t s = 0; s < n; ++s)
        for (std::int64_t t = 0; t < n; ++t) {
            double v = s == t ? 1.0 : 0.0;
            for (std::int64_t j = 0; j < k; ++j) v -= XV[at(s * k + j)] * X[at(t * k + j)];
            M[at(s * n + t)] = v;
        }
    // DW = u'Au / u'u with A the first-difference form.
    double uu = 0, uAu = 0;
    for (std::int64_t t = 0; t < n; ++t) {
        uu += u[at(t)] * u[at(t)];
        if (t > 0) uAu += (u[at(t)] - u[at(t - 1)]) * (u[at(t)] - u[at(t - 1)]);
    }
    const double DW = uAu / uu;
    // The eigenvalues of M A are those of the symmetric M A M: n - k of them non-zero and k zero, so the k
    // smallest (A is non-negative definite) are dropped, whatever order a solver returns them in.
    std::vector<double> MA(at(n * n), 0.0), MAM(at(n * n), 0.0);
    for (std::int64_t s = 0; s < n; ++s)
        for (std::int64_t t = 0; t < n; ++t) {
            // (M A)[s][t] = sum_r M[s][r] A[r][t]; A is tridiagonal.
            const double diag = (t == 0 || t == n - 1) ? 1.0 : 2.0;
            double v = M[at(s * n + t)] * diag;
            if (t > 0) v -= M[at(s * n + t - 1)];
            if (t < n - 1) v -= M[at(s * n + t + 1)];
            MA[at(s * n + t)] = v;
        }
    const auto N = static_cast<int>(n);
    cblas_dgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, N, N, N, 1.0, MA.data(), N, M.data(), N, 0.0, MAM.data(), N);
    std::vector<double> E;
    if ((*err = imhof_get_eigenvals(MAM, n, E))) return NA;
    std::sort(E.begin(), E.end());
    std::vector<double> lambda(E.begin() + k, E.end());
    for (double& l : lambda) l -= DW;
    const double pv = imhof(lambda, static_cast<std::int64_t>(lambda.size()), 1, 0.0, err);
    if (*err == 0 && pDW) *pDW = DW;
    return pv;
}

int VozazovStat_DIZO_qrregress::qr_dw_stats(VozazovStat_DIZO_model& model, const VozazovStat_DIZO_dataset& dset) {
    const auto X = make_data_X(model, dset);
    const auto u = estimated_residuals(model, dset);
    double DW = NA;
    int err = 0;
    const double pv = dw_pval(u, X, model.nobs, model.ncoeff, &DW, &err);
    if (err == 0) {
        model.dw = DW;
        roziv_model_set_double(model, "dw_pval", pv);
    }
    return err;
}

}  // namespace norvatek
