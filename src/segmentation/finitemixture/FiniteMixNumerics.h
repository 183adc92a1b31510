#pragma once
// The finite-mixture engine's own numeric routines: its uniform draw (the platform generator, seeded
// from the run's three seeds, so that a run repeats exactly), and the two solvers of the degrees-of-
// freedom step of t mixtures: the BFGS quasi-Newton minimiser and Broyden's method for systems of
// equations (Dennis and Schnabel, 1983), with the numerical library's backtracking line search
// (numerics/LineSearch.h). Failures raise NumericsError (a std::runtime_error) with the solvers' fixed
// texts.

#include <cstdint>
#include <functional>

#include "numerics/NumVector.h"
#include "numerics/zoridMatrix.h"

namespace norvatek::fm {

// Seeds the platform generator from three seeds; the same three give the same draws.
void seedUniform(long seedX, long seedY, long seedZ);
// A uniform draw strictly inside (0, 1).
double uniform();

using Function = std::function<double(const NumVector<double>& x)>;
using VectorFunction = std::function<NumVector<double>(const NumVector<double>& x)>;

// The forward-difference gradient of f at x, fx = f(x) (steps 1e-8 |x_j|, or 1e-8).
NumVector<double> forwardGradient(const Function& f, NumVector<double> x, double fx);
// The forward-difference Jacobian of F at x, fx = F(x).
zoridMatrix<double> forwardJacobian(const VectorFunction& F, NumVector<double> x,
                                    const NumVector<double>& fx);

// Minimises func from p (replaced by the minimum); fret the minimum value; iterations the count used.
void dfpmin(NumVector<double>& p, double gtol, int& iterations, double& fret, const Function& func);

// Solves F(x) = 0 from x (replaced by the root); check is set when it ended at a local minimum of |F|^2.
void broydn(NumVector<double>& x, bool& check, const VectorFunction& F);

}  // namespace norvatek::fm
