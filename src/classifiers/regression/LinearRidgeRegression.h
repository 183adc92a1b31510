#pragma once
// One linear least-squares problem: the coefficients b of a design matrix X (rows are observations,
// columns regressors) for one dependent column y, optionally with a weight per row, minimising
// sum w_i (y_i - x_i b)^2 + ridge |b|^2. No constant column is added: a caller that wants one puts it
// into X. Singular values below 1e-5 of the largest count as zero, so a rank-deficient X gets the
// minimum-norm solution (two identical columns share their effect equally).

#include "matrix/Matrix.h"
#include "matrix/MatrixCore.h"

#include <memory>
#include <optional>
#include <vector>

namespace norvatek {

class LinearRidgeRegression {
public:
    // Unweighted solve.
    void linearRegression(const Matrix& X, const Matrix& y, double ridge);
    // Each row of X and y scaled by the square root of its weight. Fewer weights than rows alert
    // "LinearRidge  Regression Error" and solve nothing (the coefficients stay as they were); weights
    // beyond the row count are ignored.
    void linearRegression(const Matrix& X, const Matrix& y, const std::vector<double>& weights, double ridge);
    // The solve itself; a y of two or more columns alerts and solves nothing.
    void calculate(const Matrix& X, const Matrix& y, double ridge);
    // One coefficient per column of X; nothing before the first solve.
    const std::optional<std::vector<double>>& getCoefficients() const { return m_Coefficients; }

private:
    std::optional<std::vector<double>> m_Coefficients;
};

// The regression shortcuts of the matrix classes: a new solver fitted with X as the design matrix.
std::shared_ptr<LinearRidgeRegression> regression(const Matrix& X, const Matrix& y, double ridge);
std::shared_ptr<LinearRidgeRegression> regression(const Matrix& X, const Matrix& y,
                                                  const std::vector<double>& weights, double ridge);
// The wrapper forms answer the coefficients of the wrapped matrices' fit (nothing when a wrapper holds no
// matrix or the fit was refused).
std::optional<std::vector<double>> regression(const MatrixCore& X, const MatrixCore& y, double ridge);
std::optional<std::vector<double>> regression(const MatrixCore& X, const MatrixCore& y,
                                              const std::vector<double>& weights, double ridge);

}  // namespace norvatek
