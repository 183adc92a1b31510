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

}  // namespace norvatek::mixedfit::detail
