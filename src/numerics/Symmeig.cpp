/*
 * Diagonalises a symmetric matrix in place on the copy held in z. The constructor runs the steps
 * in the one order that works: tred2 leaves the diagonal in d and the off-diagonal in e, tqli
 * iterates on those two until e is negligible, and sort puts d in descending order. With yesvecs,
 * z turns from the matrix into the accumulated reflections and then into the eigenvectors, its
 * columns moving with d; without it, z ends as scratch.
 */
#include "numerics/Symmeig.h"

#include <cmath>
#include <limits>
#include <utility>

#include "numerics/LinearSystems.h"
#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {

void eigsrt(NumVector<double>& d, zoridMatrix<double>* v) {
    const long n = d.count();
    for (long i = 0; i < n - 1; ++i) {
        long k = i;
        double p = d[i];
        for (long j = i; j < n; ++j)
            if (d[j] >= p) p = d[k = j];
        if (k == i) continue;
        d[k] = d[i];
        d[i] = p;
        if (v != nullptr)
            for (long j = 0; j < n; ++j) std::swap((*v)[j][i], (*v)[j][k]);
    }
}

Symmeig::Symmeig(const zoridMatrix<double>& a, bool yesvec)
    : n(a.nrows()), z(a), d(n), e(n), yesvecs(yesvec) {
    tred2();
    tqli();
    sort();
}

void Symmeig::sort() {
    eigsrt(d, yesvecs ? &z : nullptr);
}

void Symmeig::tred2() {
    // Works from the last row up and reads only the lower triangle of the input, so entries above
    // the diagonal never affect the result.
    for (long i = n - 1; i > 0; --i) {
        const long l = i - 1;
        double h = 0.0;
        if (l > 0) {
            double scale = 0.0;
            for (long k = 0; k < i; ++k) scale += std::fabs(z[i][k]);
            if (scale == 0.0) {
                e[i] = z[i][l];
            } else {
                // Scaling guards h against overflow and underflow. For a row (3, 4) scale is 7, h
                // is 25/49 and g is -5/7, so e[i] becomes -5, minus the row's length.
                for (long k = 0; k < i; ++k) {
                    z[i][k] /= scale;
                    h += z[i][k] * z[i][k];
                }
                double f = z[i][l];
                // g takes the sign opposite to f so that f - g adds magnitudes and loses no
                // digits.
                double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
                e[i] = scale * g;
                h -= f * g;
                z[i][l] = f - g;
                f = 0.0;
                for (long j = 0; j < i; ++j) {
                    // Column i keeps the reflection vector divided by h, which the accumulation
                    // below needs beside the vector itself in row i.
                    if (yesvecs) z[j][i] = z[i][j] / h;
                    g = 0.0;
                    for (long k = 0; k < j + 1; ++k) g += z[j][k] * z[i][k];
                    for (long k = j + 1; k < i; ++k) g += z[k][j] * z[i][k];
                    e[j] = g / h;
                    f += e[j] * z[i][j];
                }
                const double hh = f / (h + h);
                for (long j = 0; j < i; ++j) {
                    f = z[i][j];
                    e[j] = g = e[j] - hh * f;
                    for (long k = 0; k < j + 1; ++k) z[j][k] -= f * e[k] + g * z[i][k];
                }
            }
        } else {
            e[i] = z[i][l];
        }
        d[i] = h;
    }
    if (n == 0) return;
    if (yesvecs) d[0] = 0.0;
    e[0] = 0.0;
    for (long i = 0; i < n; ++i) {
        if (yesvecs) {
            // d[i] still holds h here; zero means row i needed no reflection.
            if (d[i] != 0.0) {
                for (long j = 0; j < i; ++j) {
                    double g = 0.0;
                    for (long k = 0; k < i; ++k) g += z[i][k] * z[k][j];
                    for (long k = 0; k < i; ++k) z[k][j] -= g * z[k][i];
                }
            }
            d[i] = z[i][i];
            z[i][i] = 1.0;
            // Row and column i become those of the identity, ready for the next larger reflection.
            for (long j = 0; j < i; ++j) z[j][i] = z[i][j] = 0.0;
        } else {
            d[i] = z[i][i];
        }
    }
}

void Symmeig::tqli() {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    if (n == 0) return;
    // Shifts e down so that e[i] couples d[i] and d[i + 1].
    for (long i = 1; i < n; ++i) e[i - 1] = e[i];
    e[n - 1] = 0.0;
    for (long l = 0; l < n; ++l) {
        int iter = 0;
        long m;
        do {
            for (m = l; m < n - 1; ++m) {
                const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
                if (std::fabs(e[m]) <= eps * dd) break;
            }
            if (m == l) break;
            if (iter++ == 30) numericsFail(messages::kTqliIterations);
            double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
            double r = pythag(g, 1.0);
            g = d[m] - d[l] + e[l] / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
            double s = 1.0, c = 1.0, p = 0.0;
            long i;
            for (i = m - 1; i >= l; --i) {
                double f = s * e[i];
                const double b = c * e[i];
                e[i + 1] = (r = pythag(f, g));
                if (r == 0.0) {
                    d[i + 1] -= p;
                    e[m] = 0.0;
                    break;
                }
                s = f / r;
                c = g / r;
                g = d[i + 1] - p;
                r = (d[i] - g) * s + 2.0 * c * b;
                d[i + 1] = g + (p = s * r);
                g = c * r - b;
                if (yesvecs) {
                    for (long k = 0; k < n; ++k) {
                        f = z[k][i + 1];
                        z[k][i + 1] = s * z[k][i] + c * f;
                        z[k][i] = c * z[k][i] - s * f;
                    }
                }
            }
            // A zero r ended the sweep early, so the block is split again before d[l] and e[l] are
            // updated.
            if (r == 0.0 && i >= l) continue;
            d[l] -= p;
            e[l] = g;
            e[m] = 0.0;
        } while (true);
    }
}

}  // namespace norvatek
