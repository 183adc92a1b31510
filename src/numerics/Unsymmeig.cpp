/*
 * Finds the eigenvalues of a general matrix, and its eigenvectors on request, by reducing the
 * working copy a in stages. The constructor balances a, brings it to Hessenberg form unless told
 * it has that form, and then runs shiftedQR, which deflates one or two eigenvalues at a time from
 * the bottom into wri. For vectors, zz starts as the identity and collects the transformations,
 * backSubstitute solves the triangular system inside a, and balbak undoes the scaling. The stages
 * communicate through a, perm and scale, so their order is fixed. The vectors are not normalised.
 */
#include "numerics/Unsymmeig.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numerics/Messages.h"
#include "numerics/NumericsError.h"

namespace norvatek {
namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

double signedLike(double a, double b) {
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

}  // namespace

Unsymmeig::Unsymmeig(const zoridMatrix<double>& aa, bool yesvec, bool hessenb)
    : n(aa.nrows()),
      a(aa),
      zz(n, n, 0.0),
      wri(n, std::complex<double>(0.0, 0.0)),
      scale(n, 1.0),
      perm(n, 0L),
      yesvecs(yesvec),
      hessen(hessenb) {
    // Balancing scales rows and columns by a diagonal matrix, which leaves zeros in place, so it
    // also suits input that is already Hessenberg.
    balance();
    if (!hessen) elmhes();
    if (yesvecs) {
        for (long i = 0; i < n; ++i) zz[i][i] = 1.0;
        // eltran must run before hqr2, because the QR steps overwrite the multipliers that elmhes
        // left below the subdiagonal of a.
        if (!hessen) eltran();
        hqr2();
        balbak();
        sortvecs();
    } else {
        hqr();
        sort();
    }
}

void Unsymmeig::balance() {
    constexpr double radix = 2.0;
    constexpr double sqrdx = radix * radix;
    bool done = false;
    while (!done) {
        done = true;
        for (long i = 0; i < n; ++i) {
            double r = 0.0, c = 0.0;
            for (long j = 0; j < n; ++j)
                if (j != i) {
                    c += std::fabs(a[j][i]);
                    r += std::fabs(a[i][j]);
                }
            // A zero column sum would keep the doubling loop below running for ever, and an
            // infinite one would never shrink in the second loop.
            if (c == 0.0 || r == 0.0 || !std::isfinite(c + r)) continue;
            double g = r / radix;
            double f = 1.0;
            const double s = c + r;
            // Looks for the power of two that brings column sum c and row sum r closest. With c =
            // 1 and r = 16, f reaches 4 and c, scaled by f squared, reaches 16.
            while (c < g) {
                f *= radix;
                c *= sqrdx;
            }
            g = r * radix;
            while (c > g) {
                f /= radix;
                c /= sqrdx;
            }
            // Accepts the scaling only if it cuts the combined sum by more than 5 percent, which
            // lets the outer loop end. In the example (16 + 16) / 4 = 8 is below 0.95 * 17, so it
            // is applied.
            if ((c + r) / f < 0.95 * s) {
                done = false;
                g = 1.0 / f;
                scale[i] *= f;
                // The row gets 1 / f and the column f, a similarity that keeps the eigenvalues;
                // powers of two add no rounding error short of underflow.
                for (long j = 0; j < n; ++j) a[i][j] *= g;
                for (long j = 0; j < n; ++j) a[j][i] *= f;
            }
        }
    }
}

// An eigenvector of the balanced matrix becomes one of the input when component i is multiplied by
// scale[i].
void Unsymmeig::balbak() {
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j) zz[i][j] *= scale[i];
}

void Unsymmeig::elmhes() {
    for (long m = 1; m < n - 1; ++m) {
        double x = 0.0;
        long i = m;
        // Takes the largest entry of column m - 1 from row m down as the pivot, so that no
        // multiplier exceeds 1 in magnitude.
        for (long j = m; j < n; ++j) {
            if (std::fabs(a[j][m - 1]) > std::fabs(x)) {
                x = a[j][m - 1];
                i = j;
            }
        }
        perm[m] = i;
        if (i != m) {
            // Starts at column m - 1 because the entries further left are multipliers of earlier
            // steps, which eltran expects unswapped.
            for (long j = m - 1; j < n; ++j) std::swap(a[i][j], a[m][j]);
            for (long j = 0; j < n; ++j) std::swap(a[j][i], a[j][m]);
        }
        if (x == 0.0) continue;
        for (i = m + 1; i < n; ++i) {
            double y = a[i][m - 1];
            if (y == 0.0) continue;
            y /= x;
            // The multiplier is kept in the place of the entry it eliminates. Code that reads a as
            // Hessenberg must therefore skip everything below the subdiagonal.
            a[i][m - 1] = y;
            for (long j = m; j < n; ++j) a[i][j] -= y * a[m][j];
            // The matching column operation completes the similarity; the row operation alone
            // would change the eigenvalues.
            for (long j = 0; j < n; ++j) a[j][m] += y * a[j][i];
        }
    }
}

void Unsymmeig::eltran() {
    // Applies the steps of elmhes in reverse order, which lets each one be written into a zz that
    // is still the identity in row and column mp.
    for (long mp = n - 2; mp > 0; --mp) {
        for (long k = mp + 1; k < n; ++k) zz[k][mp] = a[k][mp - 1];
        const long i = perm[mp];
        if (i == mp) continue;
        // Row mp is still a unit row here, so the interchange reduces to moving row i up and
        // leaving a unit row behind.
        for (long j = mp; j < n; ++j) {
            zz[mp][j] = zz[i][j];
            zz[i][j] = 0.0;
        }
        zz[i][mp] = 1.0;
    }
}

void Unsymmeig::francisStep(long l, long nn, long& m, double x, double y, double w, bool withVectors) {
    double p = 0.0, q = 0.0, r = 0.0, s, z;
    // Seeks the lowest row m where two successive subdiagonal entries are small enough to start
    // the step there instead of at l. p, q and r are the scaled first column of the double-shifted
    // product. The caller must ensure l <= nn - 2.
    for (m = nn - 2; m >= l; --m) {
        z = a[m][m];
        r = x - z;
        s = y - z;
        p = (r * s - w) / a[m + 1][m] + a[m][m + 1];
        q = a[m + 1][m + 1] - z - r - s;
        r = a[m + 2][m + 1];
        s = std::fabs(p) + std::fabs(q) + std::fabs(r);
        p /= s;
        q /= s;
        r /= s;
        if (m == l) break;
        const double u = std::fabs(a[m][m - 1]) * (std::fabs(q) + std::fabs(r));
        const double v =
            std::fabs(p) * (std::fabs(a[m - 1][m - 1]) + std::fabs(z) + std::fabs(a[m + 1][m + 1]));
        if (u <= kEps * v) break;
    }
    // Clears what lies below the subdiagonal, such as multipliers of elmhes or remains of an
    // earlier step, before the loop reads those places.
    for (long i = m; i < nn - 1; ++i) {
        a[i + 2][i] = 0.0;
        if (i != m) a[i + 2][i - 1] = 0.0;
    }
    // Eigenvalues alone need just the active block l..nn. Vectors need the whole triangular form,
    // so the rows and columns outside the block are transformed too.
    const long lastColumn = withVectors ? n - 1 : nn;
    const long firstRow = withVectors ? 0 : l;
    for (long k = m; k < nn; ++k) {
        if (k != m) {
            p = a[k][k - 1];
            q = a[k + 1][k - 1];
            r = 0.0;
            // The last reflection, at k = nn - 1, spans two rows only, so r stays zero.
            if (k + 1 != nn) r = a[k + 2][k - 1];
            if ((x = std::fabs(p) + std::fabs(q) + std::fabs(r)) != 0.0) {
                p /= x;
                q /= x;
                r /= x;
            }
        }
        if ((s = signedLike(std::sqrt(p * p + q * q + r * r), p)) == 0.0) continue;
        if (k == m) {
            if (l != m) a[k][k - 1] = -a[k][k - 1];
        } else {
            a[k][k - 1] = -s * x;
        }
        // s has the sign of p, so this sum cannot cancel.
        p += s;
        x = p / s;
        y = q / s;
        z = r / s;
        q /= p;
        r /= p;
        for (long j = k; j <= lastColumn; ++j) {
            p = a[k][j] + q * a[k + 1][j];
            if (k + 1 != nn) {
                p += r * a[k + 2][j];
                a[k + 2][j] -= p * z;
            }
            a[k + 1][j] -= p * y;
            a[k][j] -= p * x;
        }
        // Below row k + 3 the three columns hold zeros in a Hessenberg matrix, so the column
        // update stops there.
        const long mmin = nn < k + 3 ? nn : k + 3;
        for (long i = firstRow; i < mmin + 1; ++i) {
            p = x * a[i][k] + y * a[i][k + 1];
            if (k + 1 != nn) {
                p += z * a[i][k + 2];
                a[i][k + 2] -= p * r;
            }
            a[i][k + 1] -= p * q;
            a[i][k] -= p;
        }
        if (!withVectors) continue;
        for (long i = 0; i < n; ++i) {
            p = x * zz[i][k] + y * zz[i][k + 1];
            if (k + 1 != nn) {
                p += z * zz[i][k + 2];
                zz[i][k + 2] -= p * r;
            }
            zz[i][k + 1] -= p * q;
            zz[i][k] -= p;
        }
    }
}

double Unsymmeig::hessenbergNorm() const {
    double anorm = 0.0;
    for (long i = 0; i < n; ++i)
        for (long j = std::max(i - 1, 0L); j < n; ++j) anorm += std::fabs(a[i][j]);
    return anorm;
}

long Unsymmeig::negligibleSubdiagonal(long nn, double anorm) {
    long l = nn;
    for (; l > 0; --l) {
        double s = std::fabs(a[l - 1][l - 1]) + std::fabs(a[l][l]);
        // With both diagonal neighbours zero, the norm of the matrix supplies the scale for the
        // test.
        if (s == 0.0) s = anorm;
        if (std::fabs(a[l][l - 1]) <= kEps * s) {
            a[l][l - 1] = 0.0;
            break;
        }
    }
    return l;
}

void Unsymmeig::exceptionalShift(int& its, long nn, double& t, double& x, double& y, double& w) {
    if (its == 30) numericsFail(messages::kHqrIterations);
    if (its == 10 || its == 20) {
        // t collects what has been subtracted from the diagonal, and shiftedQR adds it back to
        // each eigenvalue found later. Rows beyond nn are finished and stay untouched.
        t += x;
        for (long i = 0; i < nn + 1; ++i) a[i][i] -= x;
        // Row nn - 2 exists because this is called only when the active block has at least three
        // rows.
        const double s = std::fabs(a[nn][nn - 1]) + std::fabs(a[nn - 1][nn - 2]);
        y = x = 0.75 * s;
        w = -0.4375 * s * s;
    }
    ++its;
}

void Unsymmeig::hqr() {
    shiftedQR(false);
}

void Unsymmeig::hqr2() {
    // Taken before the iterations change a. For a zero norm the back substitution is skipped and
    // zz stays the identity.
    const double anorm = hessenbergNorm();
    shiftedQR(true);
    if (anorm != 0.0) backSubstitute(anorm);
}

void Unsymmeig::shiftedQR(bool withVectors) {
    const double anorm = hessenbergNorm();
    long nn = n - 1;
    double t = 0.0;
    while (nn >= 0) {
        // The count restarts after each deflation. The inner loop repeats only after a QR step:
        // finding one or two eigenvalues lowers nn, which makes l + 1 < nn false.
        int its = 0;
        long l;
        do {
            l = negligibleSubdiagonal(nn, anorm);
            double x = a[nn][nn];
            if (l == nn) {
                wri[nn] = x + t;
                if (withVectors) a[nn][nn] = x + t;
                --nn;
            } else {
                double y = a[nn - 1][nn - 1];
                double w = a[nn][nn - 1] * a[nn - 1][nn];
                if (l == nn - 1) {
                    // Solves the trailing 2 x 2 block, with w the product of its off-diagonal
                    // entries. For rows (2, 1) and (1, 2), p = 0, q = 1 and z = 1, giving 2 + 1 =
                    // 3 and 2 - 1 / 1 = 1.
                    const double p = 0.5 * (y - x);
                    const double q = p * p + w;
                    double z = std::sqrt(std::fabs(q));
                    x += t;
                    if (withVectors) {
                        a[nn][nn] = x;
                        a[nn - 1][nn - 1] = y + t;
                    }
                    if (q >= 0.0) {
                        // Adding the root with the sign of p avoids cancellation; the second
                        // eigenvalue then follows from the product w.
                        z = p + signedLike(z, p);
                        wri[nn - 1] = wri[nn] = x + z;
                        if (z != 0.0) wri[nn] = x - w / z;
                        if (withVectors) rotateRealPair(nn, z);
                    } else {
                        // The member with the positive imaginary part goes first, at nn - 1.
                        // backSubstitute relies on this order.
                        wri[nn] = std::complex<double>(x + p, -z);
                        wri[nn - 1] = std::conj(wri[nn]);
                    }
                    nn -= 2;
                } else {
                    exceptionalShift(its, nn, t, x, y, w);
                    long m;
                    francisStep(l, nn, m, x, y, w, withVectors);
                }
            }
        } while (l + 1 < nn);
    }
}

void Unsymmeig::rotateRealPair(long nn, double z) {
    // This entry failed the negligibility test, so it is not zero and s can be divided by.
    const double x = a[nn][nn - 1];
    const double s = std::fabs(x) + std::fabs(z);
    double p = x / s;
    double q = z / s;
    const double r = std::sqrt(p * p + q * q);
    p /= r;
    q /= r;
    for (long j = nn - 1; j < n; ++j) {
        const double v = a[nn - 1][j];
        a[nn - 1][j] = q * v + p * a[nn][j];
        a[nn][j] = q * a[nn][j] - p * v;
    }
    for (long i = 0; i <= nn; ++i) {
        const double v = a[i][nn - 1];
        a[i][nn - 1] = q * v + p * a[i][nn];
        a[i][nn] = q * a[i][nn] - p * v;
    }
    // The same rotation goes into zz, which keeps its columns in step with a.
    for (long i = 0; i < n; ++i) {
        const double v = zz[i][nn - 1];
        zz[i][nn - 1] = q * v + p * zz[i][nn];
        zz[i][nn] = q * zz[i][nn] - p * v;
    }
}

void Unsymmeig::backSubstitute(double anorm) {
    using C = std::complex<double>;
    double z = 0.0, s = 0.0, r = 0.0, t, w, x, y;
    for (long nn = n - 1; nn >= 0; --nn) {
        const double p = wri[nn].real();
        double q = wri[nn].imag();
        const long na = nn - 1;
        // For a real eigenvalue, solves upwards from a last component of 1 and stores the vector
        // in column nn of a. m marks the topmost row already solved.
        if (q == 0.0) {
            long m = nn;
            a[nn][nn] = 1.0;
            for (long i = nn - 1; i >= 0; --i) {
                w = a[i][i] - p;
                r = 0.0;
                for (long j = m; j <= nn; ++j) r += a[i][j] * a[j][nn];
                // Second row of a complex pair: its values are saved until the first row, next in
                // this loop, allows both unknowns to be solved together.
                if (wri[i].imag() < 0.0) {
                    z = w;
                    s = r;
                } else {
                    m = i;
                    if (wri[i].imag() == 0.0) {
                        t = w;
                        // An equal eigenvalue further up would give a zero divisor, so a tiny
                        // value relative to the norm replaces it.
                        if (t == 0.0) t = kEps * anorm;
                        a[i][nn] = -r / t;
                    } else {
                        x = a[i][i + 1];
                        y = a[i + 1][i];
                        q = (wri[i].real() - p) * (wri[i].real() - p) + wri[i].imag() * wri[i].imag();
                        t = (x * s - z * r) / q;
                        a[i][nn] = t;
                        a[i + 1][nn] = std::fabs(x) > std::fabs(z) ? (-r - w * t) / x : (-s - y * t) / z;
                    }
                    t = std::fabs(a[i][nn]);
                    // Rescales the part solved so far before growing components can overflow; an
                    // eigenvector may have any length.
                    if (kEps * t * t > 1.0)
                        for (long j = i; j <= nn; ++j) a[j][nn] /= t;
                }
            }
        } else if (q < 0.0) {
            long m = na;
            if (std::fabs(a[nn][na]) > std::fabs(a[na][nn])) {
                a[na][na] = q / a[nn][na];
                a[na][nn] = -(a[nn][nn] - p) / a[nn][na];
            } else {
                const C temp = C(0.0, -a[na][nn]) / C(a[na][na] - p, q);
                a[na][na] = temp.real();
                a[na][nn] = temp.imag();
            }
            // The last component is chosen as purely imaginary. The zero in column na also lets
            // the final product stop at row na for that column.
            a[nn][na] = 0.0;
            a[nn][nn] = 1.0;
            double ra, sa;
            for (long i = nn - 2; i >= 0; --i) {
                w = a[i][i] - p;
                ra = sa = 0.0;
                for (long j = m; j <= nn; ++j) {
                    ra += a[i][j] * a[j][na];
                    sa += a[i][j] * a[j][nn];
                }
                if (wri[i].imag() < 0.0) {
                    z = w;
                    r = ra;
                    s = sa;
                } else {
                    m = i;
                    if (wri[i].imag() == 0.0) {
                        const C temp = C(-ra, -sa) / C(w, q);
                        a[i][na] = temp.real();
                        a[i][nn] = temp.imag();
                    } else {
                        x = a[i][i + 1];
                        y = a[i + 1][i];
                        double vr =
                            (wri[i].real() - p) * (wri[i].real() - p) + wri[i].imag() * wri[i].imag() - q * q;
                        const double vi = 2.0 * q * (wri[i].real() - p);
                        if (vr == 0.0 && vi == 0.0)
                            vr = kEps * anorm *
                                 (std::fabs(w) + std::fabs(q) + std::fabs(x) + std::fabs(y) + std::fabs(z));
                        const C temp = C(x * r - z * ra + q * sa, x * s - z * sa - q * ra) / C(vr, vi);
                        a[i][na] = temp.real();
                        a[i][nn] = temp.imag();
                        // Divides by whichever coefficient is larger, for accuracy in the second
                        // component of the pair.
                        if (std::fabs(x) > std::fabs(z) + std::fabs(q)) {
                            a[i + 1][na] = (-ra - w * a[i][na] + q * a[i][nn]) / x;
                            a[i + 1][nn] = (-sa - w * a[i][nn] - q * a[i][na]) / x;
                        } else {
                            const C temp2 = C(-r - y * a[i][na], -s - y * a[i][nn]) / C(z, q);
                            a[i + 1][na] = temp2.real();
                            a[i + 1][nn] = temp2.imag();
                        }
                    }
                }
                t = std::max(std::fabs(a[i][na]), std::fabs(a[i][nn]));
                if (kEps * t * t > 1.0)
                    for (long j = i; j <= nn; ++j) {
                        a[j][na] /= t;
                        a[j][nn] /= t;
                    }
            }
        }
    }
    // Multiplies the accumulated transformations by the triangular vectors. Going from the last
    // column down is essential, because column j is overwritten while smaller columns still need
    // the old columns up to their own index.
    for (long j = n - 1; j >= 0; --j)
        for (long i = 0; i < n; ++i) {
            double sum = 0.0;
            for (long k = 0; k <= j; ++k) sum += zz[i][k] * a[k][j];
            zz[i][j] = sum;
        }
}

void Unsymmeig::sort() {
    for (long j = 1; j < n; ++j) {
        const std::complex<double> x = wri[j];
        long i = j - 1;
        for (; i >= 0; --i) {
            // Stopping at equal real parts keeps the sort stable, so a conjugate pair stays
            // adjacent with its positive member first.
            if (wri[i].real() >= x.real()) break;
            wri[i + 1] = wri[i];
        }
        wri[i + 1] = x;
    }
}

void Unsymmeig::sortvecs() {
    NumVector<double> temp(n);
    for (long j = 1; j < n; ++j) {
        const std::complex<double> x = wri[j];
        // Column j is saved first because the shifting below overwrites it.
        for (long k = 0; k < n; ++k) temp[k] = zz[k][j];
        long i = j - 1;
        for (; i >= 0; --i) {
            if (wri[i].real() >= x.real()) break;
            wri[i + 1] = wri[i];
            for (long k = 0; k < n; ++k) zz[k][i + 1] = zz[k][i];
        }
        wri[i + 1] = x;
        for (long k = 0; k < n; ++k) zz[k][i + 1] = temp[k];
    }
}

}  // namespace norvatek
