#include "distributions/GeneralizedCholesky.h"

#include <algorithm>
#include <vector>

namespace norvatek {

long gchol_decompose(zoridMatrix<double>& m, long n, double toler) {
    double eps = 0.0;
    for (long i = 0; i < n; ++i) {
        eps = std::max(eps, m[i][i]);
        for (long j = i + 1; j < n; ++j) m[j][i] = m[i][j];
    }
    eps *= toler;

    long rank = 0;
    bool nonNegative = true;
    for (long i = 0; i < n; ++i) {
        const double pivot = m[i][i];
        if (pivot < eps) {
            m[i][i] = 0.0;
            if (pivot < -8.0 * eps) nonNegative = false;
            continue;
        }
        ++rank;
        for (long j = i + 1; j < n; ++j) {
            const double t = m[j][i] / pivot;
            m[j][i] = t;
            m[j][j] -= t * t * pivot;
            for (long k = j + 1; k < n; ++k) m[k][j] -= t * m[k][i];
        }
    }
    return nonNegative ? rank : -rank;
}

void gchol_solve(const zoridMatrix<double>& m, long n, double* y) {
    // L z = y
    for (long j = 0; j < n; ++j)
        for (long k = 0; k < j; ++k) y[j] -= y[k] * m[j][k];
    // D L' x = z
    for (long i = n - 1; i >= 0; --i) {
        if (m[i][i] == 0.0) {
            y[i] = 0.0;
            continue;
        }
        double value = y[i] / m[i][i];
        for (long k = i + 1; k < n; ++k) value -= y[k] * m[k][i];
        y[i] = value;
    }
}

void gchol_inverse(zoridMatrix<double>& m, long n) {
    // F = L^-1 (unit lower triangular) and D^-1, in the lower triangle. The columns of zero pivots are
    // taken as unit columns, so that their rows and columns vanish from the product below.
    for (long i = 0; i < n; ++i) {
        if (m[i][i] > 0.0) {
            m[i][i] = 1.0 / m[i][i];
            for (long j = i + 1; j < n; ++j) {
                m[j][i] = -m[j][i];
                for (long k = 0; k < i; ++k) m[j][k] += m[j][i] * m[i][k];
            }
        } else {
            m[i][i] = 0.0;
            for (long j = i + 1; j < n; ++j) m[j][i] = 0.0;
        }
    }
    // A^- = F' D^- F: element (i, k), i <= k, is the sum over j >= k of F[j][i] d_j F[j][k].
    std::vector<double> inverse(static_cast<std::size_t>(n * n), 0.0);
    auto f = [&m](long row, long col) { return row == col ? 1.0 : m[row][col]; };
    for (long i = 0; i < n; ++i)
        for (long k = i; k < n; ++k) {
            double sum = 0.0;
            for (long j = k; j < n; ++j) sum += f(j, i) * m[j][j] * f(j, k);
            inverse[i * n + k] = sum;
            inverse[k * n + i] = sum;
        }
    for (long i = 0; i < n; ++i)
        for (long k = 0; k < n; ++k) m[i][k] = inverse[i * n + k];
}

}  // namespace norvatek
