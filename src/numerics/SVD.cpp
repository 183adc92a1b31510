/*
 * Factors a matrix in the constructor and answers later calls from the stored factors.
 * Construction copies the input into u, rescales it if its magnitude is extreme, reduces it to
 * bidiagonal form with the diagonal in w and the superdiagonal in a local vector, then iterates to
 * remove the superdiagonal. Sorting the columns comes next, as the default threshold relies on
 * w[0] being the largest value. The solve, rank and null space calls leave their threshold in tsh,
 * where the inverse and recomposition read it, so the order of calls affects their results.
 */
#include "numerics/SVD.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/LinearSystems.h"
#include "numerics/Messages.h"
#include "numerics/NumericsError.h"
#include "platform/Log.h"

namespace norvatek {
namespace {
double withSignOf(double a, double b) {
    // Negative zero counts as positive here, since -0.0 >= 0.0 holds; std::copysign would differ.
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}
}  // namespace

namespace {
// The power of two near the largest element of a, when that element lies so far from 1 (beyond 2^+-100)
// that the sweeps' products of two elements would leave the range of doubles (a matrix times 1e+-160 gave
// singular values that were no numbers); 0 otherwise, and for a matrix of zeros or with a value that is no
// finite number.
int unitOf(const zoridMatrix<double>& a) {
    double largest = 0.0;
    for (long i = 0; i < a.nrows(); ++i)
        for (long j = 0; j < a.ncols(); ++j) largest = std::max(largest, std::fabs(a[i][j]));
    if (!(largest > 0.0) || !std::isfinite(largest)) return 0;
    // A largest element of 1e160 gives 531, and scaling by 2^-531 brings it into [1, 2); one of
    // 1000 gives 9, inside the band, so that matrix stays unscaled.
    const int exponent = std::ilogb(largest);
    return exponent > 100 || exponent < -100 ? exponent : 0;
}
}  // namespace

SVD::SVD(const zoridMatrix<double>& a)
    : m(a.nrows()), n(a.ncols()), u(a), v(n, n), w(n), eps(std::numeric_limits<double>::epsilon()), tsh(0.0) {
    // The decomposition of a scaled by a power of two is exact: U and V are the same, W scales back.
    const int unit = unitOf(a);
    if (unit != 0)
        for (long i = 0; i < m; ++i)
            for (long j = 0; j < n; ++j) u[i][j] = std::ldexp(u[i][j], -unit);
    decompose();
    reorder();
    if (unit != 0)
        for (long j = 0; j < n; ++j) w[j] = std::ldexp(w[j], unit);
    // Must follow both reorder() and the scaling back: only then is w[0] the largest singular
    // value in the units of the input.
    tsh = thresholdFor(-1.0);
}

double SVD::thresholdFor(double thresh) const {
    if (thresh >= 0.0) return thresh;
    // With m = 5 and n = 3 the root is 3, so the cut-off is 1.5 w[0] eps. The test of n keeps w[0]
    // from being read in an empty vector.
    return n > 0 ? 0.5 * std::sqrt(m + n + 1.0) * w[0] * eps : 0.0;
}

// Applies U^T, then W^-1, then V to b. Directions at or below the threshold contribute nothing,
// which picks the shortest of the least-squares solutions when the matrix is rank deficient.
void SVD::solve(const NumVector<double>& b, NumVector<double>& x, double thresh) {
    if (b.count() != m || x.count() != n) numericsFail(messages::kSvdSolveSizes);
    NumVector<double> tmp(n);
    tsh = thresholdFor(thresh);
    for (long j = 0; j < n; ++j) {
        double s = 0.0;
        // The strict comparison also drops a singular value of zero when the threshold is zero, so
        // the division never meets a zero divisor.
        if (w[j] > tsh) {
            for (long i = 0; i < m; ++i) s += u[i][j] * b[i];
            s /= w[j];
        }
        tmp[j] = s;
    }
    for (long j = 0; j < n; ++j) {
        double s = 0.0;
        for (long jj = 0; jj < n; ++jj) s += v[j][jj] * tmp[jj];
        x[j] = s;
    }
}

void SVD::solve(const zoridMatrix<double>& B, zoridMatrix<double>& X, double thresh) {
    // Right-hand sides have m rows and solutions n rows, so rectangular systems are solved as well.
    if (B.nrows() != m || X.nrows() != n || B.ncols() != X.ncols()) numericsFail(messages::kSvdSolveSizes);
    NumVector<double> bb(m), xx(n);
    for (long j = 0; j < B.ncols(); ++j) {
        // Column j is copied out before X is written, and no later column of B is touched by that
        // write.
        for (long i = 0; i < m; ++i) bb[i] = B[i][j];
        solve(bb, xx, thresh);
        for (long i = 0; i < n; ++i) X[i][j] = xx[i];
    }
}

long SVD::rank(double thresh) {
    tsh = thresholdFor(thresh);
    long nr = 0;
    for (long j = 0; j < n; ++j)
        if (w[j] > tsh) ++nr;
    return nr;
}

// Tests the complement of the condition in rank(), so with the same threshold and no NaN in w the
// two counts add up to n.
long SVD::nullity(double thresh) {
    tsh = thresholdFor(thresh);
    long nn = 0;
    for (long j = 0; j < n; ++j)
        if (w[j] <= tsh) ++nn;
    return nn;
}

zoridMatrix<double> SVD::range(double thresh) {
    // The call to rank() also sets tsh, which the loop below tests, so the columns allocated and
    // the columns filled agree.
    zoridMatrix<double> out(m, rank(thresh));
    long nr = 0;
    for (long j = 0; j < n; ++j) {
        if (!(w[j] > tsh)) continue;
        for (long i = 0; i < m; ++i) out[i][nr] = u[i][j];
        ++nr;
    }
    return out;
}

// The columns of v with negligible singular values are orthonormal directions that the matrix maps
// to nearly zero.
zoridMatrix<double> SVD::nullspace(double thresh) {
    zoridMatrix<double> out(n, nullity(thresh));
    long nn = 0;
    for (long j = 0; j < n; ++j) {
        if (!(w[j] <= tsh)) continue;
        for (long jj = 0; jj < n; ++jj) out[jj][nn] = v[jj][j];
        ++nn;
    }
    return out;
}

// Uses the tsh left by the latest call that set it. A raised value equals tsh, so the strict test
// in rank() still leaves it out at that same threshold, but its former size is lost.
void SVD::raiseSmallValues() {
    for (long k = 0; k < n; ++k)
        if (w[k] < tsh) w[k] = tsh;
}

void SVD::inverse() {
    raiseSmallValues();
    invwork.resize(n, m);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < m; ++j) {
            double s = 0.0;
            for (long k = 0; k < n; ++k) s += v[i][k] * u[j][k] / w[k];
            invwork[i][j] = s;
        }
}

void SVD::recompose() {
    raiseSmallValues();
    recwork.resize(m, n);
    for (long i = 0; i < m; ++i)
        for (long j = 0; j < n; ++j) {
            double s = 0.0;
            for (long k = 0; k < n; ++k) s += u[i][k] * w[k] * v[j][k];
            recwork[i][j] = s;
        }
}

void SVD::pinv() {
    raiseSmallValues();
    pinvwork.resize(n, m);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < m; ++j) {
            double s = 0.0;
            for (long k = 0; k < n; ++k)
                if (w[k] != 0.0) s += v[i][k] * u[j][k] / w[k];
            pinvwork[i][j] = s;
        }
}

void SVD::decompose() {
    NumVector<double> rv1(n);
    double g = 0.0, scale = 0.0, anorm = 0.0, s, f, h;
    long l = 0;
    // Householder reduction to bidiagonal form.
    for (long i = 0; i < n; ++i) {
        l = i + 2;
        // Here scale * g still comes from the row reflection of the previous pass, so rv1[i] is
        // the superdiagonal element in column i; rv1[0] is 0.
        rv1[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m) {
            // Dividing by the sum of magnitudes keeps the squares in range. For a column (3, 4)
            // the scale is 7, s is 25/49, g is -5/7, and w[i] becomes -5.
            for (long k = i; k < m; ++k) scale += std::fabs(u[k][i]);
            if (scale != 0.0) {
                for (long k = i; k < m; ++k) {
                    u[k][i] /= scale;
                    s += u[k][i] * u[k][i];
                }
                f = u[i][i];
                // The sign opposite to f makes f - g an addition of magnitudes, so no digits
                // cancel.
                g = -withSignOf(std::sqrt(s), f);
                // This is minus half the squared length of the reflection vector, hence the plus
                // sign when f = s / h is applied to the other columns.
                h = f * g - s;
                u[i][i] = f - g;
                for (long j = l - 1; j < n; ++j) {
                    s = 0.0;
                    for (long k = i; k < m; ++k) s += u[k][i] * u[k][j];
                    f = s / h;
                    for (long k = i; k < m; ++k) u[k][j] += f * u[k][i];
                }
                for (long k = i; k < m; ++k) u[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        if (i + 1 <= m && i + 1 != n) {
            for (long k = l - 1; k < n; ++k) scale += std::fabs(u[i][k]);
            if (scale != 0.0) {
                for (long k = l - 1; k < n; ++k) {
                    u[i][k] /= scale;
                    s += u[i][k] * u[i][k];
                }
                f = u[i][l - 1];
                g = -withSignOf(std::sqrt(s), f);
                h = f * g - s;
                u[i][l - 1] = f - g;
                // The part of rv1 past i serves as scratch space; each entry gets its final value
                // at the start of its own pass.
                for (long k = l - 1; k < n; ++k) rv1[k] = u[i][k] / h;
                for (long j = l - 1; j < m; ++j) {
                    s = 0.0;
                    for (long k = l - 1; k < n; ++k) s += u[j][k] * u[i][k];
                    for (long k = l - 1; k < n; ++k) u[j][k] += s * rv1[k];
                }
                for (long k = l - 1; k < n; ++k) u[i][k] *= scale;
            }
        }
        // Bounds the size of the bidiagonal matrix; eps * anorm is the level below which the
        // sweeps treat an element as zero.
        anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    // Accumulation of the right-hand transformations.
    for (long i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0) {
                // Here g and l come from the previous pass, so g is rv1[i + 1] and l is i + 1.
                // Dividing twice avoids forming the product u[i][l] * g, which could underflow.
                for (long j = l; j < n; ++j) v[j][i] = (u[i][j] / u[i][l]) / g;
                for (long j = l; j < n; ++j) {
                    s = 0.0;
                    for (long k = l; k < n; ++k) s += u[i][k] * v[k][j];
                    for (long k = l; k < n; ++k) v[k][j] += s * v[k][i];
                }
            }
            for (long j = l; j < n; ++j) v[i][j] = v[j][i] = 0.0;
        }
        v[i][i] = 1.0;
        g = rv1[i];
        l = i;
    }
    // Accumulation of the left-hand transformations.
    for (long i = std::min(m, n) - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        for (long j = l; j < n; ++j) u[i][j] = 0.0;
        if (g != 0.0) {
            g = 1.0 / g;
            for (long j = l; j < n; ++j) {
                s = 0.0;
                for (long k = l; k < m; ++k) s += u[k][i] * u[k][j];
                f = (s / u[i][i]) * g;
                for (long k = i; k < m; ++k) u[k][j] += f * u[k][i];
            }
            for (long j = i; j < m; ++j) u[j][i] *= g;
        } else {
            for (long j = i; j < m; ++j) u[j][i] = 0.0;
        }
        ++u[i][i];
    }
    // Diagonalisation of the bidiagonal form: at most 30 sweeps per singular value.
    for (long k = n - 1; k >= 0; --k) {
        bool done = false;
        for (int its = 0; its < 30 && !done; ++its) {
            bool flag = true;
            long nm = 0;
            // Looks upwards from k for the start of a block that can be treated alone. Since l ==
            // 0 ends the search before w[nm] is read, nm = -1 is never used as an index.
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                if (l == 0 || std::fabs(rv1[l]) <= eps * anorm) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[nm]) <= eps * anorm) break;
            }
            if (flag) {
                // w[l - 1] is negligible but rv1[l] is not: rotations of column nm of u with
                // columns l to k push rv1[l] out of the matrix, stopping early once the remainder
                // is negligible.
                double c = 0.0;
                s = 1.0;
                for (long i = l; i < k + 1; ++i) {
                    f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) <= eps * anorm) break;
                    g = w[i];
                    h = pythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (long j = 0; j < m; ++j) {
                        const double y = u[j][nm], z = u[j][i];
                        u[j][nm] = y * c + z * s;
                        u[j][i] = z * c - y * s;
                    }
                }
            }
            double z = w[k];
            // The block has shrunk to one element, so w[k] has converged. Negating it together
            // with column k of v leaves the product U W V^T unchanged.
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (long j = 0; j < n; ++j) v[j][k] = -v[j][k];
                }
                done = true;
                break;
            }
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            h = rv1[k];
            // Derives the shift from the trailing 2 x 2 block, which speeds up the convergence of
            // rv1[k] towards zero.
            f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;
            double c = 1.0;
            s = 1.0;
            // Each step rotates columns j and j + 1 of v, which creates an element below the
            // diagonal, then the same columns of u to remove it, moving the disturbance down until
            // it leaves the block.
            for (long j = l; j <= nm; ++j) {
                const long i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (long jj = 0; jj < n; ++jj) {
                    x = v[jj][j];
                    z = v[jj][i];
                    v[jj][j] = x * c + z * s;
                    v[jj][i] = z * c - x * s;
                }
                z = pythag(f, h);
                w[j] = z;
                // With z zero the previous c and s stay in use: they still form a valid rotation,
                // and a division by zero is avoided.
                if (z != 0.0) {
                    z = 1.0 / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (long jj = 0; jj < m; ++jj) {
                    y = u[jj][j];
                    z = u[jj][i];
                    u[jj][j] = y * c + z * s;
                    u[jj][i] = z * c - y * s;
                }
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
        // Convergence is tested at the top of a pass, so the step taken in the 30th pass is not
        // tested again. The logged k is the position before reorder() sorts the values.
        if (!done) {
            converged = false;
            platform::logWarning("SVD: singular value {} did not converge in 30 sweeps", k);
        }
    }
}

void SVD::reorder() {
    long inc = 1;
    NumVector<double> su(m), sv(n);
    // Shell sort with gaps 1, 4, 13, 40 and so on: for n = 10 the loop stops at 13, and the passes
    // use 4, then 1.
    do {
        inc *= 3;
        ++inc;
    } while (inc <= n);
    do {
        inc /= 3;
        for (long i = inc; i < n; ++i) {
            const double sw = w[i];
            for (long k = 0; k < m; ++k) su[k] = u[k][i];
            for (long k = 0; k < n; ++k) sv[k] = v[k][i];
            long j = i;
            // Moves whole columns of u and v along with their singular value, so the factors stay
            // matched; j >= inc holds whenever w[j - inc] is read.
            while (w[j - inc] < sw) {
                w[j] = w[j - inc];
                for (long k = 0; k < m; ++k) u[k][j] = u[k][j - inc];
                for (long k = 0; k < n; ++k) v[k][j] = v[k][j - inc];
                j -= inc;
                if (j < inc) break;
            }
            w[j] = sw;
            for (long k = 0; k < m; ++k) u[k][j] = su[k];
            for (long k = 0; k < n; ++k) v[k][j] = sv[k];
        }
    } while (inc > 1);
    for (long k = 0; k < n; ++k) {
        long negatives = 0;
        for (long i = 0; i < m; ++i)
            if (u[i][k] < 0.0) ++negatives;
        for (long j = 0; j < n; ++j)
            if (v[j][k] < 0.0) ++negatives;
        // Flipping both columns keeps the product the same and settles the sign that the
        // decomposition leaves open. With m = 3 and n = 2, three negative entries out of five
        // cause a flip.
        if (negatives > (m + n) / 2) {
            for (long i = 0; i < m; ++i) u[i][k] = -u[i][k];
            for (long j = 0; j < n; ++j) v[j][k] = -v[j][k];
        }
    }
}

}  // namespace norvatek
