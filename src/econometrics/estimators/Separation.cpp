// Whether a likelihood a maximiser has climbed has a finite maximum at all: outcomes that the regressors
// separate let the likelihood rise towards its bound without end, and a maximiser stops where its steps no
// longer gain, with coefficients and standard errors that only measure how far it went.

#include <algorithm>
#include <cmath>

#include "econometrics/estimators/EstimatorHelpers.h"
#include "matrix/Matrix.h"

namespace norvatek::estimator_pieces {

namespace {
// Eigenvalues (ascending) and eigenvectors (columns, row by row in the result) of the symmetric n x n A.
bool symmetric_eigen(const std::vector<double>& A, std::int64_t n, std::vector<double>& values,
                     std::vector<double>& vectors) {
    auto S = std::make_shared<Matrix>(static_cast<long>(n), static_cast<long>(n), 0.0);
    for (std::int64_t i = 0; i < n; ++i)
        for (std::int64_t j = 0; j < n; ++j) {
            const double a = 0.5 * (A[at(i * n + j)] + A[at(j * n + i)]);
            if (!std::isfinite(a)) return false;
            S->set(static_cast<long>(i), static_cast<long>(j), a);
        }
    long err = 0;
    const auto v = S->symmetric_matrix_eigenvals(S, 1, &err);
    if (err || !v) return false;
    values.resize(at(n));
    vectors.resize(at(n * n));
    for (std::int64_t i = 0; i < n; ++i) {
        values[at(i)] = v->get(static_cast<long>(i), 0);
        for (std::int64_t j = 0; j < n; ++j) vectors[at(i * n + j)] = S->get(static_cast<long>(i), static_cast<long>(j));
    }
    return true;
}
}  // namespace

double least_curvature_ratio(const std::vector<double>& H, const std::vector<double>& H0, std::int64_t n) {
    if (n < 1 || H.size() < at(n * n) || H0.size() < at(n * n)) return NA;
    // H0 = U L U': W = L^-1/2 U' H U L^-1/2 has the eigenvalues of H relative to H0.
    std::vector<double> l, U;
    if (!symmetric_eigen(H0, n, l, U)) return NA;
    const double top = l[at(n - 1)];
    if (!(top > 0)) return NA;
    for (double& x : l) {
        if (!(x > 1e-14 * top)) return NA;  // the start's curvature itself degenerate: nothing to compare
        x = 1 / std::sqrt(x);
    }
    std::vector<double> HU(at(n * n), 0.0), W(at(n * n), 0.0);
    for (std::int64_t i = 0; i < n; ++i)
        for (std::int64_t j = 0; j < n; ++j) {
            double s = 0;
            for (std::int64_t m = 0; m < n; ++m) s += H[at(i * n + m)] * U[at(m * n + j)];
            HU[at(i * n + j)] = s;
        }
    for (std::int64_t i = 0; i < n; ++i)
        for (std::int64_t j = 0; j < n; ++j) {
            double s = 0;
            for (std::int64_t m = 0; m < n; ++m) s += U[at(m * n + i)] * HU[at(m * n + j)];
            W[at(i * n + j)] = s * l[at(i)] * l[at(j)];
        }
    std::vector<double> w, V;
    if (!symmetric_eigen(W, n, w, V)) return NA;
    return w[0];
}

std::vector<double> slope_units(const std::vector<double>& X, std::int64_t T, std::int64_t k) {
    std::vector<double> scale(at(k), 0.0), units(at(k), 1.0);
    for (std::int64_t t = 0; t < T; ++t)
        for (std::int64_t r = 0; r < k; ++r) scale[at(r)] = std::max(scale[at(r)], std::fabs(X[at(t * k + r)]));
    for (std::int64_t r = 0; r < k; ++r) {
        if (!(scale[at(r)] > 0) || !std::isfinite(scale[at(r)])) continue;
        double s = 0;  // the sum of squares in units of the largest value, which cannot overflow
        for (std::int64_t t = 0; t < T; ++t) {
            const double x = X[at(t * k + r)] / scale[at(r)];
            s += x * x;
        }
        units[at(r)] = 1 / (scale[at(r)] * std::sqrt(s / static_cast<double>(T)));
    }
    return units;
}

}  // namespace norvatek::estimator_pieces
