// LINPACK factor, condition estimate, solve and determinant/inverse routines for general, general band,
// tridiagonal and positive definite (full, band, packed, tridiagonal) matrices. The condition estimates
// follow the triangular estimator (dtrco): a right-hand side of +-1 chosen step by step to make the
// solution large, rcond = ||y|| / (||A||_1 ||z||) after solving with A^T and A.

#include <cmath>
#include <utility>

#include "numerics/Blas1.h"
#include "numerics/Linpack.h"
#include "numerics/LinpackSupport.h"

namespace norvatek::linpack {

using blas::dasum;
using blas::daxpy;
using blas::ddot;
using blas::dscal;
using detail::at;
using detail::idamax;
using detail::renormalizeDeterminant;
using detail::transferSign;

namespace {

// z <- z / ||z||_1; returns the factor.
double normalizeOne(Int n, double* z) {
    // z needs a nonzero entry, since the factor is the reciprocal of its norm. The estimators
    // multiply the factor into ynorm, or drop it where only the direction of z matters.
    const double s = 1.0 / dasum(n, z);
    dscal(n, s, z);
    return s;
}

// Scales z so that |z(k)| is at most |limit|, when it is larger; returns the factor (1 when unchanged).
double keepBelow(Int n, double* z, Int k, double limit) {
    // The whole vector is scaled, not just z(k), so it still solves the same system up to a
    // factor. With z(k) = 6 and limit 2 the factor is 1/3, and a later division by the limit gives
    // 1. A zero limit clears z and returns 0.
    if (std::fabs(z[k - 1]) <= std::fabs(limit)) return 1.0;
    const double s = std::fabs(limit) / std::fabs(z[k - 1]);
    dscal(n, s, z);
    return s;
}

// One step of the estimator's solve with a transposed triangle: the sign of e(k) is chosen (between wk and
// wkm) so that the updated z(j), j in the row's range, grow most. `element(j)` is the row's element in
// column j and `pivot` the diagonal element.
template <typename Element>
void chooseStep(Int n, double* z, Int k, double& ek, double pivot, Int j1, Int j2, Element element) {
    // z(k) holds the sum carried over from earlier rows. Giving ek the opposite sign makes |ek -
    // z(k)| as large as it can be.
    if (z[k - 1] != 0.0) ek = transferSign(ek, -z[k - 1]);
    if (std::fabs(ek - z[k - 1]) > std::fabs(pivot)) {
        const double s = std::fabs(pivot) / std::fabs(ek - z[k - 1]);
        // The right-hand side is scaled along with z, and ek is a reference so that later steps
        // continue with the reduced size. Afterwards |wk| is at most 1.
        dscal(n, s, z);
        ek *= s;
    }
    double wk = ek - z[k - 1], wkm = -ek - z[k - 1];
    double s = std::fabs(wk), sm = std::fabs(wkm);
    if (pivot != 0.0) {
        wk /= pivot;
        wkm /= pivot;
    } else {
        // With a zero pivot there is no quotient, so 1 stands in and the step continues without
        // dividing.
        wk = 1.0;
        wkm = 1.0;
    }
    if (j1 <= j2) {
        for (Int j = j1; j <= j2; ++j) {
            // sm adds up the sizes that wkm would give, while z already receives the wk update. If
            // wkm wins, only the difference between the two is added afterwards.
            sm += std::fabs(z[j - 1] + wkm * element(j));
            z[j - 1] += wk * element(j);
            s += std::fabs(z[j - 1]);
        }
        if (s < sm) {
            const double t = wkm - wk;
            wk = wkm;
            for (Int j = j1; j <= j2; ++j) z[j - 1] += t * element(j);
        }
    }
    z[k - 1] = wk;
}

// The upper triangle of a replaced by its inverse.
void invertUpper(double* a, Int lda, Int n) {
    // Elements below the diagonal are neither read nor written, which lets dgedi keep its
    // multipliers there during the call. Column k is finished first and then added into the
    // columns to its right.
    for (Int k = 1; k <= n; ++k) {
        at(a, lda, k, k) = 1.0 / at(a, lda, k, k);
        dscal(k - 1, -at(a, lda, k, k), &at(a, lda, 1, k));
        for (Int j = k + 1; j <= n; ++j) {
            const double t = at(a, lda, k, j);
            at(a, lda, k, j) = 0.0;
            daxpy(k, t, &at(a, lda, 1, k), &at(a, lda, 1, j));
        }
    }
}

// Equal indices leave b unchanged, so the estimators call this without testing for an interchange.
void swapEntries(double* b, Int l, Int k) {
    std::swap(b[l - 1], b[k - 1]);
}

}  // namespace

// ---- General --------------------------------------------------------------------------------------------

Int dgefa(double* a, Int lda, Int n, Int* ipvt) {
    Int info = 0;
    for (Int k = 1; k <= n - 1; ++k) {
        // idamax counts from 1 within the column segment that starts at row k: a result of 2 at k
        // = 3 means row 4.
        const Int l = idamax(n - k + 1, &at(a, lda, k, k)) + k - 1;
        ipvt[k - 1] = l;
        if (at(a, lda, l, k) == 0.0) {
            info = k;
            // The largest candidate is zero, so the column is already clear below the diagonal and
            // the step has nothing to eliminate. The factorization goes on, and a later zero pivot
            // overwrites info.
            continue;
        }
        if (l != k) std::swap(at(a, lda, l, k), at(a, lda, k, k));
        // Multipliers are stored negated, so the updates here and the solves in dgesl add instead
        // of subtracting. For rows (1, 2) and (4, 4), row 2 is the pivot, the multiplier is -0.25
        // and U has the rows (4, 4) and (0, 1).
        dscal(n - k, -1.0 / at(a, lda, k, k), &at(a, lda, k + 1, k));
        for (Int j = k + 1; j <= n; ++j) {
            const double t = at(a, lda, l, j);
            if (l != k) {
                // Rows are exchanged only from column k on; multipliers of earlier columns stay
                // where they were. The solves therefore have to interleave the interchanges with
                // the eliminations.
                at(a, lda, l, j) = at(a, lda, k, j);
                at(a, lda, k, j) = t;
            }
            daxpy(n - k, t, &at(a, lda, k + 1, k), &at(a, lda, k + 1, j));
        }
    }
    if (n >= 1) {
        // The last step has no row to exchange with, but its entry must be set because dgeco and
        // dgedi read ipvt up to n.
        ipvt[n - 1] = n;
        if (at(a, lda, n, n) == 0.0) info = n;
    }
    return info;
}

void dgesl(const double* a, Int lda, Int n, const Int* ipvt, double* b, Int job) {
    if (job == 0) {
        for (Int k = 1; k <= n - 1; ++k) {
            const Int l = ipvt[k - 1];
            // t is the entry about to land in position k, read before the exchange.
            const double t = b[l - 1];
            if (l != k) swapEntries(b, l, k);
            daxpy(n - k, t, &at(a, lda, k + 1, k), &b[k]);
        }
        for (Int k = n; k >= 1; --k) {
            b[k - 1] /= at(a, lda, k, k);
            daxpy(k - 1, -b[k - 1], &at(a, lda, 1, k), b);
        }
        return;
    }
    // For the transpose the factors are used in the opposite order: U^T going forward, then the
    // multipliers going backward, with each interchange after its inner product.
    for (Int k = 1; k <= n; ++k) b[k - 1] = (b[k - 1] - ddot(k - 1, &at(a, lda, 1, k), b)) / at(a, lda, k, k);
    for (Int k = n - 1; k >= 1; --k) {
        b[k - 1] += ddot(n - k, &at(a, lda, k + 1, k), &b[k]);
        const Int l = ipvt[k - 1];
        if (l != k) swapEntries(b, l, k);
    }
}

double dgeco(double* a, Int lda, Int n, Int* ipvt, double* z) {
    double anorm = 0.0;
    // The norm has to be taken before dgefa overwrites a.
    for (Int j = 1; j <= n; ++j) anorm = r8_max(anorm, dasum(n, &at(a, lda, 1, j)));
    // The info result is not needed here: chooseStep and the last solve both handle a zero pivot
    // themselves.
    dgefa(a, lda, n, ipvt);

    // Solve U^T w = e.
    double ek = 1.0;
    for (Int j = 0; j < n; ++j) z[j] = 0.0;
    for (Int k = 1; k <= n; ++k)
        chooseStep(n, z, k, ek, at(a, lda, k, k), k + 1, n, [&](Int j) { return at(a, lda, k, j); });
    normalizeOne(n, z);
    // Solve L^T y = w.
    for (Int k = n; k >= 1; --k) {
        if (k < n) z[k - 1] += ddot(n - k, &at(a, lda, k + 1, k), &z[k]);
        // Holding the entry at magnitude 1 or less limits growth in the following steps. The
        // factor is dropped because ynorm is started only after this solve.
        keepBelow(n, z, k, 1.0);
        swapEntries(z, ipvt[k - 1], k);
    }
    normalizeOne(n, z);
    // Solve L v = y.
    double ynorm = 1.0;
    for (Int k = 1; k <= n; ++k) {
        const Int l = ipvt[k - 1];
        const double t = z[l - 1];
        swapEntries(z, l, k);
        if (k < n) daxpy(n - k, t, &at(a, lda, k + 1, k), &z[k]);
        ynorm *= keepBelow(n, z, k, 1.0);
    }
    ynorm *= normalizeOne(n, z);
    // Solve U z = v.
    for (Int k = n; k >= 1; --k) {
        // The factor goes into ynorm before the division, which then yields at most 1 in
        // magnitude. A zero pivot clears z, and the next line restarts it with 1.
        ynorm *= keepBelow(n, z, k, at(a, lda, k, k));
        z[k - 1] = at(a, lda, k, k) != 0.0 ? z[k - 1] / at(a, lda, k, k) : 1.0;
        daxpy(k - 1, -z[k - 1], &at(a, lda, 1, k), z);
    }
    ynorm *= normalizeOne(n, z);
    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

void dgedi(double* a, Int lda, Int n, const Int* ipvt, double* det, double* work, Int job) {
    if (job / 10 != 0) {
        det[0] = 1.0;
        det[1] = 0.0;
        for (Int i = 1; i <= n; ++i) {
            // Each row interchange flips the sign of the determinant.
            if (ipvt[i - 1] != i) det[0] = -det[0];
            det[0] *= at(a, lda, i, i);
            if (det[0] == 0.0) break;
            renormalizeDeterminant(det);
        }
    }
    if (job % 10 == 0) return;
    invertUpper(a, lda, n);
    // inverse(U) * inverse(L)
    for (Int k = n - 1; k >= 1; --k) {
        for (Int i = k + 1; i <= n; ++i) {
            // The multipliers share column k with the inverse of U, so they are moved to work and
            // cleared before the columns to the right are added in.
            work[i - 1] = at(a, lda, i, k);
            at(a, lda, i, k) = 0.0;
        }
        for (Int j = k + 1; j <= n; ++j) daxpy(n, work[j - 1], &at(a, lda, 1, j), &at(a, lda, 1, k));
        const Int l = ipvt[k - 1];
        // Row interchanges of the factorization turn into column interchanges of the inverse,
        // applied last to first. Rows (1, 2) and (4, 4) end as (-1, 0.5) and (1, -0.25).
        if (l != k) blas::dswap(n, &at(a, lda, 1, k), &at(a, lda, 1, l));
    }
}

// ---- General band ----------------------------------------------------------------------------------------

Int dgbfa(double* abd, Int lda, Int n, Int ml, Int mu, Int* ipvt) {
    // Band row m holds the diagonal, the rows above it U and the rows below it the multipliers.
    const Int m = ml + mu + 1;
    Int info = 0;
    // Zero the initial fill-in columns.
    const Int j0 = mu + 2, j1 = i8_min(n, m) - 1;
    // Only positions inside the matrix are cleared. With ml = 2, mu = 1 and n of at least 4, m is
    // 4 and just abd(2, 3) is set, which is element (1, 3).
    for (Int jz = j0; jz <= j1; ++jz)
        for (Int i = m + 1 - jz; i <= ml; ++i) at(abd, lda, i, jz) = 0.0;
    Int jz = j1, ju = 0;
    for (Int k = 1; k <= n - 1; ++k) {
        // The column that fill-in can newly reach is cleared before the step uses it.
        ++jz;
        if (jz <= n)
            for (Int i = 1; i <= ml; ++i) at(abd, lda, i, jz) = 0.0;
        const Int lm = i8_min(ml, n - k);
        Int l = idamax(lm + 1, &at(abd, lda, m, k)) + m - 1;
        // l is a band row; adding k - m turns it into the matrix row that the solves expect.
        ipvt[k - 1] = l + k - m;
        if (at(abd, lda, l, k) == 0.0) {
            info = k;
            continue;
        }
        if (l != m) std::swap(at(abd, lda, l, k), at(abd, lda, m, k));
        dscal(lm, -1.0 / at(abd, lda, m, k), &at(abd, lda, m + 1, k));
        // ju is the last column reached by a pivot row so far. With mu = 1, choosing row 3 at k =
        // 1 extends it to column 4. It never shrinks, since fill from earlier interchanges
        // remains.
        ju = i8_min(i8_max(ju, mu + ipvt[k - 1]), n);
        Int mm = m;
        for (Int j = k + 1; j <= ju; ++j) {
            // A fixed matrix row moves up one band row for each column to the right, so both row
            // indices are stepped together.
            --l;
            --mm;
            const double t = at(abd, lda, l, j);
            if (l != mm) {
                at(abd, lda, l, j) = at(abd, lda, mm, j);
                at(abd, lda, mm, j) = t;
            }
            daxpy(lm, t, &at(abd, lda, m + 1, k), &at(abd, lda, mm + 1, j));
        }
    }
    if (n >= 1) {
        ipvt[n - 1] = n;
        if (at(abd, lda, m, n) == 0.0) info = n;
    }
    return info;
}

void dgbsl(const double* abd, Int lda, Int n, Int ml, Int mu, const Int* ipvt, double* b, Int job) {
    const Int m = mu + ml + 1;
    if (job == 0) {
        // Without subdiagonals there are no multipliers, and the back substitution alone solves
        // the system.
        if (ml != 0)
            for (Int k = 1; k <= n - 1; ++k) {
                const Int lm = i8_min(ml, n - k), l = ipvt[k - 1];
                const double t = b[l - 1];
                if (l != k) swapEntries(b, l, k);
                daxpy(lm, t, &at(abd, lda, m + 1, k), &b[k]);
            }
        for (Int k = n; k >= 1; --k) {
            b[k - 1] /= at(abd, lda, m, k);
            // Fill-in can give U up to ml + mu superdiagonals, hence the limit by m rather than
            // mu. For m = 4 and k = 6, lm is 3, and abd(1, 6) pairs with b(3).
            const Int lm = i8_min(k, m) - 1, la = m - lm, lb = k - lm;
            daxpy(lm, -b[k - 1], &at(abd, lda, la, k), &b[lb - 1]);
        }
        return;
    }
    for (Int k = 1; k <= n; ++k) {
        const Int lm = i8_min(k, m) - 1, la = m - lm, lb = k - lm;
        b[k - 1] = (b[k - 1] - ddot(lm, &at(abd, lda, la, k), &b[lb - 1])) / at(abd, lda, m, k);
    }
    if (ml != 0)
        for (Int k = n - 1; k >= 1; --k) {
            const Int lm = i8_min(ml, n - k);
            b[k - 1] += ddot(lm, &at(abd, lda, m + 1, k), &b[k]);
            const Int l = ipvt[k - 1];
            if (l != k) swapEntries(b, l, k);
        }
}

double dgbco(double* abd, Int lda, Int n, Int ml, Int mu, Int* ipvt, double* z) {
    // 1-norm of A from the band columns.
    double anorm = 0.0;
    // l is the number of stored elements in the column and is the band row of the first. For n = 4
    // and ml = mu = 1, the columns cover rows 3-4, 2-4, 2-4 and 2-3. The start never goes above
    // row ml + 1, so fill rows are not read.
    Int l = ml + 1, is = l + mu;
    for (Int j = 1; j <= n; ++j) {
        anorm = r8_max(anorm, dasum(l, &at(abd, lda, is, j)));
        if (is > ml + 1) --is;
        if (j <= mu) ++l;
        if (j >= n - ml) --l;
    }
    dgbfa(abd, lda, n, ml, mu, ipvt);
    const Int m = ml + mu + 1;

    // Solve U^T w = e.
    double ek = 1.0;
    for (Int j = 0; j < n; ++j) z[j] = 0.0;
    Int ju = 0;
    for (Int k = 1; k <= n; ++k) {
        // The reach of row k is rebuilt from ipvt by the same rule as in dgbfa, so that chooseStep
        // sees the filled part of U as well.
        ju = i8_min(i8_max(ju, mu + ipvt[k - 1]), n);
        chooseStep(n, z, k, ek, at(abd, lda, m, k), k + 1, ju,
                   [&](Int j) { return at(abd, lda, m - (j - k), j); });
    }
    normalizeOne(n, z);
    // Solve L^T y = w.
    for (Int k = n; k >= 1; --k) {
        const Int lm = i8_min(ml, n - k);
        if (k < n) z[k - 1] += ddot(lm, &at(abd, lda, m + 1, k), &z[k]);
        keepBelow(n, z, k, 1.0);
        swapEntries(z, ipvt[k - 1], k);
    }
    normalizeOne(n, z);
    // Solve L v = y.
    double ynorm = 1.0;
    for (Int k = 1; k <= n; ++k) {
        const Int pivot = ipvt[k - 1];
        const double t = z[pivot - 1];
        swapEntries(z, pivot, k);
        const Int lm = i8_min(ml, n - k);
        if (k < n) daxpy(lm, t, &at(abd, lda, m + 1, k), &z[k]);
        ynorm *= keepBelow(n, z, k, 1.0);
    }
    ynorm *= normalizeOne(n, z);
    // Solve U z = v.
    for (Int k = n; k >= 1; --k) {
        ynorm *= keepBelow(n, z, k, at(abd, lda, m, k));
        z[k - 1] = at(abd, lda, m, k) != 0.0 ? z[k - 1] / at(abd, lda, m, k) : 1.0;
        // The part of U above the diagonal is located as in dgbsl.
        const Int lm = i8_min(k, m) - 1, la = m - lm, lb = k - lm;
        daxpy(lm, -z[k - 1], &at(abd, lda, la, k), &z[lb - 1]);
    }
    ynorm *= normalizeOne(n, z);
    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

void dgbdi(const double* abd, Int lda, Int n, Int ml, Int mu, const Int* ipvt, double* det) {
    const Int m = ml + mu + 1;
    det[0] = 1.0;
    det[1] = 0.0;
    for (Int i = 1; i <= n; ++i) {
        if (ipvt[i - 1] != i) det[0] = -det[0];
        // The pivots lie in band row m. On a zero product the function returns with det(1) = 0 and
        // leaves the exponent as it stands.
        det[0] *= at(abd, lda, m, i);
        if (det[0] == 0.0) return;
        renormalizeDeterminant(det);
    }
}

// ---- Tridiagonal -----------------------------------------------------------------------------------------

Int dgtsl(Int n, double* c, double* d, double* e, double* b) {
    // The three arrays are relabelled: c takes the diagonal, d the first and e the second
    // superdiagonal, which row interchanges can fill. The caller's c(1) is not read.
    c[0] = d[0];
    if (n >= 2) {
        d[0] = e[0];
        e[0] = 0.0;
        e[n - 1] = 0.0;
        for (Int k = 1; k <= n - 1; ++k) {
            // The larger of the two rows becomes the pivot row (ties interchange).
            if (std::fabs(c[k]) >= std::fabs(c[k - 1])) {
                std::swap(c[k], c[k - 1]);
                std::swap(d[k], d[k - 1]);
                std::swap(e[k], e[k - 1]);
                std::swap(b[k], b[k - 1]);
            }
            // After the interchange c(k) is the larger of the two candidates, so zero means that
            // both are zero and the column has no pivot.
            if (c[k - 1] == 0.0) return k;
            const double t = -c[k] / c[k - 1];
            // Row k + 1 shifts one place to the left as its subdiagonal element is eliminated, so
            // its diagonal lands in c and its superdiagonal in d.
            c[k] = d[k] + t * d[k - 1];
            d[k] = e[k] + t * e[k - 1];
            e[k] = 0.0;
            b[k] += t * b[k - 1];
        }
    }
    if (c[n - 1] == 0.0) return n;
    b[n - 1] /= c[n - 1];
    if (n >= 2) {
        // Row n - 1 has no second superdiagonal, so it is solved apart from the loop, which uses
        // two known values per row.
        b[n - 2] = (b[n - 2] - d[n - 2] * b[n - 1]) / c[n - 2];
        for (Int k = n - 2; k >= 1; --k) b[k - 1] = (b[k - 1] - d[k - 1] * b[k] - e[k - 1] * b[k + 1]) / c[k - 1];
    }
    return 0;
}

void dptsl(Int n, double* d, const double* e, double* b) {
    if (n == 1) {
        b[0] /= d[0];
        return;
    }
    // Elimination from both ends towards the middle (1-based positions in the comments' sense).
    const Int nm1d2 = (n - 1) / 2;
    if (n != 2) {
        Int kbm1 = n - 1;
        // One step works on both ends: for n = 5, rows 1 and 5 are eliminated into 2 and 4, then
        // rows 2 and 4 both into 3.
        for (Int k = 1; k <= nm1d2; ++k) {
            const double t1 = e[k - 1] / d[k - 1];
            d[k] -= t1 * e[k - 1];
            b[k] -= t1 * b[k - 1];
            const double t2 = e[kbm1 - 1] / d[kbm1];
            d[kbm1 - 1] -= t2 * e[kbm1 - 1];
            b[kbm1 - 1] -= t2 * b[kbm1];
            --kbm1;
        }
    }
    Int kp1 = nm1d2 + 1;
    if (n % 2 == 0) {
        // The 2 x 2 block at the centre.
        const double t1 = e[kp1 - 1] / d[kp1 - 1];
        // An even order leaves two coupled rows in the middle. For n = 6, row 3 is eliminated into
        // row 4, and the outward solve starts from row 4.
        d[kp1] -= t1 * e[kp1 - 1];
        b[kp1] -= t1 * b[kp1 - 1];
        ++kp1;
    }
    // Back substitution outwards from the centre.
    b[kp1 - 1] /= d[kp1 - 1];
    if (n != 2) {
        Int k = kp1 - 1;
        const Int ke = kp1 + nm1d2 - 1;
        for (Int kf = kp1; kf <= ke; ++kf) {
            // Two unknowns are found per pass, one above and one below the centre, each from its
            // solved neighbour nearer the middle.
            b[k - 1] = (b[k - 1] - e[k - 1] * b[k]) / d[k - 1];
            b[kf] = (b[kf] - e[kf - 1] * b[kf - 1]) / d[kf];
            --k;
        }
    }
    // With an even order the upper side has one row more than the lower, so the first unknown is
    // still open after the loop.
    if (n % 2 == 0) b[0] = (b[0] - e[0] * b[1]) / d[0];
}

// ---- Positive definite ----------------------------------------------------------------------------------

Int dpofa(double* a, Int lda, Int n) {
    for (Int j = 1; j <= n; ++j) {
        double s = 0.0;
        // Column j is solved against the finished columns of R, and s collects the squares to be
        // taken from the diagonal. Rows (9, 3) and (3, 5) give 3, then 3 / 3 = 1, then sqrt(5 - 1)
        // = 2.
        for (Int k = 1; k <= j - 1; ++k) {
            const double t =
                (at(a, lda, k, j) - ddot(k - 1, &at(a, lda, 1, k), &at(a, lda, 1, j))) / at(a, lda, k, k);
            at(a, lda, k, j) = t;
            s += t * t;
        }
        s = at(a, lda, j, j) - s;
        // The negated test also stops on NaN. Columns before j are complete at this point, while
        // the diagonal element of column j keeps its input value.
        if (!(s > 0.0)) return j;
        at(a, lda, j, j) = std::sqrt(s);
    }
    return 0;
}

void dposl(const double* a, Int lda, Int n, double* b) {
    // The first loop solves R^T y = b with inner products, the second R x = y by subtracting
    // columns; both read only the upper triangle.
    for (Int k = 1; k <= n; ++k) b[k - 1] = (b[k - 1] - ddot(k - 1, &at(a, lda, 1, k), b)) / at(a, lda, k, k);
    for (Int k = n; k >= 1; --k) {
        b[k - 1] /= at(a, lda, k, k);
        daxpy(k - 1, -b[k - 1], &at(a, lda, 1, k), b);
    }
}

namespace {

// The estimate of a positive definite matrix from its Cholesky factor R (R^T R = A): solve R^T w = e, R y = w,
// R^T v = y, R z = v. `diagonal(k)`, `row(k, j)` (element (k, j) of R, j > k) and the column solves describe
// the storage.
template <typename Diagonal, typename RowElement, typename ColumnSolve, typename ColumnDot>
double positiveDefiniteEstimate(Int n, double* z, double anorm, Diagonal diagonal, RowElement row, Int bandwidth,
                                ColumnSolve subtractColumn, ColumnDot dotColumn) {
    double ek = 1.0;
    for (Int j = 0; j < n; ++j) z[j] = 0.0;
    for (Int k = 1; k <= n; ++k)
        chooseStep(n, z, k, ek, diagonal(k), k + 1, i8_min(k + bandwidth, n), [&](Int j) { return row(k, j); });
    normalizeOne(n, z);
    // Two of the four solves are with R, so they share this lambda and differ only in what happens
    // to the accumulated factor.
    const auto backward = [&](double& ynorm) {
        for (Int k = n; k >= 1; --k) {
            ynorm *= keepBelow(n, z, k, diagonal(k));
            // No test for zero is needed: the callers return early unless the factorization
            // succeeded, and then its diagonal is positive.
            z[k - 1] /= diagonal(k);
            subtractColumn(k, z[k - 1]);
        }
        ynorm *= normalizeOne(n, z);
    };
    double ynorm = 1.0;
    backward(ynorm);
    // The factor of the first solve with R is discarded, because the estimate compares only the
    // solutions of the last two solves.
    ynorm = 1.0;
    for (Int k = 1; k <= n; ++k) {
        z[k - 1] -= dotColumn(k);
        ynorm *= keepBelow(n, z, k, diagonal(k));
        z[k - 1] /= diagonal(k);
    }
    ynorm *= normalizeOne(n, z);
    backward(ynorm);
    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

}  // namespace

double dpoco(double* a, Int lda, Int n, double* z) {
    // 1-norm of A from its upper triangle.
    for (Int j = 1; j <= n; ++j) {
        z[j - 1] = dasum(j, &at(a, lda, 1, j));
        // An off-diagonal element counts in two columns of the symmetric matrix, but only one copy
        // is stored. For diagonal 4, 5 and off-diagonal 2 the sums are 6 and 7, so anorm is 7.
        for (Int i = 1; i <= j - 1; ++i) z[i - 1] += std::fabs(at(a, lda, i, j));
    }
    double anorm = 0.0;
    for (Int j = 0; j < n; ++j) anorm = r8_max(anorm, z[j]);
    if (dpofa(a, lda, n) != 0) return 0.0;
    return positiveDefiniteEstimate(
        n, z, anorm, [&](Int k) { return at(a, lda, k, k); }, [&](Int k, Int j) { return at(a, lda, k, j); }, n,
        [&](Int k, double zk) { daxpy(k - 1, -zk, &at(a, lda, 1, k), z); },
        [&](Int k) { return ddot(k - 1, &at(a, lda, 1, k), z); });
}

void dpodi(double* a, Int lda, Int n, double* det, Int job) {
    if (job / 10 != 0) {
        det[0] = 1.0;
        det[1] = 0.0;
        for (Int i = 1; i <= n; ++i) {
            // A is R^T R, so its determinant is the product of the squared diagonal elements of R.
            det[0] *= at(a, lda, i, i) * at(a, lda, i, i);
            if (det[0] == 0.0) break;
            renormalizeDeterminant(det);
        }
    }
    if (job % 10 == 0) return;
    invertUpper(a, lda, n);
    // inverse(R) * inverse(R)^T
    for (Int j = 1; j <= n; ++j) {
        // Column j is added into the earlier columns while still unscaled, and only then
        // multiplied by its own diagonal element. R = (2, 1; 0, 2) has the inverse (0.5, -0.25; 0,
        // 0.5), and the result is 0.3125, -0.125 and 0.25.
        for (Int k = 1; k <= j - 1; ++k) daxpy(k, at(a, lda, k, j), &at(a, lda, 1, j), &at(a, lda, 1, k));
        dscal(j, at(a, lda, j, j), &at(a, lda, 1, j));
    }
}

// ---- Positive definite band ------------------------------------------------------------------------------

double dpbco(double* abd, Int lda, Int n, Int m, double* z) {
    for (Int j = 1; j <= n; ++j) {
        // l is the number of stored elements of column j and mu the band row of the first. With m
        // = 2 and j = 4, l is 3, mu is 1 and the inner loop starts at matrix row 2.
        const Int l = i8_min(j, m + 1), mu = i8_max(m + 2 - j, 1);
        z[j - 1] = dasum(l, &at(abd, lda, mu, j));
        Int k = j - l;
        for (Int i = mu; i <= m; ++i) {
            ++k;
            z[k - 1] += std::fabs(at(abd, lda, i, j));
        }
    }
    double anorm = 0.0;
    for (Int j = 0; j < n; ++j) anorm = r8_max(anorm, z[j]);
    if (dpbfa(abd, lda, n, m) != 0) return 0.0;
    // Gives the count of elements above the diagonal in column k and their first band row, so both
    // solves address the column in the same way.
    const auto column = [&](Int k) {
        const Int lm = i8_min(k - 1, m);
        return std::pair<Int, Int>{lm, m + 1 - lm};
    };
    return positiveDefiniteEstimate(
        n, z, anorm, [&](Int k) { return at(abd, lda, m + 1, k); },
        [&](Int k, Int j) { return at(abd, lda, m + 1 - (j - k), j); }, m,
        [&](Int k, double zk) {
            const auto [lm, la] = column(k);
            daxpy(lm, -zk, &at(abd, lda, la, k), &z[k - lm - 1]);
        },
        [&](Int k) {
            const auto [lm, la] = column(k);
            return ddot(lm, &at(abd, lda, la, k), &z[k - lm - 1]);
        });
}

void dpbdi(const double* abd, Int lda, Int n, Int m, double* det) {
    det[0] = 1.0;
    det[1] = 0.0;
    for (Int i = 1; i <= n; ++i) {
        // Band row m + 1 holds the diagonal of R, squared here as in dpodi.
        det[0] *= at(abd, lda, m + 1, i) * at(abd, lda, m + 1, i);
        if (det[0] == 0.0) return;
        renormalizeDeterminant(det);
    }
}

// ---- Positive definite packed ----------------------------------------------------------------------------

namespace {

// Position (from 1) of element (i, j), i <= j, of packed upper storage.
inline Int packed(Int i, Int j) {
    // Columns 1..j - 1 take j (j - 1) / 2 places. Element (2, 3) is number 5, so callers subtract
    // 1 to index the array.
    return i + j * (j - 1) / 2;
}

}  // namespace

Int dppfa(double* ap, Int n) {
    Int jj = 0;
    for (Int j = 1; j <= n; ++j) {
        double s = 0.0;
        // jj and kk are the numbers of elements stored before columns j and k; kj runs down column
        // j.
        Int kj = jj, kk = 0;
        for (Int k = 1; k <= j - 1; ++k) {
            ++kj;
            double t = ap[kj - 1] - ddot(k - 1, &ap[kk], &ap[jj]);
            // After this step kk is the position of the diagonal element of column k, and also the
            // offset at which the next column begins.
            kk += k;
            t /= ap[kk - 1];
            ap[kj - 1] = t;
            s += t * t;
        }
        jj += j;
        s = ap[jj - 1] - s;
        if (!(s > 0.0)) return j;
        ap[jj - 1] = std::sqrt(s);
    }
    return 0;
}

void dppsl(const double* ap, Int n, double* b) {
    Int kk = 0;
    for (Int k = 1; k <= n; ++k) {
        const double t = ddot(k - 1, &ap[kk], b);
        kk += k;
        b[k - 1] = (b[k - 1] - t) / ap[kk - 1];
    }
    // kk still stands at the last diagonal element from the forward loop, so the backward loop can
    // walk the columns in reverse from there.
    for (Int k = n; k >= 1; --k) {
        b[k - 1] /= ap[kk - 1];
        // Stepping back by k gives the start of column k and, at the same time, the diagonal
        // position of column k - 1 for the next pass.
        kk -= k;
        daxpy(k - 1, -b[k - 1], &ap[kk], b);
    }
}

double dppco(double* ap, Int n, double* z) {
    Int j1 = 1;
    for (Int j = 1; j <= n; ++j) {
        z[j - 1] = dasum(j, &ap[j1 - 1]);
        Int ij = j1;
        j1 += j;
        for (Int i = 1; i <= j - 1; ++i) {
            z[i - 1] += std::fabs(ap[ij - 1]);
            ++ij;
        }
    }
    double anorm = 0.0;
    for (Int j = 0; j < n; ++j) anorm = r8_max(anorm, z[j]);
    // The column sums in z must be finished before this call, which overwrites ap; the estimator
    // then reuses z as its work vector.
    if (dppfa(ap, n) != 0) return 0.0;
    return positiveDefiniteEstimate(
        n, z, anorm, [&](Int k) { return ap[packed(k, k) - 1]; }, [&](Int k, Int j) { return ap[packed(k, j) - 1]; },
        n, [&](Int k, double zk) { daxpy(k - 1, -zk, &ap[packed(1, k) - 1], z); },
        [&](Int k) { return ddot(k - 1, &ap[packed(1, k) - 1], z); });
}

void dppdi(double* ap, Int n, double* det, Int job) {
    if (job / 10 != 0) {
        det[0] = 1.0;
        det[1] = 0.0;
        for (Int i = 1; i <= n; ++i) {
            const double r = ap[packed(i, i) - 1];
            det[0] *= r * r;
            if (det[0] == 0.0) break;
            renormalizeDeterminant(det);
        }
    }
    if (job % 10 == 0) return;
    // inverse(R)
    Int kk = 0;
    for (Int k = 1; k <= n; ++k) {
        const Int k1 = kk + 1;
        kk += k;
        ap[kk - 1] = 1.0 / ap[kk - 1];
        dscal(k - 1, -ap[kk - 1], &ap[k1 - 1]);
        // j1 is the start of column k + 1 and kj the position of element (k, k + 1). Going from
        // column j to the next moves both on by j.
        Int j1 = kk + 1, kj = kk + k;
        for (Int j = k + 1; j <= n; ++j) {
            const double t = ap[kj - 1];
            // Cleared after being saved, because the daxpy covers row k as well and builds the new
            // element from zero.
            ap[kj - 1] = 0.0;
            daxpy(k, t, &ap[k1 - 1], &ap[j1 - 1]);
            j1 += j;
            kj += j;
        }
    }
    // inverse(R) * inverse(R)^T
    Int jj = 0;
    for (Int j = 1; j <= n; ++j) {
        const Int j1 = jj + 1;
        jj += j;
        Int k1 = 1, kj = j1;
        for (Int k = 1; k <= j - 1; ++k) {
            // Same order as in dpodi: column j updates the earlier columns first and is scaled by
            // its own diagonal element after the loop.
            daxpy(k, ap[kj - 1], &ap[j1 - 1], &ap[k1 - 1]);
            k1 += k;
            ++kj;
        }
        dscal(j, ap[jj - 1], &ap[j1 - 1]);
    }
}

}  // namespace norvatek::linpack
