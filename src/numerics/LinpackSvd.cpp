// Singular value decomposition of an n x p column-major matrix (LINPACK dsvdc): Householder reduction to
// bidiagonal form, then implicitly shifted QR steps with the shift from the bottom 2 x 2 block; negligible
// elements are found by adding a magnitude to a reference sum and comparing for equality.

#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "numerics/Blas1.h"
#include "numerics/Linpack.h"
#include "numerics/LinpackSupport.h"

namespace norvatek::linpack {

using blas::daxpy;
using blas::ddot;
using blas::dnrm2;
using blas::dscal;
using blas::dswap;
using detail::at;
using detail::transferSign;

namespace {

// Counts QR steps since the last converged value, not in total, because iter returns to 0 after
// each convergence.
constexpr Int kSvdMaxIterations = 30;

inline void drot(Int n, double* x, double* y, double c, double s) {
    if (n > 0) cblas_drot(static_cast<int>(n), x, 1, y, 1, c, s);
}

// The BLAS call overwrites a with the rotated length r and b with a reconstruction value. Callers
// therefore keep a as the new element and reassign b before using it again.
inline void drotg(double& a, double& b, double& c, double& s) {
    cblas_drotg(&a, &b, &c, &s);
}

}  // namespace

// Returns 0 on full convergence; otherwise returns m, and only the values in s after position m
// are converged. x is overwritten. s needs min(n + 1, p) entries, e needs p and work needs n. The
// tens digit of job asks for u (1 gives n columns, 2 or more min(n, p)) and a nonzero units digit
// asks for v, so job 21 gives the thin u plus v.
Int dsvdc(double* x, Int ldx, Int n, Int p, double* s, double* e, double* u, Int ldu, double* v, Int ldv,
          double* work, Int job) {
    const Int jobu = job % 100 / 10;
    const Int ncu = jobu > 1 ? i8_min(n, p) : n;
    const bool wantu = jobu != 0, wantv = job % 10 != 0;

    // Reduction to bidiagonal form: the diagonal into s, the superdiagonal into e.
    const Int nct = i8_min(n - 1, p), nrt = i8_max(0, i8_min(p - 2, n));
    const Int lu = i8_max(nct, nrt);
    for (Int l = 1; l <= lu; ++l) {
        const Int lp1 = l + 1;
        if (l <= nct) {
            s[l - 1] = dnrm2(n - l + 1, &at(x, ldx, l, l));
            if (s[l - 1] != 0.0) {
                // Taking the sign of the diagonal element makes the scaled diagonal non-negative,
                // so adding 1 cannot cancel and the later divisor is at least 1. Column (3, 4) has
                // norm 5, becomes (1.6, 0.8), and s ends as -5.
                if (at(x, ldx, l, l) != 0.0) s[l - 1] = transferSign(s[l - 1], at(x, ldx, l, l));
                dscal(n - l + 1, 1.0 / s[l - 1], &at(x, ldx, l, l));
                at(x, ldx, l, l) += 1.0;
            }
            s[l - 1] = -s[l - 1];
        }
        for (Int j = lp1; j <= p; ++j) {
            if (l <= nct && s[l - 1] != 0.0) {
                // The reflector's squared length is twice its leading element, so dividing by that
                // element alone is enough. With (1.6, 0.8) applied to (3, 4), t = -8 / 1.6 = -5
                // and the result is (-5, 0).
                const double t = -ddot(n - l + 1, &at(x, ldx, l, l), &at(x, ldx, l, j)) / at(x, ldx, l, l);
                daxpy(n - l + 1, t, &at(x, ldx, l, l), &at(x, ldx, l, j));
            }
            // Row l is gathered into e, where the row reflector is built in contiguous storage.
            // Its leading slot is overwritten by the next superdiagonal element in the following
            // pass.
            e[j - 1] = at(x, ldx, l, j);
        }
        // The reflector is parked in u because the basis can only be built once all reflectors are
        // known.
        if (wantu && l <= nct)
            for (Int i = l; i <= n; ++i) at(u, ldu, i, l) = at(x, ldx, i, l);
        if (l <= nrt) {
            e[l - 1] = dnrm2(p - l, &e[lp1 - 1]);
            if (e[l - 1] != 0.0) {
                if (e[lp1 - 1] != 0.0) e[l - 1] = transferSign(e[l - 1], e[lp1 - 1]);
                dscal(p - l, 1.0 / e[l - 1], &e[lp1 - 1]);
                e[lp1 - 1] += 1.0;
            }
            e[l - 1] = -e[l - 1];
            if (lp1 <= n && e[l - 1] != 0.0) {
                // work collects the trailing columns weighted by the reflector, so the row
                // reflection is applied by whole columns rather than by strided rows.
                for (Int i = lp1; i <= n; ++i) work[i - 1] = 0.0;
                for (Int j = lp1; j <= p; ++j) daxpy(n - l, e[j - 1], &at(x, ldx, lp1, j), &work[lp1 - 1]);
                for (Int j = lp1; j <= p; ++j)
                    daxpy(n - l, -e[j - 1] / e[lp1 - 1], &work[lp1 - 1], &at(x, ldx, lp1, j));
            }
            if (wantv)
                for (Int i = lp1; i <= p; ++i) at(v, ldv, i, l) = e[i - 1];
        }
    }

    // The final bidiagonal matrix, of order m.
    Int m = i8_min(p, n + 1);
    const Int nctp1 = nct + 1, nrtp1 = nrt + 1;
    // The reflections stop before the last diagonal and superdiagonal elements, which are picked
    // up from x here. When p > n, m is n + 1 and the extra s(m) has no row in x, so it is zero.
    if (nct < p) s[nctp1 - 1] = at(x, ldx, nctp1, nctp1);
    if (n < m) s[m - 1] = 0.0;
    if (nrtp1 < m) e[nrtp1 - 1] = at(x, ldx, nrtp1, m);
    e[m - 1] = 0.0;

    if (wantu) {
        for (Int j = nctp1; j <= ncu; ++j) {
            for (Int i = 1; i <= n; ++i) at(u, ldu, i, j) = 0.0;
            at(u, ldu, j, j) = 1.0;
        }
        // Running backwards lets each reflector touch only rows l to n of the columns already
        // built. Column l still holds its own reflector, so it must be used on the later columns
        // before being turned into a column of the basis.
        for (Int l = nct; l >= 1; --l) {
            if (s[l - 1] != 0.0) {
                for (Int j = l + 1; j <= ncu; ++j) {
                    const double t = -ddot(n - l + 1, &at(u, ldu, l, l), &at(u, ldu, l, j)) / at(u, ldu, l, l);
                    daxpy(n - l + 1, t, &at(u, ldu, l, l), &at(u, ldu, l, j));
                }
                dscal(n - l + 1, -1.0, &at(u, ldu, l, l));
                at(u, ldu, l, l) += 1.0;
                for (Int i = 1; i <= l - 1; ++i) at(u, ldu, i, l) = 0.0;
            } else {
                for (Int i = 1; i <= n; ++i) at(u, ldu, i, l) = 0.0;
                at(u, ldu, l, l) = 1.0;
            }
        }
    }
    if (wantv)
        for (Int l = p; l >= 1; --l) {
            const Int lp1 = l + 1;
            if (l <= nrt && e[l - 1] != 0.0)
                for (Int j = lp1; j <= p; ++j) {
                    const double t =
                        -ddot(p - l, &at(v, ldv, lp1, l), &at(v, ldv, lp1, j)) / at(v, ldv, lp1, l);
                    daxpy(p - l, t, &at(v, ldv, lp1, l), &at(v, ldv, lp1, j));
                }
            // Reflector l leaves coordinate l alone, so column l becomes a unit vector, but only
            // after the reflector stored in it has been applied.
            for (Int i = 1; i <= p; ++i) at(v, ldv, i, l) = 0.0;
            at(v, ldv, l, l) = 1.0;
        }

    // QR iterations on the bidiagonal matrix.
    const Int mm = m;
    // m shrinks as values converge from the bottom, while mm keeps the original order as the bound
    // for sorting.
    Int iter = 0;
    while (m != 0) {
        if (iter >= kSvdMaxIterations) return m;
        // l: the largest index below m whose e(l) is negligible (0 when none); kase:
        // 1 s(m) and e(l - 1) negligible, 2 s(l) negligible, 3 a QR step, 4 e(m - 1) negligible.
        Int l = m - 1;
        for (; l >= 1; --l) {
            const double test = std::fabs(s[l - 1]) + std::fabs(s[l]);
            if (test + std::fabs(e[l - 1]) == test) {
                e[l - 1] = 0.0;
                break;
            }
        }
        int kase;
        if (l == m - 1) {
            kase = 4;
        } else {
            Int ls = m;
            for (; ls > l; --ls) {
                double test = 0.0;
                // Only neighbours inside the active block count: e(m) lies past its end and e(l)
                // is already negligible. The second guard also prevents reading before e when l is
                // 0.
                if (ls != m) test += std::fabs(e[ls - 1]);
                if (ls != l + 1) test += std::fabs(e[ls - 2]);
                if (test + std::fabs(s[ls - 1]) == test) {
                    s[ls - 1] = 0.0;
                    break;
                }
            }
            if (ls == l) {
                kase = 3;
            } else if (ls == m) {
                kase = 1;
            } else {
                kase = 2;
                l = ls;
            }
        }
        // l now points at the first row of the block to work on; for kase 4 it equals m.
        ++l;
        switch (kase) {
            case 1: {  // deflate a negligible s(m)
                double f = e[m - 2];
                e[m - 2] = 0.0;
                // Rotating column m against columns m - 1 down to l pushes the stray element f
                // upwards until it leaves the block. Only columns are mixed, so only v is updated.
                for (Int k = m - 1; k >= l; --k) {
                    double t1 = s[k - 1], cs, sn;
                    drotg(t1, f, cs, sn);
                    s[k - 1] = t1;
                    if (k != l) {
                        f = -sn * e[k - 2];
                        e[k - 2] *= cs;
                    }
                    if (wantv) drot(p, &at(v, ldv, 1, k), &at(v, ldv, 1, m), cs, sn);
                }
                break;
            }
            case 2: {  // split at a negligible s(l)
                double f = e[l - 2];
                e[l - 2] = 0.0;
                // Here the stray element lies in row l - 1, whose diagonal is zero, and is chased
                // to the right by row rotations, so only u changes.
                for (Int k = l; k <= m; ++k) {
                    double t1 = s[k - 1], cs, sn;
                    drotg(t1, f, cs, sn);
                    s[k - 1] = t1;
                    f = -sn * e[k - 1];
                    e[k - 1] *= cs;
                    if (wantu) drot(n, &at(u, ldu, 1, k), &at(u, ldu, 1, l - 1), cs, sn);
                }
                break;
            }
            case 3: {  // one QR step
                // Scaling keeps the squares and products below from overflowing or underflowing
                // needlessly. The divisor is nonzero because a zero s in the block would have
                // selected another case.
                const double scale = std::max({std::fabs(s[m - 1]), std::fabs(s[m - 2]), std::fabs(e[m - 2]),
                                               std::fabs(s[l - 1]), std::fabs(e[l - 1])});
                const double sm = s[m - 1] / scale, smm1 = s[m - 2] / scale, emm1 = e[m - 2] / scale;
                const double sl = s[l - 1] / scale, el = e[l - 1] / scale;
                const double b = ((smm1 + sm) * (smm1 - sm) + emm1 * emm1) / 2.0;
                const double c = (sm * emm1) * (sm * emm1);
                double shift = 0.0;
                // Skipping this when both are zero avoids 0 / 0. Giving the root the sign of b
                // makes the denominator a sum of like signs, so it cannot cancel.
                if (b != 0.0 || c != 0.0) {
                    shift = std::sqrt(b * b + c);
                    if (b < 0.0) shift = -shift;
                    shift = c / (b + shift);
                }
                double f = (sl + sm) * (sl - sm) - shift, g = sl * el;
                for (Int k = l; k <= m - 1; ++k) {
                    double cs, sn;
                    drotg(f, g, cs, sn);
                    // On the first pass f is only the starting value for the rotation, and e(l -
                    // 1) lies outside the block.
                    if (k != l) e[k - 2] = f;
                    f = cs * s[k - 1] + sn * e[k - 1];
                    e[k - 1] = cs * e[k - 1] - sn * s[k - 1];
                    g = sn * s[k];
                    s[k] *= cs;
                    if (wantv) drot(p, &at(v, ldv, 1, k), &at(v, ldv, 1, k + 1), cs, sn);
                    // The column rotation above creates an element below the diagonal; this row
                    // rotation removes it and creates the next one to the right of the
                    // superdiagonal, held in g.
                    drotg(f, g, cs, sn);
                    s[k - 1] = f;
                    f = cs * e[k - 1] + sn * s[k];
                    s[k] = -sn * e[k - 1] + cs * s[k];
                    g = sn * e[k];
                    e[k] *= cs;
                    if (wantu && k < n) drot(n, &at(u, ldu, 1, k), &at(u, ldu, 1, k + 1), cs, sn);
                }
                e[m - 2] = f;
                ++iter;
                break;
            }
            default: {  // convergence: s(l) made non-negative and moved into descending order
                // The sign is moved into the matching column of v, which leaves the product of the
                // factors unchanged.
                if (s[l - 1] < 0.0) {
                    s[l - 1] = -s[l - 1];
                    if (wantv) dscal(p, -1.0, &at(v, ldv, 1, l));
                }
                // Values after m are already in descending order, so this is one insertion step: a
                // new 3 ahead of 5, 2 swaps once and gives 5, 3, 2. The vectors move along, and
                // the l < n test matters because s can hold n + 1 values.
                while (l != mm && s[l - 1] < s[l]) {
                    std::swap(s[l - 1], s[l]);
                    if (wantv && l < p) dswap(p, &at(v, ldv, 1, l), &at(v, ldv, 1, l + 1));
                    if (wantu && l < n) dswap(n, &at(u, ldu, 1, l), &at(u, ldu, 1, l + 1));
                    ++l;
                }
                iter = 0;
                --m;
            }
        }
    }
    return 0;
}

}  // namespace norvatek::linpack
