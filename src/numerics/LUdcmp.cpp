/*
 * Factors a square matrix once into triangles packed in a single array, then works from those
 * factors. The constructor fills lu, indx and d, which the const methods only read, so one object
 * serves many right-hand sides. The vector solve does the substitution; the matrix solve, the
 * inverse and mprove go through it.
 */
#include "numerics/LUdcmp.h"

#include <cmath>
#include <utility>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {

LUdcmp::LUdcmp(const zoridMatrix<double>& a) : n(a.nrows()), lu(a), indx(n), d(1.0), aref(&a) {
    constexpr double tiny = 1.0e-40;
    NumVector<double> vv(n);
    for (long i = 0; i < n; ++i) {
        double big = 0.0;
        for (long j = 0; j < n; ++j) big = std::fabs(lu[i][j]) > big ? std::fabs(lu[i][j]) : big;
        if (big == 0.0) numericsFail(messages::kLuSingular);
        vv[i] = 1.0 / big;
    }
    for (long k = 0; k < n; ++k) {
        double big = 0.0;
        long imax = k;
        for (long i = k; i < n; ++i) {
            // Scaled by its largest entry, row (2, 1000) offers 0.002 and row (1, 1) offers 1, so
            // the second gives the pivot.
            const double temp = vv[i] * std::fabs(lu[i][k]);
            if (temp > big) {
                big = temp;
                imax = i;
            }
        }
        if (k != imax) {
            for (long j = 0; j < n; ++j) std::swap(lu[imax][j], lu[k][j]);
            d = -d;
            // Row k is finished, so only the scale of the row moved down to imax is still needed.
            vv[imax] = vv[k];
        }
        indx[k] = imax;
        if (lu[k][k] == 0.0) lu[k][k] = tiny;
        for (long i = k + 1; i < n; ++i) {
            const double temp = lu[i][k] /= lu[k][k];
            for (long j = k + 1; j < n; ++j) lu[i][j] -= temp * lu[k][j];
        }
    }
}

void LUdcmp::solve(const NumVector<double>& b, NumVector<double>& x) const {
    if (b.count() != n || x.count() != n) numericsFail(messages::kLuSolveSizes);
    // b is not read after this copy, so b and x may be the same vector.
    for (long i = 0; i < n; ++i) x[i] = b[i];
    // One more than the index of the first nonzero permuted value, 0 until it is found: for (0, 0,
    // 3) it becomes 3, and leading zeros skip the inner loop.
    long ii = 0;
    for (long i = 0; i < n; ++i) {
        const long ip = indx[i];
        double sum = x[ip];
        x[ip] = x[i];
        if (ii != 0) {
            for (long j = ii - 1; j < i; ++j) sum -= lu[i][j] * x[j];
        } else if (sum != 0.0) {
            ii = i + 1;
        }
        x[i] = sum;
    }
    for (long i = n - 1; i >= 0; --i) {
        double sum = x[i];
        for (long j = i + 1; j < n; ++j) sum -= lu[i][j] * x[j];
        x[i] = sum / lu[i][i];
    }
}

void LUdcmp::solve(const zoridMatrix<double>& B, zoridMatrix<double>& X) const {
    if (B.nrows() != n || X.nrows() != n || B.ncols() != X.ncols()) numericsFail(messages::kLuSolveSizes);
    NumVector<double> xx(n);
    for (long j = 0; j < B.ncols(); ++j) {
        for (long i = 0; i < n; ++i) xx[i] = B[i][j];
        solve(xx, xx);
        for (long i = 0; i < n; ++i) X[i][j] = xx[i];
    }
}

void LUdcmp::inverse(zoridMatrix<double>& ainv) const {
    ainv.resize(n, n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) ainv[i][j] = i == j ? 1.0 : 0.0;
    const zoridMatrix<double> identity(ainv);
    solve(identity, ainv);
}

double LUdcmp::det() const {
    double dd = d;
    for (long i = 0; i < n; ++i) dd *= lu[i][i];
    return dd;
}

void LUdcmp::mprove(const NumVector<double>& b, NumVector<double>& x) const {
    NumVector<double> r(n);
    for (long i = 0; i < n; ++i) {
        // Accumulates A x - b from the unfactored matrix; solving for that residual gives the
        // error in x, which is then subtracted.
        long double sdp = -static_cast<long double>(b[i]);
        for (long j = 0; j < n; ++j)
            sdp += static_cast<long double>((*aref)[i][j]) * static_cast<long double>(x[j]);
        r[i] = static_cast<double>(sdp);
    }
    solve(r, r);
    for (long i = 0; i < n; ++i) x[i] -= r[i];
}

}  // namespace norvatek
