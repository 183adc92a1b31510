#pragma once
// What the routines of the mixed-effects fitter share among themselves (not part of its interface): index
// helpers for 1-based column-major arrays, the trace output, the allocation and release that carry the
// scratch vector's refusals into error codes, and the evaluation routines that EM and Newton-Raphson both
// run.

#include <ostream>
#include <sstream>

#include "mixed/MixedFit.h"

namespace norvatek::mixedfit::detail {

// Element (i, j), counted from 1, of a column-major array with leading dimension ld.
inline double& at(double* a, Int ld, Int i, Int j) { return a[(i - 1) + (j - 1) * ld]; }
inline double at(const double* a, Int ld, Int i, Int j) { return a[(i - 1) + (j - 1) * ld]; }

// A trace line: written to the trace stream only.
template <typename... Args>
inline void trace(MixedFitContext& ctx, const Args&... args) {
    if (!ctx.out) return;
    ((*ctx.out) << ... << args);
    *ctx.out << '\n';
}

// An error message: written to the trace stream and kept in the context for the caller's report.
template <typename... Args>
inline void say(MixedFitContext& ctx, const Args&... args) {
    std::ostringstream line;
    (line << ... << args);
    line << '\n';
    ctx.messages += line.str();
    if (ctx.out) *ctx.out << line.str();
}

inline void enter(MixedFitContext& ctx, const char* routine) {
    if (ctx.trace >= 2) trace(ctx, routine);
}

// A block of n doubles for `routine` (0 and the flag set when refused).
inline Int take(MixedFitContext& ctx, const char* routine, Int n) {
    if (ctx.failAllocationIn == routine) {
        ctx.scratch.jdaloc(-1);
        return 0;
    }
    return ctx.scratch.jdaloc(n);
}

// The release every routine of the fitter uses; a refusal is reported on the trace stream.
inline void give(MixedFitContext& ctx, const char* routine, Int mark) {
    if (ctx.failReleaseIn == routine) mark = 0;
    if (!ctx.scratch.jdrel(mark)) {
        say(ctx, "error in jdrel_: jdrel");
        say(ctx, "pointer in jdrel =", mark);
    }
}

inline double* ptr(MixedFitContext& ctx, Int index) { return ctx.scratch.d(index); }

inline double sumsq(const double* x, Int n) {
    double s = 0.0;
    for (Int k = 0; k < n; ++k) s += x[k] * x[k];
    return s;
}


// Q11 of group i applied to x (q entries) into y.
void applyQ11(const double* store, Int m, Int q, Int i, const double* x, double* y);

// F = Q [I_p; 0]: the first p columns (N x p) of the orthogonal factor of the factored design fg (N rows),
// using e (N) as work.
void orthogonalColumns(const double* fg, const double* qraux, Int N, Int p, double* e, double* F);

// F (the first p columns of the orthogonal factor of fg) and G; with job 0 also TF, t1 and t2.
void dmkfs(MixedFitContext& ctx, const double* fg, const double* qraux, Int p, Int q, Int m, const double* stk,
           const double* store, double* G, double* TF, double* F, double& t1, double& t2, double* e, Int job);

// How the shift of the Hessian ended: made positive definite, stopped by the user, a Hessian holding no
// numbers, or (any positive value) the code of a failed eigenvalue routine.
enum class PositiveDefinite : Int { Made = 0, Stopped = -1, NoNumbers = -2, NotReached = -3 };

// Shifts the diagonal of H (leading ncol x ncol block, leading dimension npar) until H is positive
// definite, and gives the smallest eigenvalue before any shift in lamFirst. The eigenvalues and the shift
// are those of H scaled to a unit diagonal (D^-1/2 H D^-1/2, D = |diag H|): a change of the units of the
// data scales the parameters, and so the rows and columns of H, by factors of any size (1e13 between the
// slope of a variable in days and one in seconds), where eigenvalues of H itself would mix the scales and
// an absolute shift would either vanish beside the largest diagonal entries or swamp the smallest. By
// Sylvester's law the scaled matrix has eigenvalues of the same signs, so a positive definite H is left as
// it is. Each shift at least doubles the shift so far, which bounds the passes. hess, wvec, fv1 and fv2
// are work (ncol x ncol, ncol, and the eigenvalue routine's two vectors); unit receives D^-1/2.
PositiveDefinite makePositiveDefinite(double* H, Int npar, Int ncol, double* hess, double* wvec,
                                      double* fv1, double* fv2, double* unit, double& lamFirst);

}  // namespace norvatek::mixedfit::detail
