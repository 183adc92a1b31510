/*
 * Fits a linear model by ridge least squares and keeps the coefficients in the solver object. The
 * weighted entry point reduces its problem to an unweighted one by scaling rows, then both entry
 * points meet in calculate, which hands plain arrays to the matrix library. The free functions
 * wrap this in a new solver per call, so separate fits share no state.
 */
#include "classifiers/regression/LinearRidgeRegression.h"

#include "classifiers/regression/RegressionMessages.h"
#include "matrix/ZoridStatLinearAlgebra.h"
#include "platform/Alert.h"

#include <algorithm>
#include <cmath>

namespace norvatek {

void LinearRidgeRegression::linearRegression(const Matrix& X, const Matrix& y, double ridge) {
    calculate(X, y, ridge);
}

void LinearRidgeRegression::linearRegression(const Matrix& X, const Matrix& y,
                                             const std::vector<double>& weights, double ridge) {
    const long rows = X.getRowDimension();
    const long cols = X.getColumnDimension();
    if (static_cast<long>(weights.size()) < rows) {
        platform::alert(regressionmsg::kRidgeError, regressionmsg::kIncorrectWeights);
        return;
    }
    // Rows of weight 1 are their own weighted rows (a product with sqrt(1) = 1 changes no value): the
    // weighted copy is made only when some weight differs.
    if (std::all_of(weights.begin(), weights.begin() + rows, [](double w) { return w == 1.0; })) {
        calculate(X, y, ridge);
        return;
    }
    // A weight w enters as its root, because w(y - xb)^2 equals (root*y - root*x*b)^2. With weight
    // 4 the row 1, 3 with y = 5 becomes 2, 6 with y = 10: the residual doubles and its square
    // counts four times. The ridge term is not scaled.
    Matrix weightedX(rows, cols);
    Matrix weightedY(rows, 1);
    for (long i = 0; i < rows; ++i) {
        const double root = std::sqrt(weights[static_cast<std::size_t>(i)]);
        for (long j = 0; j < cols; ++j) weightedX.set(i, j, X.get(i, j) * root);
        weightedY.set(i, 0, root * y.get(i, 0));
    }
    calculate(weightedX, weightedY, ridge);
}

void LinearRidgeRegression::calculate(const Matrix& X, const Matrix& y, double ridge) {
    if (y.getColumnDimension() >= 2) {
        platform::alert(regressionmsg::kLinearRegressionError, regressionmsg::kOneDependent);
        return;
    }
    const long rows = X.getRowDimension();
    const long cols = X.getColumnDimension();
    // Starts at zero, so X without rows gives a zero coefficient for each column, as the solver is
    // then not called. If y has fewer rows than X, the rest of the right side stays 0.
    std::vector<double> solution(static_cast<std::size_t>(cols), 0.0);
    std::vector<double> rightSide(static_cast<std::size_t>(rows), 0.0);
    for (long i = 0; i < rows && i < y.getRowDimension(); ++i) rightSide[static_cast<std::size_t>(i)] = y.get(i, 0);
    if (rows >= 1 && cols >= 1)
        X.zoridStat().ridgeSolve(X.A(), rightSide, solution.data(), rows, cols, ridge);
    // Assigned only after the solve, so a refused call leaves the earlier coefficients in place.
    m_Coefficients = std::move(solution);
}

std::shared_ptr<LinearRidgeRegression> regression(const Matrix& X, const Matrix& y, double ridge) {
    auto solver = std::make_shared<LinearRidgeRegression>();
    solver->linearRegression(X, y, ridge);
    return solver;
}

std::shared_ptr<LinearRidgeRegression> regression(const Matrix& X, const Matrix& y,
                                                  const std::vector<double>& weights, double ridge) {
    auto solver = std::make_shared<LinearRidgeRegression>();
    solver->linearRegression(X, y, weights, ridge);
    return solver;
}

// Returns by value on purpose: the solver is a temporary that dies at the end of the return
// statement, and a reference to its coefficients would dangle.
std::optional<std::vector<double>> regression(const MatrixCore& X, const MatrixCore& y, double ridge) {
    if (!X.getMatrix() || !y.getMatrix()) return std::nullopt;
    return regression(*X.getMatrix(), *y.getMatrix(), ridge)->getCoefficients();
}

std::optional<std::vector<double>> regression(const MatrixCore& X, const MatrixCore& y,
                                              const std::vector<double>& weights, double ridge) {
    if (!X.getMatrix() || !y.getMatrix()) return std::nullopt;
    return regression(*X.getMatrix(), *y.getMatrix(), weights, ridge)->getCoefficients();
}

}  // namespace norvatek
