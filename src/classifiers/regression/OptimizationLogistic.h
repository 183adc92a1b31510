#pragma once
// The penalised negative log-likelihood of a multinomial logistic model and its gradient, for the
// quasi-Newton minimiser. The last class is the reference; the parameters come in class blocks (entry
// k D + l is the coefficient of design column l for class k). With an intercept, design column 0 is the
// constant and its coefficients carry no ridge.

#include "classifiers/regression/Optimization.h"
#include "matrix/Matrix.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace norvatek {

class OptimizationLogistic : public Optimization {
public:
    double objectiveFunction(const std::vector<double>& theta) override;
    std::vector<double> evaluateGradient(const std::vector<double>& theta) override;
    // For the Newton steps that finish a fit (the minimiser itself works without them): the probabilities
    // of the K - 1 classes other than the reference for every row at theta (row by row; valid until the
    // next evaluation), and the product of the objective's Hessian at that point with v, formed without the
    // parameters-by-parameters matrix.
    const std::vector<double>& rowProbabilities(const std::vector<double>& theta);
    std::vector<double> hessianTimes(const std::vector<double>& probabilities, const std::vector<double>& v);
    // The objective's whole Hessian at the point of `probabilities`, parameters by parameters, row-major:
    // for the Newton steps where the parameters are few. Empty when a row weight is negative.
    std::vector<double> hessian(const std::vector<double>& probabilities) const;

    void setInstanceWeights(const std::vector<double>& weights) {
        m_weights = weights;
        forget();
    }
    void setClassLabels(const std::vector<double>& labels) {
        m_cls = labels;
        forget();
    }
    const std::vector<double>& weights() const { return m_weights; }
    const std::vector<double>& cls() const { return m_cls; }
    void setM_Data(Matrix data) {
        m_Data = std::move(data);
        forget();
    }
    const Matrix& getM_Data() const { return m_Data; }
    void setM_Par(Matrix par) { m_Par = std::move(par); }
    void setM_NumPredictors(long predictors) {
        m_NumPredictors = predictors;
        forget();
    }
    void setM_ClassIndex(long classIndex) { m_ClassIndex = classIndex; }
    void setM_NumClasses(long classes) {
        m_NumClasses = classes;
        forget();
    }
    void setM_Ridge(double ridge) { m_Ridge = ridge; }
    void setM_Intercept(bool intercept) {
        m_Intercept = intercept;
        forget();
    }
    double getM_Ridge() const { return m_Ridge; }

private:
    // The K - 1 scores of row i and the first largest of them.
    double scores(long i, const std::vector<double>& theta, long D, std::vector<double>& s) const;
    // The probabilities of the K - 1 classes other than the reference for row i.
    void probabilities(long i, const std::vector<double>& theta, long D, std::vector<double>& p) const;
    // The scores of every row at theta, then their probabilities into the cache; returns the negative
    // log-likelihood without the ridge. Scores are linear in theta, and the line search tries several
    // points on one line: a point on the line through the last two points scored by a pass over the data
    // takes its scores from theirs, without one. With `valueOnly` such a point keeps nothing: neither its
    // scores nor its probabilities are written.
    double evaluate(const std::vector<double>& theta, bool valueOnly = false);
    // Where theta lies on the kept line (base + t direction), or nothing when it does not.
    std::optional<double> lineStep(const std::vector<double>& theta) const;
    // The scores of `count` rows from `first` at step t of the kept line into m_scores.
    void scoreOnLine(long first, long count, double t);
    // The probabilities of `count` rows from `first` from their scores (first made at step t of the kept
    // line when t is given); returns their share of the negative log-likelihood; clears `cacheable` when a
    // normaliser is NaN or 0.
    // With `store` false the probabilities and scores may be left unwritten (the caller keeps none).
    double softmaxRows(long first, long count, bool& cacheable, std::optional<double> t = std::nullopt, bool store = true);
    // out[r W + v] = x_r' c_v for the `rows` design rows x_r from `first` and the `products` coefficient
    // vectors c_v (D apart from `coefficients`).
    void scoreRows(long first, long rows, long products, const double* coefficients, double* out, long W) const;
    // Adds the unpenalised gradient's share of `count` rows from `first` (at the kept probabilities) to g.
    void addGradient(long first, long count, std::vector<double>& g);
    // Nothing kept is valid any more (the data or the model changed).
    void forget() {
        m_cachedTheta.clear();
        m_gradientTheta.clear();
        m_anchor.clear();
        m_lineBase.clear();
        m_scoresTheta.clear();
        m_anchorScoresTheta.clear();
        m_passTheta.clear();
        m_gradientInPass = true;
    }
    // The design as one row-major block (its rows `stride` apart); the products need a row per label and
    // at least the model's columns (otherwise every value is NaN, which the minimiser reports).
    const double* design() const { return m_Data.A() ? m_Data.A()[0] : nullptr; }
    int stride() const { return static_cast<int>(std::max(1L, m_Data.getColumnDimension())); }
    bool designFits() const {
        return m_cls.empty() || (m_Data.getRowDimension() >= static_cast<long>(m_cls.size()) &&
                                 m_Data.getColumnDimension() >= columns());
    }
    long columns() const { return m_Intercept ? m_NumPredictors + 1 : m_NumPredictors; }
    // Whether the kept row probabilities are those at theta.
    bool cachedAt(const std::vector<double>& theta) const;

    Matrix m_Par;
    Matrix m_Data;
    long m_NumPredictors = 0;
    long m_ClassIndex = 0;
    long m_NumClasses = 0;
    double m_Ridge = 1e-8;
    std::vector<double> m_weights;
    std::vector<double> m_cls;
    bool m_Intercept = false;
    // The point of the last objective evaluation (empty: none usable) and the row probabilities there.
    std::vector<double> m_cachedTheta;
    std::vector<double> m_cachedProbabilities;
    // Work arrays kept from one evaluation to the next: n by K - 1 scores, the block's exponentials and
    // normalisers, the residuals of the gradient and the products of the Hessian.
    std::vector<double> m_scores;
    // The point m_scores hold the scores of (empty: none), and the scores of the anchor at the point they
    // belong to (empty: none).
    std::vector<double> m_scoresTheta;
    std::vector<double> m_anchorScores;
    std::vector<double> m_anchorScoresTheta;
    std::vector<double> m_work;
    // The last point whose gradient was asked for (empty: none); the line through the last point scored
    // by a pass (its base) in the direction from the anchor then, and per row the scores of the base and of
    // the direction.
    std::vector<double> m_anchor;
    std::vector<double> m_lineBase;
    std::vector<double> m_lineDirection;
    std::vector<double> m_lineScores;
    // The unpenalised gradient at m_gradientTheta (empty: none), made in the pass that scored that point.
    std::vector<double> m_gradientTheta;
    std::vector<double> m_gradient;
    // The point of the last pass over the data that was not on a kept line, and whether such a pass makes
    // the gradient too (whether the minimiser asked for the gradient at the last one).
    std::vector<double> m_passTheta;
    bool m_gradientInPass = true;
    std::vector<double> m_exponentials;
    std::vector<double> m_normalisers;
};

}  // namespace norvatek
