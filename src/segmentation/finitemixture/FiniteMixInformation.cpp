// Standard errors from the empirical information matrix: the sum over the entities of the outer products
// of their score vectors, inverted, and the square roots of the diagonal of the inverse.
//
// The information matrix is J'J for the n x N matrix J of the scores. Its nullity counts the singular
// values at or below 0.5 sqrt(2N + 1) w0 eps; a singular matrix is inverted as the pseudo-inverse does,
// each singular value raised to that threshold, and a regular one through its Cholesky factor (LAPACK).
// With at most 5000 entities, 40 variables and 10 components N reaches 8609 > n: then the matrix is
// singular, and its eigenvectors are J's right singular vectors, so the decomposition of J serves without
// any N x N matrix; the directions outside J's row space count with the threshold alone.
//
// The parameters come in the data's units and their squares beside proportions of order 1, so J's columns
// are first brought to comparable lengths (each divided by a power of two near its norm) and the result
// scaled back: the nullity test and the inverse then see the same matrix in any units of the data, where
// the unscaled matrix took a regular information matrix for singular once the data's scale left 1e-3..1e3.

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "segmentation/finitemixture/FiniteMixEngine.h"

namespace norvatek {

namespace {

long informationSize(long p, long g) {
    return g * p * (p + 1) / 2 + g * p + g - 1;
}

double threshold(long N, double largest) {
    return 0.5 * std::sqrt(static_cast<double>(2 * N + 1)) * largest * std::numeric_limits<double>::epsilon();
}

// The diagonal of V diag(1/max(w, tsh)) V' from the first `count` eigenpairs (rows of vt, length N),
// with 1/tsh for the directions the pairs do not span.
void pseudoInverseDiagonal(const double* vt, const double* w, long count, long N, double tsh,
                           std::vector<double>& diagonal) {
    diagonal.assign(N, 0.0);
    std::vector<double> spanned(N, 0.0);
    for (long k = 0; k < count; ++k) {
        const double weight = std::max(w[k], tsh);
        if (weight <= 0.0) continue;
        const double* row = vt + static_cast<std::size_t>(k) * N;
        for (long i = 0; i < N; ++i) {
            diagonal[i] += row[i] * row[i] / weight;
            spanned[i] += row[i] * row[i];
        }
    }
    if (count < N && tsh > 0.0)
        for (long i = 0; i < N; ++i) diagonal[i] += std::max(0.0, 1.0 - spanned[i]) / tsh;
}

// The diagonal of the (pseudo-)inverse of J'J, J n x N row by row (overwritten); false when LAPACK fails.
bool unscaledInverseDiagonal(std::vector<double>& J, long n, long N, std::vector<double>& diagonal);

// The same for J D^-1, D = diag(2^exponent) the powers of two near J's column norms (set here): the
// diagonal of the inverse of J'J is diagonal * 2^(-2 exponent), and the same in any units of the
// parameters. It is left unscaled, since its squares in very small units lie below the range of doubles.
bool inverseDiagonal(std::vector<double>& J, long n, long N, std::vector<double>& diagonal,
                     std::vector<int>& exponent) {
    exponent.assign(N, 0);
    for (long i = 0; i < N; ++i) {
        double largest = 0.0;
        for (long j = 0; j < n; ++j)
            largest = std::max(largest, std::abs(J[static_cast<std::size_t>(j) * N + i]));
        if (!(largest > 0.0) || !std::isfinite(largest)) continue;
        double squares = 0.0;
        for (long j = 0; j < n; ++j) {
            const double v = J[static_cast<std::size_t>(j) * N + i] / largest;
            squares += v * v;
        }
        exponent[i] = static_cast<int>(std::lround(std::log2(largest) + 0.5 * std::log2(squares)));
    }
    for (long j = 0; j < n; ++j)
        for (long i = 0; i < N; ++i) {
            double& v = J[static_cast<std::size_t>(j) * N + i];
            v = std::ldexp(v, -exponent[i]);
        }
    return unscaledInverseDiagonal(J, n, N, diagonal);
}

bool unscaledInverseDiagonal(std::vector<double>& J, long n, long N, std::vector<double>& diagonal) {
    if (n < N) {
        // Thin decomposition of the wide J: its first n rows come back as V'.
        std::vector<double> sv(n), u(static_cast<std::size_t>(n) * n), unused(1);
        if (LAPACKE_dgesdd(LAPACK_ROW_MAJOR, 'O', static_cast<lapack_int>(n), static_cast<lapack_int>(N),
                           J.data(), static_cast<lapack_int>(N), sv.data(), u.data(),
                           static_cast<lapack_int>(n), unused.data(), static_cast<lapack_int>(N)) != 0)
            return false;
        for (double& s : sv) s *= s;
        pseudoInverseDiagonal(J.data(), sv.data(), n, N, threshold(N, sv.empty() ? 0.0 : sv[0]), diagonal);
        return true;
    }
    std::vector<double> A(static_cast<std::size_t>(N) * N, 0.0);
    cblas_dsyrk(CblasRowMajor, CblasUpper, CblasTrans, static_cast<int>(N), static_cast<int>(n), 1.0,
                J.data(), static_cast<int>(N), 0.0, A.data(), static_cast<int>(N));
    std::vector<double> eigen(N), work = A;
    if (LAPACKE_dsyevd(LAPACK_ROW_MAJOR, 'N', 'U', static_cast<lapack_int>(N), work.data(),
                       static_cast<lapack_int>(N), eigen.data()) != 0)
        return false;
    const double tsh = threshold(N, std::max(std::abs(eigen.front()), std::abs(eigen.back())));
    const bool singular =
        std::any_of(eigen.begin(), eigen.end(), [tsh](double e) { return std::abs(e) <= tsh; });
    if (singular) {
        work = A;
        if (LAPACKE_dsyevd(LAPACK_ROW_MAJOR, 'V', 'U', static_cast<lapack_int>(N), work.data(),
                           static_cast<lapack_int>(N), eigen.data()) != 0)
            return false;
        // Columns of `work` are the eigenvectors: transpose them into rows.
        std::vector<double> vt(static_cast<std::size_t>(N) * N);
        for (long i = 0; i < N; ++i)
            for (long k = 0; k < N; ++k)
                vt[static_cast<std::size_t>(k) * N + i] = work[static_cast<std::size_t>(i) * N + k];
        for (double& e : eigen) e = std::abs(e);
        pseudoInverseDiagonal(vt.data(), eigen.data(), N, N, tsh, diagonal);
        return true;
    }
    if (LAPACKE_dpotrf(LAPACK_ROW_MAJOR, 'U', static_cast<lapack_int>(N), A.data(),
                       static_cast<lapack_int>(N)) != 0 ||
        LAPACKE_dpotri(LAPACK_ROW_MAJOR, 'U', static_cast<lapack_int>(N), A.data(),
                       static_cast<lapack_int>(N)) != 0)
        return false;
    diagonal.resize(N);
    for (long i = 0; i < N; ++i) diagonal[i] = A[static_cast<std::size_t>(i) * N + i];
    return true;
}
}  // namespace

void FiniteMixEngine::informationStandardErrors(const fm::EmWorkspace& fit,
                                                std::vector<double>& seProportions,
                                                std::vector<double>& seMeans,
                                                std::vector<double>& seCovariances) {
    const long n = fit.n, p = fit.p, g = fit.g;
    const long N = informationSize(p, g);
    std::vector<double> J(static_cast<std::size_t>(n) * N, 0.0);
    std::vector<double> diff(p), r(p);
    const long meansAt = g - 1, covariancesAt = g - 1 + g * p;
    for (long j = 0; j < n; ++j) {
        double* s = J.data() + static_cast<std::size_t>(j) * N;
        for (long i = 0; i + 1 < g; ++i)
            s[i] = fit.tau[j * g + i] / fit.pi[i] - fit.tau[j * g + g - 1] / fit.pi[g - 1];
        for (long i = 0; i < g; ++i) {
            // W is symmetric: r = W (x - mu) serves the means and the covariance elements alike.
            const double* W = fit.winv.data() + i * p * p;
            const double t = fit.tau[j * g + i];
            for (long b = 0; b < p; ++b) diff[b] = fit.x[j * p + b] - fit.mu[i * p + b];
            for (long a = 0; a < p; ++a) {
                double sum = 0.0;
                for (long k = 0; k < p; ++k) sum += diff[k] * W[k * p + a];
                r[a] = sum;
                s[meansAt + i * p + a] = t * sum;
            }
            double* sc = s + covariancesAt + i * p * (p + 1) / 2;
            for (long b = 0; b < p; ++b)
                for (long c = 0; c <= b; ++c)
                    *sc++ = (b == c ? 1.0 : 2.0) * 0.5 * t * (r[b] * r[c] - W[c * p + b]);
        }
    }

    std::fill(seProportions.begin(), seProportions.end(), 0.0);
    std::fill(seMeans.begin(), seMeans.end(), 0.0);
    std::fill(seCovariances.begin(), seCovariances.end(), 0.0);
    std::vector<double> diagonal;
    std::vector<int> exponent;
    if (!inverseDiagonal(J, n, N, diagonal, exponent)) {
        // The standard errors are skipped; a failure never leaves an earlier inverse in use.
        run.failed = true;
        return;
    }
    long at = 0;
    const auto se = [&] {
        const double value = std::ldexp(std::sqrt(diagonal[at]), -exponent[at]);
        ++at;
        return value;
    };
    for (long i = 0; i + 1 < g; ++i) seProportions[i] = se();
    for (long i = 0; i < g; ++i)
        for (long a = 0; a < p; ++a) seMeans[i * p + a] = se();
    for (long i = 0; i < g; ++i)
        for (long b = 0; b < p; ++b)
            for (long c = 0; c <= b; ++c) seCovariances[(i * p + b) * p + c] = se();
}

}  // namespace norvatek
