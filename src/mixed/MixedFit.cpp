/*
 * Fits a linear mixed-effects model by EM, optionally followed by Newton-Raphson, on data reduced
 * group by group to small triangular blocks. dmix brings the data near unit size and runs dest,
 * which has dstart build the blocks and starting values and then iterates on the blocks alone. An
 * EM step evaluates the current W and sigma through dsetup and lets dmkls update both. During the
 * iterations varb holds the upper triangular W with D = sigma^2 W'W, not D itself. The routines
 * share flags and a scratch vector in ctx and report failure through info, to which callers add
 * offsets on the way up.
 */
#include "mixed/MixedFit.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mixed/Messages.h"
#include "mixed/MixedFitInternal.h"
#include "numerics/Linpack.h"
#include "platform/StatusLine.h"

namespace norvatek::mixedfit {

using namespace detail;

namespace detail {

// For each group, stacks W R11_i' on the identity and takes its QR, so that T_i'T_i = I + R11_i
// W'W R11_i'. The first q rows of each 2q x q slice of stk end up holding T_i^-1, upper
// triangular, and store gets the q x q top block Q11_i = W R11_i' T_i^-1. The later routines index
// both arrays by these layouts.
void dmkst(MixedFitContext& ctx, const double* R11, const double* W, Int ldW, Int q, Int m, double* stk,
           double* store, Int& info) {
    const Int mark = take(ctx, "dmkst", q);
    const Int ie = take(ctx, "dmkst", 2 * q);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dmkst: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    enter(ctx, "dmkst");
    double* qraux = ptr(ctx, mark);
    double* e = ptr(ctx, ie);
    const Int ld = 2 * q;
    const Int lds = m * q;
    for (Int i = 1; i <= m; ++i) {
        double* s = stk + (i - 1) * 2 * q * q;
        const double* r11 = R11 + (i - 1) * q * q;
        for (Int j = 1; j <= q; ++j) {
            for (Int k = 1; k <= q; ++k) {
                double v = 0.0;
                // W(k, l) meets R11(j, l), so this is the product with the transpose of R11_i.
                // With q = 1, W = 2 and R11 = 1.5 the slice is (3, 1) and T^2 = 10.
                for (Int l = 1; l <= q; ++l) v += at(W, ldW, k, l) * at(r11, q, j, l);
                at(s, ld, k, j) = v;
                // The identity keeps T_i invertible even when W or R11_i is zero: T_i'T_i is then
                // I.
                at(s, ld, q + k, j) = k == j ? 1.0 : 0.0;
            }
        }
        linpack::dqrdc(s, ld, ld, q, qraux, nullptr, nullptr, 0);
        for (Int j = 1; j <= q; ++j) {
            // dqrsl gets e as input and as output, so the unit vector is set afresh for each
            // column. All q columns must be formed before the entries under the diagonal of s are
            // cleared, since those hold the reflectors that dqrsl applies.
            std::fill(e, e + ld, 0.0);
            e[j - 1] = 1.0;
            info = linpack::dqrsl(s, ld, ld, q, qraux, e, e, nullptr, nullptr, nullptr, nullptr, 10000);
            // Q11 of the group, column by column, in rows (i-1)q+1..iq of store.
            for (Int k = 1; k <= q; ++k) at(store, lds, (i - 1) * q + k, j) = e[k - 1];
        }
        double det[2];
        // Job 11 inverts the upper triangle in place without computing a determinant; det only
        // fills the argument.
        const Int code = linpack::dtrdi(s, ld, q, det, 11);
        if (code != 0) {
            say(ctx, "error in dtrdi: ", code);
            info = 2;
            return;
        }
        // Only rows 1..q are cleared. Rows q+1..2q keep remains of the reflectors, so readers of
        // stk must stay within the first q rows.
        for (Int j = 1; j <= q; ++j)
            for (Int k = j + 1; k <= q; ++k) at(s, ld, k, j) = 0.0;
    }
    // The error returns above skip this release; dmix resets the scratch vector at the start of
    // the next fit.
    give(ctx, "dmkst", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dmkst_: jdrel: ", ctx.scratch.flag());
        info = 3;
    }
}

// Q11 of group i applied to x (q entries) into y.
void applyQ11(const double* store, Int m, Int q, Int i, const double* x, double* y) {
    const Int lds = m * q;
    for (Int k = 1; k <= q; ++k) {
        double v = 0.0;
        for (Int j = 1; j <= q; ++j) v += at(store, lds, (i - 1) * q + k, j) * x[j - 1];
        y[k - 1] = v;
    }
}

}  // namespace detail

// One evaluation at the given W and sigma, neither of which it changes. The order is fixed: dmku
// needs the T_i^-1 that dmkst leaves in stk, and dlglb needs the residuals and the factor fg from
// dmku. The offsets 10, 20 and 30 keep the failing step visible in info.
void dsetup(MixedFitContext& ctx, Int q, Int p, Int m, Int nobs, double* R12, Int ldR12, double* R22, Int ldR22,
            double* R11, double* W, Int ldW, double sigma, double rss, double* u, const double* c1, double* rsd,
            double& ssq, double* beta, double* bmat, double& lglik, double* stk, double* store, double* fg,
            double* qraux, Int job, Int& info) {
    dmkst(ctx, R11, W, ldW, q, m, stk, store, info);
    if (info != 0) {
        say(ctx, "error in dmkst: ", info);
        info += 10;
        return;
    }
    dmku(ctx, u, R12, ldR12, R22, ldR22, stk, c1, p, q, m, beta, rsd, fg, qraux, ssq, 1, info);
    if (info != 0) {
        say(ctx, "error in dmku: ", info);
        info += 20;
        return;
    }
    dlglb(ctx, stk, store, sigma, W, ldW, rss, p, q, m, nobs, rsd, fg, ssq, bmat, q, lglik, job, info);
    if (info != 0) {
        say(ctx, "error in dlglb: ", info);
        info += 30;
    }
}

namespace detail {

// Applies the reflectors in fg to the unit vectors 1..p, which gives the first p columns of Q
// without forming the N x N matrix. The output goes to F and not back into e, so clearing one
// entry is enough to prepare e for the next column. e must have room for N entries.
void orthogonalColumns(const double* fg, const double* qraux, Int N, Int p, double* e, double* F) {
    std::fill(e, e + N, 0.0);
    for (Int k = 1; k <= p; ++k) {
        e[k - 1] = 1.0;
        linpack::dqrsl(const_cast<double*>(fg), N, N, p, qraux, e, &at(F, N, 1, k), nullptr, nullptr, nullptr,
                       nullptr, 10000);
        e[k - 1] = 0.0;
    }
}

// F receives the first p columns of the orthogonal factor of the fixed-effects design; each
// group's q rows of it, multiplied by Q11_i, go transposed into p rows of G. With job 0, t1 is the
// sum of squares of the last p rows of F and t2 that of the group rows after T_i^-1; dmkls takes
// both off its trace under REML. Any other job stops after G and leaves t1, t2 and TF alone.
void dmkfs(MixedFitContext& ctx, const double* fg, const double* qraux, Int p, Int q, Int m, const double* stk,
           const double* store, double* G, double* TF, double* F, double& t1, double& t2, double* e, Int job) {
    enter(ctx, "dmkfs");
    const Int N = q * m + p;
    const Int qm = q * m;
    const Int mp = m * p;
    orthogonalColumns(fg, qraux, N, p, e, F);
    std::vector<double> x(static_cast<std::size_t>(q)), y(static_cast<std::size_t>(q));
    for (Int i = 1; i <= m; ++i) {
        for (Int k = 1; k <= p; ++k) {
            for (Int j = 1; j <= q; ++j) x[static_cast<std::size_t>(j - 1)] = at(F, N, (i - 1) * q + j, k);
            applyQ11(store, m, q, i, x.data(), y.data());
            for (Int l = 1; l <= q; ++l) at(G, mp, (i - 1) * p + k, l) = y[static_cast<std::size_t>(l - 1)];
        }
    }
    if (job != 0) return;
    t1 = 0.0;
    t2 = 0.0;
    for (Int k = 1; k <= p; ++k) t1 += sumsq(&at(F, N, qm + 1, k), p);
    for (Int i = 1; i <= m; ++i) {
        const double* tinv = stk + (i - 1) * 2 * q * q;
        for (Int k = 1; k <= p; ++k)
            for (Int r = 1; r <= q; ++r) {
                // T_i^-1 is upper triangular, so the sum starts at c = r.
                double v = 0.0;
                for (Int c = r; c <= q; ++c) v += at(tinv, 2 * q, r, c) * at(F, N, (i - 1) * q + c, k);
                at(TF, qm, (i - 1) * q + r, k) = v;
            }
    }
    for (Int k = 1; k <= p; ++k) t2 += sumsq(&at(TF, qm, 1, k), qm);
}

// One EM update of W and sigma from the residuals r_i of the last dsetup. With v_i = Q11_i r_i, S
// = I + sum v_i v_i' / (m sigma^2) - sum Q11_i Q11_i' / m, plus G'G / m under REML. W becomes C W
// for the Cholesky factor C of S, so the new W'W is the old W' S W. rsd is overwritten, so dsetup
// has to run again before the next update.
void dmkls(MixedFitContext& ctx, double* W, Int q, double& sigma, const double* stk, const double* fg,
           const double* qraux, double* rsd, double ssq, double rss, Int p, Int m, Int nobs, const double* store,
           double* V, double* S, double* G, double* vec, Int& info) {
    const Int N = q * m + p;
    const Int mark = take(ctx, "dmkls", N);
    const Int iF = take(ctx, "dmkls", N * p);
    const Int iTF = take(ctx, "dmkls", m * q * p);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dmkls: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    enter(ctx, "dmkls");
    double* temp = ptr(ctx, mark);
    double* F = ptr(ctx, iF);
    double* TF = ptr(ctx, iTF);
    const double s2old = sigma * sigma;
    // V is formed first, while rsd still holds r_i; the loop over T_i^-1 below replaces them by
    // T_i^-1 r_i.
    for (Int i = 1; i <= m; ++i) applyQ11(store, m, q, i, rsd + (i - 1) * q, V + (i - 1) * q);
    for (Int a = 1; a <= q; ++a)
        for (Int b = 1; b <= q; ++b) {
            double vv = 0.0, qq = 0.0;
            for (Int i = 1; i <= m; ++i) {
                vv += V[(i - 1) * q + a - 1] * V[(i - 1) * q + b - 1];
                for (Int j = 1; j <= q; ++j)
                    qq += at(store, m * q, (i - 1) * q + a, j) * at(store, m * q, (i - 1) * q + b, j);
            }
            at(S, q, a, b) = vv / (static_cast<double>(m) * s2old) - qq / static_cast<double>(m);
        }
    // tau collects the squared entries of the T_i^-1. For W = 0 each T_i^-1 is I, so tau = m q,
    // the trace without REML is nobs and the new sigma^2 is simply wrss / nobs.
    double tau = 0.0;
    for (Int i = 1; i <= m; ++i) {
        const double* tinv = stk + (i - 1) * 2 * q * q;
        double* r = rsd + (i - 1) * q;
        for (Int k = 1; k <= q; ++k) {
            double v = 0.0;
            for (Int c = k; c <= q; ++c) {
                v += at(tinv, 2 * q, k, c) * r[c - 1];
                tau += at(tinv, 2 * q, k, c) * at(tinv, 2 * q, k, c);
            }
            temp[k - 1] = v;
        }
        std::copy(temp, temp + q, r);
    }
    const double wrss = sumsq(rsd, q * m) + ssq + rss;
    double trace = tau + static_cast<double>(nobs - m * q);
    if (ctx.rml != 0) {
        double t1 = 0.0, t2 = 0.0;
        // dmkfs uses temp as its unit vector, which is why the block has N entries and not just
        // the q needed by the sums above.
        dmkfs(ctx, fg, qraux, p, q, m, stk, store, G, TF, F, t1, t2, temp, 0);
        trace = static_cast<double>(nobs - m * q) + (tau - t1 - t2);
        const Int mp = m * p;
        for (Int a = 1; a <= q; ++a)
            for (Int b = 1; b <= q; ++b) {
                double g = 0.0;
                for (Int r = 1; r <= mp; ++r) g += at(G, mp, r, a) * at(G, mp, r, b);
                at(S, q, a, b) += g / static_cast<double>(m);
            }
    }
    // With nobs = 10, s2old = 2, wrss = 30 and trace = 8 this gives 2 + (30 - 16) / 10 = 3.4. The
    // variance stands still when wrss equals trace times s2old.
    const double s2 = s2old + (wrss - trace * s2old) / static_cast<double>(nobs);
    // The negated comparison also catches a NaN. W has not been touched yet at this point.
    if (!(s2 > 0.0)) {
        // A variance of zero would make the next evaluation take the logarithm of zero: stop here.
        say(ctx, "error in dmkls: sigma update not positive: ", s2);
        sigma = 0.0;
        info = kSigmaNotPositive;
        give(ctx, "dmkls", mark);
        return;
    }
    sigma = std::sqrt(s2);
    for (Int a = 1; a <= q; ++a) at(S, q, a, a) += 1.0;
    const Int rank = linpack::dchdc(S, q, q, vec, nullptr, 0);
    if (rank < q) {
        say(ctx, "error in dchdc_4: ", rank);
        info = 2;
        return;
    }
    info = 0;
    for (Int j = 1; j <= q; ++j)
        for (Int k = j + 1; k <= q; ++k) at(S, q, k, j) = 0.0;
    // The columns go through temp because C W is written over W. A product of two upper triangles
    // is upper triangular again, which the sums over W in dem rely on.
    for (Int j = 1; j <= q; ++j) {
        for (Int k = 1; k <= q; ++k) {
            double v = 0.0;
            for (Int l = k; l <= q; ++l) v += at(S, q, k, l) * at(W, q, l, j);
            temp[k - 1] = v;
        }
        for (Int k = 1; k <= q; ++k) at(W, q, k, j) = temp[k - 1];
    }
    give(ctx, "dmkls", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dmkls_: jdrel: ", ctx.scratch.flag());
        info = 3;
    }
}

}  // namespace detail

namespace {

// Takes one of three courses: no iteration for maxit 0, nem EM rounds and then Newton-Raphson for
// nr not 0, or EM alone. The offsets in info tell them apart. A dtrdi failure in dmkst during EM
// alone starts as 2 and becomes 12 in dsetup, 112 in dem, 4112 here and 14112 in dmix.
void dest(MixedFitContext& ctx, double* xz, double* y, Int p, Int q, Int m, const Int* nvec, Int nobs, Int ncol,
          Int& maxit, Int nem, double* varb, double& sigma, double* beta, double* bmat, double& lglik, double& crit,
          double* hess, double* gmat, Int& niter, Int& info) {
    enter(ctx, "dest");
    const Int qm = q * m;
    const Int npar = p + q * q;
    const Int iu = take(ctx, "dest", qm + p);
    const Int igrad = take(ctx, "dest", q * q + p);
    const Int iH = take(ctx, "dest", npar * npar);
    const Int iR11 = take(ctx, "dest", q * q * m);
    const Int iR12 = take(ctx, "dest", qm * p);
    const Int iR22 = take(ctx, "dest", m * p * p);
    const Int ic1 = take(ctx, "dest", qm);
    const Int ic2 = take(ctx, "dest", p * m);
    const Int iwvec = take(ctx, "dest", q * q + p);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dest: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    double* u = ptr(ctx, iu);
    double* R11 = ptr(ctx, iR11);
    double* R12 = ptr(ctx, iR12);
    double* R22 = ptr(ctx, iR22);
    double* c1 = ptr(ctx, ic1);
    double rss = 0.0;
    dstart(ctx, xz, y, p, q, m, nvec, nobs, varb, sigma, beta, bmat, u, rss, R12, qm, R22, m * p, R11, c1,
           ptr(ctx, ic2), info);
    if (info != 0) {
        say(ctx, "error in dstart: ", info);
        info += 1000;
        return;
    }
    if (maxit == 0) {
        // No iteration: the starting values are the result. gmat receives the triangular factor of the
        // fixed-effects design that goes with the starting (least-squares) beta, so that its covariance
        // can be reported; the least-squares solve is repeated in a work block for that factor.
        const Int N = qm + p;
        const Int ifg = take(ctx, "dest", N * p);
        const Int iqraux = take(ctx, "dest", p);
        const Int irsd = take(ctx, "dest", N);
        if (ctx.scratch.flag() != 0) {
            say(ctx, "error in jdaloc in dest: ", ctx.scratch.flag());
            info = 1;
            return;
        }
        double* fg = ptr(ctx, ifg);
        double ssq = 0.0;
        ctx.betaj = 1;  // the start is the last point of the fit: its beta is the one reported
        // With job 0, dmku copies c1 and R12 as they are and does not read stk, so a null pointer
        // will do.
        dmku(ctx, u, R12, qm, R22, m * p, nullptr, c1, p, q, m, beta, ptr(ctx, irsd), fg, ptr(ctx, iqraux), ssq, 0,
             info);
        if (info != 0) {
            say(ctx, "error in dmku: ", info);
            info += 1030;
            return;
        }
        // Below its diagonal fg holds reflectors and not zeros, so only the upper triangle is
        // taken over.
        for (Int j = 1; j <= p; ++j)
            for (Int k = 1; k <= p; ++k) at(gmat, p, k, j) = k <= j ? at(fg, N, k, j) : 0.0;
    } else if (ctx.nr != 0) {
        niter = 1;
        // dem takes its limit from maxit, so nem stands in for it during the EM phase. With maxit
        // = 50 and nem = 20, dem ends with niter = 20 and dnrpl gets the limit 70. maxit is a
        // reference, so the caller's variable changes too.
        if (nem != 0) {
            const Int kept = maxit;
            maxit = nem;
            dem(ctx, R12, qm, R22, m * p, R11, u, c1, rss, p, q, m, nobs, maxit, varb, sigma, beta, bmat, lglik,
                gmat, niter, info);
            if (info != 0) {
                say(ctx, "error in dem: ", info);
                info += 2000;
                return;
            }
            maxit = kept + nem;
        }
        dnrpl(ctx, R12, qm, R22, m * p, R11, u, c1, rss, p, q, m, nobs, ncol, maxit, varb, sigma, beta, bmat, lglik,
              crit, hess, gmat, niter, ptr(ctx, igrad), ptr(ctx, iH), npar, ptr(ctx, iwvec), info);
        if (info != 0) {
            info += 3000;
            return;
        }
    } else {
        niter = 1;
        dem(ctx, R12, qm, R22, m * p, R11, u, c1, rss, p, q, m, nobs, maxit, varb, sigma, beta, bmat, lglik, gmat,
            niter, info);
        if (info != 0) {
            say(ctx, "error in dem: ", info);
            info += 4000;
            return;
        }
    }
    give(ctx, "dest", iu);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dest_: jdrel: ", ctx.scratch.flag());
        info = 2;
    }
}

// Work the fit will take from the scratch vector at most (all blocks live at once, with room to spare).
Int scratchNeed(Int p, Int q, Int m, Int nobs) {
    // startBlocks, for instance, adds up what dstart and, below it, dzxdc, dmku and dstsl take,
    // with nobs as a bound on the size of a group. A block added or enlarged in one of the
    // routines has to be covered here, because dmix reserves this amount once, before the first
    // block is taken.
    const Int qm = q * m, N = qm + p;
    const Int destBlocks = N + 2 * (q * q + p) + (p + q * q) * (p + q * q) + q * q * m + qm * p + m * p * p + qm + p * m;
    const Int startBlocks = p * N + p + q * q * m + p * m + 1 + N + (q + p) + nobs + N + 2 * q;
    const Int emBlocks = q * q + m * p * q + m * q * q + 2 * N + N * p + p + 2 * q * q * m + m * q * q;
    const Int inner = 3 * q + N + N * p + m * q * p + N;
    const Int q2 = q * q, nt = q * (q + 1) / 2;
    const Int nrBlocks = qm + q2 + 2 * (p + 1 + q2) + N * p + p + N + 3 * q2 * m;
    const Int derivBlocks = N + N * p + q2 * p * p + 2 * q2 * q2 + p * q2 + p * p + nt * q2 + 4 * q2 + 3 * q * p +
                            4 * q2 + q;
    return q * q + destBlocks + startBlocks + emBlocks + inner + nrBlocks + derivBlocks + 16;
}

}  // namespace

// Job 0 replaces a covariance D by the upper triangular W with D = sigma^2 W'W; any other job goes
// back and needs n x n entries of work. For n = 1 and sigma = 2, D = 16 gives W = 2, and 2 * 2 * 4
// returns 16. Only job 0 sets info, to n on success and 1 on failure, so for n = 1 the return
// value alone tells them apart.
bool mkvarb(MixedFitContext& ctx, double* varb, Int ld, Int n, double sigma, double* work, Int job, Int& info) {
    const double s2 = sigma * sigma;
    if (job == 0) {
        for (Int j = 1; j <= n; ++j) {
            for (Int i = 1; i <= n; ++i) at(varb, ld, i, j) /= s2;
            // dchdc works from the upper triangle. The zeros are for users of W as a full square,
            // such as dmkst, whose sum runs over all W(k, l).
            for (Int i = j + 1; i <= n; ++i) at(varb, ld, i, j) = 0.0;
        }
        const Int rank = linpack::dchdc(varb, ld, n, work, nullptr, 0);
        if (rank < n) {
            say(ctx, "error in dchdc_3: ", rank);
            info = 1;
            return false;
        }
        info = n;
        return true;
    }
    // The sums need the old columns of W until the end, while varb is being overwritten, hence the
    // copy in work.
    for (Int j = 1; j <= n; ++j)
        for (Int i = 1; i <= n; ++i) at(work, n, i, j) = i <= j ? at(varb, ld, i, j) : 0.0;
    for (Int j = 1; j <= n; ++j)
        for (Int i = 1; i <= n; ++i) {
            double v = 0.0;
            for (Int k = 1; k <= n; ++k) v += at(work, n, k, i) * at(work, n, k, j);
            at(varb, ld, i, j) = v * s2;
        }
    return true;
}

// Takes the QR of one group's columns (Z X) in place, which destroys xz. The triangle splits into
// R11, R12 and R22, and Q'y into c1, c2 and a remainder whose squares are rss. With q = 2, p = 3
// and ni = 4, R22 and c2 get min(3, 2) = 2 rows and rss is 0. Rows that a short group does not
// have are not written and keep what the arrays held on entry.
void dzxdc(MixedFitContext& ctx, double* xz, Int ldx, double* y, Int p, Int q, Int ni, double* R12, Int ldR12,
           double* R22, Int ldR22, double* R11, double* c1, double* c2, double& rss, Int& info) {
    enter(ctx, "dzxdc");
    const Int mark = take(ctx, "dzxdc", q + p);
    const Int iqty = take(ctx, "dzxdc", ni);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dzxdc.r: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    double* qraux = ptr(ctx, mark);
    double* qty = ptr(ctx, iqty);
    const Int cols = q + p;
    linpack::dqrdc(xz, ldx, ni, cols, qraux, nullptr, nullptr, 0);
    for (Int j = 1; j <= q; ++j)
        for (Int k = 1; k <= std::min(j, ni); ++k) at(R11, q, k, j) = at(xz, ldx, k, j);
    for (Int k = 1; k <= std::min(q, ni); ++k)
        for (Int j = 1; j <= p; ++j) at(R12, ldR12, k, j) = at(xz, ldx, k, q + j);
    if (ni > q) {
        for (Int k = 1; k <= std::min(p, ni - q); ++k)
            for (Int j = 1; j <= p; ++j) at(R22, ldR22, k, j) = 0.0;
        for (Int j = 1; j <= p; ++j)
            for (Int k = 1; k <= std::min(j, ni - q); ++k) at(R22, ldR22, k, j) = at(xz, ldx, q + k, q + j);
    }
    // Job 1000 asks for Q'y alone, which goes to qty; y stays intact, as dmix needs it to scale
    // the response back. The min limits the reflectors to the rows there are.
    info = linpack::dqrsl(xz, ldx, ni, std::min(ni, cols), qraux, y, nullptr, qty, nullptr, nullptr, nullptr, 1000);
    for (Int k = 1; k <= std::min(q, ni); ++k) c1[k - 1] = qty[k - 1];
    if (ni > q)
        for (Int k = 1; k <= std::min(p, ni - q); ++k) c2[k - 1] = qty[q + k - 1];
    rss = ni > q + p ? sumsq(qty + q + p, ni - q - p) : 0.0;
    give(ctx, "dzxdc", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dzxdc_: jdrel in dzxdc: ", ctx.scratch.flag());
        info = 2;
    }
}

// The groups' R22 blocks lie below one another in an (m p) x p array. A second QR condenses them
// to one p x p triangle and c2 to p entries; the squares of the other m p - p entries become rss2.
// With a single group nothing is left over and rss2 is 0.
void dr22dc(MixedFitContext& ctx, double* R22, Int ldR22, double* c2, Int p, Int m, double* cvec, double& rss2,
            double* wvec, Int& info) {
    enter(ctx, "dr22dc");
    const Int mark = take(ctx, "dr22dc", p);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dr22dc: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    double* qraux = ptr(ctx, mark);
    const Int mp = m * p;
    linpack::dqrdc(R22, ldR22, mp, p, qraux, nullptr, nullptr, 0);
    info = linpack::dqrsl(R22, ldR22, mp, std::min(mp, p), qraux, c2, nullptr, wvec, nullptr, nullptr, nullptr, 1000);
    // In dstart cvec is the tail of u. dmku rewrites only the first q m entries of its right-hand
    // side and relies on these p entries staying in place.
    std::copy(wvec, wvec + p, cvec);
    rss2 = mp > p ? sumsq(wvec + p, mp - p) : 0.0;
    // dmku copies the full p x p block into its design, so the reflectors under the diagonal must
    // be cleared.
    for (Int j = 1; j <= p; ++j)
        for (Int k = j + 1; k <= p; ++k) at(R22, ldR22, k, j) = 0.0;
    give(ctx, "dr22dc", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dr22dc_: jdrel: ", ctx.scratch.flag());
        info = 2;
    }
}

// Least squares for beta on the reduced data: the rows T_i^-T R12_i of the groups stand above the
// p x p R22, and the T_i^-T c1_i above the tail of g. Job 0 leaves out T_i^-T, which amounts to
// random effects fitted freely in each group. rsd gets the N residuals and ssq the squares of the
// last p of them. beta is written only when ctx.betaj is set and p > 0.
void dmku(MixedFitContext& ctx, double* g, double* R12, Int ldR12, double* R22, Int ldR22, const double* stk,
          const double* c1, Int p, Int q, Int m, double* beta, double* rsd, double* fg, double* qraux, double& ssq, Int job,
          Int& info) {
    enter(ctx, "dmku");
    const Int qm = q * m;
    const Int N = qm + p;
    const Int mark = take(ctx, "dmku", N);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dmku: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    double* qty = ptr(ctx, mark);
    for (Int j = 1; j <= p; ++j)
        for (Int k = 1; k <= p; ++k) at(fg, N, qm + k, j) = at(R22, ldR22, k, j);
    if (job == 0) {
        std::copy(c1, c1 + qm, g);
        for (Int j = 1; j <= p; ++j)
            for (Int k = 1; k <= qm; ++k) at(fg, N, k, j) = at(R12, ldR12, k, j);
    } else {
        for (Int i = 1; i <= m; ++i) {
            const double* tinv = stk + (i - 1) * 2 * q * q;
            const Int off = (i - 1) * q;
            // T^-T x for an upper triangular T^-1: entry k sums column k of T^-1 above the diagonal.
            auto solve = [&](const double* x, double* out) {
                // With q = 2, out2 = t12 x1 + t22 x2 and out1 = t11 x1. Because k runs downwards
                // and entry k reads x(1..k) only, x and out could even be the same array.
                for (Int k = q; k >= 1; --k) {
                    double v = 0.0;
                    for (Int l = 1; l <= k; ++l) v += at(tinv, 2 * q, l, k) * x[l - 1];
                    out[k - 1] = v;
                }
            };
            // Up to q = 64 the work vector sits on the stack, which spares an allocation per group
            // and evaluation; t points to whichever storage is in use.
            double tmp[64];
            std::vector<double> big;
            double* t = tmp;
            if (q > 64) {
                big.resize(static_cast<std::size_t>(q));
                t = big.data();
            }
            solve(c1 + off, t);  // g_i := T^-T c1_i
            std::copy(t, t + q, g + off);
            for (Int j = 1; j <= p; ++j) {
                solve(&at(R12, ldR12, off + 1, j), t);
                for (Int k = 1; k <= q; ++k) at(fg, N, off + k, j) = t[k - 1];
            }
        }
    }
    if (p > 0) {
        linpack::dqrdc(fg, N, N, p, qraux, nullptr, nullptr, 0);
        // Job 110 asks for coefficients and residuals, 10 for residuals alone. LINPACK reports an
        // exactly singular triangle only when the coefficients are asked for.
        const Int code = linpack::dqrsl(fg, N, N, p, qraux, g, nullptr, qty, ctx.betaj != 0 ? beta : nullptr, rsd,
                                        nullptr, ctx.betaj != 0 ? 110 : 10);
        if (code != 0) {
            say(ctx, "error in dqrsl: ", code);
            info = 2;
            return;
        }
        ssq = sumsq(rsd + qm, p);
    } else {
        // Without fixed effects N is q m and nothing is projected out, so the residuals are the
        // right-hand side itself.
        std::copy(g, g + N, rsd);
        ssq = 0.0;
    }
    give(ctx, "dmku", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dmku_: jdrel: ", ctx.scratch.flag());
        info = 3;
    }
}

// Starting values from separate least-squares fits of the groups. D / sigma^2 is estimated by the
// mean of b_i b_i' / s2 less the mean of (R11_i'R11_i)^-1, that is, the spread of the group
// estimates less their sampling variance. varb leaves as the upper triangular factor W of that
// matrix.
void dstsl(MixedFitContext& ctx, double rss, double ssq, double* R11, const double* rsd, Int nobs, Int m, Int p,
           Int q, double& sigma, double* varb, Int ldv, double* bmat, Int ldb, double* S, Int& info) {
    enter(ctx, "dstsl");
    const Int mark = take(ctx, "dstsl", 2 * q);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dstsl: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    info = 0;
    double* work = ptr(ctx, mark);
    // The halving stops at the first power of two that no longer changes 1, which is 2^-53 for
    // IEEE doubles rounded to nearest, so tiny is 2^-52.
    double d = 1.0;
    while (1.0 + d > 1.0) d /= 2.0;
    const double tiny = 2.0 * d;

    const double num = ssq + rss;
    // For 30 observations in 5 groups with q = 2 and p = 3 this is 30 - 8 - 3 = 19.
    const Int den = nobs - (m - 1) * q - p;
    double s2 = 0.0;
    if (num <= 0.0 || den < 1) {
        say(ctx, " error in starting value for sigma");
        say(ctx, " numerator: ", num, " denominator: ", den, " sigma set to 1.0d0");
        s2 = ctx.responseScale * ctx.responseScale;  // 1 in the units of the data
    } else {
        s2 = num / static_cast<double>(den);
    }
    sigma = std::sqrt(s2);

    const Int qm = q * m;
    // k is the divisor of the means below. A group with too small an rcond lowers it and gets
    // zeros for b_i and S_i, so that it adds nothing to the sums.
    Int k = m;
    for (Int i = 1; i <= m; ++i) {
        double* Si = S + (i - 1) * q;  // rows (i-1)q+1..iq of the (q m) x q array
        const double* r11 = R11 + (i - 1) * q * q;
        for (Int a = 1; a <= q; ++a)
            for (Int b = 1; b <= q; ++b) at(Si, qm, a, b) = a >= b ? at(r11, q, b, a) : 0.0;
        // Whether a group's random-effect columns are independent does not depend on their units: the
        // condition is that of R11_i with its columns brought to about unit length (by powers of two, so
        // that they are scaled back exactly). Row a of S_i is column a of R11_i.
        const auto unitScale = [&](Int a) {
            // hypot builds the length without squaring large entries. A length of 5 gives the
            // factor 2^-2 and a scaled length of 1.25. A zero column keeps the factor 1 and still
            // shows up as singular in the condition number.
            double norm = 0.0;
            for (Int b = 1; b <= a; ++b) norm = std::hypot(norm, at(r11, q, b, a));
            return norm > 0.0 && std::isfinite(norm) ? std::exp2(-std::floor(std::log2(norm))) : 1.0;
        };
        for (Int a = 1; a <= q; ++a)
            for (Int b = 1; b <= a; ++b) at(Si, qm, a, b) *= unitScale(a);
        const double rcond = linpack::dtrco(Si, qm, q, work, 0);
        // The scaled copy served the condition number only; the inverse must be that of R11_i'
        // itself.
        for (Int a = 1; a <= q; ++a)
            for (Int b = 1; b <= a; ++b) at(Si, qm, a, b) = at(r11, q, b, a);
        if (rcond <= tiny) {
            for (Int a = 1; a <= q; ++a) {
                for (Int b = 1; b <= q; ++b) at(Si, qm, a, b) = 0.0;
                at(bmat, ldb, a, i) = 0.0;
            }
            --k;
            continue;
        }
        double det[2];
        // Job 10 inverts the lower triangle, so S_i becomes R11_i^-T and S_i'S_i =
        // (R11_i'R11_i)^-1, the term that is subtracted in varb.
        const Int code = linpack::dtrdi(Si, qm, q, det, 10);
        if (code != 0) {
            say(ctx, " error in dtrdi ", code);
            say(ctx, " individual ", i, " will not be used for starting values");
            continue;
        }
        // rsd comes from dmku with job 0 and is therefore c1 - R12 beta. Solving R11_i b = rsd_i
        // gives the group's own least-squares random effects.
        for (Int a = 1; a <= q; ++a) work[a - 1] = rsd[(i - 1) * q + a - 1];
        const Int solved = linpack::dtrsl(r11, q, q, work, 1);
        if (solved != 0) {
            say(ctx, "error in dtrsl: ", solved);
            info = 2;
            return;
        }
        for (Int a = 1; a <= q; ++a) at(bmat, ldb, a, i) = work[a - 1];
    }
    if (k == 0) {
        say(ctx, "D set to I ");
        // W = I in the units of the data.
        for (Int a = 1; a <= q; ++a)
            for (Int b = 1; b <= q; ++b)
                at(varb, ldv, a, b) =
                    a != b ? 0.0 : 1.0 / (static_cast<std::size_t>(b) <= ctx.randomScale.size() ? ctx.randomScale[b - 1] : 1.0);
    } else {
        // Under REML the products b_i b_i' are divided by k - 1 in place of k, for example 5 for 6
        // usable groups; the subtracted mean keeps k.
        const double c = ctx.rml != 0 ? 1.0 : 0.0;
        for (Int a = 1; a <= q; ++a)
            for (Int b = 1; b <= q; ++b) {
                double bb = 0.0, ss = 0.0;
                for (Int i = 1; i <= m; ++i) {
                    bb += at(bmat, ldb, a, i) * at(bmat, ldb, b, i);
                    const double* Si = S + (i - 1) * q;
                    for (Int r = 1; r <= q; ++r) ss += at(Si, qm, r, a) * at(Si, qm, r, b);
                }
                at(varb, ldv, a, b) = bb / (s2 * (static_cast<double>(k) - c)) - ss / static_cast<double>(k);
            }
        // The kept copy lives in the first q*q entries of S (no longer needed).
        double* kept = S;
        for (Int a = 1; a <= q; ++a)
            for (Int b = 1; b <= q; ++b) at(kept, q, a, b) = at(varb, ldv, a, b);
        Int rank = linpack::dchdc(varb, ldv, q, work, nullptr, 0);
        for (int shift = 0; rank < q && shift < 9; ++shift) {
            // A difference of two matrices need not be positive definite. Where dchdc stops, this
            // diagonal entry holds the pivot that was not positive, and subtracting 2x raises the
            // whole diagonal: x = -0.5 adds 1. The shifts accumulate in kept, from which varb is
            // restored before each new attempt, nine at most.
            const double x = at(varb, ldv, rank + 1, rank + 1);
            for (Int a = 1; a <= q; ++a) at(kept, q, a, a) -= 2.0 * x;
            for (Int a = 1; a <= q; ++a)
                for (Int b = 1; b <= q; ++b) at(varb, ldv, a, b) = at(kept, q, a, b);
            rank = linpack::dchdc(varb, ldv, q, work, nullptr, 0);
        }
        if (rank < q) {
            say(ctx, "error in dchdc_1: ", rank);
            info = 3;
            return;
        }
    }
    info = 0;
    for (Int j = 1; j <= q; ++j)
        for (Int a = j + 1; a <= q; ++a) at(varb, ldv, a, j) = 0.0;
    give(ctx, "dstsl", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dstsl_: jdrel: ", ctx.scratch.flag());
        info = 4;
    }
}

// Reduces the data once; the iterations then work from R11, R12, R22, c1, u and rss. The groups go
// through dzxdc first, then their R22 blocks together through dr22dc, then dmku with job 0, whose
// residuals dstsl turns into sigma and W. With sjob not 0 that last step is skipped and the W and
// sigma prepared by dmix stand.
void dstart(MixedFitContext& ctx, double* xz, double* y, Int p, Int q, Int m, const Int* nvec, Int nobs,
            double* varb, double& sigma, double* beta, double* bmat, double* u, double& rss, double* R12,
            Int ldR12, double* R22, Int ldR22, double* R11, double* c1, double* c2, Int& info) {
    enter(ctx, "dstart");
    const Int qm = q * m;
    const Int N = qm + p;
    const Int mark = take(ctx, "dstart", p * N);
    const Int iqraux = take(ctx, "dstart", p);
    const Int iS = take(ctx, "dstart", q * q * m);
    const Int iw = take(ctx, "dstart", p * m + 1);
    const Int irsd = take(ctx, "dstart", N);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dstart: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    rss = 0.0;
    Int row = 1;
    for (Int i = 1; i <= m; ++i) {
        double rssi = 0.0;
        // Group i owns nvec[i-1] consecutive rows of xz and y from row on, so the observations
        // must be sorted by group in the order of nvec. The output offsets place the groups below
        // one another in R12, R22, c1 and c2, and one after another in R11.
        dzxdc(ctx, xz + (row - 1), nobs, y + (row - 1), p, q, nvec[i - 1], R12 + (i - 1) * q, ldR12,
              R22 + (i - 1) * p, ldR22, R11 + (i - 1) * q * q, c1 + (i - 1) * q, c2 + (i - 1) * p, rssi, info);
        if (info != 0) {
            say(ctx, "error in dzxdc: ", info);
            info += 10;
            return;
        }
        // rss gathers the part of the response outside the span of the groups' columns. It does
        // not depend on W or beta, so it is computed once and added to the weighted sum of squares
        // at each evaluation.
        rss += rssi;
        row += nvec[i - 1];
    }
    if (p != 0) {
        double rss2 = 0.0;
        dr22dc(ctx, R22, ldR22, c2, p, m, u + qm, rss2, ptr(ctx, iw), info);
        if (info != 0) {
            say(ctx, "error in dr22dc: ", info);
            info += 20;
            return;
        }
        rss += rss2;
    }
    double ssq = 0.0;
    double* rsd = ptr(ctx, irsd);
    dmku(ctx, u, R12, ldR12, R22, ldR22, nullptr, c1, p, q, m, beta, rsd, ptr(ctx, mark), ptr(ctx, iqraux), ssq, 0, info);
    if (info != 0) {
        say(ctx, "error in dmku: ", info);
        info += 30;
        return;
    }
    if (ctx.sjob == 0) {
        dstsl(ctx, rss, ssq, R11, rsd, nobs, m, p, q, sigma, varb, q, bmat, q, ptr(ctx, iS), info);
        if (info != 0) {
            say(ctx, "error in dstsl: ", info);
            info += 40;
            return;
        }
    }
    give(ctx, "dstart", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dstart_: jdrel: ", ctx.scratch.flag());
        info = 2;
    }
}

// Log likelihood without the constant in log(2 pi). ldet sums log|det T_i^-1|, which is -1/2 log
// det(I + R11_i W'W R11_i') per group. Job 0 uses the given sigma; any other job puts in the best
// one, sigma^2 = wrss / n, or wrss / (n - p) under REML, which leaves the terms n log n - n. REML
// also takes off log|det R| of the fixed-effects factor in fg.
void dlglb(MixedFitContext& ctx, const double* stk, const double* store, double sigma, const double* W, Int ldW,
           double rss, Int p, Int q, Int m, Int nobs, const double* rsd, const double* fg, double ssq,
           double* bmat, Int ldb, double& lglik, Int job, Int& info) {
    enter(ctx, "dlglb");
    const Int mark = take(ctx, "dlglb", q);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dlglb", ctx.scratch.flag());
        info = 1;
        return;
    }
    double* w = ptr(ctx, mark);
    // The random effects are b_i = W' Q11_i r_i, computed only on request; dem requests them in
    // its last round.
    if (ctx.bjob != 0) {
        for (Int i = 1; i <= m; ++i) {
            applyQ11(store, m, q, i, rsd + (i - 1) * q, w);
            for (Int k = 1; k <= q; ++k) {
                double v = 0.0;
                for (Int l = 1; l <= q; ++l) v += at(W, ldW, l, k) * w[l - 1];
                at(bmat, ldb, k, i) = v;
            }
        }
    }
    const double wrss = sumsq(rsd, q * m) + ssq + rss;
    double ldet = 0.0;
    for (Int i = 1; i <= m; ++i) {
        const double* tinv = stk + (i - 1) * 2 * q * q;
        double prod = 1.0;
        for (Int k = 1; k <= q; ++k) prod *= at(tinv, 2 * q, k, k);
        // The diagonal of a triangle from Householder QR can be negative, hence the absolute
        // value.
        ldet += std::log(std::abs(prod));
    }
    const double n = static_cast<double>(nobs);
    const Int N = q * m + p;
    double rbeta = 1.0;
    for (Int k = 1; k <= p; ++k) rbeta *= at(fg, N, k, k);
    if (ctx.rml == 0) {
        lglik = job == 0 ? ldet - n * std::log(sigma) - wrss / (2.0 * sigma * sigma)
                         : ldet - n / 2.0 * std::log(wrss) + (n * std::log(n) - n) / 2.0;
    } else if (job == 0) {
        // Dividing by sigma^p turns -n log(sigma) into -(n - p) log(sigma). For p = 0 the term is
        // log(1) = 0.
        lglik = ldet - n * std::log(sigma) - wrss / (2.0 * sigma * sigma) -
                std::log(std::abs(rbeta / std::pow(sigma, static_cast<double>(p))));
    } else {
        const double nu = n - static_cast<double>(p);
        lglik = ldet - std::log(std::abs(rbeta)) - nu / 2.0 * std::log(wrss) + (nu * std::log(nu) - nu) / 2.0;
    }
    if (ctx.trace >= 3) trace(ctx, ctx.rml == 0 ? "log likelihood = " : "log restricted likelihood = ", lglik);
    give(ctx, "dlglb", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dlglb_: jdrel", ctx.scratch.flag());
        info = 2;
    }
}

// Started with niter = 1, makes maxit - 1 updates, each after an evaluation. The round with niter
// = maxit only evaluates, with betaj and bjob switched on so that beta and bmat belong to the
// final W and sigma. These switches stay on in ctx for whatever runs next.
void dem(MixedFitContext& ctx, double* R12, Int ldR12, double* R22, Int ldR22, double* R11, double* u,
         double* c1, double rss, Int p, Int q, Int m, Int nobs, Int maxit, double* W, double& sigma,
         double* beta, double* bmat, double& lglik, double* gmat, Int& niter, Int& info) {
    enter(ctx, "dem");
    const Int qm = q * m;
    const Int N = qm + p;
    const Int mark = take(ctx, "dem", q * q);
    const Int iG = take(ctx, "dem", m * p * q);
    const Int iV = take(ctx, "dem", m * q * q);
    const Int ivec = take(ctx, "dem", N);
    const Int irsd = take(ctx, "dem", N);
    const Int ifg = take(ctx, "dem", N * p);
    const Int iqraux = take(ctx, "dem", p);
    const Int istk = take(ctx, "dem", 2 * q * q * m);
    const Int istore = take(ctx, "dem", m * q * q);
    const Int imonitor = take(ctx, "dem", 2 * (q * q + 1));
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dem: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    double* S = ptr(ctx, mark);
    double* G = ptr(ctx, iG);
    double* V = ptr(ctx, iV);
    double* vec = ptr(ctx, ivec);
    double* rsd = ptr(ctx, irsd);
    double* fg = ptr(ctx, ifg);
    double* qraux = ptr(ctx, iqraux);
    double* stk = ptr(ctx, istk);
    double* store = ptr(ctx, istore);
    // The estimates as a report would give them at this point, sigma^2 and D = sigma^2 W'W, before and after
    // each update: EM alone ends after its count, and says whether its last update still moved them.
    double* before = ptr(ctx, imonitor);
    // Each record has q*q + 1 entries: sigma^2 at index 0, then D by columns, with D(i, j) at i +
    // (j-1) q for i and j counted from 1.
    double* after = before + q * q + 1;
    const auto estimates = [&](double* out) {
        const double s2 = sigma * sigma;
        out[0] = s2;
        for (Int j = 1; j <= q; ++j)
            for (Int i = 1; i <= q; ++i) {
                double v = 0.0;
                // W(k, i) W(k, j) vanishes once k exceeds the smaller of i and j, because W is
                // upper triangular.
                for (Int k = 1; k <= std::min(i, j); ++k) v += at(W, q, k, i) * at(W, q, k, j);
                out[i + (j - 1) * q] = s2 * v;
            }
    };
    const auto relativeChange = [&] {
        // An entry of D is measured against sqrt(D_ii D_jj) and not against itself, so that a
        // covariance near 0 does not dominate. With variances 4 and 9, a covariance going from 0.5
        // to 0.8 counts 0.3 / 6 = 0.05. A move where that size is 0 counts as infinite and so
        // cannot pass for convergence.
        double change = std::abs(after[0] - before[0]) / std::abs(after[0]);
        for (Int j = 1; j <= q; ++j)
            for (Int i = 1; i <= q; ++i) {
                const double size = std::sqrt(std::abs(after[i + (i - 1) * q] * after[j + (j - 1) * q]));
                const double moved = std::abs(after[i + (j - 1) * q] - before[i + (j - 1) * q]);
                if (moved > 0.0) change = std::max(change, size > 0.0 ? moved / size : HUGE_VAL);
            }
        return change;
    };
    const bool alone = ctx.nr == 0;
    if (alone) {
        // The NaN remains if no update is made, as with maxit = 1. When Newton-Raphson follows,
        // the values set by dmix stay.
        ctx.emChange = std::nan("");
        ctx.emConverged = false;
    }
    double ssq = 0.0;
    if (ctx.trace >= 1) trace(ctx, "*iteration: ", niter);
    while (niter <= maxit) {
        // Asked before the evaluation, so W and sigma are those of the last complete update.
        // ctx.stopped marks the stop separately, since callers add their offsets to info.
        if (platform::pollStopRequest()) {
            ctx.stopped = true;
            say(ctx, "EM iterations stopped by the user at iteration ", niter);
            info = kStopped;
            return;
        }
        if (niter == maxit) ctx.betaj = ctx.bjob = 1;
        dsetup(ctx, q, p, m, nobs, R12, ldR12, R22, ldR22, R11, W, q, sigma, rss, u, c1, rsd, ssq, beta, bmat, lglik,
               stk, store, fg, qraux, 0, info);
        if (info != 0) {
            say(ctx, "error in dsetup: ", info);
            info += 100;
            return;
        }
        if (ctx.trace >= 1 && ctx.out) {
            trace(ctx, " sigma: ", sigma);
            for (Int r = 1; r <= q; ++r) {
                *ctx.out << " L  ";
                for (Int c = 1; c <= q; ++c) *ctx.out << at(W, q, r, c) << ' ';
                *ctx.out << '\n';
            }
            *ctx.out << '\n';
        }
        const Int old = niter++;
        if (old < maxit) {
            if (ctx.trace >= 1) trace(ctx, "*iteration: ", niter);
            platform::setMessage(fmt::sprintf(mixedmsg::kEmIterationStatus, static_cast<long>(niter), static_cast<long>(maxit)));
            // dmkls overwrites W and sigma in place, so the old estimates must be recorded first.
            estimates(before);
            dmkls(ctx, W, q, sigma, stk, fg, qraux, rsd, ssq, rss, p, m, nobs, store, V, S, G, vec, info);
            if (info != 0) {
                say(ctx, "error in dmkls: ", info);
                info += 200;
                return;
            }
            estimates(after);
            if (alone) {
                ctx.emChange = relativeChange();
                ctx.emConverged = ctx.emChange <= kEmCriterion;
            }
        }
    }
    --niter;
    // The loop left niter one past maxit, hence the decrement. This evaluation ties lglik, the
    // residuals and the factor copied to gmat to the W and sigma that are returned.
    dsetup(ctx, q, p, m, nobs, R12, ldR12, R22, ldR22, R11, W, q, sigma, rss, u, c1, rsd, ssq, beta, bmat, lglik, stk,
           store, fg, qraux, 0, info);
    if (info != 0) {
        say(ctx, "error in dsetup", info);
        info += 300;
    }
    for (Int j = 1; j <= p; ++j)
        for (Int k = 1; k <= p; ++k) at(gmat, p, k, j) = k <= j ? at(fg, N, k, j) : 0.0;
    give(ctx, "dem", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dem_: jdrel", ctx.scratch.flag());
        info = 2;
    }
}

namespace {

// 2^-e with 2^e <= the largest magnitude of the n values of x < 2^(e+1); 1 when they are all 0 or not
// all finite. A power of two scales every value exactly.
double unitScale(const double* x, Int n) {
    double largest = 0.0;
    for (Int i = 0; i < n; ++i) largest = std::max(largest, std::abs(x[i]));
    // A largest magnitude of 1000 has the exponent 9, so the factor is 2^-9 and the value becomes
    // about 1.95.
    return largest > 0.0 && std::isfinite(largest) ? std::exp2(-std::ilogb(largest)) : 1.0;
}

// Between the units of the data and those of the iterations (toScaled true) and back: the response and the
// columns of Z and X scaled by a, z_j and x_k give beta_k a / x_k, b_j a / z_j, D_ij a^2 / (z_i z_j),
// sigma a, W(i, j) / z_j, R_beta(., k) x_k, the Hessian in theta = (beta, W) over the products of the
// parameters' factors, and the log likelihood less nu log a (and less sum log x_k under REML).
struct FitUnits {
    // The scales are read through this reference at each call, so they must not change between the
    // conversion into scaled units and the one back. dmix fills them before the first use.
    const MixedFitContext& ctx;
    Int p, q, m, ncol;

    // With the response scaled by 1/4 and x_k by 1/2, a slope of 6 becomes 6 * (1/4) / (1/2) = 3.
    double beta(Int k) const { return ctx.responseScale / ctx.fixedScale[static_cast<std::size_t>(k - 1)]; }
    double random(Int j) const { return ctx.responseScale / ctx.randomScale[static_cast<std::size_t>(j - 1)]; }
    double z(Int j) const { return ctx.randomScale[static_cast<std::size_t>(j - 1)]; }
    // The factor of theta_t, t = 1..ncol.
    double theta(Int t) const {
        // After beta comes the upper triangle of W column by column, and the factor depends on the
        // column alone. With p = 2 and q = 2, t = 3 ends at j = 1, and t = 4 and 5 end at j = 2.
        if (t <= p) return beta(t);
        Int j = 1;
        while (p + j * (j + 1) / 2 < t) ++j;
        return 1.0 / z(j);
    }
    double logLikelihoodShift(Int nobs) const {
        // nu is the multiplier here: 10 observations with p = 2 give 10 log a, or 8 log a under
        // REML.
        double shift = static_cast<double>(nobs - (ctx.rml != 0 ? p : 0)) * std::log(ctx.responseScale);
        if (ctx.rml != 0)
            for (Int k = 1; k <= p; ++k) shift += std::log(ctx.fixedScale[static_cast<std::size_t>(k - 1)]);
        return shift;
    }
    // The arrays every fit may leave as they came (beta, bmat, gmat, hess, lglik).
    void outputs(double* beta, double* bmat, double* gmat, double* hess, double& lglik, Int nobs, bool toScaled) const {
        // EM alone, for example, does not write hess. Because these arrays are scaled on entry as
        // well, scaling them back without asking who wrote them returns untouched entries as they
        // were.
        const auto by = [toScaled](double& v, double f) { v = toScaled ? v * f : v / f; };
        for (Int k = 1; k <= p; ++k) by(beta[k - 1], this->beta(k));
        for (Int i = 1; i <= m; ++i)
            for (Int j = 1; j <= q; ++j) by(at(bmat, q, j, i), random(j));
        for (Int k = 1; k <= p; ++k)
            for (Int i = 1; i <= p; ++i) by(at(gmat, p, i, k), ctx.fixedScale[static_cast<std::size_t>(k - 1)]);
        // Second derivatives change inversely to the parameters, hence the reciprocal of both
        // factors.
        for (Int b = 1; b <= ncol; ++b)
            for (Int a = 1; a <= ncol; ++a) by(at(hess, ncol, a, b), 1.0 / (theta(a) * theta(b)));
        lglik += toScaled ? -logLikelihoodShift(nobs) : logLikelihoodShift(nobs);
    }
    void covariance(double* varb, double& sigsqr, bool toScaled) const {
        const double a2 = ctx.responseScale * ctx.responseScale;
        for (Int j = 1; j <= q; ++j)
            for (Int i = 1; i <= q; ++i) {
                const double f = a2 / (z(i) * z(j));
                at(varb, q, i, j) = toScaled ? at(varb, q, i, j) * f : at(varb, q, i, j) / f;
            }
        sigsqr = toScaled ? sigsqr * a2 : sigsqr / a2;
    }
    // The relative factor W of a fit that stopped, back in the units of the data.
    void factor(double* W) const {
        // The response scale is carried by sigma and cancels out of W, so only the scale of the
        // column remains.
        for (Int j = 1; j <= q; ++j)
            for (Int i = 1; i <= q; ++i) at(W, q, i, j) *= z(j);
    }
};

}  // namespace

// Entry point of a fit. varb and sigsqr are read as starting values only when sjob is not 0. y is
// scaled in place and restored; xz is not restored, as dzxdc writes its factors over it. If dest
// fails or is stopped, varb returns W in the units of the data and not D.
void dmix(MixedFitContext& ctx, double* xz, double* y, Int p, Int q, Int m, const Int* nvec, Int nobs, Int ncol,
          Int& maxit, Int nem, double* varb, double& sigsqr, double* beta, double* bmat, double& lglik,
          double& crit, double* hess, double* gmat, Int& niter, Int nr, Int betaj, Int bjob, Int rml, Int sjob,
          Int trace, Int& info) {
    // The outcome fields are reset first, so that ctx can be used for another fit. emConverged
    // starts as true; dem replaces it only when EM runs alone.
    ctx.trace = trace;
    ctx.messages.clear();
    ctx.stopped = false;
    ctx.emChange = 0.0;
    ctx.emConverged = true;
    enter(ctx, "dmix");
    info = 0;
    ctx.scratch.reset();
    if (nobs < 1 || m < 1) {
        say(ctx, "ERROR  -  no observations to fit");
        info = kNoObservations;
        return;
    }
    // m is at least 1 here thanks to the return above, so max_element has an entry to point to.
    if (ctx.growScratch) ctx.scratch.reserve(scratchNeed(p, q, m, nobs) + *std::max_element(nvec, nvec + m));
    const Int mark = take(ctx, "dmix", q * q);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dmix: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    // Checked before anything is scaled, so this return, like those above, leaves the data and
    // estimates as they came.
    if (nem > maxit) {
        say(ctx, "ERROR  -  nem must be less than or equal to maxit");
        info = kNemAboveMaxit;
        return;
    }
    ctx.sjob = sjob;
    ctx.bjob = bjob;
    ctx.betaj = betaj;
    ctx.nr = nr;
    ctx.rml = rml;
    // The iterations run on the data brought near unit size, whatever its units: a response in nanometres
    // or a slope per second must give the fit in days rescaled, where sums of the Kronecker products of the
    // derivatives would otherwise leave the range of doubles.
    ctx.responseScale = unitScale(y, nobs);
    ctx.randomScale.assign(static_cast<std::size_t>(q), 1.0);
    ctx.fixedScale.assign(static_cast<std::size_t>(p), 1.0);
    // The first q columns of xz are those of the random effects and the next p those of the fixed
    // effects, the order in which dzxdc splits its triangle.
    for (Int j = 0; j < q + p; ++j) {
        double* column = xz + j * nobs;
        const double c = unitScale(column, nobs);
        (j < q ? ctx.randomScale[static_cast<std::size_t>(j)] : ctx.fixedScale[static_cast<std::size_t>(j - q)]) = c;
        for (Int i = 0; i < nobs; ++i) column[i] *= c;
    }
    for (Int i = 0; i < nobs; ++i) y[i] *= ctx.responseScale;
    const FitUnits units{ctx, p, q, m, ncol};
    units.outputs(beta, bmat, gmat, hess, lglik, nobs, true);
    // From here on y and the outputs are in scaled units, so each return has to pass through
    // dataBack first.
    const auto dataBack = [&] {
        for (Int i = 0; i < nobs; ++i) y[i] /= ctx.responseScale;
        units.outputs(beta, bmat, gmat, hess, lglik, nobs, false);
    };
    double* work = ptr(ctx, mark);
    double sigma = 0.0;
    if (sjob != 0) {
        units.covariance(varb, sigsqr, true);
        sigma = std::sqrt(sigsqr);
        Int code = 0;
        // dest expects W and not D in varb. When sjob is 0, dstsl supplies it in the same form.
        if (!mkvarb(ctx, varb, q, q, sigma, work, 0, code)) {
            say(ctx, "error in mkvarb: ", code);
            say(ctx, "Starting D not positive definite");
            info = 2;
            units.covariance(varb, sigsqr, false);
            dataBack();
            return;
        }
    }
    dest(ctx, xz, y, p, q, m, nvec, nobs, ncol, maxit, nem, varb, sigma, beta, bmat, lglik, crit, hess, gmat, niter,
         info);
    if (info != 0) {
        say(ctx, "error in dmix: ", info);
        info += 10000;
        units.factor(varb);
        dataBack();
        return;
    }
    Int code = 0;
    // The order matters: mkvarb builds D from W while W and sigma are both in scaled units, and
    // only then are D and sigsqr converted together.
    mkvarb(ctx, varb, q, q, sigma, work, 1, code);
    sigsqr = sigma * sigma;
    units.covariance(varb, sigsqr, false);
    dataBack();
    give(ctx, "dmix", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dmix_: jdrel:", ctx.scratch.flag());
        info = 3;
    }
}

}  // namespace norvatek::mixedfit
