#pragma once
// The text reports of a mixed-effects fit: the final parameter estimates with z-values and standard
// errors, the random-effects covariance, the residual variance, the conditional covariance of the fixed
// effects, the inverse Hessian after Newton-Raphson and the estimated random effects of every individual.
// Matrices are column-major (element (i, j) at i + j ld, counting from 0); correlations stand below the
// diagonal, covariances above. The names come from the fit's context.

#include <cstdint>
#include <string>
#include <vector>

#include "numerics/FitLib.h"

namespace norvatek::mixedfit {

using Int = std::int64_t;

// The report into `output`: q random effects, p fixed effects, m individuals (labels in fit order), hinv
// with leading dimension ncol (read only when nr != 0). A fixed effect's z-value is beta / se whenever its
// variance is positive, for any number of fixed effects.
void final_report(const FitLib& context, Int q, Int p, Int m, Int ncol, const double* varb, double sigsqr,
                  const double* beta, const double* bmat, const double* hinv, const double* pmat, Int nr,
                  const std::vector<std::string>& labels, std::string& output);

// The numbered layout, into the context's output: every individual by number with v(i) and the pair
// (a_i, c_i) of `pairs` (2 m entries) beside its random effects.
void final_report_numbered(FitLib& context, Int q, Int p, Int m, Int ncol, const double* varb, double sigsqr,
                           const double* beta, const double* bmat, const double* hinv, const double* pmat, Int nr,
                           const double* v, const double* pairs);

}  // namespace norvatek::mixedfit
