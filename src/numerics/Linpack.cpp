/*
 * Factors dense, triangular and positive definite band matrices in place and solves with the
 * results, handing vector work on column segments to the BLAS-1 helpers. A least-squares fit runs
 * dqrdc first and then dqrsl, which takes the triangle and the Householder vectors from x and
 * their leading elements from qraux. A band system runs dpbfa and then, if that returned 0, dpbsl
 * on the same array. dchdc and dqrdc share one pivoting scheme: fixed columns are moved to the
 * ends first, then the steps choose pivots among the free ones. Nothing is kept between calls
 * except in the caller's arrays.
 */
#include "numerics/Linpack.h"

#include <cmath>
#include <tuple>
#include <utility>

#include "numerics/Blas1.h"
#include "numerics/LinpackSupport.h"

namespace norvatek::linpack {

namespace {

using blas::daxpy;
using blas::dcopy;
using blas::ddot;
using blas::dnrm2;
using blas::dscal;
using blas::dswap;
using detail::at;
using detail::renormalizeDeterminant;
using detail::transferSign;

// ---- dchdc -------------------------------------------------------------------------------------------

// Swaps positions k and l (k < l) of the symmetric matrix held in the upper triangle of a: the leading
// parts of the two columns, the two diagonal elements and the elements between them.
void swapSymmetricPositions(double* a, Int lda, Int p, Int k, Int l) {
    dswap(k - 1, &at(a, lda, 1, k), &at(a, lda, 1, l));
    std::swap(at(a, lda, k, k), at(a, lda, l, l));
    for (Int j = k + 1; j <= p; ++j) {
        if (j < l) {
            // Row l left of the diagonal is not stored, so its mirror in column l is used: with k
            // = 2, l = 5 and j = 3, element (2, 3) trades with (3, 5). Element (k, l) maps onto
            // itself and is skipped.
            std::swap(at(a, lda, k, j), at(a, lda, j, l));
        } else if (j != l) {
            std::swap(at(a, lda, k, j), at(a, lda, l, j));
        }
    }
}

// Moves the initial columns forward and the final ones backward; returns the free range [pl, pu].
std::pair<Int, Int> arrangeCholeskyColumns(double* a, Int lda, Int p, Int* ipvt) {
    Int pl = 1;
    for (Int k = 1; k <= p; ++k) {
        const bool initial = ipvt[k - 1] > 0;
        const bool final = ipvt[k - 1] < 0;
        // The caller's flag is replaced by the column's own number; a minus sign keeps the final
        // mark alive for the second pass.
        ipvt[k - 1] = final ? -k : k;
        if (!initial) continue;
        if (k != pl) {
            swapSymmetricPositions(a, lda, p, pl, k);
            // Position pl was visited before k, so its entry is already a column number, perhaps
            // negated, and the mark travels with the displaced column. Flags {-1, 0, 1} become {3,
            // 2, -1} here and {3, 2, 1} after the second pass, with free range [2, 2].
            ipvt[k - 1] = ipvt[pl - 1];
            ipvt[pl - 1] = k;
        }
        ++pl;
    }
    Int pu = p;
    for (Int k = p; k >= pl; --k) {
        if (ipvt[k - 1] >= 0) continue;
        ipvt[k - 1] = -ipvt[k - 1];
        if (pu != k) {
            swapSymmetricPositions(a, lda, p, k, pu);
            std::swap(ipvt[k - 1], ipvt[pu - 1]);
        }
        --pu;
    }
    // When no column is free, pl is pu + 1 and the range is empty.
    return {pl, pu};
}

// ---- dqrdc -------------------------------------------------------------------------------------------

std::pair<Int, Int> arrangeQrColumns(double* x, Int ldx, Int n, Int p, Int* jpvt) {
    // The same two passes as arrangeCholeskyColumns, but x is rectangular, so whole columns of n
    // elements are exchanged and no mirrored elements need care.
    Int pl = 1;
    for (Int j = 1; j <= p; ++j) {
        const bool initial = jpvt[j - 1] > 0;
        const bool final = jpvt[j - 1] < 0;
        jpvt[j - 1] = final ? -j : j;
        if (!initial) continue;
        if (j != pl) dswap(n, &at(x, ldx, 1, pl), &at(x, ldx, 1, j));
        jpvt[j - 1] = jpvt[pl - 1];
        jpvt[pl - 1] = j;
        ++pl;
    }
    Int pu = p;
    for (Int j = p; j >= 1; --j) {
        if (jpvt[j - 1] >= 0) continue;
        jpvt[j - 1] = -jpvt[j - 1];
        if (j != pu) {
            dswap(n, &at(x, ldx, 1, pu), &at(x, ldx, 1, j));
            std::swap(jpvt[pu - 1], jpvt[j - 1]);
        }
        --pu;
    }
    return {pl, pu};
}

// Brings the free column of largest remaining norm (the first on ties) into position l.
void pivotLargestNorm(double* x, Int ldx, Int n, Int l, Int pu, double* qraux, double* work, Int* jpvt) {
    double maxnrm = 0.0;
    Int maxj = l;
    for (Int j = l; j <= pu; ++j) {
        if (qraux[j - 1] > maxnrm) {
            maxnrm = qraux[j - 1];
            maxj = j;
        }
    }
    if (maxj == l) return;
    dswap(n, &at(x, ldx, 1, l), &at(x, ldx, 1, maxj));
    // Only the displaced column's norms are saved. Those of the pivot column are not needed again,
    // since dqrdc overwrites qraux(l) and later steps look only at columns beyond l.
    qraux[maxj - 1] = qraux[l - 1];
    work[maxj - 1] = work[l - 1];
    std::swap(jpvt[maxj - 1], jpvt[l - 1]);
}

// Downdates the remaining norm of free column j after step l; recomputes it when cancellation shows.
void downdateNorm(double* x, Int ldx, Int n, Int l, Int j, double* qraux, double* work) {
    if (qraux[j - 1] == 0.0) return;
    // A reflection keeps the column's length, so dropping row l leaves norm * sqrt(1 - ratio^2). A
    // norm of 5 with x(l, j) = 3 gives ratio 0.6, tt 0.64 and a new norm of 4. The clamp to 0
    // stops rounding from producing the root of a negative number.
    const double ratio = std::fabs(at(x, ldx, l, j)) / qraux[j - 1];
    const double tt = std::fmax(1.0 - ratio * ratio, 0.0);
    const double scaled = qraux[j - 1] / work[j - 1];
    // work(j) is the norm when it was last computed in full. Once the remaining share is so small
    // that adding it to 1 changes nothing, the downdated value has lost its digits and is computed
    // afresh from rows l + 1..n.
    if (1.0 + 0.05 * tt * scaled * scaled != 1.0) {
        qraux[j - 1] *= std::sqrt(tt);
    } else {
        qraux[j - 1] = dnrm2(n - l, &at(x, ldx, l + 1, j));
        work[j - 1] = qraux[j - 1];
    }
}

// ---- dqrsl -------------------------------------------------------------------------------------------

// Applies the Householder vector of column j to v(j..n); x(j, j) holds qraux(j) meanwhile.
void applyReflector(double* x, Int ldx, Int n, Int j, double* v) {
    // Computes v - u (u^T v) / u(1), so the leading element of u must not be zero; callers skip
    // columns whose qraux is 0. With u = (1.6, 0.8) and v = (3, 4) the product is 8, t is -5 and v
    // becomes (-5, 0).
    double* xj = &at(x, ldx, j, j);
    const Int len = n - j + 1;
    const double t = -ddot(len, xj, v + (j - 1)) / *xj;
    daxpy(len, t, xj, v + (j - 1));
}

}  // namespace

Int dchdc(double* a, Int lda, Int p, double* work, Int* ipvt, Int job) {
    // The empty range [1, 0] switches pivoting off: the search below is never entered, maxl stays
    // k and ipvt is not touched.
    Int pl = 1;
    Int pu = 0;
    if (job != 0) std::tie(pl, pu) = arrangeCholeskyColumns(a, lda, p, ipvt);

    for (Int k = 1; k <= p; ++k) {
        double maxdia = at(a, lda, k, k);
        Int maxl = k;
        if (k >= pl && k < pu) {
            for (Int l = k + 1; l <= pu; ++l) {
                // Earlier steps have already subtracted their rows from the trailing triangle, so
                // its diagonal holds the remaining pivots and can be compared directly.
                if (at(a, lda, l, l) > maxdia) {
                    maxdia = at(a, lda, l, l);
                    maxl = l;
                }
            }
        }
        // Written as a negation so that a NaN pivot also ends the factorization.
        if (!(maxdia > 0.0)) return k - 1;
        if (k != maxl) {
            dswap(k - 1, &at(a, lda, 1, k), &at(a, lda, 1, maxl));
            at(a, lda, maxl, maxl) = at(a, lda, k, k);
            at(a, lda, k, k) = maxdia;
            std::swap(ipvt[maxl - 1], ipvt[k - 1]);
        }
        work[k - 1] = std::sqrt(at(a, lda, k, k));
        at(a, lda, k, k) = work[k - 1];
        for (Int j = k + 1; j <= p; ++j) {
            if (k != maxl) {
                if (j < maxl) {
                    // The rest of the symmetric exchange is done column by column inside the
                    // update loop. It has to come before the division, so that the element scaled
                    // belongs to the new pivot row.
                    std::swap(at(a, lda, k, j), at(a, lda, j, maxl));
                } else if (j != maxl) {
                    std::swap(at(a, lda, k, j), at(a, lda, maxl, j));
                }
            }
            at(a, lda, k, j) /= work[k - 1];
            // Row k is copied into work because daxpy needs it contiguous. By the time column j is
            // updated, work(k+1..j) is filled, which is exactly the stretch the next line reads.
            work[j - 1] = at(a, lda, k, j);
            daxpy(j - k, -at(a, lda, k, j), &work[k], &at(a, lda, k + 1, j));
        }
    }
    return p;
}

void dqrdc(double* x, Int ldx, Int n, Int p, double* qraux, Int* jpvt, double* work, Int job) {
    Int pl = 1;
    Int pu = 0;
    if (job != 0) std::tie(pl, pu) = arrangeQrColumns(x, ldx, n, p, jpvt);
    for (Int j = pl; j <= pu; ++j) {
        qraux[j - 1] = dnrm2(n, &at(x, ldx, 1, j));
        work[j - 1] = qraux[j - 1];
    }

    const Int lup = i8_min(n, p);
    for (Int l = 1; l <= lup; ++l) {
        if (l >= pl && l < pu) pivotLargestNorm(x, ldx, n, l, pu, qraux, work, jpvt);
        // Zero means that this column has no reflector, and dqrsl skips it on that sign. It stays
        // zero for the last row and for a column that is already null.
        qraux[l - 1] = 0.0;
        if (l == n) break;

        double* xl = &at(x, ldx, l, l);
        const Int len = n - l + 1;
        double nrmxl = dnrm2(len, xl);
        if (nrmxl == 0.0) continue;
        // Giving the norm the sign of x(l, l) makes the scaled leading element positive, so adding
        // 1 below cannot cancel.
        if (*xl != 0.0) nrmxl = transferSign(nrmxl, *xl);
        // For the column (3, 4) the norm is 5, the scaled column is (0.6, 0.8) and the stored
        // vector (1.6, 0.8); R(l, l) becomes -5.
        dscal(len, 1.0 / nrmxl, xl);
        *xl += 1.0;
        for (Int j = l + 1; j <= p; ++j) {
            double* xj = &at(x, ldx, l, j);
            const double t = -ddot(len, xl, xj) / *xl;
            daxpy(len, t, xl, xj);
            // The downdate reads the new x(l, j), so it must follow the reflection of column j.
            if (j >= pl && j <= pu) downdateNorm(x, ldx, n, l, j, qraux, work);
        }
        // The diagonal position is needed for R(l, l), so the vector's leading element moves to
        // qraux.
        qraux[l - 1] = *xl;
        *xl = -nrmxl;
    }
}

Int dqrsl(double* x, Int ldx, Int n, Int k, const double* qraux, const double* y, double* qy, double* qty,
          double* b, double* rsd, double* xb, Int job) {
    Int info = 0;
    const bool cqy = job / 10000 != 0;
    // Any nonzero digit below the first asks for qty, since the other results start from it: job
    // 110 sets cqty, cb and cr but neither cqy nor cxb.
    const bool cqty = job % 10000 != 0;
    const bool cb = (job % 1000) / 100 != 0;
    const bool cr = (job % 100) / 10 != 0;
    const bool cxb = job % 10 != 0;
    const Int ju = i8_min(k, n - 1);

    if (ju == 0) {
        // Read before an output is written, because y may share its array with one of them.
        const double y1 = y[0];
        if (cqy) qy[0] = y1;
        if (cqty) qty[0] = y1;
        if (cxb) xb[0] = y1;
        if (cb) {
            if (at(x, ldx, 1, 1) == 0.0) {
                info = 1;
            } else {
                b[0] = y1 / at(x, ldx, 1, 1);
            }
        }
        if (cr) rsd[0] = 0.0;
        return info;
    }

    // Each vector is applied with qraux(j) standing in x(j, j) for the time being.
    const auto withReflector = [&](Int j, auto&& apply) {
        // R(j, j) is put back as soon as the reflector has been applied. x is modified in between,
        // so it must not be used elsewhere during the call.
        const double saved = at(x, ldx, j, j);
        at(x, ldx, j, j) = qraux[j - 1];
        apply();
        at(x, ldx, j, j) = saved;
    };

    if (cqy) dcopy(n, y, qy);
    if (cqty) dcopy(n, y, qty);
    if (cqy) {
        // Q is the product H(1)...H(ju), so Q y applies the last reflector first, while Q^T y
        // below runs upwards.
        for (Int j = ju; j >= 1; --j)
            if (qraux[j - 1] != 0.0) withReflector(j, [&] { applyReflector(x, ldx, n, j, qy); });
    }
    if (cqty) {
        for (Int j = 1; j <= ju; ++j)
            if (qraux[j - 1] != 0.0) withReflector(j, [&] { applyReflector(x, ldx, n, j, qty); });
    }

    // The copies out of qty come before the zero fills, because rsd or xb may be the same array as
    // qty and a fill would wipe a part still to be copied.
    if (cb) dcopy(k, qty, b);
    if (cxb) dcopy(k, qty, xb);
    if (cr && k < n) dcopy(n - k, qty + k, rsd + k);
    if (cxb)
        for (Int i = k + 1; i <= n; ++i) xb[i - 1] = 0.0;
    if (cr)
        for (Int i = 1; i <= k; ++i) rsd[i - 1] = 0.0;

    if (cb) {
        for (Int j = k; j >= 1; --j) {
            if (at(x, ldx, j, j) == 0.0) {
                info = j;
                break;
            }
            b[j - 1] /= at(x, ldx, j, j);
            // Back substitution by columns: once b(j) is known, its share is taken out of the rows
            // above.
            if (j > 1) daxpy(j - 1, -b[j - 1], &at(x, ldx, 1, j), b);
        }
    }

    if (cr || cxb) {
        for (Int j = ju; j >= 1; --j) {
            if (qraux[j - 1] == 0.0) continue;
            withReflector(j, [&] {
                if (cr) applyReflector(x, ldx, n, j, rsd);
                if (cxb) applyReflector(x, ldx, n, j, xb);
            });
        }
    }
    return info;
}

double dtrco(const double* t, Int ldt, Int n, double* z, Int job) {
    const bool lower = job == 0;

    double tnorm = 0.0;
    for (Int j = 1; j <= n; ++j) {
        // The stored part of column j has n + 1 - j elements in a lower triangle and j in an upper
        // one; the largest column sum is the 1-norm.
        const Int len = lower ? n + 1 - j : j;
        const Int i1 = lower ? j : 1;
        tnorm = r8_max(tnorm, blas::dasum(len, &at(t, ldt, i1, j)));
    }

    // Solve T^T y = e, the signs of e chosen to make y large.
    double ek = 1.0;
    for (Int j = 1; j <= n; ++j) z[j - 1] = 0.0;
    for (Int kk = 1; kk <= n; ++kk) {
        const Int k = lower ? n + 1 - kk : kk;
        const double tkk = at(t, ldt, k, k);
        if (z[k - 1] != 0.0) ek = r8_abs(ek) * r8_sign(-z[k - 1]);
        // Shrinking z and ek together keeps the quotient wk at magnitude 1 or less. With ek = 1,
        // z(k) = 0 and a diagonal of 0.25, ek becomes 0.25 and wk is 1.
        if (r8_abs(ek - z[k - 1]) > r8_abs(tkk)) {
            const double s = r8_abs(tkk) / r8_abs(ek - z[k - 1]);
            dscal(n, s, z);
            ek *= s;
        }
        double wk = ek - z[k - 1];
        double wkm = -ek - z[k - 1];
        double s = r8_abs(wk);
        double sm = r8_abs(wkm);
        if (tkk != 0.0) {
            wk /= tkk;
            wkm /= tkk;
        } else {
            wk = 1.0;
            wkm = 1.0;
        }
        if (kk != n) {
            const Int j1 = lower ? 1 : k + 1;
            const Int j2 = lower ? k - 1 : n;
            for (Int j = j1; j <= j2; ++j) {
                sm += r8_abs(z[j - 1] + wkm * at(t, ldt, k, j));
                z[j - 1] += wk * at(t, ldt, k, j);
                s += r8_abs(z[j - 1]);
            }
            if (s < sm) {
                // The wk choice was already added to z, so changing to wkm adds only the
                // difference.
                const double w = wkm - wk;
                wk = wkm;
                for (Int j = j1; j <= j2; ++j) z[j - 1] += w * at(t, ldt, k, j);
            }
        }
        z[k - 1] = wk;
    }
    dscal(n, 1.0 / blas::dasum(n, z), z);

    // Solve T z = y.
    double ynorm = 1.0;
    for (Int kk = 1; kk <= n; ++kk) {
        const Int k = lower ? kk : n + 1 - kk;
        const double tkk = at(t, ldt, k, k);
        if (r8_abs(z[k - 1]) > r8_abs(tkk)) {
            const double s = r8_abs(tkk) / r8_abs(z[k - 1]);
            dscal(n, s, z);
            ynorm *= s;
        }
        z[k - 1] = tkk != 0.0 ? z[k - 1] / tkk : 1.0;
        const Int i1 = lower ? k + 1 : 1;
        if (kk < n) daxpy(n - kk, -z[k - 1], &at(t, ldt, i1, k), &z[i1 - 1]);
    }
    const double s = 1.0 / blas::dasum(n, z);
    dscal(n, s, z);
    ynorm *= s;
    // ynorm collects the scalings of the second solve. For the 1 x 1 triangle 4, tnorm is 4, z
    // goes from 1 to 0.25, ynorm becomes 4 and the result is 1.
    return tnorm != 0.0 ? ynorm / tnorm : 0.0;
}

Int dtrdi(double* t, Int ldt, Int n, double* det, Int job) {
    if (job / 100 != 0) {
        det[0] = 1.0;
        det[1] = 0.0;
        for (Int i = 1; i <= n; ++i) {
            det[0] *= at(t, ldt, i, i);
            if (det[0] == 0.0) break;
            renormalizeDeterminant(det);
        }
    }
    if ((job / 10) % 10 == 0) return 0;

    if (job % 10 != 0) {
        for (Int k = 1; k <= n; ++k) {
            if (at(t, ldt, k, k) == 0.0) return k;
            at(t, ldt, k, k) = 1.0 / at(t, ldt, k, k);
            dscal(k - 1, -at(t, ldt, k, k), &at(t, ldt, 1, k));
            for (Int j = k + 1; j <= n; ++j) {
                // The element is saved and cleared because daxpy covers row k too and builds the
                // new value from zero. For the upper triangle 2, 1, 4, element (1, 2) becomes 0.5
                // at k = 1 and -0.125 at k = 2.
                const double temp = at(t, ldt, k, j);
                at(t, ldt, k, j) = 0.0;
                daxpy(k, temp, &at(t, ldt, 1, k), &at(t, ldt, 1, j));
            }
        }
    } else {
        // The mirror image for a lower triangle, working from the last column back so that column
        // k can update the columns to its left.
        for (Int k = n; k >= 1; --k) {
            if (at(t, ldt, k, k) == 0.0) return k;
            at(t, ldt, k, k) = 1.0 / at(t, ldt, k, k);
            if (k != n) dscal(n - k, -at(t, ldt, k, k), &at(t, ldt, k + 1, k));
            for (Int j = 1; j <= k - 1; ++j) {
                const double temp = at(t, ldt, k, j);
                at(t, ldt, k, j) = 0.0;
                daxpy(n - k + 1, temp, &at(t, ldt, k, k), &at(t, ldt, k, j));
            }
        }
    }
    return 0;
}

Int dtrsl(const double* t, Int ldt, Int n, double* b, Int job) {
    // The whole diagonal is checked first, so the four solves below divide without further tests.
    for (Int info = 1; info <= n; ++info)
        if (at(t, ldt, info, info) == 0.0) return info;

    const bool upper = job % 10 != 0;
    const bool transposed = (job % 100) / 10 != 0;
    if (!upper && !transposed) {
        b[0] /= at(t, ldt, 1, 1);
        for (Int j = 2; j <= n; ++j) {
            // Plain solves subtract multiples of a column; the transposed ones use inner products
            // with a column instead. Both walk memory by columns.
            daxpy(n - j + 1, -b[j - 2], &at(t, ldt, j, j - 1), &b[j - 1]);
            b[j - 1] /= at(t, ldt, j, j);
        }
    } else if (upper && !transposed) {
        b[n - 1] /= at(t, ldt, n, n);
        for (Int j = n - 1; j >= 1; --j) {
            daxpy(j, -b[j], &at(t, ldt, 1, j + 1), b);
            b[j - 1] /= at(t, ldt, j, j);
        }
    } else if (!upper) {
        b[n - 1] /= at(t, ldt, n, n);
        for (Int j = n - 1; j >= 1; --j) {
            b[j - 1] -= ddot(n - j, &at(t, ldt, j + 1, j), &b[j]);
            b[j - 1] /= at(t, ldt, j, j);
        }
    } else {
        b[0] /= at(t, ldt, 1, 1);
        for (Int j = 2; j <= n; ++j) {
            b[j - 1] -= ddot(j - 1, &at(t, ldt, 1, j), b);
            b[j - 1] /= at(t, ldt, j, j);
        }
    }
    return 0;
}

Int dpbfa(double* abd, Int lda, Int n, Int m) {
    for (Int j = 1; j <= n; ++j) {
        double s = 0.0;
        // (ik, jk) and (mu, j) start at the same matrix row of two columns. With m = 2 and j = 4,
        // k = 2 computes element (3, 4) from abd(2, 3) and abd(1, 4), which are elements (2, 3)
        // and (2, 4).
        Int ik = m + 1;
        Int jk = i8_max(j - m, 1);
        const Int mu = i8_max(m + 2 - j, 1);
        for (Int k = mu; k <= m; ++k) {
            const double t =
                (at(abd, lda, k, j) - ddot(k - mu, &at(abd, lda, ik, jk), &at(abd, lda, mu, j))) /
                at(abd, lda, m + 1, jk);
            at(abd, lda, k, j) = t;
            s += t * t;
            --ik;
            ++jk;
        }
        s = at(abd, lda, m + 1, j) - s;
        if (!(s > 0.0)) return j;
        at(abd, lda, m + 1, j) = std::sqrt(s);
    }
    return 0;
}

void dpbsl(const double* abd, Int lda, Int n, Int m, double* b) {
    for (Int k = 1; k <= n; ++k) {
        // lm counts the stored elements above the diagonal of column k, fewer than m near the top.
        // For m = 2 and k = 5 the column starts at abd(1, 5) and pairs with b(3).
        const Int lm = i8_min(k - 1, m);
        const Int la = m + 1 - lm;
        const Int lb = k - lm;
        const double t = ddot(lm, &at(abd, lda, la, k), &b[lb - 1]);
        b[k - 1] = (b[k - 1] - t) / at(abd, lda, m + 1, k);
    }
    for (Int k = n; k >= 1; --k) {
        const Int lm = i8_min(k - 1, m);
        const Int la = m + 1 - lm;
        const Int lb = k - lm;
        b[k - 1] /= at(abd, lda, m + 1, k);
        daxpy(lm, -b[k - 1], &at(abd, lda, la, k), &b[lb - 1]);
    }
}

}  // namespace norvatek::linpack
