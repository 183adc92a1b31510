/*
 * Reduces a symmetric matrix to tridiagonal form by Householder reflections, working from the last
 * row up, and then finds its eigenvalues by QL sweeps that split them off from the top. rs picks
 * the pair: tred1 hands d and the squares e2 to tqlrat, tred2 hands d, e and z to tql2. The order
 * is fixed, since the second routine shifts and consumes the off-diagonal array that the first one
 * filled. Results and scratch live in the caller's arrays; only rs allocates, when it has to
 * scale.
 */
#include "numerics/Eispack.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace norvatek::eispack {

namespace {

// The budget is per eigenvalue: both QL routines restart their counter j for each l.
constexpr Int kMaxIterations = 30;

inline double& at(double* a, Int ld, Int i, Int j) {
    return a[(i - 1) + (j - 1) * ld];
}
inline const double& at(const double* a, Int ld, Int i, Int j) {
    return a[(i - 1) + (j - 1) * ld];
}

}  // namespace

double epslon(double x) {
    return std::fabs(x) * 2.220446049250313e-16;
}

double d_sign(double a, double b) {
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

double pythag(double a, double b) {
    // The iteration below never settles on a NaN ratio (an infinite or NaN argument): answer those first.
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<double>::quiet_NaN();
    if (std::isinf(a) || std::isinf(b)) return std::numeric_limits<double>::infinity();
    double p = std::fmax(std::fabs(a), std::fabs(b));
    if (p == 0.0) return p;
    const double q = std::fmin(std::fabs(a), std::fabs(b)) / p;
    double r = q * q;
    // Each pass keeps p * p * (1 + r) equal to a^2 + b^2, up to rounding, while r shrinks towards
    // 0. For 3 and 4, p goes from 4 to 4.9863 and then to 5 within 1e-7, as r falls from 0.5625 to
    // 0.0055 and on.
    for (;;) {
        const double t = 4.0 + r;
        if (t == 4.0) return p;
        const double s = r / t;
        const double u = 1.0 + 2.0 * s;
        p *= u;
        const double v = s / u;
        r *= v * v;
    }
}

void tred1(Int nm, Int n, double* a, double* d, double* e, double* e2) {
    // The diagonal is parked in the last row while row n is worked on, and moves up a row per step, so
    // that it ends where it started.
    for (Int i = 1; i <= n; ++i) {
        d[i - 1] = at(a, nm, n, i);
        at(a, nm, n, i) = at(a, nm, i, i);
    }
    for (Int i = n; i >= 1; --i) {
        const Int l = i - 1;
        double h = 0.0;
        double scale = 0.0;
        for (Int k = 1; k <= l; ++k) scale += std::fabs(d[k - 1]);
        // Row i is already zero left of the diagonal, or i = 1 and nothing lies there, so no
        // reflection is needed. The rows still move, because the next step expects its row in d
        // and the parked diagonal in row l.
        if (scale == 0.0) {
            for (Int j = 1; j <= l; ++j) {
                d[j - 1] = at(a, nm, l, j);
                at(a, nm, l, j) = at(a, nm, i, j);
                at(a, nm, i, j) = 0.0;
            }
            e[i - 1] = 0.0;
            e2[i - 1] = 0.0;
            continue;
        }
        // Dividing by the row's absolute sum keeps the squares in range; scale is multiplied back
        // into e, e2 and the stored vector.
        for (Int k = 1; k <= l; ++k) {
            d[k - 1] /= scale;
            h += d[k - 1] * d[k - 1];
        }
        e2[i - 1] = scale * scale * h;
        double f = d[l - 1];
        // g takes the sign opposite to f so that f - g cannot cancel. For a row (3, 4): scale is
        // 7, h = 25/49 and g = -5/7, so e = -5 and e2 = 25; h then becomes 45/49, half the squared
        // length of u = (3/7, 9/7).
        double g = -d_sign(std::sqrt(h), f);
        e[i - 1] = scale * g;
        h -= f * g;
        d[l - 1] = f - g;
        // With l = 1 the reflection is only a change of sign, which leaves the 1 x 1 block as it
        // was.
        if (l != 1) {
            // e <- A u, then p = e / h, q = p - (u^T p / 2h) u, and A <- A - u q^T - q u^T.
            for (Int j = 1; j <= l; ++j) e[j - 1] = 0.0;
            for (Int j = 1; j <= l; ++j) {
                f = d[j - 1];
                g = e[j - 1] + at(a, nm, j, j) * f;
                for (Int k = j + 1; k <= l; ++k) {
                    g += at(a, nm, k, j) * d[k - 1];
                    e[k - 1] += at(a, nm, k, j) * f;
                }
                e[j - 1] = g;
            }
            f = 0.0;
            for (Int j = 1; j <= l; ++j) {
                e[j - 1] /= h;
                f += e[j - 1] * d[j - 1];
            }
            h = f / (h + h);
            for (Int j = 1; j <= l; ++j) e[j - 1] -= h * d[j - 1];
            for (Int j = 1; j <= l; ++j) {
                f = d[j - 1];
                g = e[j - 1];
                for (Int k = j; k <= l; ++k) at(a, nm, k, j) -= f * e[k - 1] + g * d[k - 1];
            }
        }
        for (Int j = 1; j <= l; ++j) {
            f = d[j - 1];
            d[j - 1] = at(a, nm, l, j);
            at(a, nm, l, j) = at(a, nm, i, j);
            at(a, nm, i, j) = f * scale;
        }
    }
}

void tqlrat(Int n, double* d, double* e2, Int& ierr) {
    ierr = 0;
    if (n == 1) return;
    for (Int i = 2; i <= n; ++i) e2[i - 2] = e2[i - 1];
    double f = 0.0;
    double t = 0.0;
    double b = 0.0;
    double c = 0.0;
    e2[n - 1] = 0.0;

    for (Int l = 1; l <= n; ++l) {
        Int j = 0;
        double h = std::fabs(d[l - 1]) + std::sqrt(e2[l - 1]);
        // t is the largest |d| + |e| met so far, b its rounding unit, and c the square of b
        // because e2 holds squares.
        if (!(t > h)) {
            t = h;
            b = epslon(t);
            c = b * b;
        }
        Int m = l;
        while (m < n && !(e2[m - 1] <= c)) ++m;  // e2(n) = 0 ends the search

        if (m != l) {
            for (;;) {
                if (j == kMaxIterations) {
                    // On this exit d(1..l-1) is finished and sorted, while the entries from l on
                    // still lack the accumulated shift f.
                    ierr = l;
                    return;
                }
                ++j;
                // Shift from the leading 2 x 2 block.
                const Int l1 = l + 1;
                double s = std::sqrt(e2[l - 1]);
                double g = d[l - 1];
                double p = (d[l1 - 1] - g) / (2.0 * s);
                double r = pythag(p, 1.0);
                // Giving r the sign of p avoids cancellation and makes h the eigenvalue of the
                // block nearer to d(l). With diagonal 1, 4 and s = 2: p = 0.75, r = 1.25, the new
                // d(l) is 1 and h = 0, the eigenvalues being 0 and 5.
                d[l - 1] = s / (p + d_sign(r, p));
                h = g - d[l - 1];
                // h is taken off the rest of the diagonal too and collected in f, which is added
                // back once d(l) has converged.
                for (Int i = l1; i <= n; ++i) d[i - 1] -= h;
                f += h;
                // Rational QL transformation.
                g = d[m - 1];
                // g divides an element of e2 in the sweep, so a zero is replaced by the tiny b.
                if (g == 0.0) g = b;
                h = g;
                s = 0.0;
                for (Int i = m - 1; i >= l; --i) {
                    p = g * h;
                    r = p + e2[i - 1];
                    e2[i] = s * r;
                    s = e2[i - 1] / r;
                    d[i] = h + s * (h + d[i - 1]);
                    g = d[i - 1] - e2[i - 1] / g;
                    if (g == 0.0) g = b;
                    h = g * p / r;
                }
                e2[l - 1] = s * g;
                d[l - 1] = h;
                // Converged; the product guards the test against underflow.
                if (h == 0.0) break;
                if (std::fabs(e2[l - 1]) <= std::fabs(c / h)) break;
                // Until here e2(l) lacked its factor h. A product that underflows to 0 counts as
                // converged and has to leave the loop, since the next shift would divide by its
                // root.
                e2[l - 1] *= h;
                if (e2[l - 1] == 0.0) break;
            }
        }
        // Insert the value into the ascending part d(1..l).
        const double p = d[l - 1] + f;
        Int i = l;
        while (i > 1 && p < d[i - 2]) {
            d[i - 1] = d[i - 2];
            --i;
        }
        d[i - 1] = p;
    }
}

// Works like tred1, but on a copy of the lower triangle in z: the scaled vector of step i goes
// into column i above the diagonal and its h into d(i), from which the second loop builds the
// product of the reflections.
void tred2(Int nm, Int n, const double* a, double* d, double* e, double* z) {
    for (Int i = 1; i <= n; ++i) {
        for (Int j = i; j <= n; ++j) at(z, nm, j, i) = at(a, nm, j, i);
        d[i - 1] = at(a, nm, n, i);
    }
    if (n > 1) {
        for (Int i = n; i >= 2; --i) {
            const Int l = i - 1;
            double h = 0.0;
            double scale = 0.0;
            if (l >= 2)
                for (Int k = 1; k <= l; ++k) scale += std::fabs(d[k - 1]);
            // scale also stays 0 for l = 1, so e(2) is taken over with its sign, where tred1 flips
            // it.
            if (scale == 0.0) {
                e[i - 1] = d[l - 1];
                for (Int j = 1; j <= l; ++j) {
                    d[j - 1] = at(z, nm, l, j);
                    at(z, nm, i, j) = 0.0;
                    at(z, nm, j, i) = 0.0;
                }
                // h is 0 here and tells the accumulation below that this step has no reflection.
                d[i - 1] = h;
                continue;
            }
            for (Int k = 1; k <= l; ++k) {
                d[k - 1] /= scale;
                h += d[k - 1] * d[k - 1];
            }
            double f = d[l - 1];
            double g = -d_sign(std::sqrt(h), f);
            e[i - 1] = scale * g;
            h -= f * g;
            d[l - 1] = f - g;
            for (Int j = 1; j <= l; ++j) e[j - 1] = 0.0;
            for (Int j = 1; j <= l; ++j) {
                f = d[j - 1];
                at(z, nm, j, i) = f;
                g = e[j - 1] + at(z, nm, j, j) * f;
                for (Int k = j + 1; k <= l; ++k) {
                    g += at(z, nm, k, j) * d[k - 1];
                    e[k - 1] += at(z, nm, k, j) * f;
                }
                e[j - 1] = g;
            }
            f = 0.0;
            for (Int j = 1; j <= l; ++j) {
                e[j - 1] /= h;
                f += e[j - 1] * d[j - 1];
            }
            const double hh = f / (h + h);
            for (Int j = 1; j <= l; ++j) e[j - 1] -= hh * d[j - 1];
            for (Int j = 1; j <= l; ++j) {
                f = d[j - 1];
                g = e[j - 1];
                for (Int k = j; k <= l; ++k) at(z, nm, k, j) -= f * e[k - 1] + g * d[k - 1];
                d[j - 1] = at(z, nm, l, j);
                at(z, nm, i, j) = 0.0;
            }
            d[i - 1] = h;
        }
        // Accumulate the transformations.
        for (Int i = 2; i <= n; ++i) {
            const Int l = i - 1;
            // The finished diagonal waits in row n until the last loop, because d still holds the
            // h values and serves as scratch. i has to go upwards: step i overwrites d(1..l) and
            // needs only d(i) and those after it.
            at(z, nm, n, l) = at(z, nm, l, l);
            at(z, nm, l, l) = 1.0;
            const double h = d[i - 1];
            if (h != 0.0) {
                for (Int k = 1; k <= l; ++k) d[k - 1] = at(z, nm, k, i) / h;
                for (Int j = 1; j <= l; ++j) {
                    double g = 0.0;
                    for (Int k = 1; k <= l; ++k) g += at(z, nm, k, i) * at(z, nm, k, j);
                    for (Int k = 1; k <= l; ++k) at(z, nm, k, j) -= g * d[k - 1];
                }
            }
            for (Int k = 1; k <= l; ++k) at(z, nm, k, i) = 0.0;
        }
    }
    for (Int i = 1; i <= n; ++i) {
        d[i - 1] = at(z, nm, n, i);
        at(z, nm, n, i) = 0.0;
    }
    at(z, nm, n, n) = 1.0;
    e[0] = 0.0;
}

void tql2(Int nm, Int n, double* d, double* e, double* z, Int& ierr) {
    ierr = 0;
    if (n == 1) return;
    for (Int i = 2; i <= n; ++i) e[i - 2] = e[i - 1];
    double f = 0.0;
    double tst1 = 0.0;
    e[n - 1] = 0.0;

    for (Int l = 1; l <= n; ++l) {
        Int j = 0;
        const double h0 = std::fabs(d[l - 1]) + std::fabs(e[l - 1]);
        // tst1 is the largest |d| + |e| so far. An element is negligible when adding it leaves
        // tst1 unchanged, so the test relies on rounding to double.
        if (tst1 < h0) tst1 = h0;
        Int m = l;
        while (m < n && tst1 + std::fabs(e[m - 1]) != tst1) ++m;  // e(n) = 0 ends the search

        if (m != l) {
            for (;;) {
                if (j == kMaxIterations) {
                    // This exit skips the final sort, so the values found so far may be out of
                    // order.
                    ierr = l;
                    return;
                }
                ++j;
                // Shift from the leading 2 x 2 block.
                const Int l1 = l + 1;
                const Int l2 = l1 + 1;
                double g = d[l - 1];
                double p = (d[l1 - 1] - g) / (2.0 * e[l - 1]);
                double r = pythag(p, 1.0);
                d[l - 1] = e[l - 1] / (p + d_sign(r, p));
                // After the shift the 2 x 2 block is singular, so its two diagonal entries
                // multiply to e(l)^2 and both can be set directly; the loop below starts at l + 2.
                d[l1 - 1] = e[l - 1] * (p + d_sign(r, p));
                const double dl1 = d[l1 - 1];
                double h = g - d[l - 1];
                for (Int i = l2; i <= n; ++i) d[i - 1] -= h;
                f += h;
                // QL transformation, rotating the columns of z alongside.
                p = d[m - 1];
                double c = 1.0;
                double c2 = c;
                double c3 = c;
                // The sweep overwrites d(l+1) and e(l+1), but the closing formula for p needs
                // their values from before it.
                const double el1 = e[l1 - 1];
                double s = 0.0;
                double s2 = 0.0;
                for (Int i = m - 1; i >= l; --i) {
                    // The copies trail the rotation: after the loop s2 is the sine of the last but
                    // one, and c3 the cosine of the one before that.
                    c3 = c2;
                    c2 = c;
                    s2 = s;
                    g = c * e[i - 1];
                    h = c * p;
                    r = pythag(p, e[i - 1]);
                    e[i] = s * r;
                    s = e[i - 1] / r;
                    c = p / r;
                    p = c * d[i - 1] - s * g;
                    d[i] = h + s * (c * g + s * d[i - 1]);
                    double* zi = &at(z, nm, 1, i);
                    double* zi1 = &at(z, nm, 1, i + 1);
                    for (Int k = 0; k < n; ++k) {
                        h = zi1[k];
                        zi1[k] = s * zi[k] + c * h;
                        zi[k] = c * zi[k] - s * h;
                    }
                }
                p = -s * s2 * c3 * el1 * e[l - 1] / dl1;
                e[l - 1] = s * p;
                d[l - 1] = c * p;
                if (!(tst1 + std::fabs(e[l - 1]) > tst1)) break;
            }
        }
        d[l - 1] += f;
        e[l - 1] = 0.0;
    }

    // Selection sort into ascending order, columns of z along.
    for (Int i = 1; i < n; ++i) {
        Int k = i;
        double p = d[i - 1];
        for (Int jj = i + 1; jj <= n; ++jj) {
            if (d[jj - 1] < p) {
                k = jj;
                p = d[jj - 1];
            }
        }
        if (k == i) continue;
        d[k - 1] = d[i - 1];
        d[i - 1] = p;
        for (Int r = 1; r <= n; ++r) std::swap(at(z, nm, r, i), at(z, nm, r, k));
    }
}

void rs(Int nm, Int n, double* a, double* w, Int matz, double* z, double* fv1, double* fv2, Int& ierr) {
    if (n > nm) {
        ierr = 10 * n;
        return;
    }
    // A matrix far from 1 in size (its largest element beyond 2^+-100) is decomposed in units of a power of
    // two near that element, which is exact: the squares the reductions form left the range of doubles (a
    // matrix times 1e-160 or 1e+-300 gave wrong eigenvalues). The vectors are the same, the values scale
    // back.
    double largest = 0.0;
    for (Int j = 0; j < n; ++j)
        for (Int i = j; i < n; ++i) largest = std::max(largest, std::fabs(a[i + j * nm]));
    // A zero matrix, or one whose largest element is infinite, gets exponent 0 and takes the
    // unscaled path. For 1e-160 the exponent is -532, which brings the largest element between 1
    // and 2.
    const int exponent = largest > 0.0 && std::isfinite(largest) ? std::ilogb(largest) : 0;
    if (exponent <= 100 && exponent >= -100) {
        if (matz == 0) {
            tred1(nm, n, a, w, fv1, fv2);
            tqlrat(n, w, fv2, ierr);
        } else {
            tred2(nm, n, a, w, fv1, z);
            tql2(nm, n, w, fv1, z, ierr);
        }
        return;
    }
    std::vector<double> scaled(static_cast<std::size_t>(nm * n), 0.0);
    for (Int j = 0; j < n; ++j)
        for (Int i = j; i < n; ++i)
            scaled[static_cast<std::size_t>(i + j * nm)] = std::ldexp(a[i + j * nm], -exponent);
    if (matz == 0) {
        tred1(nm, n, scaled.data(), w, fv1, fv2);
        tqlrat(n, w, fv2, ierr);
        // The reduction's vectors take the strict lower triangle, as they do without the scaling.
        for (Int j = 0; j < n; ++j)
            for (Int i = j + 1; i < n; ++i) a[i + j * nm] = scaled[static_cast<std::size_t>(i + j * nm)];
    } else {
        tred2(nm, n, scaled.data(), w, fv1, z);
        tql2(nm, n, w, fv1, z, ierr);
    }
    // Runs after a failure too, so the values that did converge also come back in the units of a.
    for (Int k = 0; k < n; ++k) w[k] = std::ldexp(w[k], exponent);
}

}  // namespace norvatek::eispack
