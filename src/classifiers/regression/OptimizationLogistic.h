#pragma once
// The penalised negative log-likelihood of a multinomial logistic model and its gradient, for the
// quasi-Newton minimiser. The last class is the reference; the parameters come in class blocks (entry
// k D + l is the coefficient of design column l for class k). With an intercept, design column 0 is the
// constant and its coefficients carry no ridge.

#include "classifiers/regression/Optimization.h"
#include "matrix/Matrix.h"

#include <vector>

namespace norvatek {

class OptimizationLogistic : public Optimization {
public:
    double objectiveFunction(const std::vector<double>& theta) override;
    std::vector<double> evaluateGradient(const std::vector<double>& theta) override;
    // For the Newton steps that finish a fit (the minimiser itself works without them): the probabilities
    // of the K - 1 classes other than the reference for every row at theta (row by row), and the product
    // of the objective's Hessian at that point with v, formed without the parameters-by-parameters matrix.
    std::vector<double> rowProbabilities(const std::vector<double>& theta) const;
    std::vector<double> hessianTimes(const std::vector<double>& probabilities, const std::vector<double>& v) const;

    void setInstanceWeights(const std::vector<double>& weights) {
        m_weights = weights;
        m_cachedTheta.clear();
    }
    void setClassLabels(const std::vector<double>& labels) {
        m_cls = labels;
        m_cachedTheta.clear();
    }
    const std::vector<double>& weights() const { return m_weights; }
    const std::vector<double>& cls() const { return m_cls; }
    void setM_Data(Matrix data) {
        m_Data = std::move(data);
        m_cachedTheta.clear();
    }
    const Matrix& getM_Data() const { return m_Data; }
    void setM_Par(Matrix par) { m_Par = std::move(par); }
    void setM_NumPredictors(long predictors) {
        m_NumPredictors = predictors;
        m_cachedTheta.clear();
    }
    void setM_ClassIndex(long classIndex) { m_ClassIndex = classIndex; }
    void setM_NumClasses(long classes) {
        m_NumClasses = classes;
        m_cachedTheta.clear();
    }
    void setM_Ridge(double ridge) { m_Ridge = ridge; }
    void setM_Intercept(bool intercept) {
        m_Intercept = intercept;
        m_cachedTheta.clear();
    }
    double getM_Ridge() const { return m_Ridge; }

private:
    // The K - 1 scores of row i and the first largest of them.
    double scores(long i, const std::vector<double>& theta, long D, std::vector<double>& s) const;
    // The probabilities of the K - 1 classes other than the reference for row i.
    void probabilities(long i, const std::vector<double>& theta, long D, std::vector<double>& p) const;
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
};

}  // namespace norvatek
