#pragma once
// The linear mixed-effects fitter: y_i = X_i beta + Z_i b_i + e_i for groups i = 1..m, b_i ~ N(0, D),
// e_i ~ N(0, sigma^2 I), by maximum likelihood or restricted maximum likelihood. Written as numerical
// library procedures: arrays are flat column-major blocks with a leading dimension, indexes in the
// descriptions count from 1, scalars that a routine writes are references. Every work array comes from
// the context's scratch vector; the relative factor W (W^T W = D / sigma^2) is what the iterations move.
//
// The fit settings and the trace stream live in a `MixedFitContext` (one per fit), so fits on different
// threads do not meet. Trace lines go to `out` (none when it is null).

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mixed/ScratchVector.h"

namespace norvatek::mixedfit {

using Int = std::int64_t;

struct MixedFitContext {
    explicit MixedFitContext(ScratchVector& store = ScratchVector::current()) : scratch(store) {}

    ScratchVector& scratch;
    std::ostream* out = nullptr;
    Int trace = 0;
    // Raise the scratch vector's capacity to the problem before the first block (off: the capacity is a
    // hard limit, as when several fits must share one fixed store).
    bool growScratch = true;

    // The fit settings, written by `dmix` at the start of each fit and read by every routine.
    Int sjob = 0, bjob = 1, betaj = 1, nr = 0, rml = 0;
    double eps1 = 0.0010000000474974513;
    double eps2 = 9.999999747378752e-05;

    // The powers of two by which dmix brings the response and the columns of Z and X to a largest value
    // between 1 and 2 for the iterations (one for the response, q for Z, p for X); the routines below dmix
    // work in those units, and the trace shows values in them.
    double responseScale = 1.0;
    std::vector<double> randomScale, fixedScale;

    // EM alone has no convergence test of its own: after its count of iterations, the largest relative
    // change its last update made to sigma^2 and the entries of D (NaN when it made none), and whether that
    // change was below kEmCriterion. Written by dem when it runs without Newton-Raphson.
    double emChange = 0.0;
    bool emConverged = true;

    // Every error message of the fit, one per line, as written to `out` (the trace lines are not kept).
    std::string messages;
    // Set when the fit ended because the user asked to stop.
    bool stopped = false;

    // Test hooks: the named routine's allocation (or release) is refused as if the store were short.
    std::string failAllocationIn, failReleaseIn;
};

// The relative change of the estimates below which the last EM update counts as converged: six digits.
inline constexpr double kEmCriterion = 1e-6;
// Code of `dem` and `dnrpl` when the user asked to stop (the point reached is kept in the arguments).
inline constexpr Int kStopped = 9;
// Code of `dmix` when nem > maxit (nothing is computed).
inline constexpr Int kNemAboveMaxit = 4;
// Code of `dmix` when there is no row or no group to fit (nothing is computed).
inline constexpr Int kNoObservations = 5;
// Code of `dmkls` when the sigma update is not positive (the next evaluation would take log 0).
inline constexpr Int kSigmaNotPositive = 4;

// One whole fit. xz: nobs x (q + p), Z in columns 1..q and X in q+1..q+p, groups in consecutive rows;
// nvec: rows per group. varb/sigsqr are starting values when sjob != 0 and the estimates on return. The
// fit is the same in any units of the data: the response and each column are scaled by a power of two for
// the iterations and every result is scaled back (xz is overwritten by the fit; y comes back as it was).
void dmix(MixedFitContext& ctx, double* xz, double* y, Int p, Int q, Int m, const Int* nvec, Int nobs, Int ncol,
          Int& maxit, Int nem, double* varb, double& sigsqr, double* beta, double* bmat, double& lglik,
          double& crit, double* hess, double* gmat, Int& niter, Int nr, Int betaj, Int bjob, Int rml, Int sjob,
          Int trace, Int& info);

// D <-> W in place (job 0: D -> W by Cholesky, info n on success, 1 on failure; job != 0: W -> D).
// False when the factorization failed (info alone cannot tell when n is 1).
bool mkvarb(MixedFitContext& ctx, double* varb, Int ld, Int n, double sigma, double* work, Int job, Int& info);

// The compression and starting values (dstart and its parts), the evaluation at W and EM.
void dstart(MixedFitContext& ctx, double* xz, double* y, Int p, Int q, Int m, const Int* nvec, Int nobs,
            double* varb, double& sigma, double* beta, double* bmat, double* u, double& rss, double* R12,
            Int ldR12, double* R22, Int ldR22, double* R11, double* c1, double* c2, Int& info);
void dzxdc(MixedFitContext& ctx, double* xz, Int ldx, double* y, Int p, Int q, Int ni, double* R12, Int ldR12,
           double* R22, Int ldR22, double* R11, double* c1, double* c2, double& rss, Int& info);
void dr22dc(MixedFitContext& ctx, double* R22, Int ldR22, double* c2, Int p, Int m, double* cvec, double& rss2,
            double* wvec, Int& info);
void dmku(MixedFitContext& ctx, double* g, double* R12, Int ldR12, double* R22, Int ldR22, const double* stk,
          const double* c1, Int p, Int q, Int m, double* beta, double* rsd, double* fg, double* qraux, double& ssq, Int job,
          Int& info);
void dstsl(MixedFitContext& ctx, double rss, double ssq, double* R11, const double* rsd, Int nobs, Int m, Int p,
           Int q, double& sigma, double* varb, Int ldv, double* bmat, Int ldb, double* S, Int& info);
void dem(MixedFitContext& ctx, double* R12, Int ldR12, double* R22, Int ldR22, double* R11, double* u,
         double* c1, double rss, Int p, Int q, Int m, Int nobs, Int maxit, double* W, double& sigma,
         double* beta, double* bmat, double& lglik, double* gmat, Int& niter, Int& info);
// One evaluation at W (job 0: sigma given, as EM; job 1: sigma profiled, as Newton-Raphson): per-group
// factors stk (2q x q per group, T_i^-1 on top) and store (the Q11 blocks, (q m) x q), the weighted
// least-squares solve (rsd, ssq, and fg with R_beta on top, factored, with qraux), the log likelihood and,
// with bjob set, the random effects.
void dsetup(MixedFitContext& ctx, Int q, Int p, Int m, Int nobs, double* R12, Int ldR12, double* R22, Int ldR22,
            double* R11, double* W, Int ldW, double sigma, double rss, double* u, const double* c1, double* rsd,
            double& ssq, double* beta, double* bmat, double& lglik, double* stk, double* store, double* fg,
            double* qraux, Int job, Int& info);
void dlglb(MixedFitContext& ctx, const double* stk, const double* store, double sigma, const double* W, Int ldW,
           double rss, Int p, Int q, Int m, Int nobs, const double* rsd, const double* fg, double ssq,
           double* bmat, Int ldb, double& lglik, Int job, Int& info);


// Newton-Raphson on the profiled likelihood (job 1 of dsetup), from W and sigma as EM or the start left
// them; niter goes on from its value. Codes 2 and 3: the iteration limit was reached (3: with a Hessian
// that was not positive definite); everything is written all the same.
void dnrpl(MixedFitContext& ctx, double* R12, Int ldR12, double* R22, Int ldR22, double* R11, double* u, double* c1,
           double rss, Int p, Int q, Int m, Int nobs, Int ncol, Int maxit, double* W, double& sigma, double* beta,
           double* bmat, double& lglik, double& crit, double* hess, double* gmat, Int& niter, double* grad, double* H,
           Int npar, double* wvec, Int& info);
// Gradient (first ncol entries of grad) and Hessian (leading ncol x ncol block of H, leading dimension
// npar) of -L with respect to theta = (beta, the upper triangle of W by columns) at the point of the last
// dsetup (whose R11 and stk it reads), L the profiled (restricted) log likelihood; W may be singular. Codes:
// 1 scratch, 3 R_beta beyond 1e150 (its products would overflow), 4 release, 10 + c plrml failed with c,
// 20 + c dwrtl failed with c.
void plder(MixedFitContext& ctx, const double* W, Int ldW, const double* R11, const double* stk, const double* fg,
           const double* qraux, const double* rsd, double ssq, double rss, Int p, Int q, Int m, Int nobs, double* grad,
           double* H, Int npar, Int& info);
// The restricted-likelihood terms of plder (REML): adds those of log |det R_beta| to the gradient gM (q x q)
// and the Hessian hMM (q^2 x q^2, M vectorized by columns) of -L with respect to M = W^T W. Codes: 1 scratch,
// 2 release.
void plrml(MixedFitContext& ctx, const double* R11, const double* stk, const double* fg, const double* qraux, Int p,
           Int q, Int m, double* gM, double* hMM, Int& info);
// The change of parameters from M = W^T W to theta = (beta, the upper triangle of W by columns): grad and H
// (leading dimension ldH) from the derivatives in M, gM (q x q) and hMM (q^2 x q^2), and those in beta and M,
// hbM (p x q^2) and hbb (p x p). Codes: 1 scratch, 2 release.
void dwrtl(MixedFitContext& ctx, const double* W, Int ldW, Int p, Int q, const double* gM, const double* hMM,
           const double* hbM, const double* hbb, double* grad, double* H, Int ldH, Int& info);
// The profiled sigma: sqrt(wrss / (nobs - c p)), c = 1 for REML.
void dsigma(MixedFitContext& ctx, Int p, Int nobs, Int q, Int m, const double* rsd, double ssq, double rss,
            double& sigma);
// The summaries of a successful fit (sigsqr and varb = D as the fit left them): random-effect correlations
// in varb's strict lower triangle, ginv = sigsqr (R_beta^T R_beta)^-1 from gmat = R_beta, and with nr the
// inverse of hess (hess is replaced by its Cholesky factor), each with correlations below the diagonal. A
// zero variance gives the correlation 0 and a message. Codes: 1 scratch, 2/3 solves, 4 hess not positive
// definite, 5 hess numerically singular, 6/7 solves, 8 release.
void final_estimates(MixedFitContext& ctx, const double* gmat, Int ldg, double* hess, Int npar, Int p, Int q,
                     double* varb, Int ldv, double sigsqr, double* hinv, Int ldh, double* ginv, Int ldgi, Int nr,
                     Int& info);
// Y(:, k) = A(:, 1..s) x_k + A(:, na - t + 1 .. na) z for the k-th block x_k of s entries of x, k = 1..n.
void dmkfit(const double* A, const double* z, const double* x, Int s, Int t, Int lda, Int n, Int na, double* Y);
// The packed upper triangle of A^T A (n x n A) into packed (n (n + 1) / 2 entries) when it is not null.
void drec(MixedFitContext& ctx, Int n, const double* A, Int lda, double* packed);
// C := gamma C + alpha (V kron R) for V vr x vc and R rr x rc.
void dkron(double alpha, const double* V, Int ldV, Int vr, Int vc, const double* R, Int ldR, Int rr, Int rc,
           double gamma, double* C, Int ldC);

}  // namespace norvatek::mixedfit
