/*
 * Finds the eigenvalues and eigenvectors of a square real matrix and leaves them in the members d
 * (real parts), e (imaginary parts) and V (vectors by column). A symmetric matrix goes through
 * LAPACK when it is large and finite, otherwise through tred2 and then tql2; one that is not
 * symmetric goes through orthes and then hqr2. The steps hand work over in those same members,
 * with H and ort added on the general route, so each routine relies on the exact state its
 * predecessor left. An iteration that hits its cap is logged and turns the results into NaN
 * instead of throwing.
 */
#include "matrix/EigenvalueDecomposition.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "matrix/ColumnSigns.h"
#include "matrix/DenseKernels.h"
#include "matrix/Messages.h"
#include "numerics/NumericsError.h"
#include "platform/Log.h"

namespace norvatek {

namespace {

constexpr double kEps = 0x1p-52;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Iterations allowed per eigenvalue (the QR iteration takes its exceptional shifts at 10 and 30); a
// well-posed matrix needs a handful.
constexpr long kMaxIterationsPerValue = 100;

// The implicit QL iterations of tql2 on the tridiagonal matrix (d, e), e[i] beside d[i] and d[i + 1] and
// e[n - 1] = 0: d <- the eigenvalues in ascending order. Each rotation of the eigenvector columns i and
// i + 1 goes to rotate(i, c, s) (columns (c x_i - s x_i+1, s x_i + c x_i+1)), each exchange of columns in
// the sort to exchange(i, k); false at the iteration cap.
template <class Rotate, class Exchange>
bool qlIterations(long n, double* d, double* e, Rotate&& rotate, Exchange&& exchange) {
    // f totals the shifts taken off the diagonal so far. tst1 is the largest |d| + |e| met up to
    // l, so "negligible" is measured against the matrix and not against a possibly tiny local
    // entry.
    double f = 0.0;
    double tst1 = 0.0;
    for (long l = 0; l < n; ++l) {
        tst1 = std::max(tst1, std::fabs(d[l]) + std::fabs(e[l]));
        // The negated comparison makes a NaN count as not small: the iteration then runs into its
        // cap and reports failure instead of accepting the NaN as converged.
        long m = l;
        while (m < n - 1 && !(std::fabs(e[m]) <= kEps * tst1)) ++m;

        if (m > l) {
            long iter = 0;
            do {
                if (++iter > kMaxIterationsPerValue) return false;
                // Shift from the leading 2 x 2 block.
                double g = d[l];
                // The shift h is the eigenvalue of the leading 2 x 2 block nearer d[l]; r takes
                // the sign of p so that p + r does not cancel. With d[l] = 2, d[l + 1] = 5, e[l] =
                // 2: p = 0.75, r = 1.25, the new diagonal is 1 and 4, and h = 1, an eigenvalue of
                // the block (the other is 6).
                double p = (d[l + 1] - g) / (2.0 * e[l]);
                double r = std::hypot(p, 1.0);
                if (p < 0) r = -r;
                d[l] = e[l] / (p + r);
                d[l + 1] = e[l] * (p + r);
                const double dl1 = d[l + 1];
                double h = g - d[l];
                // Entries l and l + 1 already had h taken off by the two assignments above, so the
                // loop starts at l + 2.
                for (long i = l + 2; i < n; ++i) d[i] -= h;
                f += h;

                // Implicit QL transformation.
                p = d[m];
                double c = 1.0;
                double c2 = c;
                double c3 = c;
                // The sweep overwrites e[l + 1] and d[l + 1], yet the closing formula needs their
                // values from before it; hence el1 and dl1. c3 and s2 likewise keep earlier
                // cosines and sines for that formula.
                const double el1 = e[l + 1];
                double s = 0.0;
                double s2 = 0.0;
                for (long i = m - 1; i >= l; --i) {
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i];
                    h = c * p;
                    r = std::hypot(p, e[i]);
                    e[i + 1] = s * r;
                    s = e[i] / r;
                    c = p / r;
                    p = c * d[i] - s * g;
                    d[i + 1] = h + s * (c * g + s * d[i]);
                    rotate(i, c, s);
                }
                p = -s * s2 * c3 * el1 * e[l] / dl1;
                e[l] = s * p;
                d[l] = c * p;
            } while (!(std::fabs(e[l]) <= kEps * tst1));
        }
        // Gives back every shift taken so far. The entries after l stay shifted until their own
        // turn, which is why f is not reset.
        d[l] += f;
        e[l] = 0.0;
    }

    // Selection sort into ascending order, the first of equal smallest values kept in place.
    for (long i = 0; i < n - 1; ++i) {
        long k = i;
        double p = d[i];
        for (long j = i + 1; j < n; ++j) {
            if (d[j] < p) {
                k = j;
                p = d[j];
            }
        }
        if (k == i) continue;
        d[k] = d[i];
        d[i] = p;
        exchange(i, k);
    }
    return true;
}

}  // namespace

// Scaling a matrix by a power of two multiplies its eigenvalues by it and leaves the eigenvectors
// alone, so only d and e are scaled back. With exponent 600, a computed value of 1.5 becomes 1.5 *
// 2^600. NaN results of a failed iteration stay NaN.
void EigenvalueDecomposition::eigenvalueDecomposition(const Matrix& A) {
    if (A.getRowDimension() != A.getColumnDimension()) numericsFail(matrixmsg::kEigenNotSquare);
    const int exponent = dense::farScaleExponent(A.elements());
    if (exponent == 0) {
        decompose(A);
        return;
    }
    const long order = A.getColumnDimension();
    Matrix scaled(order, order);
    for (long i = 0; i < order; ++i)
        for (long j = 0; j < order; ++j) scaled.set(i, j, std::ldexp(A.get(i, j), -exponent));
    decompose(scaled);
    for (double& value : d) value = std::ldexp(value, exponent);
    for (double& value : e) value = std::ldexp(value, exponent);
}

void EigenvalueDecomposition::decompose(const Matrix& A) {
    // All results are sized and cleared first, so that nothing of an earlier matrix survives. The
    // zeros in e also serve as the imaginary parts on the LAPACK route, which does not write e.
    n = A.getColumnDimension();
    V = Matrix(n, n);
    d.assign(n, 0.0);
    e.assign(n, 0.0);
    H.reset();
    ort.clear();

    // The test is exact: a difference in the last bit sends the matrix down the general route. So
    // does a NaN, which is unequal even to itself; infinities can still pass as symmetric.
    issymmetric = true;
    for (long j = 0; j < n && issymmetric; ++j)
        for (long i = 0; i < n && issymmetric; ++i) issymmetric = A.get(i, j) == A.get(j, i);

    // The routines below index row n - 1, so an empty matrix has to stop here.
    if (n == 0) return;
    if (issymmetric) {
        // A large finite matrix in LAPACK's divide and conquer, which gives the same ascending values and
        // orthonormal columns; non-finite input keeps the iterations, which report their stop. Either
        // route's vectors then take the sign rule.
        const auto& elements = A.elements();
        // fromLapack stands last so that it runs only for a large, finite matrix. If it fails, the
        // branch starts again from A, and whatever it wrote to d and V is overwritten.
        if (n < dense::kLapackOrder ||
            !std::all_of(elements.begin(), elements.end(), [](double x) { return std::isfinite(x); }) ||
            !fromLapack(A)) {
            V = A;
            tred2();
            tql2();
        }
        turnColumns(V, columnSigns(V));
    } else {
        // orthes and hqr2 work in place, so they get a copy. ort carries one entry of each
        // reflection from the first half of orthes to the second.
        H = A;
        ort.assign(n, 0.0);
        orthes();
        hqr2();
    }
}

bool EigenvalueDecomposition::fromLapack(const Matrix& A) {
    return dense::lapackTridiagonalEigen(A.A(), n, d.data(), V.A());
}

// D is block diagonal. A pair 3 +- 2i, stored as d = {3, 3}, e = {2, -2}, gives the block with
// rows (3, 2) and (-2, 3). The index i + 1 stays in range because hqr2 stores the positive
// imaginary part first. NaN entries of e fail both tests and leave only the diagonal.
Matrix EigenvalueDecomposition::getD() const {
    Matrix D(n, n);
    for (long i = 0; i < n; ++i) {
        D.set(i, i, d[i]);
        if (e[i] > 0) {
            D.set(i, i + 1, e[i]);
        } else if (e[i] < 0) {
            D.set(i, i - 1, e[i]);
        }
    }
    return D;
}

// Overwrites everything, including eigenvalues that had already converged, so that no partial
// result can be taken for a full one.
void EigenvalueDecomposition::failToConverge(const char* step) {
    platform::logWarning(
        "EigenvalueDecomposition: {} did not converge within {} iterations; the values are NaN", step,
        kMaxIterationsPerValue);
    std::fill(d.begin(), d.end(), kNaN);
    std::fill(e.begin(), e.end(), kNaN);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) V.set(i, j, kNaN);
}

// Reduces the symmetric matrix in V to tridiagonal form by reflections, from the last row up,
// reading only its lower triangle. On return d holds the diagonal, e[1] to e[n - 1] the
// off-diagonal, and V the orthogonal matrix of the reduction.
void EigenvalueDecomposition::tred2() {
    double** v = V.A();
    for (long j = 0; j < n; ++j) d[j] = v[n - 1][j];

    for (long i = n - 1; i > 0; --i) {
        double scale = 0.0;
        double h = 0.0;
        // Dividing by the sum of magnitudes keeps the squares in h within range. A zero sum means
        // that the row needs no reflection; h then stays 0 and marks the step to be skipped in the
        // accumulation.
        for (long k = 0; k < i; ++k) scale += std::fabs(d[k]);
        if (scale == 0.0) {
            e[i] = d[i - 1];
            for (long j = 0; j < i; ++j) {
                d[j] = v[i - 1][j];
                v[i][j] = 0.0;
                v[j][i] = 0.0;
            }
        } else {
            for (long k = 0; k < i; ++k) {
                d[k] /= scale;
                h += d[k] * d[k];
            }
            double f = d[i - 1];
            double g = std::sqrt(h);
            // g takes the sign opposite to f so that f - g does not cancel. For the row (3, 4),
            // scale = 7, g = -5/7 and e[i] = -5, the row's norm up to sign; h becomes 45/49, half
            // the squared length of the reflection vector (3/7, 9/7).
            if (f > 0) g = -g;
            e[i] = scale * g;
            h -= f * g;
            d[i - 1] = f - g;
            // Until this step ends, e[0] to e[i - 1] is scratch space for the product of the
            // remaining matrix with the reflection vector.
            for (long j = 0; j < i; ++j) e[j] = 0.0;
            for (long j = 0; j < i; ++j) {
                f = d[j];
                // Keeps the reflection vector in column i above the diagonal, where the
                // accumulation below reads it.
                v[j][i] = f;
                g = e[j] + v[j][j] * f;
                // Only the lower triangle is valid, so each element below the diagonal is used
                // twice, once for its row and once for its mirror image.
                for (long k = j + 1; k <= i - 1; ++k) {
                    g += v[k][j] * d[k];
                    e[k] += v[k][j] * f;
                }
                e[j] = g;
            }
            f = 0.0;
            for (long j = 0; j < i; ++j) {
                e[j] /= h;
                f += e[j] * d[j];
            }
            const double hh = f / (h + h);
            for (long j = 0; j < i; ++j) e[j] -= hh * d[j];
            for (long j = 0; j < i; ++j) {
                f = d[j];
                g = e[j];
                for (long k = j; k <= i - 1; ++k) v[k][j] -= (f * e[k] + g * d[k]);
                // Loads the next row into d. d[j] may be replaced here because the columns still
                // to come read d only from their own index on.
                d[j] = v[i - 1][j];
                v[i][j] = 0.0;
            }
        }
        // h waits in d[i] for the accumulation; the real diagonal is still in V.
        d[i] = h;
    }

    // Accumulate the transformations.
    for (long i = 0; i < n - 1; ++i) {
        // The diagonal of the tridiagonal matrix is parked in the last row, which the accumulation
        // does not touch, since V's own diagonal is about to become 1. The closing loop moves it
        // to d.
        v[n - 1][i] = v[i][i];
        v[i][i] = 1.0;
        const double h = d[i + 1];
        if (h != 0.0) {
            for (long k = 0; k <= i; ++k) d[k] = v[k][i + 1] / h;
            for (long j = 0; j <= i; ++j) {
                double g = 0.0;
                for (long k = 0; k <= i; ++k) g += v[k][i + 1] * v[k][j];
                for (long k = 0; k <= i; ++k) v[k][j] -= g * d[k];
            }
        }
        for (long k = 0; k <= i; ++k) v[k][i + 1] = 0.0;
    }
    for (long j = 0; j < n; ++j) {
        d[j] = v[n - 1][j];
        v[n - 1][j] = 0.0;
    }
    v[n - 1][n - 1] = 1.0;
    e[0] = 0.0;
}

void EigenvalueDecomposition::tql2() {
    // The rotations combine pairs of columns of V: they run on the rows of its transpose, which lie
    // contiguously in memory, and V is written back at the end.
    double** v = V.A();
    std::vector<double> vt(n * n);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) vt[j * n + i] = v[i][j];
    const auto column = [&](long j) { return vt.data() + j * n; };

    // tred2 keeps the element joining i - 1 and i in e[i], whereas qlIterations expects it in e[i
    // - 1].
    for (long i = 1; i < n; ++i) e[i - 1] = e[i];
    e[n - 1] = 0.0;
    const bool converged = qlIterations(
        n, d.data(), e.data(),
        [&](long i, double c, double s) {
            double* vi = column(i);
            double* vi1 = column(i + 1);
            for (long k = 0; k < n; ++k) {
                const double h = vi1[k];
                vi1[k] = s * vi[k] + c * h;
                vi[k] = c * vi[k] - s * h;
            }
        },
        [&](long i, long k) { std::swap_ranges(column(i), column(i) + n, column(k)); });
    // V still holds the output of tred2 at this point, and failToConverge replaces it with NaN.
    if (!converged) return failToConverge("tql2");
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) v[i][j] = vt[j * n + i];
}

// Reduces H to upper Hessenberg form (zeros below the first subdiagonal) by reflections and builds
// their product in V. For n below 3 there is nothing to reduce, and V becomes the identity.
void EigenvalueDecomposition::orthes() {
    double** h = H->A();
    double** v = V.A();
    const long high = n - 1;

    for (long m = 1; m <= high - 1; ++m) {
        double scale = 0.0;
        for (long i = m; i <= high; ++i) scale += std::fabs(h[i][m - 1]);
        if (scale == 0.0) continue;

        double hsum = 0.0;
        for (long i = high; i >= m; --i) {
            ort[i] = h[i][m - 1] / scale;
            hsum += ort[i] * ort[i];
        }
        double g = std::sqrt(hsum);
        if (ort[m] > 0) g = -g;
        // hsum turns from the squared length of the column into half the squared length of the
        // reflection vector, the divisor in both updates below.
        hsum -= ort[m] * g;
        ort[m] -= g;

        // H <- (I - u u^T / h) H (I - u u^T / h).
        for (long j = m; j < n; ++j) {
            double f = 0.0;
            for (long i = high; i >= m; --i) f += ort[i] * h[i][j];
            f /= hsum;
            for (long i = m; i <= high; ++i) h[i][j] -= f * ort[i];
        }
        for (long i = 0; i <= high; ++i) {
            double f = 0.0;
            for (long j = high; j >= m; --j) f += ort[j] * h[i][j];
            f /= hsum;
            for (long j = m; j <= high; ++j) h[i][j] -= f * ort[j];
        }
        // The reflection vector is needed again later. Its entries below row m stay unscaled in
        // column m - 1 of H, but the first one gives way to the new subdiagonal element, so ort[m]
        // keeps it in the same units.
        ort[m] = scale * ort[m];
        h[m][m - 1] = scale * g;
    }

    // Accumulate the transformations.
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) v[i][j] = i == j ? 1.0 : 0.0;
    // Going backwards, each reflection meets a matrix that is still the identity outside rows and
    // columns m + 1 to high, so updating from m on is enough. Only ort entries above m are
    // reloaded, which preserves the saved ort[m] of the steps to come.
    for (long m = high - 1; m >= 1; --m) {
        if (h[m][m - 1] == 0.0) continue;
        for (long i = m + 1; i <= high; ++i) ort[i] = h[i][m - 1];
        for (long j = m; j <= high; ++j) {
            double g = 0.0;
            for (long i = m; i <= high; ++i) g += ort[i] * v[i][j];
            // Two divisions keep the product from underflowing.
            g = (g / ort[m]) / h[m][m - 1];
            // The update is added, not subtracted, because ort[m] * h[m][m - 1] is minus half the
            // squared length of the vector.
            for (long i = m; i <= high; ++i) v[i][j] += g * ort[i];
        }
    }
}

// Divides xr + i xi by yr + i yi into cdivr and cdivi, using the ratio of the divisor's parts to
// avoid squaring them. For (1 + 2i) / (3 + 4i): r = 0.75, den = 6.25, giving 0.44 + 0.08i. Each
// call overwrites the last result, so callers copy it out first.
void EigenvalueDecomposition::cdiv(double xr, double xi, double yr, double yi) {
    if (std::fabs(yr) > std::fabs(yi)) {
        const double r = yi / yr;
        const double den = yr + r * yi;
        cdivr = (xr + r * xi) / den;
        cdivi = (xi - r * xr) / den;
    } else {
        const double r = yr / yi;
        const double den = yi + r * yr;
        cdivr = (r * xr + xi) / den;
        cdivi = (r * xi - xr) / den;
    }
}

// Brings the Hessenberg matrix to quasi-triangular form by shifted QR steps, splitting off one or
// two eigenvalues at a time at the lower end nn, then finds the vectors of that form and
// multiplies them by V.
void EigenvalueDecomposition::hqr2() {
    double** h = H->A();
    double** v = V.A();
    const double eps = kEps;
    // Total of the exceptional shifts, which are really subtracted from the diagonal and so have
    // to be added back to each root. The ordinary shifts leave the eigenvalues as they are.
    double exshift = 0.0;

    double norm = 0.0;
    for (long i = 0; i < n; ++i)
        for (long j = std::max(i - 1, 0L); j < n; ++j) norm += std::fabs(h[i][j]);

    long iter = 0;
    long nn = n - 1;
    while (nn >= 0) {
        // Look for a single small subdiagonal element.
        long l = nn;
        while (l > 0) {
            double s = std::fabs(h[l - 1][l - 1]) + std::fabs(h[l][l]);
            // With two zero neighbours the relative test could not succeed, so the size of the
            // whole matrix takes their place.
            if (s == 0.0) s = norm;
            if (std::fabs(h[l][l - 1]) < eps * s) break;
            --l;
        }

        if (l == nn) {
            // One root.
            h[nn][nn] += exshift;
            d[nn] = h[nn][nn];
            e[nn] = 0.0;
            --nn;
            iter = 0;
        } else if (l == nn - 1) {
            // Two roots.
            const double w = h[nn][nn - 1] * h[nn - 1][nn];
            // The roots are x + p +- sqrt(q). For the block with rows (4, 1) and (2, 3): w = 2, p
            // = 0.5, q = 2.25, so z becomes 0.5 + 1.5 = 2 and the roots are 3 + 2 = 5 and 3 - 2 /
            // 2 = 2. Taking the second as x - w / z avoids subtracting nearly equal numbers.
            double p = (h[nn - 1][nn - 1] - h[nn][nn]) / 2.0;
            double q = p * p + w;
            double z = std::sqrt(std::fabs(q));
            h[nn][nn] += exshift;
            h[nn - 1][nn - 1] += exshift;
            double x = h[nn][nn];
            if (q >= 0) {
                // Real pair: rotate it into upper triangular form.
                z = p >= 0 ? p + z : p - z;
                d[nn - 1] = x + z;
                d[nn] = d[nn - 1];
                if (z != 0.0) d[nn] = x - w / z;
                e[nn - 1] = 0.0;
                e[nn] = 0.0;
                x = h[nn][nn - 1];
                const double s = std::fabs(x) + std::fabs(z);
                p = x / s;
                q = z / s;
                const double r = std::sqrt(p * p + q * q);
                p /= r;
                q /= r;
                // The rotation covers the full rows and columns, not just the active block,
                // because the back substitution needs the whole triangular matrix.
                for (long j = nn - 1; j < n; ++j) {
                    z = h[nn - 1][j];
                    h[nn - 1][j] = q * z + p * h[nn][j];
                    h[nn][j] = q * h[nn][j] - p * z;
                }
                for (long i = 0; i <= nn; ++i) {
                    z = h[i][nn - 1];
                    h[i][nn - 1] = q * z + p * h[i][nn];
                    h[i][nn] = q * h[i][nn] - p * z;
                }
                for (long i = 0; i < n; ++i) {
                    z = v[i][nn - 1];
                    v[i][nn - 1] = q * z + p * v[i][nn];
                    v[i][nn] = q * v[i][nn] - p * z;
                }
            } else {
                // Complex pair.
                d[nn - 1] = x + p;
                d[nn] = x + p;
                // The positive imaginary part comes first; getD and hqr2BackSubstitute depend on
                // this order.
                e[nn - 1] = z;
                e[nn] = -z;
            }
            nn -= 2;
            iter = 0;
        } else {
            // No convergence yet: form the shift and take a double QR step.
            if (iter >= kMaxIterationsPerValue) return failToConverge("hqr2");
            // x, y and w describe the lower 2 x 2 block, whose eigenvalues serve as the two
            // shifts. Only their sum x + y and product x y - w enter the step, so a complex pair
            // needs no complex arithmetic.
            double x = h[nn][nn];
            double y = 0.0;
            double w = 0.0;
            if (l < nn) {
                y = h[nn - 1][nn - 1];
                w = h[nn][nn - 1] * h[nn - 1][nn];
            }
            if (iter == 10) {
                // Exceptional shift.
                exshift += x;
                for (long i = 0; i <= nn; ++i) h[i][i] -= x;
                const double s = std::fabs(h[nn][nn - 1]) + std::fabs(h[nn - 1][nn - 2]);
                // These values stand for two shifts with sum 1.5 s and product (0.5625 + 0.4375)
                // s^2 = s^2, unrelated to the block that has failed to converge.
                x = y = 0.75 * s;
                w = -0.4375 * s * s;
            }
            if (iter == 30) {
                // Second exceptional shift.
                double s = (y - x) / 2.0;
                s = s * s + w;
                // A positive s means that the lower block has real eigenvalues; the one nearer x
                // is then subtracted from the diagonal and booked in exshift.
                if (s > 0) {
                    s = std::sqrt(s);
                    if (y < x) s = -s;
                    s = x - w / ((y - x) / 2.0 + s);
                    for (long i = 0; i <= nn; ++i) h[i][i] -= s;
                    exshift += s;
                    x = y = w = 0.964;
                }
            }
            ++iter;
            hqr2DoubleShiftStep(l, nn, x, y, w, eps);
        }
    }

    // For a zero matrix V is already complete, and the back substitution would divide by eps *
    // norm = 0.
    if (norm == 0.0) return;
    hqr2BackSubstitute(norm, eps);

    // Back transformation to the eigenvectors of the original matrix.
    for (long j = n - 1; j >= 0; --j) {
        // Column j is built from columns 0 to j of the old V, so running j downwards allows the
        // product to be formed in place.
        for (long i = 0; i < n; ++i) {
            double z = 0.0;
            for (long k = 0; k <= j; ++k) z += v[i][k] * h[k][j];
            v[i][j] = z;
        }
    }
}

// One implicit double-shift step on the block l to nn, applied to H and accumulated in V. It needs
// at least three rows (l <= nn - 2), as the search starts at nn - 2 and reads two rows further
// down.
void EigenvalueDecomposition::hqr2DoubleShiftStep(long l, long nn, double x, double y, double w, double eps) {
    double** h = H->A();
    double** v = V.A();
    double p = 0.0, q = 0.0, r = 0.0, s = 0.0, z = 0.0;

    // Look for two consecutive small subdiagonal elements.
    long m = nn - 2;
    while (m >= l) {
        z = h[m][m];
        r = x - z;
        s = y - z;
        // p, q and r are proportional to the first column of the product of the two shifted
        // matrices; only their direction matters, hence the scaling.
        p = (r * s - w) / h[m + 1][m] + h[m][m + 1];
        q = h[m + 1][m + 1] - z - r - s;
        r = h[m + 2][m + 1];
        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
        p /= s;
        q /= s;
        r /= s;
        // Has to come before the next test, which reads column m - 1, outside the block when m is
        // l.
        if (m == l) break;
        if (std::fabs(h[m][m - 1]) * (std::fabs(q) + std::fabs(r)) <
            eps * (std::fabs(p) * (std::fabs(h[m - 1][m - 1]) + std::fabs(z) + std::fabs(h[m + 1][m + 1]))))
            break;
        --m;
    }
    // Clears what the reduction and earlier steps left below the subdiagonal; the updates below
    // would otherwise mix it into the matrix.
    for (long i = m + 2; i <= nn; ++i) {
        h[i][i - 2] = 0.0;
        if (i > m + 2) h[i][i - 3] = 0.0;
    }

    // Double QR step on rows l..nn and columns m..nn.
    for (long k = m; k <= nn - 1; ++k) {
        // The last reflection acts on two rows only, since row k + 2 would lie beyond nn.
        const bool notlast = k != nn - 1;
        if (k != m) {
            p = h[k][k - 1];
            q = h[k + 1][k - 1];
            r = notlast ? h[k + 2][k - 1] : 0.0;
            x = std::fabs(p) + std::fabs(q) + std::fabs(r);
            if (x == 0.0) continue;
            p /= x;
            q /= x;
            r /= x;
        }
        s = std::sqrt(p * p + q * q + r * r);
        if (p < 0) s = -s;
        if (s == 0) continue;
        if (k != m) {
            h[k][k - 1] = -s * x;
        } else if (l != m) {
            h[k][k - 1] = -h[k][k - 1];
        }
        // Sets up the reflection I - (x, y, z)' (1, q, r). For p, q, r = 0.2, 0.4, 0.4: s = 0.6, x
        // = 4/3, y = z = 2/3, q = r = 0.5, and the column turns into (-0.6, 0, 0).
        p += s;
        x = p / s;
        y = q / s;
        z = r / s;
        q /= p;
        r /= p;
        for (long j = k; j < n; ++j) {
            p = h[k][j] + q * h[k + 1][j];
            if (notlast) {
                p += r * h[k + 2][j];
                h[k + 2][j] -= p * z;
            }
            h[k][j] -= p * x;
            h[k + 1][j] -= p * y;
        }
        // Row k + 3 is the lowest with a nonzero element in these three columns; the fill-in it
        // receives is removed by the next reflection.
        for (long i = 0; i <= std::min(nn, k + 3); ++i) {
            p = x * h[i][k] + y * h[i][k + 1];
            if (notlast) {
                p += z * h[i][k + 2];
                h[i][k + 2] -= p * r;
            }
            h[i][k] -= p;
            h[i][k + 1] -= p * q;
        }
        for (long i = 0; i < n; ++i) {
            p = x * v[i][k] + y * v[i][k + 1];
            if (notlast) {
                p += z * v[i][k + 2];
                v[i][k + 2] -= p * r;
            }
            v[i][k] -= p;
            v[i][k + 1] -= p * q;
        }
    }
}

void EigenvalueDecomposition::hqr2BackSubstitute(double norm, double eps) {
    // Runs downwards because each vector overwrites its own column of H, which vectors further
    // right still have to read. A complex pair is handled once, at its second member (q < 0), and
    // fills both columns.
    for (long nn = n - 1; nn >= 0; --nn) {
        const double p = d[nn];
        const double q = e[nn];
        if (q == 0) {
            hqr2RealVector(nn, p, norm, eps);
        } else if (q < 0) {
            hqr2ComplexVector(nn, p, q, norm, eps);
        }
    }
}

void EigenvalueDecomposition::hqr2RealVector(long nn, double p, double norm, double eps) {
    double** h = H->A();
    double z = 0.0, s = 0.0;
    long l = nn;
    h[nn][nn] = 1.0;
    for (long i = nn - 1; i >= 0; --i) {
        const double w = h[i][i] - p;
        double r = 0.0;
        for (long j = l; j <= nn; ++j) r += h[i][j] * h[j][nn];
        // Lower row of a 2 x 2 block: its values wait in z and s until the row above supplies the
        // other equation. l stays put, so the next sum leaves out the unknown not yet solved.
        if (e[i] < 0.0) {
            z = w;
            s = r;
            continue;
        }
        l = i;
        if (e[i] == 0.0) {
            // A zero w means a repeated eigenvalue; the tiny divisor gives a large finite
            // component instead of a division by zero.
            h[i][nn] = w != 0.0 ? -r / w : -r / (eps * norm);
        } else {
            // Solve the real 2 x 2 equations.
            const double x = h[i][i + 1];
            const double y = h[i + 1][i];
            const double q = (d[i] - p) * (d[i] - p) + e[i] * e[i];
            const double t = (x * s - z * r) / q;
            h[i][nn] = t;
            h[i + 1][nn] = std::fabs(x) > std::fabs(z) ? (-r - w * t) / x : (-s - y * t) / z;
        }
        // Overflow control.
        const double t = std::fabs(h[i][nn]);
        // Holds once t exceeds 2^26: for t = 2^27 the product is 4. The part of the vector found
        // so far is then divided by t, which changes its length but not its direction.
        if ((eps * t) * t > 1)
            for (long j = i; j <= nn; ++j) h[j][nn] /= t;
    }
}

// The complex counterpart of hqr2RealVector: column nn - 1 receives the real parts of the vector
// and column nn the imaginary parts.
void EigenvalueDecomposition::hqr2ComplexVector(long nn, double p, double q, double norm, double eps) {
    double** h = H->A();
    double z = 0.0, r = 0.0, s = 0.0;
    long l = nn - 1;

    // The last vector component is taken imaginary, so that the matrix is triangular.
    if (std::fabs(h[nn][nn - 1]) > std::fabs(h[nn - 1][nn])) {
        h[nn - 1][nn - 1] = q / h[nn][nn - 1];
        h[nn - 1][nn] = -(h[nn][nn] - p) / h[nn][nn - 1];
    } else {
        cdiv(0.0, -h[nn - 1][nn], h[nn - 1][nn - 1] - p, q);
        h[nn - 1][nn - 1] = cdivr;
        h[nn - 1][nn] = cdivi;
    }
    h[nn][nn - 1] = 0.0;
    h[nn][nn] = 1.0;
    for (long i = nn - 2; i >= 0; --i) {
        double ra = 0.0;
        double sa = 0.0;
        for (long j = l; j <= nn; ++j) {
            ra += h[i][j] * h[j][nn - 1];
            sa += h[i][j] * h[j][nn];
        }
        const double w = h[i][i] - p;
        if (e[i] < 0.0) {
            z = w;
            r = ra;
            s = sa;
            continue;
        }
        l = i;
        if (e[i] == 0) {
            cdiv(-ra, -sa, w, q);
            h[i][nn - 1] = cdivr;
            h[i][nn] = cdivi;
        } else {
            // Solve the complex equations.
            const double x = h[i][i + 1];
            const double y = h[i + 1][i];
            double vr = (d[i] - p) * (d[i] - p) + e[i] * e[i] - q * q;
            const double vi = (d[i] - p) * 2.0 * q;
            // The divisor vr + i vi vanishes when the block has the same eigenvalue pair as the
            // vector; a value tiny against the matrix replaces it.
            if (vr == 0.0 && vi == 0.0)
                vr = eps * norm * (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(z));
            cdiv(x * r - z * ra + q * sa, x * s - z * sa - q * ra, vr, vi);
            h[i][nn - 1] = cdivr;
            h[i][nn] = cdivi;
            // Of the two equations, the one with the larger coefficient gives the second unknown,
            // which limits the growth of rounding errors.
            if (std::fabs(x) > (std::fabs(z) + std::fabs(q))) {
                h[i + 1][nn - 1] = (-ra - w * h[i][nn - 1] + q * h[i][nn]) / x;
                h[i + 1][nn] = (-sa - w * h[i][nn] - q * h[i][nn - 1]) / x;
            } else {
                cdiv(-r - y * h[i][nn - 1], -s - y * h[i][nn], z, q);
                h[i + 1][nn - 1] = cdivr;
                h[i + 1][nn] = cdivi;
            }
        }
        // Overflow control.
        const double t = std::max(std::fabs(h[i][nn - 1]), std::fabs(h[i][nn]));
        if ((eps * t) * t > 1) {
            for (long j = i; j <= nn; ++j) {
                // Both parts take the same divisor, since scaling them separately would change the
                // complex vector's direction.
                h[j][nn - 1] /= t;
                h[j][nn] /= t;
            }
        }
    }
}

}  // namespace norvatek
