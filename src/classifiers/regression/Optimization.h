#pragma once
// Minimising a smooth function of n variables, each optionally held between a lower and an upper bound,
// by a quasi-Newton method: a BFGS approximation of the Hessian held as L D L' (L unit lower triangular,
// D diagonal), a line search along the resulting direction that keeps the variables inside their bounds,
// and an active set: a variable that a step drives onto a bound is fixed there and released again when
// its Lagrange multiplier shows that the function would decrease by moving it back inside.
//
// A subclass supplies the function and its gradient (and optionally rows of its Hessian). A function value
// that is not a number ends a run with OptimizationError.

#include "data/DataErrors.h"
#include "matrix/Matrix.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace norvatek {

// "Optimization Error": the run ended on a function value or a search direction that is not a number, or
// on a failed line search.
class OptimizationError : public NamedDataError {
public:
    OptimizationError();
};

class Optimization {
public:
    Optimization();
    virtual ~Optimization() = default;

    // ---- What a subclass supplies ------------------------------------------------------------------------
    virtual double objectiveFunction(const std::vector<double>& x);
    virtual std::vector<double> evaluateGradient(const std::vector<double>& x);
    // The Hessian row of variable `index`, or nothing.
    virtual std::optional<std::vector<double>> evaluateHessian(const std::vector<double>& x, long index);

    // The point of the minimum from the start `initial` under the bounds (row 0 lower, row 1 upper, NaN
    // for none); nothing when the iteration limit came first (the last point is then getVarbValues).
    std::optional<std::vector<double>> findArgmin(const std::vector<double>& initial, const Matrix& constraints);
    double getMinFunction() const { return m_f; }
    // Iterations (line searches that moved the point) of the latest findArgmin run.
    std::int64_t getIterations() const { return m_Iterations; }
    const std::vector<double>& getVarbValues() const { return m_X; }
    void setMaxIteration(std::int64_t iterations) { m_MAXITS = iterations; }
    void setDebug(bool debug) { m_Debug = debug; }
    const std::vector<double>& getM_X() const { return m_X; }
    void setM_X(std::vector<double> x) { m_X = std::move(x); }

    // ---- The steps, open to tests --------------------------------------------------------------------------
    // The line search from xold along `direct`; fixes variables on the bounds it reaches. Nothing on an
    // uphill direction or an infeasible step (after the alert).
    std::optional<std::vector<double>> lnsrch(const std::vector<double>& xold, const std::vector<double>& gradient,
                                              std::vector<double>& direct, double stpmax, std::vector<bool>& isFixed,
                                              Matrix& nwsBounds, std::vector<long>& wsBdsIndx);
    // L (n x n, row-major) and D become the factors of L D L' + c v v'.
    void updateCholeskyFactor(std::vector<double>& L, std::vector<double>& D, const std::vector<double>& v, double c,
                              const std::vector<bool>& isFixed) const;
    // T y = b (lower) or T' y = b from the lower triangle of T (upper); fixed entries are 0.
    static std::vector<double> solveTriangle(const std::vector<double>& T, long n, const std::vector<double>& b,
                                             bool isLower, const std::vector<bool>* isFixed);

    double epsilon() const { return m_Epsilon; }
    double zero() const { return m_Zero; }

protected:
    double m_ALF = 1.0e-4;
    double m_BETA = 0.9;
    double m_TOLX = 1.0e-6;
    double m_STPMX = 100.0;
    std::int64_t m_MAXITS = 200;
    bool m_Debug = false;
    double m_f = 0.0;
    double m_Slope = 0.0;
    bool m_IsZeroStep = false;
    std::vector<double> m_X;
    std::int64_t m_Iterations = 0;
    double m_Epsilon = 0.0;
    double m_Zero = 0.0;

private:
    double objective(const std::vector<double>& x);
    void debug(const std::string& text) const;
};

}  // namespace norvatek
