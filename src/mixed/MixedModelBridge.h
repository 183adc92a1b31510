#pragma once
// From matrices and lists to the mixed-effects fitter and back to text: the bridge copies the design and
// the response into column-major arrays, runs the fit, computes the final summaries and writes the results
// report, the log likelihood and the information criteria into the output text. A fit that stops with a
// code writes the code and the fitter's messages instead of estimates it does not have.

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "matrix/Matrix.h"

namespace norvatek {

// One mixed-model fit: its data, its switches and the arrays the fit writes. ZX holds the q random-effect
// columns followed by the p fixed-effect columns; the rows of each individual are consecutive, the
// individuals in the order of nvec.
struct MixedModelCall {
    Matrix ZX, Y;
    std::int64_t p = 0, q = 0, m = 0;
    std::vector<double> nvec;
    std::int64_t nobs = 0, ncol = 0, maxit = 0, nem = 0;
    std::optional<Matrix> varb;  // starting D (read when sjob != 0)
    double sigsqr = 0.0;
    // p, q m, ncol^2, p^2. hess is the Hessian in the parameters the fit ran on: those of the design with
    // its columns counted from their means where its block holds a constant column (the bridge fits so, and
    // gives beta, bmat, gmat and D in the columns' own origins).
    std::vector<double> beta, bmat, hess, gmat;
    std::vector<double> D;                       // the estimate of D (q x q by columns) after a fit
    double lglik = 0.0, crit = 0.0;
    std::int64_t niter = 0, nr = 0, betaj = 1, bjob = 1, rml = 0, sjob = 0, info = 0;
    // False after EM alone ran its iterations while its last one still changed the estimates by more than
    // its criterion (the report says so above the estimates).
    bool converged = true;
    // Fixed effects of the request left out of X as exactly collinear with the ones before them.
    std::vector<std::string> omitted;
    // Random effects left out of Z likewise (a column of zeros, a constant beside the intercept, hours
    // beside days): their variances would be arbitrary.
    std::vector<std::string> omittedRandom;
};

// The bridge: runs the fit of `call` with the names for the report and appends to `output`. trace is the
// fitter's trace level; its lines go to traceStream (none when null). Returns the fitter's code (0 when
// the fit and its summaries succeeded).
std::int64_t linearMixedRegression(MixedModelCall& call, const std::string& response,
                                   const std::vector<std::string>& fixed, const std::vector<std::string>& random,
                                   std::int64_t trace, const std::vector<std::string>& xRay, std::string& output,
                                   std::ostream* traceStream = nullptr);

// The closing lines of a report: the log likelihood, BIC = p ln(nobs) - 2 lglik and AIC = 2 p - 2 lglik,
// p the number of fixed effects.
std::string informationCriteria(std::int64_t p, std::int64_t nobs, double lglik);

// A modelling entry that takes anything and does nothing.
template <typename... Args>
std::int64_t dizoModelling(const Args&...) {
    return 0;
}

}  // namespace norvatek
