#include "matrix/LimitedPivotQR.h"

#include "matrix/Matrix.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

namespace {

using Int = std::int64_t;

// The single-precision 0.05 of the norm-update test.
constexpr double kNormUpdate = 0.05000000074505806;

inline double& el(double* a, Int ld, Int i, Int j) { return a[(i - 1) + (j - 1) * ld]; }
inline double el(const double* a, Int ld, Int i, Int j) { return a[(i - 1) + (j - 1) * ld]; }

// The length of x, its squares summed relative to the largest element so far: no square overflows or
// underflows, and a column of values near 1e-300 (or 1e300) has a length of its own instead of 0 (or inf),
// so that it is measured against itself like any other.
double norm(const double* x, Int n) {
    double scale = 0.0, sum = 1.0;
    for (Int i = 0; i < n; ++i) {
        const double a = std::abs(x[i]);
        if (a == 0.0) continue;
        if (a > scale) {
            sum = 1.0 + sum * (scale / a) * (scale / a);
            scale = a;
        } else {
            sum += (a / scale) * (a / scale);
        }
    }
    return scale * std::sqrt(sum);
}

template <typename T>
void rotate(T* v, Int l, Int k) {  // v(l) moves to position k, l + 1 .. k shift left (1-based)
    if (l >= k) return;
    const T keep = v[l - 1];
    for (Int j = l; j < k; ++j) v[j - 1] = v[j];
    v[k - 1] = keep;
}

}  // namespace

void qr_move_column(double* x, Int ld, Int n, Int l, Int k) {
    if (l >= k) return;
    for (Int i = 1; i <= n; ++i) {
        const double keep = el(x, ld, i, l);
        for (Int j = l; j < k; ++j) el(x, ld, i, j) = el(x, ld, i, j + 1);
        el(x, ld, i, k) = keep;
    }
}

void qr_limited_pivot(double* x, Int ld, Int n, Int p, double* qraux, Int* jpvt, double* work, Int& rank,
                      double tolerance) {
    double* own = work + p;  // each column's own norm, 1 for a column of zeros
    for (Int j = 1; j <= p; ++j) {
        qraux[j - 1] = work[j - 1] = norm(&el(x, ld, 1, j), n);
        own[j - 1] = work[j - 1] > 0.0 ? work[j - 1] : 1.0;
    }
    Int k = p;
    Int lup = std::min(n, p);
    for (Int l = 1; l <= lup;) {
        qraux[l - 1] = 0.0;
        double nrm = norm(&el(x, ld, l, l), n - l + 1);
        if (nrm < tolerance * own[l - 1]) {
            qr_move_column(x, ld, n, l, k);
            rotate(jpvt, l, k);
            rotate(qraux, l, k);
            rotate(work, l, k);
            rotate(own, l, k);
            --k;
            lup = std::min(lup, k);
            continue;
        }
        if (l == n) break;
        if (el(x, ld, l, l) != 0.0) nrm = el(x, ld, l, l) < 0.0 ? -std::abs(nrm) : std::abs(nrm);
        for (Int i = l; i <= n; ++i) el(x, ld, i, l) /= nrm;
        el(x, ld, l, l) += 1.0;
        for (Int j = l + 1; j <= k; ++j) {
            double t = 0.0;
            for (Int i = l; i <= n; ++i) t -= el(x, ld, i, l) * el(x, ld, i, j);
            t /= el(x, ld, l, l);
            for (Int i = l; i <= n; ++i) el(x, ld, i, j) += t * el(x, ld, i, l);
            if (qraux[j - 1] == 0.0) continue;
            const double r = std::abs(el(x, ld, l, j)) / qraux[j - 1];
            const double tt = std::max(0.0, 1.0 - r * r);
            const double ratio = qraux[j - 1] / work[j - 1];
            if (1.0 + kNormUpdate * tt * ratio * ratio != 1.0) {
                qraux[j - 1] *= std::sqrt(tt);
            } else {
                qraux[j - 1] = work[j - 1] = norm(&el(x, ld, l + 1, j), n - l);
            }
        }
        qraux[l - 1] = el(x, ld, l, l);
        el(x, ld, l, l) = -nrm;
        ++l;
    }
    rank = lup;
}

std::vector<Int> aliased_columns(const double* X, Int n, const std::vector<Int>& order, const double* w) {
    const Int p = static_cast<Int>(order.size());
    std::vector<Int> rows;
    for (Int i = 0; i < n; ++i)
        if (!w || w[i] > 0.0) rows.push_back(i);
    const Int r = static_cast<Int>(rows.size());
    std::vector<double> x(static_cast<std::size_t>(std::max<Int>(r * p, 1)));
    for (Int k = 0; k < p; ++k)
        for (Int i = 0; i < r; ++i)
            x[static_cast<std::size_t>(i + k * r)] =
                el(X, n, rows[static_cast<std::size_t>(i)] + 1, order[static_cast<std::size_t>(k)]);
    // Once a constant column has been taken, each later column is measured from its (weighted) mean: that
    // leaves the span of the columns as it was, and what is left of a column after the earlier ones is then
    // compared with its spread instead of its distance from 0. A year or a timestamp (x near 1e9 varying by
    // tens) beside the constant was otherwise left out as aliased, its spread below 1e-7 of its length, while
    // a column aliased with the ones before it still is, in whatever origin it is counted.
    Int constant = -1;
    for (Int k = 0; k < p && constant < 0 && r > 0; ++k) {
        const double* c = x.data() + k * r;
        if (c[0] != 0.0 && std::all_of(c, c + r, [&](double v) { return v == c[0]; })) constant = k;
    }
    for (Int k = constant + 1; constant >= 0 && k < p; ++k) {
        double* c = x.data() + k * r;
        double sw = 0.0, mean = 0.0;
        for (Int i = 0; i < r; ++i) {  // a running mean: no sum of large values
            const double wi = w ? w[rows[static_cast<std::size_t>(i)]] : 1.0;
            sw += wi;
            mean += (wi / sw) * (c[i] - mean);
        }
        for (Int i = 0; i < r; ++i) c[i] -= mean;
    }
    if (w)
        for (Int k = 0; k < p; ++k)
            for (Int i = 0; i < r; ++i)
                x[static_cast<std::size_t>(i + k * r)] *= std::sqrt(w[rows[static_cast<std::size_t>(i)]]);
    std::vector<Int> jpvt(order);
    std::vector<double> qraux(static_cast<std::size_t>(std::max<Int>(p, 1))), work(static_cast<std::size_t>(2 * std::max<Int>(p, 1)));
    Int rank = 0;
    if (r > 0) qr_limited_pivot(x.data(), r, r, p, qraux.data(), jpvt.data(), work.data(), rank, kAliasedColumnShare);
    // Each column set aside went to the end of the columns still in play: the last one met stands first.
    return std::vector<Int>(jpvt.rbegin(), jpvt.rend() - rank);
}

std::vector<long> aliasedColumnsOf(const Matrix& X, const double* w) {
    const Int n = X.getRowDimension();
    const Int p = X.getColumnDimension();
    std::vector<double> columns(static_cast<std::size_t>(std::max<Int>(n * p, 1)));
    for (Int j = 0; j < p; ++j)
        for (Int i = 0; i < n; ++i) columns[static_cast<std::size_t>(i + j * n)] = X.get(i, j);
    std::vector<Int> order;
    for (Int j = 1; j <= p; ++j) order.push_back(j);
    std::vector<long> aliased;
    for (const Int j : aliased_columns(columns.data(), n, order, w)) aliased.push_back(static_cast<long>(j - 1));
    return aliased;
}

}  // namespace norvatek
