// The summaries of a finished mixed-effects fit: correlations of the random effects, the covariance of
// the fixed effects and, after Newton-Raphson, the inverse Hessian, each with its correlations below the
// diagonal; fitted values for given coefficients; cross products of a factor's columns.

#include <cmath>

#include "mixed/MixedFitInternal.h"
#include "numerics/Linpack.h"

namespace norvatek::mixedfit {

using namespace detail;

namespace {

// The strict lower triangle of the n x n covariance a becomes correlations; a zero variance gives 0 and
// the message made by `undefined` for the pair (j, i).
template <typename Message>
void correlations(double* a, Int ld, Int n, Message undefined) {
    for (Int i = 1; i <= n; ++i)
        for (Int j = i + 1; j <= n; ++j) {
            const double v = at(a, ld, i, i) * at(a, ld, j, j);
            if (v != 0.0) {
                at(a, ld, j, i) /= std::sqrt(at(a, ld, j, j) * at(a, ld, i, i));
            } else {
                undefined(j, i);
                at(a, ld, j, i) = 0.0;
            }
        }
}

// Columns of (R^T R)^-1 for the upper triangular R (two triangular solves per column), times scale.
// The solve codes come back as first and second.
bool inverseFromFactor(MixedFitContext& ctx, const double* R, Int ldR, Int n, double* out, Int ldOut, double scale,
                       Int codeFirst, Int codeSecond, const char* message, Int& info) {
    for (Int k = 1; k <= n; ++k) {
        double* col = &at(out, ldOut, 1, k);
        for (Int i = 1; i <= n; ++i) col[i - 1] = i == k ? 1.0 : 0.0;
        Int code = linpack::dtrsl(R, ldR, n, col, 11);
        if (code != 0) {
            say(ctx, message, code);
            info = codeFirst;
            return false;
        }
        code = linpack::dtrsl(R, ldR, n, col, 1);
        if (code != 0) {
            say(ctx, message, code);
            info = codeSecond;
            return false;
        }
        for (Int i = 1; i <= n; ++i) col[i - 1] *= scale;
    }
    return true;
}

}  // namespace

void final_estimates(MixedFitContext& ctx, const double* gmat, Int ldg, double* hess, Int npar, Int p, Int q,
                     double* varb, Int ldv, double sigsqr, double* hinv, Int ldh, double* ginv, Int ldgi, Int nr,
                     Int& info) {
    const Int mark = take(ctx, "final", q * (q + 1) / 2 + p + 1);
    const Int iunit = take(ctx, "final", npar);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in final: ", ctx.scratch.flag());
        info = 1;
        return;
    }
    enter(ctx, "final");
    info = 0;
    double* work = ptr(ctx, mark);
    correlations(varb, ldv, q, [&](Int j, Int i) {
        say(ctx, "Correlation between random effects: ", j, " and ", i, " is not defined");
    });
    if (!inverseFromFactor(ctx, gmat, ldg, p, ginv, ldgi, sigsqr, 2, 3, "error in dtrsl ", info)) return;
    correlations(ginv, ldgi, p, [&](Int j, Int i) {
        say(ctx, "Conditional correlation between fixed effects", j, " and ", i, " is not defined");
    });
    if (nr != 0) {
        // The parameters are in the units of the data, so the rows and columns of the Hessian may differ in
        // size by any factor (a response in nanometres beside slopes per day): whether it is singular is
        // asked of it with a unit diagonal. The scales are powers of two, so the factor of the scaled
        // Hessian is exactly that of the Hessian with its columns scaled, and is scaled back exactly.
        double* unit = ptr(ctx, iunit);
        for (Int k = 1; k <= npar; ++k) {
            const double d = std::abs(at(hess, npar, k, k));
            unit[k - 1] = d > 0.0 && std::isfinite(d) ? std::exp2(-std::floor(0.5 * std::log2(d))) : 1.0;
        }
        for (Int j = 1; j <= npar; ++j)
            for (Int i = 1; i <= j; ++i) at(hess, npar, i, j) *= unit[i - 1] * unit[j - 1];
        const Int rank = linpack::dchdc(hess, npar, npar, work, nullptr, 0);
        if (rank < npar) {
            say(ctx, "error in dchdc_2: ", rank);
            info = 4;
            return;
        }
        const double rcond = linpack::dtrco(hess, npar, npar, work, 1);
        for (Int j = 1; j <= npar; ++j)
            for (Int i = 1; i <= j; ++i) at(hess, npar, i, j) /= unit[j - 1];
        if (0.5 * rcond + 1.0 == 1.0) {
            say(ctx, "Final Hessian is singular: ");
            info = 5;
            return;
        }
        if (!inverseFromFactor(ctx, hess, npar, npar, hinv, ldh, 1.0, 6, 7, "error in dtrsl: ", info)) return;
        correlations(hinv, ldh, npar, [&](Int j, Int i) {
            say(ctx, "The ", j, " ", i, " correlation in the", " inverse Hessian is undefined");
        });
    }
    give(ctx, "final", mark);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in final_: jdrel: ", ctx.scratch.flag());
        info = 8;
    }
}

void dmkfit(const double* A, const double* z, const double* x, Int s, Int t, Int lda, Int n, Int na, double* Y) {
    for (Int k = 1; k <= n; ++k) {
        const double* xk = x + (k - 1) * s;
        for (Int r = 1; r <= lda; ++r) {
            double v = 0.0;
            for (Int j = 1; j <= s; ++j) v += at(A, lda, r, j) * xk[j - 1];
            for (Int j = 1; j <= t; ++j) v += at(A, lda, r, na - t + j) * z[j - 1];
            at(Y, lda, r, k) = v;
        }
    }
}

void drec(MixedFitContext& ctx, Int n, const double* A, Int lda, double* packed) {
    const Int mark = take(ctx, "drec", n * (n + 1) / 2);
    if (ctx.scratch.flag() != 0) {
        say(ctx, "error in jdaloc in drec: ", ctx.scratch.flag());
        return;
    }
    double* tri = ptr(ctx, mark);
    Int k = 0;
    for (Int i = 1; i <= n; ++i)
        for (Int j = i; j <= n; ++j) {
            double v = 0.0;
            for (Int r = 1; r <= n; ++r) v += at(A, lda, r, i) * at(A, lda, r, j);
            tri[k++] = v;
        }
    if (packed)
        for (Int l = 0; l < k; ++l) packed[l] = tri[l];
    give(ctx, "drec", mark);
}

}  // namespace norvatek::mixedfit
