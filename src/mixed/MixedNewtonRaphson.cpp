// Newton-Raphson on the profiled (restricted) log likelihood of the mixed-effects fitter, with its exact
// gradient and Hessian.
//
// The parameters are beta and the upper triangle of the relative factor W (W^T W = M = D / sigma^2). With
// V_i = I + R11_i M R11_i^T = T_i^T T_i the criterion is
//     -L = 1/2 sum log det V_i + (nu / 2) log wrss + c log |det R_beta| + const,
// wrss = sum r_i^T V_i^-1 r_i + ||cvec - R beta||^2 + rss, r_i = c1_i - R12_i beta, R_beta^T R_beta =
// S = sum R12_i^T V_i^-1 R12_i + R^T R, nu = nobs - c p, c = 1 for REML. Its derivatives are taken first
// with respect to beta and the q^2 entries of M read as a general matrix, from the per-group quantities
//     A_i = R11_i^T T_i^-1 = W^-1 Q11_i,  a_i = A_i rt_i,  B_i = A_i A_i^T,
//     K_i = A_i F_i (F the first p columns of the orthogonal factor of the weighted design),  E_i = K_i R_beta,
// and then carried to the entries of W through dM = dW^T W + W^T dW. At the weighted least-squares beta the
// derivative in beta vanishes.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <fmt/printf.h>

#include "mixed/Messages.h"
#include "mixed/MixedFitInternal.h"
#include "numerics/Eispack.h"
#include "numerics/Linpack.h"
#include "platform/StatusLine.h"

namespace norvatek::mixedfit {

using namespace detail;

namespace {

// Largest magnitude an entry of R_beta may have before the Hessian of the fixed effects, made of sums of
// their products, overflows in double precision. (The factor is in the units of the data: a limit in the
// range of single precision would refuse a fixed effect measured in small units.)
constexpr double kHessianGuard = 1e150;

// Full symmetric copy of the leading n x n block of the upper triangle of H into h (leading dimension n).
void symmetricCopy(const double* H, Int ldH, Int n, double* h) {
    for (Int j = 1; j <= n; ++j)
        for (Int i = 1; i <= j; ++i) at(h, n, i, j) = at(h, n, j, i) = at(H, ldH, i, j);
}

// The factor A_i = R11_i^T T_i^-1 (q x q) of group i, T_i^-1 the top block of the group's stk. (It equals
// W^-1 Q11_i, but needs no inverse of W: W is singular where the optimum puts a correlation of +-1 or a
// variance of 0 between the random effects, and the likelihood and its derivatives are defined there.)
void groupFactor(const double* R11, const double* stk, Int q, Int i, double* Ai) {
    const double* r11 = R11 + (i - 1) * q * q;
    const double* tinv = stk + (i - 1) * 2 * q * q;
    for (Int c = 1; c <= q; ++c)
        for (Int a = 1; a <= q; ++a) {
            double v = 0.0;
            for (Int l = 1; l <= c; ++l) v += at(r11, q, l, a) * at(tinv, 2 * q, l, c);
            at(Ai, q, a, c) = v;
        }
}

// B = A A^T for the q x cols A.
void gram(const double* A, Int q, Int cols, double* B) {
    for (Int a = 1; a <= q; ++a)
        for (Int b = 1; b <= q; ++b) {
            double v = 0.0;
            for (Int l = 1; l <= cols; ++l) v += at(A, q, a, l) * at(A, q, b, l);
            at(B, q, a, b) = v;
        }
}

// K_i = A_i F_i (q x p), F_i the rows of group i in F (leading dimension N).
void groupK(const double* Ai, const double* F, Int N, Int q, Int p, Int i, double* Ki) {
    for (Int k = 1; k <= p; ++k)
        for (Int a = 1; a <= q; ++a) {
            double v = 0.0;
            for (Int l = 1; l <= q; ++l) v += at(Ai, q, a, l) * at(F, N, (i - 1) * q + l, k);
            at(Ki, q, a, k) = v;
        }
}


}  // namespace

namespace detail {

PositiveDefinite makePositiveDefinite(double* H, Int npar, Int ncol, double* hess, double* wvec,
                                      double* fv1, double* fv2, double* unit, double& lamFirst) {
    for (Int j = 1; j <= ncol; ++j)
        for (Int i = 1; i <= j; ++i)
            if (!std::isfinite(at(H, npar, i, j))) return PositiveDefinite::NoNumbers;
    for (Int k = 1; k <= ncol; ++k) {
        const double d = std::abs(at(H, npar, k, k));
        unit[k - 1] = d > 0.0 ? 1.0 / std::sqrt(d) : 1.0;
    }
    // Rounding in the eigenvalues of a matrix with a unit diagonal is of the order of ncol * epsilon.
    const double least = 8.0 * static_cast<double>(ncol) * std::numeric_limits<double>::epsilon();
    double shifted = 0.0;
    for (int pass = 0; pass < 64; ++pass) {
        if (pass > 0 && platform::pollStopRequest()) return PositiveDefinite::Stopped;
        for (Int j = 1; j <= ncol; ++j)
            for (Int i = 1; i <= j; ++i)
                at(hess, ncol, i, j) = at(hess, ncol, j, i) = at(H, npar, i, j) * unit[i - 1] * unit[j - 1];
        Int ierr = 0;
        eispack::rs(ncol, ncol, hess, wvec, 0, nullptr, fv1, fv2, ierr);
        if (ierr != 0) return static_cast<PositiveDefinite>(ierr);
        const double lambda = wvec[0];
        if (pass == 0) lamFirst = lambda;
        if (lambda >= 0.0) return PositiveDefinite::Made;
        const double shift = std::max({2.0 * std::abs(lambda), least, shifted});
        for (Int k = 1; k <= ncol; ++k) at(H, npar, k, k) += shift / (unit[k - 1] * unit[k - 1]);
        shifted += shift;
    }
    return PositiveDefinite::NotReached;
}

}  // namespace detail

void dkron(double alpha, const double* V, Int ldV, Int vr, Int vc, const double* R, Int ldR, Int rr, Int rc,
           double gamma, double* C, Int ldC) {
    for (Int i = 1; i <= vc; ++i)
        for (Int j = 1; j <= vr; ++j)
            for (Int k = 1; k <= rc; ++k)
                for (Int l = 1; l <= rr; ++l) {
                    double& c = at(C, ldC, (j - 1) * rr + l, (i - 1) * rc + k);
                    c = gamma * c + alpha * at(V, ldV, j, i) * at(R, ldR, l, k);
                }
}

void dsigma(MixedFitContext& ctx, Int p, Int nobs, Int q, Int m, const double* rsd, double ssq, double rss,
            double& sigma) {
    const double c = ctx.rml != 0 ? 1.0 : 0.0;
    sigma = std::sqrt((sumsq(rsd, q * m) + ssq + rss) / (static_cast<double>(nobs) - c * static_cast<double>(p)));
}

void plrml(MixedFitContext& ctx, const double* R11, const double* stk, const double* fg, const double* qraux, Int p,
           Int q, Int m, double* gM, double* hMM, Int& info) {
    const Int qm = q * m, N = qm + p, q2 = q * q;
    const Int mark = take(ctx, "plrml", N);
    const Int iF = take(ctx, "plrml", N * p);
    const Int iKd = take(ctx, "plrml", q2 * p * p);
    const Int iWork = take(ctx, "plrml", 3 * q2 + q * p + q2);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in plrml: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    enter(ctx, "plrml");
    info = 0;
    double* e = ptr(ctx, mark);
    double* F = ptr(ctx, iF);
    double* Kd = ptr(ctx, iKd);  // block (a, b): sum_i K_i(a, :)^T K_i(b, :), p x p
    double* Ai = ptr(ctx, iWork);
    double* Bi = Ai + q2;
    double* KK = Bi + q2;  // K_i K_i^T
    double* gK = KK + q2;  // sum K_i K_i^T
    double* Ki = gK + q2;
    orthogonalColumns(fg, qraux, N, p, e, F);
    std::fill(Kd, Kd + q2 * p * p, 0.0);
    std::fill(gK, gK + q2, 0.0);
    const auto vi = [q](Int a, Int b) { return a + (b - 1) * q; };
    for (Int i = 1; i <= m; ++i) {
        groupFactor(R11, stk, q, i, Ai);
        gram(Ai, q, q, Bi);
        groupK(Ai, F, N, q, p, i, Ki);
        gram(Ki, q, p, KK);
        for (Int b = 1; b <= q; ++b)
            for (Int a = 1; a <= q; ++a) {
                at(gK, q, a, b) += at(KK, q, a, b);
                double* K = Kd + (vi(a, b) - 1) * p * p;
                for (Int t = 1; t <= p; ++t)
                    for (Int s = 1; s <= p; ++s) at(K, p, s, t) += at(Ki, q, a, s) * at(Ki, q, b, t);
                for (Int d = 1; d <= q; ++d)
                    for (Int c = 1; c <= q; ++c)
                        at(hMM, q2, vi(a, b), vi(c, d)) +=
                            0.5 * (at(Bi, q, d, a) * at(KK, q, b, c) + at(Bi, q, b, c) * at(KK, q, d, a));
            }
    }
    for (Int b = 1; b <= q; ++b)
        for (Int a = 1; a <= q; ++a) at(gM, q, a, b) -= 0.5 * at(gK, q, a, b);
    // -1/2 tr(Kd_cd Kd_ab): the change of S^-1 between the two derivatives.
    for (Int cd = 1; cd <= q2; ++cd)
        for (Int ab = 1; ab <= q2; ++ab) {
            const double* K1 = Kd + (cd - 1) * p * p;
            const double* K2 = Kd + (ab - 1) * p * p;
            double tr = 0.0;
            for (Int t = 1; t <= p; ++t)
                for (Int r = 1; r <= p; ++r) tr += at(K1, p, t, r) * at(K2, p, r, t);
            at(hMM, q2, ab, cd) -= 0.5 * tr;
        }
    give(ctx, "plrml", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in plrml_:jdrel: ", ctx.scratch.flag());
        info = 2;
    }
}

void dwrtl(MixedFitContext& ctx, const double* W, Int ldW, Int p, Int q, const double* gM, const double* hMM,
           const double* hbM, const double* hbb, double* grad, double* H, Int ldH, Int& info) {
    const Int q2 = q * q;
    const Int nt = q * (q + 1) / 2;
    const Int mark = take(ctx, "dwrtl", nt * q2);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dwrtl: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    info = 0;
    // J(:, t) = dM / dW(a, b) as a vec: M(c, d) gains W(a, d) for c = b and W(a, c) for d = b.
    double* J = ptr(ctx, mark);
    std::vector<Int> rowOf, colOf;
    for (Int b = 1; b <= q; ++b)
        for (Int a = 1; a <= b; ++a) {
            rowOf.push_back(a);
            colOf.push_back(b);
            double* Jt = J + (static_cast<Int>(rowOf.size()) - 1) * q2;
            std::fill(Jt, Jt + q2, 0.0);
            for (Int d = 1; d <= q; ++d) Jt[(b - 1) + (d - 1) * q] += at(W, ldW, a, d);
            for (Int c = 1; c <= q; ++c) Jt[(c - 1) + (b - 1) * q] += at(W, ldW, a, c);
        }
    for (Int k = 1; k <= p; ++k) grad[k - 1] = 0.0;
    for (Int u = 1; u <= nt; ++u) {
        const double* Ju = J + (u - 1) * q2;
        double g = 0.0;
        for (Int r = 0; r < q2; ++r) g += gM[r] * Ju[r];
        grad[p + u - 1] = g;
        for (Int k = 1; k <= p; ++k) {
            double h = 0.0;
            for (Int r = 0; r < q2; ++r) h += at(hbM, p, k, r + 1) * Ju[r];
            at(H, ldH, k, p + u) = at(H, ldH, p + u, k) = h;
        }
        for (Int v = 1; v <= u; ++v) {
            const double* Jv = J + (v - 1) * q2;
            double h = 0.0;
            for (Int r = 0; r < q2; ++r) {
                double s = 0.0;
                for (Int c = 0; c < q2; ++c) s += hMM[r + c * q2] * Jv[c];
                h += Ju[r] * s;
            }
            // The curvature of the quadratic map: entries of W in the same row.
            const auto ru = static_cast<std::size_t>(u - 1), rv = static_cast<std::size_t>(v - 1);
            if (rowOf[ru] == rowOf[rv]) {
                const Int bu = colOf[ru], bv = colOf[rv];
                h += gM[(bu - 1) + (bv - 1) * q] + gM[(bv - 1) + (bu - 1) * q];
            }
            at(H, ldH, p + u, p + v) = at(H, ldH, p + v, p + u) = h;
        }
    }
    for (Int j = 1; j <= p; ++j)
        for (Int i = 1; i <= p; ++i) at(H, ldH, i, j) = at(hbb, p, i, j);
    give(ctx, "dwrtl", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in dwrtl_: jdrel: ", ctx.scratch.flag());
        info = 2;
    }
}

void plder(MixedFitContext& ctx, const double* W, Int ldW, const double* R11, const double* stk, const double* fg,
           const double* qraux, const double* rsd, double ssq, double rss, Int p, Int q, Int m, Int nobs, double* grad,
           double* H, Int npar, Int& info) {
    const Int qm = q * m, N = qm + p, q2 = q * q;
    const Int mark = take(ctx, "plder", N);
    const Int iF = take(ctx, "plder", N * p);
    const Int iH = take(ctx, "plder", 2 * q2 * q2 + p * q2 + p * p);
    const Int iG = take(ctx, "plder", 3 * q2);
    const Int iWork = take(ctx, "plder", 2 * q * p + 2 * q2 + q);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in plder", ctx.scratch.flag());
        info = 1;
        return;
    }
    enter(ctx, "plder");
    info = 0;
    for (Int j = 1; j <= p; ++j)
        for (Int i = 1; i <= j; ++i)
            if (std::abs(at(fg, N, i, j)) > kHessianGuard) {
                info = 3;
                return;
            }
    double* e = ptr(ctx, mark);
    double* F = ptr(ctx, iF);
    double* hw = ptr(ctx, iH);   // second derivatives of wrss in M (q^2 x q^2)
    double* hu = hw + q2 * q2;   // those of the log determinants, unscaled (q^2 x q^2)
    double* hbM = hu + q2 * q2;  // second derivatives of wrss in beta and M (p x q^2)
    double* hbb = hbM + p * q2;  // p x p
    double* Pw = ptr(ctx, iG);   // sum a_i a_i^T
    double* gB = Pw + q2;        // sum B_i
    double* gM = gB + q2;        // gradient of -L in M
    double* Ai = ptr(ctx, iWork);
    double* ai = Ai + q2;
    double* Bi = ai + q;
    double* Ki = Bi + q2;
    double* Ei = Ki + q * p;

    orthogonalColumns(fg, qraux, N, p, e, F);

    const auto vi = [q](Int a, Int b) { return a + (b - 1) * q; };  // vec position of M(a, b)
    std::fill(hw, hw + 2 * q2 * q2 + p * q2, 0.0);
    std::fill(Pw, Pw + 2 * q2, 0.0);
    const bool reml = ctx.rml != 0;

    for (Int i = 1; i <= m; ++i) {
        groupFactor(R11, stk, q, i, Ai);
        const double* rt = rsd + (i - 1) * q;
        for (Int a = 1; a <= q; ++a) {
            double v = 0.0;
            for (Int l = 1; l <= q; ++l) v += at(Ai, q, a, l) * rt[l - 1];
            ai[a - 1] = v;
        }
        gram(Ai, q, q, Bi);
        groupK(Ai, F, N, q, p, i, Ki);
        for (Int k = 1; k <= p; ++k)
            for (Int a = 1; a <= q; ++a) {
                double v = 0.0;
                for (Int l = 1; l <= k; ++l) v += at(Ki, q, a, l) * at(fg, N, l, k);
                at(Ei, q, a, k) = v;
            }
        for (Int b = 1; b <= q; ++b)
            for (Int a = 1; a <= q; ++a) {
                at(Pw, q, a, b) += ai[a - 1] * ai[b - 1];
                at(gB, q, a, b) += at(Bi, q, a, b);
                for (Int k = 1; k <= p; ++k) at(hbM, p, k, vi(a, b)) += 2.0 * at(Ei, q, a, k) * ai[b - 1];
                for (Int d = 1; d <= q; ++d)
                    for (Int c = 1; c <= q; ++c) {
                        const double bda = at(Bi, q, d, a), bbc = at(Bi, q, b, c);
                        at(hw, q2, vi(a, b), vi(c, d)) += ai[c - 1] * bda * ai[b - 1] + ai[a - 1] * bbc * ai[d - 1];
                        at(hu, q2, vi(a, b), vi(c, d)) -= 0.5 * bbc * bda;  // from 1/2 log det V_i
                    }
            }
    }

    const double wrss = sumsq(rsd, qm) + ssq + rss;
    const double nu = static_cast<double>(nobs) - (reml ? static_cast<double>(p) : 0.0);
    const double s = nu / (2.0 * wrss);
    for (Int b = 1; b <= q; ++b)
        for (Int a = 1; a <= q; ++a) at(gM, q, a, b) = -s * at(Pw, q, a, b) + 0.5 * at(gB, q, a, b);
    for (Int cd = 1; cd <= q2; ++cd)
        for (Int ab = 1; ab <= q2; ++ab)
            // (Pw / wrss) Pw rather than Pw Pw / wrss: Pw is of the size of wrss, the squared units of the
            // response, and their product would overflow from a response of about 1e77 up.
            at(hw, q2, ab, cd) =
                s * at(hw, q2, ab, cd) - s * (at(Pw, q2, ab, 1) / wrss) * at(Pw, q2, cd, 1) + at(hu, q2, ab, cd);
    if (reml) {
        Int code = 0;
        plrml(ctx, R11, stk, fg, qraux, p, q, m, gM, hw, code);
        if (code != 0) {
            say(ctx, "error in plrml ", code);
            info = code + 10;
            return;
        }
    }
    for (Int r = 1; r <= q2; ++r)
        for (Int k = 1; k <= p; ++k) at(hbM, p, k, r) *= s;
    // The beta block: nu S / wrss with S = R_beta^T R_beta.
    for (Int j = 1; j <= p; ++j)
        for (Int i = 1; i <= p; ++i) {
            double v = 0.0;
            for (Int l = 1; l <= std::min(i, j); ++l) v += at(fg, N, l, i) * at(fg, N, l, j);
            at(hbb, p, i, j) = 2.0 * s * v;
        }
    Int code = 0;
    dwrtl(ctx, W, ldW, p, q, gM, hw, hbM, hbb, grad, H, npar, code);
    if (code != 0) {
        say(ctx, "error in dwrtl", code);
        info = code + 20;
        return;
    }

    give(ctx, "plder", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in plder_: jdrel: ", ctx.scratch.flag());
        info = 4;
    }
}

void dnrpl(MixedFitContext& ctx, double* R12, Int ldR12, double* R22, Int ldR22, double* R11, double* u, double* c1,
           double rss, Int p, Int q, Int m, Int nobs, Int ncol, Int maxit, double* W, double& sigma, double* beta,
           double* bmat, double& lglik, double& crit, double* hess, double* gmat, Int& niter, double* grad, double* H,
           Int npar, double* wvec, Int& info) {
    enter(ctx, "dnrpl");
    const Int qm = q * m, N = qm + p, q2 = q * q;
    const Int mark = take(ctx, "dnrpl", qm);
    const Int ifv1 = take(ctx, "dnrpl", p + 1 + q2);
    const Int ifv2 = take(ctx, "dnrpl", p + 1 + q2);
    const Int ifg = take(ctx, "dnrpl", N * p);
    const Int iqraux = take(ctx, "dnrpl", p);
    const Int irsd = take(ctx, "dnrpl", N);
    const Int istk = take(ctx, "dnrpl", 2 * q2 * m);
    const Int istore = take(ctx, "dnrpl", m * q2);
    const Int iunit = take(ctx, "dnrpl", ncol);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in dnrpl: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    double* fv1 = ptr(ctx, ifv1);
    double* fv2 = ptr(ctx, ifv2);
    double* fg = ptr(ctx, ifg);
    double* qraux = ptr(ctx, iqraux);
    double* rsd = ptr(ctx, irsd);
    double* stk = ptr(ctx, istk);
    double* store = ptr(ctx, istore);
    double* unit = ptr(ctx, iunit);
    const double eps1sq = ctx.eps1 * ctx.eps1;
    double f = 1.0, lamFirst = 1.0, crit2 = 2.0 * eps1sq, ssq = 0.0;

    // R s for the criterion, s the Newton step in grad.
    const auto criterion = [&]() {
        double sum = 0.0;
        for (Int i = 1; i <= ncol; ++i) {
            double v = 0.0;
            for (Int k = i; k <= ncol; ++k) v += at(H, npar, i, k) * grad[k - 1];
            wvec[i - 1] = v;
            sum += v * v;
        }
        return f * f * sum / (2.0 * static_cast<double>(ncol));
    };

    // The tolerance eps1 on the criterion leaves the variance parameters short of the optimum in their 5th
    // or 6th digit. Once it is met, Newton steps go on until the full step at the point changes no parameter
    // by more than 1e-8 of its size plus its standard error: the estimates then agree with the optimum to
    // the digits the report prints. The step is measured in hess, wvec and fv1 .. fv2, which are free here;
    // H stays as plder left it for the exit. The largest relative change, or infinity when H is no positive
    // definite matrix at the point.
    const auto stepChange = [&]() {
        symmetricCopy(H, npar, ncol, hess);
        if (linpack::dchdc(hess, ncol, ncol, fv1, nullptr, 0) < ncol) return HUGE_VAL;
        std::copy(grad, grad + ncol, wvec);
        if (linpack::dtrsl(hess, ncol, ncol, wvec, 11) != 0 || linpack::dtrsl(hess, ncol, ncol, wvec, 1) != 0)
            return HUGE_VAL;
        double change = 0.0;
        for (Int i = 1; i <= ncol; ++i) {
            // The i-th diagonal entry of H^-1 = R^-1 R^-T, the squared standard error of parameter i.
            std::fill(fv2, fv2 + ncol, 0.0);
            fv2[i - 1] = 1.0;
            if (linpack::dtrsl(hess, ncol, ncol, fv2, 11) != 0) return HUGE_VAL;
            double value = 0.0;
            if (i <= p) {
                value = beta[i - 1];
            } else {
                Int j = 1;  // column j of W holds the parameters p + j(j-1)/2 + 1 .. p + j(j+1)/2
                while (p + j * (j + 1) / 2 < i) ++j;
                value = at(W, q, i - p - j * (j - 1) / 2, j);
            }
            change = std::max(change, std::abs(wvec[i - 1]) / (std::abs(value) + std::sqrt(sumsq(fv2, ncol))));
        }
        return change;
    };
    constexpr double kSettled = 1e-8;
    // Past the criterion: each further step must shrink the change, else rounding has the last word. Not
    // when the likelihood still rises by more than its rounding, though: along a direction in which it is
    // nearly flat (towards a correlation of +-1 between random effects whose variance is small) the steps
    // shrink slowly or not at all while the point is still short of the optimum, and stopping there would
    // report a point whose likelihood is lower than the optimum's as converged.
    double lastChange = HUGE_VAL, lastPolished = -HUGE_VAL;
    bool stalled = false;

    for (;;) {
        if (platform::pollStopRequest()) {
            ctx.stopped = true;
            say(ctx, "Newton-Raphson iterations stopped by the user at iteration ", niter);
            info = kStopped;
            return;
        }
        platform::setMessage(fmt::sprintf(mixedmsg::kNewtonIterationStatus, static_cast<long>(niter)));
        dsetup(ctx, q, p, m, nobs, R12, ldR12, R22, ldR22, R11, W, q, sigma, rss, u, c1, rsd, ssq, beta, bmat, lglik,
               stk, store, fg, qraux, 1, info);
        if (info != 0) {
            say(ctx, "info from dsetup: ", info);
            info += 100;
            return;
        }
        plder(ctx, W, q, R11, stk, fg, qraux, rsd, ssq, rss, p, q, m, nobs, grad, H, npar, info);
        if (info != 0) {
            say(ctx, "info from plder: ", info);
            info += 200;
            return;
        }
        const bool polishing = lamFirst > 0.0 && crit2 <= eps1sq;
        if (niter > maxit || stalled) break;
        if (polishing) {
            const double change = stepChange();
            const bool rising = lglik - lastPolished > 1e-12 * std::max(1.0, std::abs(lglik));
            if (change < kSettled || (!(change < lastChange) && !rising)) break;
            lastChange = change;
            lastPolished = lglik;
        }

        // Make H positive definite by shifting its diagonal past its smallest eigenvalue.
        const PositiveDefinite made = makePositiveDefinite(H, npar, ncol, hess, wvec, fv1, fv2, unit, lamFirst);
        if (made == PositiveDefinite::Stopped) {
            ctx.stopped = true;
            say(ctx, "Newton-Raphson iterations stopped by the user at iteration ", niter);
            info = kStopped;
            return;
        }
        if (made == PositiveDefinite::NoNumbers || made == PositiveDefinite::NotReached) {
            say(ctx, made == PositiveDefinite::NoNumbers ? "error in dchdc-5: the Hessian holds values that are not numbers"
                                                         : "error in dchdc-5: no shift made the Hessian positive definite");
            info = 4;
            return;
        }
        if (made != PositiveDefinite::Made) {
            info = static_cast<Int>(made);  // the eigenvalue routine's code
            say(ctx, "info from rs: ", info);
            info += 300;
            return;
        }
        const Int rank = linpack::dchdc(H, npar, ncol, fv1, nullptr, 0);
        if (rank < ncol) {
            say(ctx, "error in dchdc-5: ", rank);
            info = 4;
            return;
        }
        info = 0;
        Int code = linpack::dtrsl(H, npar, ncol, grad, 11);
        if (code != 0) {
            say(ctx, "error in dtrsl: ", code);
            info = 400 + code;
            return;
        }
        code = linpack::dtrsl(H, npar, ncol, grad, 1);
        if (code != 0) {
            say(ctx, "error in dtrsl: ", code);
            info = 500 + code;
            return;
        }
        for (Int k = 0; k < ncol; ++k) grad[k] = -grad[k];
        if (polishing) f = std::min(f, 0.5);  // the full Newton step first: twice it lands across the optimum
        f *= 2.0;
        crit2 = criterion();
        const double lold = lglik;
        lglik = lold - 1.0;
        if (ctx.trace >= 1 && ctx.out) {
            trace(ctx, "* iteration: ", niter);
            if (niter != 1) trace(ctx, " factor: ", f);
            trace(ctx, " sigma: ", sigma);
            for (Int r = 1; r <= q; ++r) {
                *ctx.out << " L ";
                for (Int c = 1; c <= q; ++c) *ctx.out << at(W, q, r, c) << ' ';
                *ctx.out << '\n';
            }
            *ctx.out << '\n';
            trace(ctx, " criterion sq: ", crit2);
        }
        ++niter;
        if (!polishing && !(lamFirst <= 0.0 || crit2 >= eps1sq)) continue;

        // Step halving until the likelihood rises; the trial factor lives in hess. So close to the optimum
        // the gain of a step may be below the rounding of the likelihood: there a loss within that
        // rounding does not count against the step.
        const double noise = polishing ? 1e-13 * std::max(1.0, std::abs(lold)) : 0.0;
        double sigmaTrial = sigma;
        bool increased = false;
        while (lglik <= lold - noise) {
            if (f <= ctx.eps2) break;
            if (platform::pollStopRequest()) {
                ctx.stopped = true;
                say(ctx, "Newton-Raphson iterations stopped by the user at iteration ", niter);
                info = kStopped;
                return;
            }
            for (Int b = 1; b <= q; ++b)
                for (Int a = 1; a <= q; ++a)
                    at(hess, ncol, a, b) = at(W, q, a, b) + (a <= b ? f * grad[p + b * (b - 1) / 2 + a - 1] : 0.0);
            // A trial factor may be singular: the likelihood is defined for every W, and the optimum lies
            // where W is singular when the random effects are perfectly correlated (or one has no variance),
            // a point the iterations must be able to reach. Only a trial that is no number cannot be judged.
            bool finite = true;
            for (Int b = 1; b <= q; ++b)
                for (Int a = 1; a <= b; ++a) finite = finite && std::isfinite(at(hess, ncol, a, b));
            if (!finite) {
                info = 5;
                return;
            }
            const Int keepBetaj = ctx.betaj, keepBjob = ctx.bjob;
            ctx.betaj = ctx.bjob = 0;
            dsetup(ctx, q, p, m, nobs, R12, ldR12, R22, ldR22, R11, hess, ncol, sigma, rss, u, c1, rsd, ssq, beta,
                   bmat, lglik, stk, store, fg, qraux, 1, info);
            ctx.betaj = keepBetaj;
            ctx.bjob = keepBjob;
            if (info != 0) {
                say(ctx, " error in dsetup: ", info);
                info += 500;
                return;
            }
            dsigma(ctx, p, nobs, q, m, rsd, ssq, rss, sigmaTrial);
            f /= 2.0;
            increased = lglik > lold - noise;
        }
        if (!increased && polishing) {
            // The criterion was met and no step improves on the point: it stands, and the next evaluation
            // at it (H and the estimates of the point) ends the iterations.
            stalled = true;
            continue;
        }
        if (!increased) {
            say(ctx, " factor reduced to minimum: ", f);
            info = 6;
            return;
        }
        f *= 2.0;
        sigma = sigmaTrial;
        for (Int b = 1; b <= q; ++b)
            for (Int a = 1; a <= q; ++a) at(W, q, a, b) = at(hess, ncol, a, b);
        crit2 = criterion();
        f = std::min(f, 0.5);
    }

    // Exit: the limit reached counts as a failure code the caller reports; everything is written anyway.
    Int code = 0;
    if (niter > maxit) code = lamFirst < 0.0 ? 3 : 2;
    symmetricCopy(H, npar, ncol, hess);
    --niter;
    crit = std::sqrt(crit2);
    ctx.betaj = ctx.bjob = 1;
    dsetup(ctx, q, p, m, nobs, R12, ldR12, R22, ldR22, R11, W, q, sigma, rss, u, c1, rsd, ssq, beta, bmat, lglik, stk,
           store, fg, qraux, 1, info);
    if (info != 0) {
        say(ctx, " info from dsetup: ", info);
        info += 600;
        return;
    }
    for (Int j = 1; j <= p; ++j)
        for (Int k = 1; k <= p; ++k) at(gmat, p, k, j) = k <= j ? at(fg, N, k, j) : 0.0;
    info = code;
    give(ctx, "dnrpl", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, " error in dnrpl_: jdrel: ", ctx.scratch.flag());
        info = 7;
    }
}

}  // namespace norvatek::mixedfit
