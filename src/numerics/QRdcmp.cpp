/*
 * Factors a square matrix by Householder reflections into a transposed orthogonal factor and an
 * upper triangle. Solves multiply by the first, then back-substitute through the second. A
 * rank-one change is absorbed by plane rotations applied to both factors, which leave their
 * product unchanged.
 */
#include "numerics/QRdcmp.h"

#include <algorithm>
#include <cmath>

#include "numerics/LinearSystems.h"
#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {

QRdcmp::QRdcmp(const zoridMatrix<double>& a) : n(a.nrows()), qt(n, n), r(a), sing(false) {
    NumVector<double> c(n), d(n);
    for (long k = 0; k < n - 1; ++k) {
        double scale = 0.0;
        for (long i = k; i < n; ++i) scale = std::max(scale, std::fabs(r[i][k]));
        if (scale == 0.0) {
            // A zero c[k] marks a column without a reflection, which the qt pass skips instead of
            // dividing by zero.
            sing = true;
            c[k] = d[k] = 0.0;
            continue;
        }
        for (long i = k; i < n; ++i) r[i][k] /= scale;
        double sum = 0.0;
        for (long i = k; i < n; ++i) sum += r[i][k] * r[i][k];
        // Sharing the pivot's sign avoids cancellation below. Column (3, 4) scales by 4 to (0.75,
        // 1); sigma 1.25 gives the vector (2, 1), c 2.5 (half its squared length) and d -5.
        const double sigma = r[k][k] >= 0.0 ? std::sqrt(sum) : -std::sqrt(sum);
        r[k][k] += sigma;
        c[k] = sigma * r[k][k];
        d[k] = -scale * sigma;
        for (long j = k + 1; j < n; ++j) {
            double s = 0.0;
            for (long i = k; i < n; ++i) s += r[i][k] * r[i][j];
            const double tau = s / c[k];
            for (long i = k; i < n; ++i) r[i][j] -= tau * r[i][k];
        }
    }
    if (n > 0) {
        d[n - 1] = r[n - 1][n - 1];
        if (d[n - 1] == 0.0) sing = true;
    }
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) qt[i][j] = i == j ? 1.0 : 0.0;
    // The reflection vectors still lie in r on and below the diagonal, so qt must be built before
    // the next loop overwrites them.
    for (long k = 0; k < n - 1; ++k) {
        if (c[k] == 0.0) continue;
        for (long j = 0; j < n; ++j) {
            double sum = 0.0;
            for (long i = k; i < n; ++i) sum += r[i][k] * qt[i][j];
            sum /= c[k];
            for (long i = k; i < n; ++i) qt[i][j] -= sum * r[i][k];
        }
    }
    for (long i = 0; i < n; ++i) {
        r[i][i] = d[i];
        for (long j = 0; j < i; ++j) r[i][j] = 0.0;
    }
}

void QRdcmp::solve(const NumVector<double>& b, NumVector<double>& x) const {
    qtmult(b, x);
    // Working in place is sound because rsolve reads b[i] before writing x[i] and otherwise needs
    // only later entries of x.
    rsolve(x, x);
}

void QRdcmp::qtmult(const NumVector<double>& b, NumVector<double>& x) const {
    NumVector<double> result(n);
    for (long i = 0; i < n; ++i) {
        double sum = 0.0;
        for (long j = 0; j < n; ++j) sum += qt[i][j] * b[j];
        result[i] = sum;
    }
    for (long i = 0; i < n; ++i) x[i] = result[i];
}

void QRdcmp::rsolve(const NumVector<double>& b, NumVector<double>& x) const {
    if (sing) numericsFail(messages::kQrSingular);
    for (long i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (long j = i + 1; j < n; ++j) sum -= r[i][j] * x[j];
        x[i] = sum / r[i][i];
    }
}

// u is taken in Q's basis: the result factors Q (R + u v'), so adding t v' to the matrix itself
// needs u = qt t.
void QRdcmp::update(const NumVector<double>& u, const NumVector<double>& v) {
    NumVector<double> w(u);
    long k = n - 1;
    for (; k >= 0; --k)
        if (w[k] != 0.0) break;
    if (k < 0) k = 0;
    // Rotating upwards gathers w into w[0] but gives r a subdiagonal, which the later downward
    // pass removes.
    for (long i = k - 1; i >= 0; --i) {
        rotate(i, w[i], -w[i + 1]);
        w[i] = w[i] == 0.0 ? std::fabs(w[i + 1]) : pythag(w[i], w[i + 1]);
    }
    for (long i = 0; i < n; ++i) r[0][i] += w[0] * v[i];
    for (long i = 0; i < k; ++i) rotate(i, r[i][i], -r[i + 1][i]);
    for (long i = 0; i < n; ++i)
        if (r[i][i] == 0.0) sing = true;
}

// The smaller-to-larger ratio keeps squares from overflowing. With a = 3, b = -4, c is 0.6 and s
// is -0.8, turning (3, 4) into (5, 0).
void QRdcmp::rotate(long i, double a, double b) {
    double c, s;
    if (a == 0.0) {
        c = 0.0;
        s = b >= 0.0 ? 1.0 : -1.0;
    } else if (std::fabs(a) > std::fabs(b)) {
        const double fact = b / a;
        c = (a >= 0.0 ? 1.0 : -1.0) / std::sqrt(1.0 + fact * fact);
        s = fact * c;
    } else {
        const double fact = a / b;
        s = (b >= 0.0 ? 1.0 : -1.0) / std::sqrt(1.0 + fact * fact);
        c = fact * s;
    }
    // Columns left of i are skipped, so both rows of r must be zero there; qt needs its full rows.
    for (long j = i; j < n; ++j) {
        const double y = r[i][j], w = r[i + 1][j];
        r[i][j] = c * y - s * w;
        r[i + 1][j] = s * y + c * w;
    }
    for (long j = 0; j < n; ++j) {
        const double y = qt[i][j], w = qt[i + 1][j];
        qt[i][j] = c * y - s * w;
        qt[i + 1][j] = s * y + c * w;
    }
}

}  // namespace norvatek
