#pragma once
// Maximisers of a smooth objective (a log-likelihood) over a vector of real parameters, for the
// econometric estimators:
//   - newton_raphson_max: a globally convergent Newton search for a root of the gradient (Broyden's method
//     with a backtracking line search: the Jacobian by forward differences at each restart, rank-one
//     updates of its QR factors in between);
//   - BFGS_max: quasi-Newton minimisation of the negated objective with the BFGS update of the inverse
//     Hessian and the same line search.
// Both follow Dennis and Schnabel, Numerical Methods for Unconstrained Optimization and Nonlinear
// Equations (1983), ch. 6 and 8.
//
// The objective and its gradient stay with the caller as function objects (capturing whatever model data
// they need); nothing is kept between calls, so maximisers may run on several threads at once.
//
// A failed evaluation (the objective returns NA, infinity or NaN) counts as infinitely bad: the line search
// backtracks from it and never accepts such a point.
//
// Failures throw NumericsError with one of the texts of matrix/Messages.h (singular Jacobian or update,
// too many iterations, no descent direction); params are then left as they were.

#include <functional>
#include <vector>

namespace norvatek {

// The objective at params (npar values).
using MaximiserObjective = std::function<double(const std::vector<double>& params)>;
// grad (npar entries on entry, values without meaning) <- the partial derivatives of the objective at
// params. It also receives npar and the objective, for gradients by differences.
using MaximiserGradient = std::function<void(const std::vector<double>& params, std::vector<double>& grad, long npar,
                                             const MaximiserObjective& func)>;

// Returns 0 when the gradient vanished (params <- the solution) and 1 when the line search could make no
// progress (params keep their starting values). check is not used.
long newton_raphson_max(std::vector<double>& params, long npar, bool check, const MaximiserObjective& func,
                        const MaximiserGradient& gradfunc);

// Returns 0; params <- the final point. check is not used.
long BFGS_max(std::vector<double>& params, long npar, bool check, const MaximiserObjective& func,
              const MaximiserGradient& gradfunc);

}  // namespace norvatek
