// Symmetric indefinite LINPACK routines: the Bunch-Kaufman diagonal pivoting factorization A = U D U^T of
// the upper triangle (1 x 1 and 2 x 2 pivot blocks, Bunch and Kaufman, Math. Comp. 31, 1977), its condition
// estimate, solve, and determinant, inertia and inverse, for full and packed storage. Both storages keep
// column j's upper part, elements (1..j, j), contiguous, so one algorithm serves both through a pointer to
// the top of a column.

#include <cmath>
#include <utility>

#include "numerics/Blas1.h"
#include "numerics/Linpack.h"
#include "numerics/LinpackSupport.h"

namespace norvatek::linpack {

using blas::dasum;
using blas::daxpy;
using blas::dcopy;
using blas::ddot;
using blas::dscal;
using blas::dswap;
using detail::idamax;
using detail::renormalizeDeterminant;
using detail::transferSign;

namespace {

// Pivot threshold for the tests in factor. This value balances the worst element growth of two 1 x
// 1 steps against that of one 2 x 2 step.
constexpr double kAlpha = 0.6403882032022076;  // (1 + sqrt(17)) / 8

// Column tops of full storage (leading dimension lda) and of packed upper storage.
struct Full {
    double* a;
    Int lda;
    double* col(Int j) const { return a + (j - 1) * lda; }
};
struct Packed {
    double* ap;
    // Columns 1, 2, 3 and 4 start at offsets 0, 1, 3 and 6. The product of two neighbouring
    // integers is even, so the division is exact.
    double* col(Int j) const { return ap + j * (j - 1) / 2; }
};

// Element (i, j), both indices counted from 1. Callers keep i <= j, since in packed storage a
// larger i would land in a later column.
template <typename S>
double& el(const S& s, Int i, Int j) {
    return s.col(j)[i - 1];
}

template <typename S>
Int factor(const S& a, Int n, Int* kpvt) {
    // Columns are eliminated from n down, so a later zero pivot overwrites an earlier one and info
    // ends as the smallest such index, or 0. The factorization still runs to the end.
    Int info = 0;
    Int k = n;
    while (k > 0) {
        if (k == 1) {
            kpvt[0] = 1;
            if (el(a, 1, 1) == 0.0) info = 1;
            break;
        }
        const Int km1 = k - 1;
        const double absakk = std::fabs(el(a, k, k));
        // The largest off-diagonal element of column k.
        const Int imax = idamax(k - 1, a.col(k));
        const double colmax = std::fabs(el(a, imax, k));
        Int kstep = 1;
        bool swap = false;
        // The diagonal element is taken as it stands when it reaches kAlpha times colmax: a pivot
        // of 1 passes with colmax 1.5 (bound 0.96) but not with colmax 2 (bound 1.28).
        if (absakk < kAlpha * colmax) {
            // The largest off-diagonal element of row imax.
            double rowmax = 0.0;
            // Only the upper triangle is stored, so row imax runs across columns imax + 1 to k
            // and, by symmetry, down column imax. The first part includes (imax, k), hence rowmax
            // >= colmax > 0 and the quotient below is defined.
            for (Int j = imax + 1; j <= k; ++j) rowmax = r8_max(rowmax, std::fabs(el(a, imax, j)));
            if (imax != 1) {
                const Int jmax = idamax(imax - 1, a.col(imax));
                rowmax = r8_max(rowmax, std::fabs(el(a, jmax, imax)));
            }
            if (std::fabs(el(a, imax, imax)) >= kAlpha * rowmax) {
                swap = true;
            } else if (absakk < kAlpha * colmax * (colmax / rowmax)) {
                kstep = 2;
                swap = imax != km1;
            }
        }
        if (r8_max(absakk, colmax) == 0.0) {
            // Column k is zero: nothing to eliminate.
            kpvt[k - 1] = k;
            info = k;
        } else if (kstep == 1) {
            if (swap) {
                // dswap exchanges rows 1..imax; the loop exchanges the rest across the diagonal,
                // its first and last passes settling the diagonal elements and (imax, k). For k =
                // 4 and imax = 2, j runs 4, 3, 2.
                dswap(imax, a.col(imax), a.col(k));
                for (Int jj = imax; jj <= k; ++jj) {
                    const Int j = k + imax - jj;
                    std::swap(el(a, j, k), el(a, imax, j));
                }
            }
            // j must descend: column j needs elements 1..j of column k unchanged, and each is
            // replaced by its multiplier only after its last use. Multipliers are stored negated,
            // so the solves add them.
            for (Int j = km1; j >= 1; --j) {
                const double mulk = -el(a, j, k) / el(a, k, k);
                daxpy(j, mulk, a.col(k), a.col(j));
                el(a, j, k) = mulk;
            }
            kpvt[k - 1] = swap ? imax : k;
        } else {
            if (swap) {
                dswap(imax, a.col(imax), a.col(k - 1));
                for (Int jj = imax; jj <= km1; ++jj) {
                    const Int j = km1 + imax - jj;
                    std::swap(el(a, j, k - 1), el(a, imax, j));
                }
                std::swap(el(a, k - 1, k), el(a, imax, k));
            }
            if (k - 2 != 0) {
                // Dividing by the off-diagonal element avoids squaring it. The pivot tests leave
                // |ak * akm1| below kAlpha squared, about 0.41, so denom stays above 0.59 and the
                // block has one positive and one negative eigenvalue.
                const double ak = el(a, k, k) / el(a, k - 1, k);
                const double akm1 = el(a, k - 1, k - 1) / el(a, k - 1, k);
                const double denom = 1.0 - ak * akm1;
                for (Int j = k - 2; j >= 1; --j) {
                    const double bk = el(a, j, k) / el(a, k - 1, k);
                    const double bkm1 = el(a, j, k - 1) / el(a, k - 1, k);
                    const double mulk = (akm1 * bk - bkm1) / denom;
                    const double mulkm1 = (ak * bkm1 - bk) / denom;
                    daxpy(j, mulk, a.col(k), a.col(j));
                    daxpy(j, mulkm1, a.col(k - 1), a.col(j));
                    el(a, j, k) = mulk;
                    el(a, j, k - 1) = mulkm1;
                }
            }
            // A negative entry marks a 2 x 2 block and is stored for both columns, so a walk in
            // either direction recognises it. Its size is the row exchanged with k - 1: for k = 5,
            // -4 without an interchange, -2 with imax = 2.
            kpvt[k - 1] = swap ? -imax : 1 - k;
            kpvt[k - 2] = kpvt[k - 1];
        }
        k -= kstep;
    }
    return info;
}

// z(k - 1), z(k) <- D^-1 of the 2 x 2 block at k - 1, k applied to them.
template <typename S>
void solveBlock(const S& a, Int k, double* z) {
    const double s = el(a, k - 1, k);
    const double ak = el(a, k, k) / s, akm1 = el(a, k - 1, k - 1) / s;
    const double bk = z[k - 1] / s, bkm1 = z[k - 2] / s;
    const double denom = ak * akm1 - 1.0;
    z[k - 1] = (akm1 * bk - bkm1) / denom;
    z[k - 2] = (ak * bkm1 - bk) / denom;
}

// Overwrites b with the solution. Pivots are divided by without a test, so factor must have
// returned 0 for this matrix.
template <typename S>
void solve(const S& a, Int n, const Int* kpvt, double* b) {
    // Backward: the transformations and D^-1.
    Int k = n;
    while (k != 0) {
        if (kpvt[k - 1] >= 0) {
            if (k != 1) {
                const Int kp = kpvt[k - 1];
                if (kp != k) std::swap(b[k - 1], b[kp - 1]);
                daxpy(k - 1, b[k - 1], a.col(k), b);
            }
            b[k - 1] /= el(a, k, k);
            k -= 1;
        } else {
            if (k != 2) {
                const Int kp = -kpvt[k - 1];
                if (kp != k - 1) std::swap(b[k - 2], b[kp - 1]);
                daxpy(k - 2, b[k - 1], a.col(k), b);
                daxpy(k - 2, b[k - 2], a.col(k - 1), b);
            }
            solveBlock(a, k, b);
            k -= 2;
        }
    }
    // Forward: the transposed transformations.
    k = 1;
    while (k <= n) {
        const bool block = kpvt[k - 1] < 0;
        if (k != 1) {
            b[k - 1] += ddot(k - 1, a.col(k), b);
            // Row k + 1 takes only k - 1 terms, because element (k, k + 1) of a block belongs to D
            // and not to U. Both sums come before the interchange, the reverse of the order in the
            // backward pass.
            if (block) b[k] += ddot(k - 1, a.col(k + 1), b);
            const Int kp = block ? -kpvt[k - 1] : kpvt[k - 1];
            if (kp != k) std::swap(b[k - 1], b[kp - 1]);
        }
        k += block ? 2 : 1;
    }
}

template <typename S>
double conditionEstimate(const S& a, Int n, Int* kpvt, double* z) {
    for (Int j = 1; j <= n; ++j) {
        // Sums absolute values over the columns of the whole symmetric matrix: each off-diagonal
        // element counts for column j and, by symmetry, for column i. This has to precede factor,
        // which overwrites the matrix.
        z[j - 1] = dasum(j, a.col(j));
        for (Int i = 1; i <= j - 1; ++i) z[i - 1] += std::fabs(el(a, i, j));
    }
    double anorm = 0.0;
    for (Int j = 0; j < n; ++j) anorm = r8_max(anorm, z[j]);
    factor(a, n, kpvt);

    // Solve U D w = e, the signs of e chosen to make w large.
    double ek = 1.0;
    for (Int j = 0; j < n; ++j) z[j] = 0.0;
    Int k = n;
    while (k != 0) {
        const Int ks = kpvt[k - 1] < 0 ? 2 : 1;
        const Int kp = std::abs(kpvt[k - 1]), kps = k + 1 - ks;
        if (kp != kps) std::swap(z[kps - 1], z[kp - 1]);
        if (z[k - 1] != 0.0) ek = transferSign(ek, z[k - 1]);
        z[k - 1] += ek;
        daxpy(k - ks, z[k - 1], a.col(k), z);
        if (ks != 1) {
            if (z[k - 2] != 0.0) ek = transferSign(ek, z[k - 2]);
            z[k - 2] += ek;
            daxpy(k - ks, z[k - 2], a.col(k - 1), z);
        }
        if (ks == 1) {
            // Scaling the whole vector keeps the quotient at most 1 in size: for z(k) = 8 and a
            // pivot of 2, s is 0.25. ek shrinks with z to stay in proportion.
            if (std::fabs(z[k - 1]) > std::fabs(el(a, k, k))) {
                const double s = std::fabs(el(a, k, k)) / std::fabs(z[k - 1]);
                dscal(n, s, z);
                ek *= s;
            }
            z[k - 1] = el(a, k, k) != 0.0 ? z[k - 1] / el(a, k, k) : 1.0;
        } else {
            solveBlock(a, k, z);
        }
        k -= ks;
    }
    dscal(n, 1.0 / dasum(n, z), z);
    // Solve U^T y = w.
    const auto transposed = [&] {
        for (Int k2 = 1; k2 <= n;) {
            const bool block = kpvt[k2 - 1] < 0;
            if (k2 != 1) {
                z[k2 - 1] += ddot(k2 - 1, a.col(k2), z);
                if (block) z[k2] += ddot(k2 - 1, a.col(k2 + 1), z);
                const Int kp = std::abs(kpvt[k2 - 1]);
                if (kp != k2) std::swap(z[k2 - 1], z[kp - 1]);
            }
            k2 += block ? 2 : 1;
        }
    };
    transposed();
    dscal(n, 1.0 / dasum(n, z), z);
    // z now has norm 1, and ynorm follows every scaling from here on. ynorm / anorm then estimates
    // the reciprocal condition number; a zero pivot met with a nonzero z(k) makes it 0.
    double ynorm = 1.0;
    // Solve U D v = y.
    k = n;
    while (k != 0) {
        const Int ks = kpvt[k - 1] < 0 ? 2 : 1;
        if (k != ks) {
            const Int kp = std::abs(kpvt[k - 1]), kps = k + 1 - ks;
            if (kp != kps) std::swap(z[kps - 1], z[kp - 1]);
            daxpy(k - ks, z[k - 1], a.col(k), z);
            if (ks == 2) daxpy(k - ks, z[k - 2], a.col(k - 1), z);
        }
        if (ks == 1) {
            if (std::fabs(z[k - 1]) > std::fabs(el(a, k, k))) {
                const double s = std::fabs(el(a, k, k)) / std::fabs(z[k - 1]);
                dscal(n, s, z);
                ynorm *= s;
            }
            z[k - 1] = el(a, k, k) != 0.0 ? z[k - 1] / el(a, k, k) : 1.0;
        } else {
            solveBlock(a, k, z);
        }
        k -= ks;
    }
    double s = 1.0 / dasum(n, z);
    dscal(n, s, z);
    ynorm *= s;
    // Solve U^T z = v.
    transposed();
    s = 1.0 / dasum(n, z);
    dscal(n, s, z);
    ynorm *= s;
    return anorm != 0.0 ? ynorm / anorm : 0.0;
}

// Column k of the inverse's upper part from the columns before it (work: scratch).
template <typename S>
void invertColumn(const S& a, Int k, Int column, double* work) {
    const Int km1 = k - 1;
    dcopy(km1, a.col(column), work);
    // Multiplies the leading inverse, stored as an upper triangle, by the multipliers in work:
    // ddot gives the part of row j up to the diagonal, daxpy spreads column j over the rows above.
    // Element j is assigned before later passes add to it.
    for (Int j = 1; j <= km1; ++j) {
        el(a, j, column) = ddot(j, a.col(j), work);
        daxpy(j - 1, work[j - 1], a.col(j), a.col(column));
    }
    el(a, column, column) += ddot(km1, work, a.col(column));
}

template <typename S>
void determinantAndInverse(const S& a, Int n, const Int* kpvt, double* det, Int* inert, double* work, Int job) {
    // The decimal digits of job choose the work: hundreds for inertia, tens for the determinant,
    // ones for the inverse. 110 gives the first two and leaves the factor intact.
    const bool wantInertia = job % 1000 / 100 != 0, wantDet = job % 100 / 10 != 0;
    if (wantInertia || wantDet) {
        if (wantInertia) inert[0] = inert[1] = inert[2] = 0;
        if (wantDet) {
            det[0] = 1.0;
            det[1] = 0.0;
        }
        double t = 0.0;
        for (Int k = 1; k <= n; ++k) {
            double d = el(a, k, k);
            if (kpvt[k - 1] <= 0) {
                // A 2 x 2 block: det (d s; s c) = (d / t c - t) t with t = |s|, in two passes.
                if (t == 0.0) {
                    t = std::fabs(el(a, k, k + 1));
                    d = (d / t) * el(a, k + 1, k + 1) - t;
                } else {
                    d = t;
                    t = 0.0;
                }
            }
            if (wantInertia) {
                if (d > 0.0) ++inert[0];
                if (d < 0.0) ++inert[1];
                if (d == 0.0) ++inert[2];
            }
            if (wantDet) {
                det[0] *= d;
                if (det[0] != 0.0) renormalizeDeterminant(det);
            }
        }
    }
    if (job % 10 == 0) return;
    for (Int k = 1; k <= n;) {
        Int kstep;
        if (kpvt[k - 1] >= 0) {
            el(a, k, k) = 1.0 / el(a, k, k);
            if (k > 1) invertColumn(a, k, k, work);
            kstep = 1;
        } else {
            const double t = std::fabs(el(a, k, k + 1));
            const double ak = el(a, k, k) / t, akp1 = el(a, k + 1, k + 1) / t, akkp1 = el(a, k, k + 1) / t;
            const double d = t * (ak * akp1 - 1.0);
            el(a, k, k) = akp1 / d;
            el(a, k + 1, k + 1) = ak / d;
            el(a, k, k + 1) = -akkp1 / d;
            if (k > 1) {
                // Column k + 1 goes first, since the next line still needs the multipliers in
                // column k, which that column's own inversion overwrites.
                invertColumn(a, k, k + 1, work);
                el(a, k, k + 1) += ddot(k - 1, a.col(k), a.col(k + 1));
                invertColumn(a, k, k, work);
            }
            kstep = 2;
        }
        // Undoes the interchange made by factor, now on the inverted leading part; a block without
        // an interchange has ks == k.
        const Int ks = std::abs(kpvt[k - 1]);
        if (ks != k) {
            dswap(ks, a.col(ks), a.col(k));
            for (Int jb = ks; jb <= k; ++jb) {
                const Int j = k + ks - jb;
                std::swap(el(a, j, k), el(a, ks, j));
            }
            if (kstep != 1) std::swap(el(a, ks, k + 1), el(a, k, k + 1));
        }
        k += kstep;
    }
}

}  // namespace

Int dsifa(double* a, Int lda, Int n, Int* kpvt) {
    return factor(Full{a, lda}, n, kpvt);
}
double dsico(double* a, Int lda, Int n, Int* kpvt, double* z) {
    return conditionEstimate(Full{a, lda}, n, kpvt, z);
}
// The const_cast only lets Full hold the pointer: solve reads the factor and writes to b alone.
void dsisl(const double* a, Int lda, Int n, const Int* kpvt, double* b) {
    solve(Full{const_cast<double*>(a), lda}, n, kpvt, b);
}
// Needs the factor and kpvt left by dsifa or dsico. det takes two values and inert three; work is
// used for the inverse only.
void dsidi(double* a, Int lda, Int n, const Int* kpvt, double* det, Int* inert, double* work, Int job) {
    determinantAndInverse(Full{a, lda}, n, kpvt, det, inert, work, job);
}

Int dspfa(double* ap, Int n, Int* kpvt) {
    return factor(Packed{ap}, n, kpvt);
}
double dspco(double* ap, Int n, Int* kpvt, double* z) {
    return conditionEstimate(Packed{ap}, n, kpvt, z);
}
void dspsl(const double* ap, Int n, const Int* kpvt, double* b) {
    solve(Packed{const_cast<double*>(ap)}, n, kpvt, b);
}
void dspdi(double* ap, Int n, const Int* kpvt, double* det, Int* inert, double* work, Int job) {
    determinantAndInverse(Packed{ap}, n, kpvt, det, inert, work, job);
}

}  // namespace norvatek::linpack
