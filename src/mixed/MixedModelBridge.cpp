#include "mixed/MixedModelBridge.h"

#include <fmt/printf.h>

#include <cmath>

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
    std::vector<double> varb(static_cast<std::size_t>(q * q), 0.0);
    if (call.sjob != 0) {
        for (Int j = 0; j < q; ++j)
            for (Int i = 0; i < q; ++i)
                varb[static_cast<std::size_t>(i + j * q)] = call.varb ? call.varb->get(i, j) : 0.0;
        writeStartingValues(call, varb, output);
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
