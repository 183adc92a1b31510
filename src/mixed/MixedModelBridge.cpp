#include "mixed/MixedModelBridge.h"

#include <fmt/printf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mixed/Messages.h"
#include "mixed/MixedFit.h"
#include "mixed/MixedReport.h"
#include "numerics/FitLib.h"

namespace norvatek {

namespace {

constexpr const char* kRule52 = "====================================================\n\n";

// The fit's code when Newton-Raphson reached its iteration limit (with or without a positive definite
// Hessian): the estimates exist but did not converge.
bool iterationLimit(std::int64_t info) { return info == 13002 || info == 13003; }

void writeStartingValues(const MixedModelCall& call, const std::vector<double>& varb, std::string& out) {
    out += "Starting Values of variance of random effects and sigma squared\n";
    out += "===============================================================\n";
    out += "Starting Values of variance of random effects:\n";
    for (std::int64_t i = 0; i < call.q; ++i) {
        out += fmt::sprintf("%f ", varb[static_cast<std::size_t>(i)]);
        for (std::int64_t j = 1; j < call.q; ++j) out += fmt::sprintf("% f", varb[static_cast<std::size_t>(i + j * call.q)]);
        out += "\n";
    }
    out += fmt::sprintf("Starting Values of sigma square: %f\n", call.sigsqr);
}

// A change of origin of the columns of one block of the design (Z or X) that holds a constant column: every
// other column j is counted from its mean, column j - s_j * the constant column with s_j = mean_j / the
// constant's value. The block becomes B T, T = I - sum_j s_j e_k e_j^T (k the constant column), and the model
// stays the same: its coefficients (and random effects) are T times those of the new block, the covariance
// of the random effects T D' T^T, and the likelihood is unchanged (det T = 1). The fit runs on the columns
// so counted, whatever origin the data has: a random slope on a calendar year beside a random intercept
// makes the intercept's variance and its covariance with the slope grow with the year's square, and the
// Hessian of Newton-Raphson in those parameters loses every digit to it, while counted from the year's mean
// the same model is as well posed as its data.
struct Origins {
    long constant = -1;         // the block's constant column (from 0), or none
    std::vector<double> shift;  // s_j, 0 for the constant column

    // Finds the constant column of the n x cols block at `block` (column-major, leading dimension n) and
    // counts the other columns from their means in place.
    static Origins of(double* block, long n, long cols) {
        Origins o;
        o.shift.assign(static_cast<std::size_t>(cols), 0.0);
        for (long j = 0; j < cols && o.constant < 0 && n > 0; ++j) {
            const double* c = block + j * n;
            if (c[0] != 0.0 && std::all_of(c, c + n, [&](double v) { return v == c[0]; })) o.constant = j;
        }
        if (o.constant < 0) return o;
        const double value = block[o.constant * n];
        for (long j = 0; j < cols; ++j) {
            if (j == o.constant) continue;
            double* c = block + j * n;
            double mean = 0.0;
            for (long i = 0; i < n; ++i) mean += (c[i] - mean) / static_cast<double>(i + 1);
            for (long i = 0; i < n; ++i) c[i] -= mean;
            o.shift[static_cast<std::size_t>(j)] = mean / value;
        }
        return o;
    }
    double s(long j) const { return shift[static_cast<std::size_t>(j)]; }
    // v := T v (toData) or T^-1 v, for the coefficients v of the block (stride apart).
    void coefficients(double* v, bool toData, long stride = 1) const {
        if (constant < 0) return;
        double sum = 0.0;
        for (long j = 0; j < static_cast<long>(shift.size()); ++j) sum += s(j) * v[j * stride];
        v[constant * stride] += toData ? -sum : sum;
    }
    // The symmetric cols x cols matrix A (leading dimension ld) := T A T^T (toData) or T^-1 A T^-T.
    void covariance(double* A, long ld, bool toData) const {
        const long cols = static_cast<long>(shift.size());
        for (long j = 0; j < cols; ++j) coefficients(A + j * ld, toData);  // T A: each column
        for (long i = 0; i < cols; ++i) coefficients(A + i, toData, ld);   // (T A) T^T: each row
    }
};

// A covariance held as in the summaries of the fit (variances on the diagonal, covariances above it,
// correlations below) taken to the columns' own origins: the covariance above, the correlations below
// recomputed (0 where a variance is 0, which the summaries have already said).
void covarianceToData(const Origins& o, double* A, long ld, long n) {
    if (o.constant < 0) return;
    for (long j = 0; j < n; ++j)
        for (long i = j + 1; i < n; ++i) A[i + j * ld] = A[j + i * ld];
    o.covariance(A, ld, true);
    for (long j = 0; j < n; ++j)
        for (long i = j + 1; i < n; ++i) {
            const double v = A[i + i * ld] * A[j + j * ld];
            A[i + j * ld] = v > 0.0 ? A[j + i * ld] / std::sqrt(v) : 0.0;
        }
}

// The upper triangular factor R of the fixed effects' weighted design taken to the columns' own origins:
// R' T^-1 (the design X' = X T has X'^T V^-1 X' = R'^T R') brought back to triangular form by Givens
// rotations, so that R^T R = X^T V^-1 X.
void factorToData(const Origins& o, double* R, long p) {
    if (o.constant < 0) return;
    for (long j = 0; j < p; ++j)
        if (j != o.constant)
            for (long i = 0; i < p; ++i) R[i + j * p] += o.s(j) * R[i + o.constant * p];
    for (long j = 0; j < p; ++j)
        for (long i = p - 1; i > j; --i) {
            const double a = R[(i - 1) + j * p], b = R[i + j * p];
            if (b == 0.0) continue;
            const double r = std::hypot(a, b), c = a / r, sn = b / r;
            for (long k = j; k < p; ++k) {
                const double u = R[(i - 1) + k * p], v = R[i + k * p];
                R[(i - 1) + k * p] = c * u + sn * v;
                R[i + k * p] = -sn * u + c * v;
            }
            R[i + j * p] = 0.0;
        }
}

}  // namespace

std::int64_t linearMixedRegression(MixedModelCall& call, const std::string& response,
                                   const std::vector<std::string>& fixed, const std::vector<std::string>& random,
                                   std::int64_t trace, const std::vector<std::string>& xRay, std::string& output,
                                   std::ostream* traceStream) {
    using mixedfit::Int;
    FitLib context;
    context.fixedLabels = fixed;
    context.randomLabels = random;
    context.responseName = response;
    const Int p = call.p, q = call.q, nobs = call.nobs, cols = p + q;

    std::vector<double> zx(static_cast<std::size_t>(nobs * cols)), y(static_cast<std::size_t>(nobs));
    for (Int j = 0; j < cols; ++j)
        for (Int i = 0; i < nobs; ++i) zx[static_cast<std::size_t>(i + j * nobs)] = call.ZX.get(i, j);
    for (Int i = 0; i < nobs; ++i) y[static_cast<std::size_t>(i)] = call.Y.get(i, 0);
    const Origins randomOrigins = Origins::of(zx.data(), nobs, q);
    const Origins fixedOrigins = Origins::of(zx.data() + q * nobs, nobs, p);
    std::vector<double> varb(static_cast<std::size_t>(q * q), 0.0);
    if (call.sjob != 0) {
        for (Int j = 0; j < q; ++j)
            for (Int i = 0; i < q; ++i)
                varb[static_cast<std::size_t>(i + j * q)] = call.varb ? call.varb->get(i, j) : 0.0;
        writeStartingValues(call, varb, output);
        randomOrigins.covariance(varb.data(), q, false);
    }
    output += kRule52;
    std::vector<Int> nvec(static_cast<std::size_t>(call.m));
    for (Int i = 0; i < call.m; ++i) nvec[static_cast<std::size_t>(i)] = static_cast<Int>(call.nvec[static_cast<std::size_t>(i)]);

    const auto size = [](Int n) { return static_cast<std::size_t>(n); };
    call.beta.resize(size(p));
    call.bmat.resize(size(q * call.m));
    call.hess.resize(size(call.ncol * call.ncol));
    call.gmat.resize(size(p * p));

    mixedfit::MixedFitContext ctx;
    ctx.out = traceStream;
    mixedfit::dmix(ctx, zx.data(), y.data(), p, q, call.m, nvec.data(), nobs, call.ncol, call.maxit, call.nem,
                   varb.data(), call.sigsqr, call.beta.data(), call.bmat.data(), call.lglik, call.crit,
                   call.hess.data(), call.gmat.data(), call.niter, call.nr, call.betaj, call.bjob, call.rml, call.sjob,
                   trace, call.info);
    if (call.info != 0) {
        // Without converged estimates there is nothing to report: varb still holds the relative factor.
        output += fmt::sprintf(mixedmsg::kFitStopped, static_cast<long>(call.info));
        if (iterationLimit(call.info)) output += mixedmsg::kNotConverged;
        if (ctx.stopped) output += mixedmsg::kStoppedByUser;
        output += ctx.messages;
        return call.info;
    }

    // The estimates in the columns' own origins. The Hessian stays that of the parameters of the fit.
    fixedOrigins.coefficients(call.beta.data(), true);
    for (Int i = 0; i < call.m; ++i) randomOrigins.coefficients(call.bmat.data() + i * q, true);
    randomOrigins.covariance(varb.data(), q, true);
    call.D = varb;
    const Int npar = p + q * (q + 1) / 2;
    // Without iterations there is no Hessian: the report is that of the starting values.
    const Int nr = call.maxit == 0 ? 0 : call.nr;
    if (call.maxit == 0) output += mixedmsg::kStartingValuesOnly;
    call.converged = call.maxit == 0 || nr != 0 || ctx.emConverged;
    if (!call.converged)
        output += std::isnan(ctx.emChange)
                      ? fmt::sprintf(mixedmsg::kEmNoUpdate, static_cast<long>(call.maxit))
                      : fmt::sprintf(mixedmsg::kEmNotConverged, static_cast<long>(call.maxit), ctx.emChange,
                                     mixedfit::kEmCriterion);
    std::vector<double> pmat(size(p * p)), hinv(size(npar * npar));
    mixedfit::final_estimates(ctx, call.gmat.data(), p, call.hess.data(), npar, p, q, varb.data(), q, call.sigsqr,
                              hinv.data(), npar, pmat.data(), p, nr, call.info);
    if (call.info != 0) {
        output += fmt::sprintf(mixedmsg::kFitStopped, static_cast<long>(call.info));
        output += ctx.messages;
        return call.info;
    }
    covarianceToData(fixedOrigins, pmat.data(), p, p);
    if (nr != 0) covarianceToData(fixedOrigins, hinv.data(), npar, p);  // its block of the fixed effects
    factorToData(fixedOrigins, call.gmat.data(), p);
    mixedfit::final_report(context, q, p, call.m, call.ncol, varb.data(), call.sigsqr, call.beta.data(),
                           call.bmat.data(), hinv.data(), pmat.data(), nr, xRay, output);
    // No likelihood is computed at the start: no criteria from a value that was never there.
    if (call.maxit != 0) output += informationCriteria(p, nobs, call.lglik);
    return 0;
}

std::string informationCriteria(std::int64_t p, std::int64_t nobs, double lglik) {
    std::string out = kRule52;
    out += fmt::sprintf("LogLikelihood: \t %f \n", lglik);
    out += fmt::sprintf("BIC: \t %f \n", static_cast<double>(p) * std::log(static_cast<double>(nobs)) - 2.0 * lglik);
    out += fmt::sprintf("AIC: \t %f \n", 2.0 * static_cast<double>(p) - 2.0 * lglik);
    out += kRule52;
    return out;
}

}  // namespace norvatek
