/*
 * Minimises a smooth function whose variables may have lower and upper bounds, using a
 * quasi-Newton method with a working set of variables held on their bounds. findArgmin keeps a
 * factored curvature estimate L D L', asks lnsrch for a step along the current direction, updates
 * the factors from the change in gradient and solves two triangular systems for the next
 * direction. lnsrch fixes variables that reach a bound; findArgmin frees them again when their
 * multipliers show that moving inward lowers the function. The two share m_f, m_Slope and
 * m_IsZeroStep, so a search must directly precede the code that reads them.
 */
#include "classifiers/regression/Optimization.h"

#include "data/core/Utilities.h"
#include "platform/Alert.h"
#include "platform/Log.h"
#include "platform/StatusLine.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/Index.h"

namespace norvatek {

namespace {

constexpr const char* kOptimizationError = "Optimization Error";
constexpr const char* kNaNObjective = "Objective function value is NaN! - Review your model settings or the data";

std::string num(double value) {
    return Utilities::doubleToString(value, 10, 7);
}

// NaN is the one value that differs from itself.
bool isNaN(double value) {
    return value != value;
}

}  // namespace

OptimizationError::OptimizationError() : NamedDataError(kOptimizationError, kNaNObjective) {}

// Finds the machine precision by halving until adding e to 1 no longer changes it, then steps back
// once. In IEEE double arithmetic this gives 2^-52, about 2.2e-16, and m_Zero becomes about
// 1.5e-8, the general threshold for treating a quantity as zero.
Optimization::Optimization() {
    double e = 1.0;
    while (1.0 + e > 1.0) e /= 2.0;
    m_Epsilon = e * 2.0;
    m_Zero = std::sqrt(m_Epsilon);
}

// The default is NaN, which objective turns into an OptimizationError, so a problem that supplies
// no function fails at the first evaluation.
double Optimization::objectiveFunction(const std::vector<double>& /*x*/) {
    return std::numeric_limits<double>::quiet_NaN();
}

// findArgmin reads one entry per variable, so a problem with variables has to supply its own
// gradient of that length.
std::vector<double> Optimization::evaluateGradient(const std::vector<double>& /*x*/) {
    return {};
}

// Having no Hessian is allowed: the release test in findArgmin then works from the gradient alone
// and uses an extra rule to stop.
std::optional<std::vector<double>> Optimization::evaluateHessian(const std::vector<double>& /*x*/, long /*index*/) {
    return std::nullopt;
}

// Infinity is passed on, because lnsrch answers it by halving the step; NaN gives no such
// direction to go and ends the run.
double Optimization::objective(const std::vector<double>& x) {
    const double f = objectiveFunction(x);
    if (isNaN(f)) throw OptimizationError();
    return f;
}

void Optimization::debug(const std::string& text) const {
    if (m_Debug) platform::logMessage(platform::LogLevel::Info, text);
}

// ---- Triangular solves and the factor update --------------------------------------------------------------

std::vector<double> Optimization::solveTriangle(const std::vector<double>& T, long n, const std::vector<double>& b,
                                                bool isLower, const std::vector<bool>* isFixed) {
    // T is stored row by row as a lower triangle, and both cases read that same storage: the first
    // solves T y = b forwards, the second T' y = b backwards. With rows (2,0) and (1,4), b =
    // (4,10) gives (2,2) in the first case, and b = (4,8) gives (1,2) in the second. Fixed
    // variables keep the value 0 and so drop out of the sums; the diagonal of the free ones must
    // not be 0.
    std::vector<double> y(at(n), 0.0);
    const auto fixed = [isFixed](long i) { return isFixed && (*isFixed)[at(i)]; };
    if (isLower) {
        for (long i = 0; i < n; ++i) {
            if (fixed(i)) continue;
            double s = b[at(i)];
            for (long j = 0; j < i; ++j) s -= T[at(i * n + j)] * y[at(j)];
            y[at(i)] = s / T[at(i * n + i)];
        }
    } else {
        for (long i = n - 1; i >= 0; --i) {
            if (fixed(i)) continue;
            double s = b[at(i)];
            for (long j = i + 1; j < n; ++j) s -= T[at(j * n + i)] * y[at(j)];
            y[at(i)] = s / T[at(i * n + i)];
        }
    }
    return y;
}

void Optimization::updateCholeskyFactor(std::vector<double>& L, std::vector<double>& D, const std::vector<double>& v,
                                        double c, const std::vector<bool>& isFixed) const {
    // Changes L and D in place so that L D L' gains c v v' on the free variables, at quadratic
    // cost instead of a new factorisation. The two signs of c need different recurrences, since
    // subtracting can destroy positive definiteness.
    const long n = static_cast<long>(v.size());
    std::vector<double> w = v;
    for (long i = 0; i < n; ++i)
        if (isFixed[at(i)]) w[at(i)] = 0.0;
    const auto Lji = [&L, n](long j, long i) -> double& { return L[at(j * n + i)]; };
    if (c > 0.0) {
        for (long i = 0; i < n; ++i) {
            if (isFixed[at(i)]) continue;
            // Example: L the identity, D = (1,1), v = (1,1), c = 1. Column 0 gives D = 2, L(1,0) =
            // 0.5 and a remaining c of 0.5; column 1 gives D = 1.5. The product is then 2 on the
            // diagonal and 1 off it, as it should be.
            const double dPrime = D[at(i)] + c * w[at(i)] * w[at(i)];
            const double cNext = c * D[at(i)] / dPrime;
            D[at(i)] = dPrime;
            for (long j = i + 1; j < n; ++j) {
                if (isFixed[at(j)]) {
                    Lji(j, i) = 0.0;
                } else {
                    // w is reduced with the old entry of L before that entry is changed; swapping
                    // the two lines would give a wrong factor.
                    w[at(j)] -= w[at(i)] * Lji(j, i);
                    Lji(j, i) += c * w[at(i)] / dPrime * w[at(j)];
                }
            }
            c = cNext;
        }
        return;
    }
    const std::vector<double> p = solveTriangle(L, n, v, true, &isFixed);
    double t = 0.0;
    for (long i = 0; i < n; ++i)
        if (!isFixed[at(i)]) t += p[at(i)] * p[at(i)] / D[at(i)];
    // The square root is clamped because rounding can push 1 + c t slightly below zero when the
    // subtraction nearly makes the matrix singular.
    double sigma = c / (std::sqrt(std::max(0.0, t * c + 1.0)) + 1.0);
    double s = c;
    for (long i = 0; i < n; ++i) {
        if (isFixed[at(i)]) continue;
        const double d = D[at(i)];
        const double K = p[at(i)] * p[at(i)] / d;
        // t now holds the part of the sum that belongs to later variables; the clamp removes a
        // negative remainder left by rounding.
        t = std::max(0.0, t - K);
        double lambda = sigma * sigma * K * t;
        // The floor keeps theta, and with it the new diagonal entry, above zero for all but the
        // last variable, whose remainder t is nothing but rounding.
        if (i < n - 1) lambda = std::max(lambda, m_Zero);
        const double N = sigma * K + 1.0;
        const double theta = N * N + lambda;
        // For one variable with D = 4, v = 2 and c = -0.5, theta comes to 0.5 and D to 2, which
        // equals 4 - 0.5 * 4.
        D[at(i)] = d * theta;
        if (isNaN(D[at(i)])) {
            platform::alert(kOptimizationError,
                            platform::stringWithFormat("d[%ld] is NaN! P=%@,d=%f,t=%f,p=%f,sigma=%lf,scalar=%lf", i,
                                                       fmt::format("{:f}", p[at(i)]), d, t, p[at(i)], sigma, s));
            return;
        }
        const double rho = std::sqrt(theta);
        const double sigmaNext = (rho + 1.0) / ((N + rho) * rho) * sigma;
        if (i < n - 1 && (isNaN(sigmaNext) || std::isinf(sigmaNext))) {
            platform::alert(kOptimizationError,
                            platform::stringWithFormat(
                                "sigma NaN/Inf! rho=%lf,theta=%f,P[%ld]=%@,p=%lf, d=%lf, t=%lf, oldsigma=", rho, theta, i,
                                fmt::format("{:f}", p[at(i)]), p[at(i)], d, t));
            return;
        }
        for (long j = i + 1; j < n; ++j) {
            if (isFixed[at(j)]) {
                Lji(j, i) = 0.0;
            } else {
                w[at(j)] -= p[at(i)] * Lji(j, i);
                Lji(j, i) += s * p[at(i)] / (d * theta) * w[at(j)];
            }
        }
        s /= theta;
        sigma = sigmaNext;
    }
}

// ---- The minimiser ------------------------------------------------------------------------------------------

std::optional<std::vector<double>> Optimization::findArgmin(const std::vector<double>& initial, const Matrix& constraints) {
    const long n = static_cast<long>(initial.size());
    std::vector<double> x = initial;
    std::vector<bool> isFixed(at(n), false);
    // Bounds that can still limit a step: row 0 lower, row 1 upper. NaN means there is nothing to
    // hit, either because the variable has no such bound or because it already sits on it.
    Matrix nwsBounds(2, n, std::numeric_limits<double>::quiet_NaN());
    for (long i = 0; i < n; ++i) {
        nwsBounds.set(0, i, constraints.get(0, i));
        nwsBounds.set(1, i, constraints.get(1, i));
    }
    std::vector<long> wsBdsIndx;
    // Starting from the identity makes the first direction plain steepest descent.
    std::vector<double> L(at(n * n), 0.0);
    for (long i = 0; i < n; ++i) L[at(i * n + i)] = 1.0;
    std::vector<double> D(at(n), 1.0);
    std::optional<std::vector<long>> lastRelease;

    m_f = objective(x);
    std::vector<double> g = evaluateGradient(x);
    std::vector<double> direct(at(n));
    double sumG2 = 0.0;
    for (long i = 0; i < n; ++i) {
        direct[at(i)] = -g[at(i)];
        sumG2 += g[at(i)] * g[at(i)];
    }
    // The cap on step length is computed once, from the starting gradient, and serves the whole
    // run.
    const double stpmax = m_STPMX * std::max(std::sqrt(sumG2), static_cast<double>(n));

    m_Iterations = 0;
    for (std::int64_t k = 0; k < m_MAXITS; ++k) {
        m_Iterations = k + 1;
        if (platform::pollStopRequest()) throw platform::StopRequestedError();
        debug(platform::stringWithFormat("\nIteration # %ld:", static_cast<long>(k)));
        debug("Line search ...");
        const std::vector<double> xOld = x;
        const std::vector<double> gOld = g;
        // lnsrch sets this flag but does not reset it, so it has to be cleared before each call.
        m_IsZeroStep = false;
        auto next = lnsrch(xOld, g, direct, stpmax, isFixed, nwsBounds, wsBdsIndx);
        debug("Line search finished.");
        bool freed = false;
        if (m_IsZeroStep) {
            if (next) x = *next;
            // A zero step means that variables already at a bound were fixed without moving. Their
            // rows and columns are cleared so that no old curvature ties them to the free
            // variables.
            for (long index : wsBdsIndx) {
                for (long j = 0; j < n; ++j) {
                    L[at(index * n + j)] = 0.0;
                    L[at(j * n + index)] = 0.0;
                }
                D[at(index)] = 0.0;
            }
            g = evaluateGradient(x);
            // The round does not count towards the limit. This cannot go on forever, since each
            // zero step fixes at least one more variable.
            --k;
        } else {
            // An empty result means an uphill direction or an infeasible step length, after which
            // there is no point to go on from.
            if (!next) throw OptimizationError();
            x = *next;
            bool finished = false;
            double test = 0.0;
            std::vector<double> dx(at(n));
            for (long i = 0; i < n; ++i) {
                dx[at(i)] = x[at(i)] - xOld[at(i)];
                // Relative change for large values and absolute for small ones: a move of 1 at x =
                // 1000 counts as 0.001, a move of 0.001 at x = 0.1 also as 0.001.
                test = std::max(test, std::fabs(dx[at(i)]) / std::max(std::fabs(x[at(i)]), 1.0));
            }
            if (test < m_Zero) {
                debug(platform::stringWithFormat("\nDeltaX converge: %f", test));
                finished = true;
            }
            const std::vector<double> gNew = evaluateGradient(x);
            std::vector<double> dg(at(n), 0.0);
            double sFixed = 0.0;
            double sFree = 0.0;
            double sumDg2 = 0.0;
            double sumDx2 = 0.0;
            double test2 = 0.0;
            for (long i = 0; i < n; ++i) {
                // Variables fixed by the search just made still contribute to the convergence test
                // through sFixed, but stay out of dg and sFree, which feed the update of the free
                // block.
                if (isFixed[at(i)]) {
                    sFixed += (gNew[at(i)] - gOld[at(i)]) * dx[at(i)];
                } else {
                    dg[at(i)] = gNew[at(i)] - gOld[at(i)];
                    sFree += dg[at(i)] * dx[at(i)];
                    sumDg2 += dg[at(i)] * dg[at(i)];
                    sumDx2 += dx[at(i)] * dx[at(i)];
                }
                test2 = std::max(test2, std::fabs(gNew[at(i)]) * std::max(std::fabs(direct[at(i)]), 1.0) /
                                            std::max(std::fabs(m_f), 1.0));
            }
            if (test2 < m_Zero) {
                debug(platform::stringWithFormat("Gradient converge: %f", test2));
                finished = true;
            }
            debug(platform::stringWithFormat("dg'*dx=%f", sFixed + sFree));
            if (std::fabs(sFixed + sFree) < m_Zero) finished = true;

            if (finished) {
                debug("Test any release possible ...");
                std::vector<long> release;
                // Walks backwards so that erasing an entry does not shift those still to be
                // visited. With no fixed variables the loop does nothing and the run ends at once.
                for (long entry = static_cast<long>(wsBdsIndx.size()) - 1; entry >= 0; --entry) {
                    const long m = wsBdsIndx[at(entry)];
                    const auto hessian = evaluateHessian(x, m);
                    double deltaL = 0.0;
                    if (hessian && !hessian->empty())
                        for (long i = 0; i < n; ++i)
                            if (!isFixed[at(i)]) deltaL += (*hessian)[at(i)] * direct[at(i)];
                    double L1 = 0.0;
                    // The multiplier is the change of the function on moving inward. At a lower
                    // bound with gradient -2 it is -2, so raising x pays and the variable is a
                    // candidate for release; with gradient 3 it stays fixed.
                    if (x[at(m)] >= constraints.get(1, m)) {
                        L1 = -gNew[at(m)];
                    } else if (constraints.get(0, m) >= x[at(m)]) {
                        L1 = gNew[at(m)];
                    } else {
                        platform::logMessage(platform::LogLevel::Warning,
                                             platform::stringWithFormat(
                                                 "x[%ld] not fixed on the bounds where it should have been!", m));
                    }
                    const double L2 = L1 + deltaL;
                    debug(platform::stringWithFormat("Variable %ld: Lagrangian=%f|%f", m, L1, L2));
                    // The second-order estimate must agree in sign with the first and differ
                    // little from it, so a doubtful multiplier does not free a variable. Without a
                    // Hessian both are equal and the test comes down to a negative L1.
                    if (L2 < 0.0 && L1 * L2 > 0.0 && std::min(std::fabs(L1), std::fabs(L2)) > 2.0 * std::fabs(deltaL)) {
                        release.push_back(m);
                        wsBdsIndx.erase(wsBdsIndx.begin() + entry);
                        finished = false;
                    }
                    // Without second-order information, freeing the same variables as in the last
                    // release round is taken as going in circles, and the current point is
                    // accepted.
                    if ((!hessian || hessian->empty()) && lastRelease && release == *lastRelease) finished = true;
                }
                if (finished) {
                    debug("Minimum found.");
                    // Evaluated again so that m_f belongs to the point returned.
                    m_f = objective(x);
                    return x;
                }
                for (long m : release) {
                    isFixed[at(m)] = false;
                    // Gives back the bound that was blanked when the variable was fixed, so that
                    // the next search respects it again.
                    if (constraints.get(0, m) >= x[at(m)]) {
                        nwsBounds.set(0, m, constraints.get(0, m));
                        debug(platform::stringWithFormat("Free variable %ld from bound %f", m, constraints.get(0, m)));
                    } else {
                        nwsBounds.set(1, m, constraints.get(1, m));
                        debug(platform::stringWithFormat("Free variable %ld from bound %f", m, constraints.get(1, m)));
                    }
                    // The cleared row gets a unit diagonal, as at the start; a zero there would
                    // divide by zero in the next solve.
                    L[at(m * n + m)] = 1.0;
                    D[at(m)] = 1.0;
                }
                freed = !release.empty();
                lastRelease = release;
            }
            // The update keeps the matrix positive definite only if the gradient grew along the
            // step, so a small or negative product leaves the factors as they are.
            if (std::max(m_Zero, m_Zero * std::sqrt(sumDg2) * std::sqrt(sumDx2)) > sFree) {
                debug("dg'*dx negative!");
            } else if (!freed) {
                // The BFGS update as two rank-one changes: the new curvature is added first, then
                // the old curvature along the step is removed. The second factor is negative
                // because m_Slope is, and it can stand in for the usual matrix product since the
                // direction was solved from the old gradient. Adding first keeps the intermediate
                // matrix well away from singular.
                updateCholeskyFactor(L, D, dg, 1.0 / sFree, isFixed);
                updateCholeskyFactor(L, D, gOld, 1.0 / m_Slope, isFixed);
            }
            g = gNew;
        }

        // New direction from L D L' direct = -g on the free variables.
        std::vector<double> b(at(n), 0.0);
        for (long i = 0; i < n; ++i)
            if (!isFixed[at(i)]) b[at(i)] = -g[at(i)];
        // Scales the columns of L by D so that the first solve covers L D and the second L'; fixed
        // variables stay at zero in both, which gives them a zero direction.
        std::vector<double> LD(at(n * n), 0.0);
        for (long i = 0; i < n; ++i) {
            if (isFixed[at(i)]) continue;
            for (long j = i; j < n; ++j)
                if (!isFixed[at(j)]) LD[at(j * n + i)] = L[at(j * n + i)] * D[at(i)];
        }
        const std::vector<double> y = solveTriangle(LD, n, b, true, &isFixed);
        for (long i = 0; i < n; ++i)
            if (isNaN(y[at(i)]))
                platform::logMessage(platform::LogLevel::Warning,
                                     platform::stringWithFormat("L*direct[%ld] is NaN!|-g=%@|%@|diag=%@", i,
                                                                fmt::format("{:f}", b[at(i)]), isFixed[at(i)] ? "YES" : "NO",
                                                                fmt::format("{:f}", D[at(i)])));
        direct = solveTriangle(L, n, y, false, &isFixed);
        for (double d : direct)
            if (isNaN(d)) throw OptimizationError();
    }
    // Reaching the iteration limit is the one case with an empty result; the last point is kept in
    // m_X.
    debug("Cannot find minimum -- too many interations!");
    m_X = x;
    return std::nullopt;
}

// ---- The line search ------------------------------------------------------------------------------------------
// Not the unconstrained backtracking of numerics/LineSearch.h: this one keeps the free variables within their
// bounds (fixing one on the bound that limits the step), tests the curvature condition as well and may
// lengthen a step that meets only the sufficient decrease.

std::optional<std::vector<double>> Optimization::lnsrch(const std::vector<double>& xold, const std::vector<double>& gradient,
                                                        std::vector<double>& direct, double stpmax,
                                                        std::vector<bool>& isFixed, Matrix& nwsBounds,
                                                        std::vector<long>& wsBdsIndx) {
    const long n = static_cast<long>(xold.size());
    const double inf = std::numeric_limits<double>::infinity();
    const double fold = m_f;
    double alpha = inf;
    long limiting = -1;

    double sum = 0.0;
    for (long i = 0; i < n; ++i)
        if (!isFixed[at(i)]) sum += direct[at(i)] * direct[at(i)];
    sum = std::sqrt(sum);
    debug("fold:  " + num(fold) + "\nsum:  " + num(sum) + "\nstpmax:  " + num(stpmax));
    double lambdaMax;
    // The direction itself is shortened, in the caller's vector too, so that a step of 1 has
    // length stpmax. Otherwise lambdaMax tells how far the step may be lengthened: length 50 with
    // a cap of 200 allows a factor of 4.
    if (sum > stpmax) {
        for (long i = 0; i < n; ++i)
            if (!isFixed[at(i)]) direct[at(i)] *= stpmax / sum;
        lambdaMax = 1.0;
    } else {
        lambdaMax = stpmax / sum;
    }

    std::vector<double> x = xold;
    double slope = 0.0;
    for (long i = 0; i < n; ++i)
        if (!isFixed[at(i)]) slope += gradient[at(i)] * direct[at(i)];
    m_Slope = slope;
    debug("slope:  " + num(slope) + "\n");

    // Returning the unchanged point makes findArgmin see a zero move, which counts as converged
    // and starts its release test.
    if (std::fabs(slope) <= m_Zero) {
        debug("Gradient and direction orthogonal -- Min. found with current fixed variables (or all variables "
              "fixed). Try to release some variables now.");
        return x;
    }
    if (slope > m_Zero) {
        if (m_Debug)
            for (long i = 0; i < n; ++i)
                debug(platform::stringWithFormat("%ld: isFixed=%@, x=%@ ,grad=%@, direct=%@", i,
                                                 isFixed[at(i)] ? "YES" : "NO", num(x[at(i)]), num(gradient[at(i)]),
                                                 num(direct[at(i)])));
        platform::alert("Logistic Regression", "g'*p positive! -- Need to check the model");
        return std::nullopt;
    }

    double test = 0.0;
    for (long i = 0; i < n; ++i)
        if (!isFixed[at(i)]) test = std::max(test, std::fabs(direct[at(i)]) / std::max(std::fabs(x[at(i)]), 1.0));
    if (test <= m_Zero) {
        debug("Zero directions for all free variables -- Min. found with current fixed variables (or all variables "
              "fixed). Try to release some variables now.");
        return x;
    }

    const auto fix = [&](long i, int row) {
        // The bound has to be read before it is blanked. Setting the value exactly, not by a step,
        // lets the release test recognise the variable as being on its bound.
        x[at(i)] = nwsBounds.get(row, i);
        isFixed[at(i)] = true;
        nwsBounds.set(row, i, std::numeric_limits<double>::quiet_NaN());
        wsBdsIndx.push_back(i);
    };
    for (long i = 0; i < n; ++i) {
        if (isFixed[at(i)]) continue;
        const double p = direct[at(i)];
        const double lower = nwsBounds.get(0, i);
        const double upper = nwsBounds.get(1, i);
        if (p < -m_Epsilon && !isNaN(lower)) {
            // Step length at which the bound is hit: x = 2, lower bound 0 and direction -4 give
            // 0.5. The smallest of these over the free variables becomes alpha, the longest
            // feasible step.
            const double a = (lower - x[at(i)]) / p;
            if (a <= m_Zero) {
                debug(platform::stringWithFormat("Fix variable :%ld  to lower bound %f  from value %@", i, lower,
                                                 num(xold[at(i)])));
                fix(i, 0);
                // Zero blocks later variables from becoming the limiting one, while the loop goes
                // on and fixes the others that already sit on a bound.
                alpha = 0.0;
            } else if (a < alpha) {
                alpha = a;
                limiting = i;
            }
        } else if (p > m_Epsilon && !isNaN(upper)) {
            const double a = (upper - x[at(i)]) / p;
            if (a <= m_Zero) {
                fix(i, 1);
                alpha = 0.0;
            } else if (a < alpha) {
                alpha = a;
                limiting = i;
            }
        }
    }
    // The shortest step worth trying: below it the largest relative change of a variable would be
    // under m_TOLX.
    const double alamin = m_TOLX / test;
    debug("alamin:  " + num(alamin));
    debug("alpha:  " + num(alpha));
    if (alpha <= m_Zero) {
        m_IsZeroStep = true;
        debug("Alpha too small, try again");
        return x;
    }

    // The limiting variable goes onto the bound that limited the step once the step reaches it.
    const auto fixLimiting = [&](double step) {
        if (limiting < 0 || !(step >= alpha)) return;
        fix(limiting, direct[at(limiting)] > 0.0 ? 1 : 0);
        debug(platform::stringWithFormat("Fix variable %ld  to bound %@ from value %@", limiting, num(x[at(limiting)]),
                                         num(xold[at(limiting)])));
    };
    const auto moveTo = [&](double step) {
        // Starts from xold each time, so trial steps do not add up.
        for (long i = 0; i < n; ++i)
            if (!isFixed[at(i)]) x[at(i)] = xold[at(i)] + step * direct[at(i)];
    };
    const auto slopeAt = [&](const std::vector<double>& point) {
        const std::vector<double> gNew = evaluateGradient(point);
        double s = 0.0;
        for (long i = 0; i < n; ++i)
            if (!isFixed[at(i)]) s += gNew[at(i)] * direct[at(i)];
        return s;
    };

    const double lambda0 = std::min(1.0, alpha);
    double lambda = lambda0;
    double lambda2 = 0.0;
    double f2 = 0.0;
    double fFirst = fold;
    long counter = 0;
    while (true) {
        debug(platform::stringWithFormat("\nLine search iteration:  %ld", counter));
        moveTo(lambda);
        for (long i = 0; i < n; ++i) {
            if (isFixed[at(i)]) continue;
            const double lower = nwsBounds.get(0, i);
            const double upper = nwsBounds.get(1, i);
            // The step is feasible by construction, but rounding can carry a variable slightly
            // past its bound, where the function may not be defined.
            if (!isNaN(lower) && x[at(i)] < lower) x[at(i)] = lower;
            if (!isNaN(upper) && x[at(i)] > upper) x[at(i)] = upper;
        }
        m_f = objective(x);
        bool shrunk = false;
        while (std::isinf(m_f)) {
            shrunk = true;
            debug("Too large m_f.  You may shrink step by half.");
            lambda /= 2.0;
            if (lambda <= m_Epsilon) {
                debug("Wrong starting points, change them!");
                return x;
            }
            moveTo(lambda);
            m_f = objective(x);
        }
        // The full step gave infinity, so fFirst is set to infinity as well, which rules out
        // falling back to that step further down.
        if (shrunk) fFirst = inf;
        debug("obj. function:  " + num(m_f));
        debug("athreshold:  " + num(fold + m_ALF * lambda * slope));
        if (m_f <= fold + m_ALF * lambda * slope) break;
        if (lambda < alamin) {
            // The backtracking ran out, but the first full step did lower the function, just not
            // by enough: that step is taken. Otherwise the search returns to where it began.
            if (fold > fFirst) {
                moveTo(lambda0);
                debug(platform::stringWithFormat("No feasible lambda: still take alpha=%lf", lambda0));
                fixLimiting(lambda0);
                return x;
            }
            x = xold;
            m_f = fold;
            debug("Cannot find feasible lambda");
            return x;
        }
        double tmplam;
        if (counter == 0) {
            // Minimum of the parabola through the old value, the old slope and the new value. With
            // lambda = 1, slope -2 and a rise of 2 it is 1 / 4 = 0.25.
            tmplam = -0.5 * lambda * slope / ((m_f - fold) / lambda - slope);
            if (!std::isinf(fFirst)) fFirst = m_f;
        } else {
            // From the second reduction on there are two trial values, so a cubic is fitted and
            // its minimum used; when its leading coefficient is 0 it is a parabola, and the
            // simpler formula avoids dividing by zero.
            const double rhs1 = m_f - fold - lambda * slope;
            const double rhs2 = f2 - fold - lambda2 * slope;
            const double a = (rhs1 / (lambda * lambda) - rhs2 / (lambda2 * lambda2)) / (lambda - lambda2);
            const double b = (lambda * rhs2 / (lambda2 * lambda2) - lambda2 * rhs1 / (lambda * lambda)) / (lambda - lambda2);
            double disc = 0.0;
            if (a == 0.0) {
                tmplam = -slope / (2.0 * b);
            } else {
                // A negative value would mean a cubic without a minimum; it is replaced by 0.
                disc = std::max(0.0, b * b - 3.0 * a * slope);
                double t = std::sqrt(disc) - b;
                if (t >= 9.223372036854776e18) {
                    t = 9.223372036854776e18;
                    debug("-b+sqrt(disc) too large! Set it to MAX_VALUE.");
                }
                tmplam = t / (3.0 * a);
            }
            debug("Cubic interpolation: \na:  " + num(a) + "\nb:  " + num(b) + "\ndisc:  " + num(disc) +
                  "\ntmplam:  " + num(tmplam) + "\nalam:  " + num(lambda) + "\n");
            tmplam = std::min(tmplam, 0.5 * lambda);
        }
        // Together with the cap of half the old step for the cubic, this keeps the new step from
        // collapsing: from lambda = 1, a proposal of 0.02 becomes 0.1.
        const double newLambda = std::max(0.1 * lambda, tmplam);
        if (newLambda > alpha) {
            platform::alert(kOptimizationError,
                            platform::stringWithFormat("Sth. wrong in lnsrch:Lambda infeasible!(lambda=%lf, alpha=%f, "
                                                       "upper=%lf|%lf, m_f=%lf, fold=%lf, slope=%lf",
                                                       newLambda, alpha, tmplam,
                                                       -alpha * slope / (2.0 * ((m_f - fold) / alpha - slope)), m_f,
                                                       fold, slope));
            return std::nullopt;
        }
        f2 = m_f;
        lambda2 = lambda;
        lambda = newLambda;
        ++counter;
    }

    // The alpha condition holds at lambda.
    debug("Sufficient function decrease (alpha condition): ");
    double newSlope = slopeAt(x);
    // The slope must have flattened to a fraction of its start, which also makes the gradient
    // change usable for the curvature update. A step that is still steep is too short, and the
    // code below looks for a longer one.
    if (newSlope >= m_BETA * slope) {
        debug("Increasing derivatives (beta condition): ");
        fixLimiting(lambda);
        return x;
    }
    double lo;
    double flo;
    double hi;
    double fhi;
    if (counter > 0) {
        debug("Alpha condition holds.");
        // After backtracking, the step sought lies between the accepted length and the last one
        // rejected as too long.
        lo = lambda;
        flo = m_f;
        hi = lambda2;
        fhi = f2;
    } else {
        // The first step was accepted outright, so it is doubled until the slope flattens, the
        // decrease fails or the limit is reached. With alpha = 3 and lambdaMax = 10, a start of 1
        // goes to 2 and then 3.
        const double upper = std::min(alpha, lambdaMax);
        debug("Alpha condition holds, increase alpha... ");
        double a = lambda;
        double fa = m_f;
        lo = a;
        flo = fa;
        while (true) {
            if (a >= upper || fa > fold + m_ALF * a * slope) {
                hi = a;
                fhi = fa;
                break;
            }
            lo = a;
            flo = fa;
            a = std::min(upper, 2.0 * a);
            moveTo(a);
            fa = m_f = objective(x);
            newSlope = slopeAt(x);
            if (newSlope >= m_BETA * slope) {
                debug("Increasing derivatives (beta condition): \n newSlope=" + num(newSlope));
                fixLimiting(a);
                return x;
            }
        }
    }

    debug("Last stage of searching for beta condition (alam between " + num(lo) + " and " + num(hi) +
          ")...\n Quadratic Interpolation(QI):\nLast newSlope =" + num(newSlope));
    double ldiff = hi - lo;
    double step = lo;
    while (ldiff >= alamin && newSlope < m_BETA * slope) {
        double lincr = -0.5 * newSlope * ldiff * ldiff / (fhi - flo - newSlope * ldiff);
        debug(platform::stringWithFormat("fhi = %lf\n flo = %lf\n ldiff = %lf\n lincr (using QI) = %lf\n", fhi, flo,
                                         ldiff, lincr));
        // Moves at least a fifth of the interval, so that the interval shrinks at a steady rate
        // even when the parabola puts its minimum close to lo.
        lincr = std::max(0.2 * ldiff, lincr);
        if (lo + lincr < hi) {
            step = lo + lincr;
        } else {
            step = hi;
            lincr = ldiff;
        }
        moveTo(step);
        m_f = objective(x);
        // Too little decrease makes the trial the new upper end; enough decrease with a slope
        // still too steep makes it the new lower end.
        if (m_f > fold + m_ALF * step * slope) {
            ldiff = lincr;
            fhi = m_f;
        } else {
            newSlope = slopeAt(x);
            if (newSlope < m_BETA * slope) {
                ldiff -= lincr;
                flo = m_f;
                lo = step;
            }
        }
    }
    if (newSlope < m_BETA * slope) {
        debug("Beta condition cannot be satisfied, take alpha condition");
        // lo met the decrease condition, so it is a valid step even though the slope condition
        // could not be reached; x and m_f are both set back to it.
        moveTo(lo);
        m_f = flo;
        step = lo;
    } else {
        debug("Both alpha and beta conditions are satisfied. alam=" + num(step));
    }
    // Comes after the final move, so that a limiting variable whose bound was reached lands
    // exactly on it and joins the working set.
    fixLimiting(step);
    return x;
}

}  // namespace norvatek
