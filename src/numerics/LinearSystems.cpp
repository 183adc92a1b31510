/*
 * Solves dense linear systems directly, with free functions that share no state. toeplz grows its
 * answer one unknown at a time from the 2n - 1 coefficients, while gaussj reduces the full matrix
 * in place and so overwrites its arguments. Both stop through numericsFail when a divisor is
 * exactly zero; a merely tiny one passes.
 */
#include "numerics/LinearSystems.h"

#include <cmath>
#include <utility>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {

double pythag(double a, double b) {
    const double absa = std::fabs(a), absb = std::fabs(b);
    // With the larger magnitude factored out the squared ratio is at most 1: 3e200 and 4e200 give
    // 4e200 * sqrt(1.5625) = 5e200, where squaring either would overflow.
    if (absa > absb) return absa * std::sqrt(1.0 + (absb / absa) * (absb / absa));
    return absb == 0.0 ? 0.0 : absb * std::sqrt(1.0 + (absa / absb) * (absa / absb));
}

void toeplz(const NumVector<double>& r, NumVector<double>& x, const NumVector<double>& y) {
    const long n = y.count();
    const long n1 = n - 1;
    if (r[n1] == 0.0) numericsFail(messages::kToeplz1);
    x[0] = y[0] / r[n1];
    if (n1 == 0) return;
    NumVector<double> g(n1), h(n1);
    g[0] = r[n1 - 1] / r[n1];
    h[0] = r[n1 + 1] / r[n1];
    // On entry x[0..m] solves the leading system of m + 1 rows, and g and h hold the helper
    // vectors that extend it by one unknown.
    for (long m = 0; m < n; ++m) {
        const long m1 = m + 1;
        double sxn = -y[m1];
        double sd = -r[n1];
        for (long j = 0; j < m + 1; ++j) {
            sxn += r[n1 + m1 - j] * x[j];
            sd += r[n1 + m1 - j] * g[m - j];
        }
        if (sd == 0.0) numericsFail(messages::kToeplz2);
        x[m1] = sxn / sd;
        for (long j = 0; j < m + 1; ++j) x[j] -= x[m1] * g[m - j];
        // g and h hold only n - 1 values, so the loop must leave before index n - 1 is written.
        if (m1 == n1) return;
        double sgn = -r[n1 - m1 - 1];
        double shn = -r[n1 + m1 + 1];
        double sgd = -r[n1];
        for (long j = 0; j < m + 1; ++j) {
            sgn += r[n1 + j - m1] * g[j];
            shn += r[n1 + m1 - j] * h[j];
            sgd += r[n1 + j - m1] * h[m - j];
        }
        if (sgd == 0.0) numericsFail(messages::kToeplz3);
        g[m1] = sgn / sgd;
        h[m1] = shn / sd;
        long k = m;
        const long m2 = (m + 2) >> 1;
        const double pp = g[m1], qq = h[m1];
        // Each vector is corrected by the other reversed, so both ends are saved before being
        // overwritten; for even m the last pass has j == k and writes the same value twice.
        for (long j = 0; j < m2; ++j, --k) {
            const double pt1 = g[j], pt2 = g[k], qt1 = h[j], qt2 = h[k];
            g[j] = pt1 - pp * qt2;
            g[k] = pt2 - pp * qt1;
            h[j] = qt1 - qq * pt2;
            h[k] = qt2 - qq * pt1;
        }
    }
    numericsFail(messages::kToeplzArrive);
}

void gaussj(zoridMatrix<double>& a, zoridMatrix<double>& b) {
    const long n = a.nrows(), m = b.ncols();
    if (n <= 0) return;
    NumVector<long> indxc(n), indxr(n), ipiv(n, 0L);
    for (long i = 0; i < n; ++i) {
        double big = 0.0;
        long irow = -1, icol = -1;
        for (long j = 0; j < n; ++j) {
            if (ipiv[j] == 1) continue;
            for (long k = 0; k < n; ++k) {
                // With >= an all-zero remainder still yields a pivot position, which the zero test
                // below rejects; a NaN fails the comparison.
                if (ipiv[k] == 0 && std::fabs(a[j][k]) >= big) {
                    big = std::fabs(a[j][k]);
                    irow = j;
                    icol = k;
                }
            }
        }
        // Only NaN entries were left: no pivot can be chosen.
        if (icol < 0) numericsFail(messages::kGaussjSingular);
        ++ipiv[icol];
        if (irow != icol) {
            for (long l = 0; l < n; ++l) std::swap(a[irow][l], a[icol][l]);
            for (long l = 0; l < m; ++l) std::swap(b[irow][l], b[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        if (a[icol][icol] == 0.0) numericsFail(messages::kGaussjSingular);
        const double pivinv = 1.0 / a[icol][icol];
        // Storing 1 before the scaling builds the inverse's column in the slot of the eliminated
        // one, so no identity matrix is needed.
        a[icol][icol] = 1.0;
        for (long l = 0; l < n; ++l) a[icol][l] *= pivinv;
        for (long l = 0; l < m; ++l) b[icol][l] *= pivinv;
        for (long ll = 0; ll < n; ++ll) {
            if (ll == icol) continue;
            const double dum = a[ll][icol];
            a[ll][icol] = 0.0;
            for (long l = 0; l < n; ++l) a[ll][l] -= a[icol][l] * dum;
            for (long l = 0; l < m; ++l) b[ll][l] -= b[icol][l] * dum;
        }
    }
    // The row swaps leave the inverse's columns permuted; they must be undone in reverse order.
    for (long l = n - 1; l >= 0; --l) {
        if (indxr[l] == indxc[l]) continue;
        for (long k = 0; k < n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    }
}

void gaussj(zoridMatrix<double>& a) {
    zoridMatrix<double> none(a.nrows(), 0);
    gaussj(a, none);
}

}  // namespace norvatek
