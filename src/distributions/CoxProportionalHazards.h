#pragma once
// Cox proportional-hazards model fitted by Newton-Raphson on the partial likelihood, with Breslow's
// handling of tied event times, case weights, offsets and strata (Cox 1972; Breslow 1974). It completes
// the survival family of this library and is solved with the generalised Cholesky routines.
//
// Observations are ordered by stratum and, within a stratum, by ascending time; endMark[i] = 1 marks the
// last observation of a stratum (as for the survival-curve comparison).

#include <span>
#include <vector>

#include "numerics/zoridMatrix.h"

namespace norvatek {

struct CoxFitResult {
    long iterations = 0;        // Newton steps taken
    std::vector<double> means;  // covariate means; the covariates are centred on them
    std::vector<double> score;  // score vector at the last evaluation
    zoridMatrix<double> imat;   // information matrix, inverted once converged (the variance of beta)
    double loglikStart = 0.0;   // log partial likelihood at the starting beta
    double loglikEnd = 0.0;     // ... at the returned beta
    double sctest = 0.0;        // score test at the starting beta
    long flag = 0;              // 1000 at the iteration limit, else the signed rank of the last solve
};

// covar: n x nvar, centred in place. offset and weights: n values each (empty = 0 and 1). beta: starting
// values in, estimates out. Converged when an accepted step changes the log-likelihood by a relative
// amount of at most eps; a step that lowers it is halved towards the previous beta.
CoxFitResult cox_fit_newton(long maxiter, std::span<const double> time, std::span<const long> status,
                            zoridMatrix<double>& covar, std::span<const double> offset,
                            std::span<const double> weights, std::span<const long> endMark, double eps,
                            double tolerChol, std::vector<double>& beta);

}  // namespace norvatek
