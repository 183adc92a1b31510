#pragma once
// Multinomial logistic regression with a ridge penalty for a nominal class of K values. The last class is
// the reference: every other class k has one coefficient per design column, and the probability of class
// k for a row x is exp(x b_k) / (1 + sum_j exp(x b_j)). The coefficients minimise the negative weighted
// log-likelihood plus ridge times the sum of the squared non-intercept coefficients, both on standardised
// predictors, by the bound-constrained quasi-Newton minimiser; they are then turned back to the scale of
// the data. Nominal predictors become binary indicators and missing values are replaced first, and every
// row to be predicted goes through the same filters.

#include "classifiers/framework/AbstractClassifier.h"
#include "matrix/Matrix.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class NominalToBinary;
class RemoveUseless;
class ReplaceMissingValues;

class MultinomialLogisticRegression : public AbstractClassifier {
public:
    MultinomialLogisticRegression();
    ~MultinomialLogisticRegression() override;

    // Trains on a copy; the caller's rows with a missing class stay.
    void buildClassifier(const InstancesDataset& data) override;
    // Removes the rows with a missing class from the caller's dataset itself, then trains.
    void buildClassifier(InstancesDataset& data);
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    // The K probabilities of an already prepared row (intercept first when one is fitted).
    std::vector<double> evaluateProbability(const std::vector<double>& design) const;
    std::optional<std::string> toString() const override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_TransformedData; }

    // ---- Options: -C, -R ridge, -M iterations ---------------------------------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void setRidge(double ridge) { m_Ridge = ridge; }
    double getRidge() const { return m_Ridge; }
    void setMaxIts(long iterations) { m_MaxIts = iterations; }
    long getMaxIts() const { return m_MaxIts; }
    void setUseConjugateGradientDescent(bool use) { m_useConjugateGradientDescent = use; }
    bool getUseConjugateGradientDescent() const { return m_useConjugateGradientDescent; }
    std::string globalInfo() const;
    std::string debugTipText() const { return "Output debug information to the console."; }
    std::string useConjugateGradientDescentTipText() const {
        return "Use conjugate gradient descent rather than BFGS updates; faster for problems with many parameters.";
    }
    std::string ridgeTipText() const { return "Set the Ridge value in the log-likelihood."; }
    std::string maxItsTipText() const { return "Maximum number of iterations to perform."; }

    // ---- Fields -----------------------------------------------------------------------------------------
    const Matrix& getm_Par() const { return m_Par; }
    void setM_Par(Matrix par) { m_Par = std::move(par); }
    void setM_LL(double ll) { m_LL = ll; }
    const std::optional<Matrix>& getm_Data() const { return m_Data; }
    long getm_NumPredictors() const { return m_NumPredictors; }
    long getm_ClassIndex() const { return m_ClassIndex; }
    long getm_NumClasses() const { return m_NumClasses; }
    double getm_LL() const { return m_LL; }
    bool getM_Intercept() const { return m_Intercept; }
    void setM_Intercept(bool intercept) { m_Intercept = intercept; }
    const std::map<std::string, std::string>& getM_HashAttributes() const { return m_HashAttributes; }
    const std::string& getM_OutputView() const { return m_OutputView; }
    void write(const std::string& text) { m_OutputView += text; }
    void setM_NominalToBinary(std::shared_ptr<NominalToBinary> filter) { m_NominalToBinary = std::move(filter); }
    void setM_ReplaceMissingValues(std::shared_ptr<ReplaceMissingValues> filter) {
        m_ReplaceMissingValues = std::move(filter);
    }

    // ---- Keyed archive ------------------------------------------------------------------------------------
    std::string className() const override { return "MultinomialLogisticRegression"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void train(const InstancesDataset& data);
    std::shared_ptr<Instance> prepare(const Instance& instance) const;

    Matrix m_Par;
    std::optional<Matrix> m_Data;
    long m_NumPredictors = 0;
    long m_ClassIndex = 0;
    long m_NumClasses = 0;
    double m_Ridge = 1e-8;
    std::shared_ptr<RemoveUseless> m_AttFilter;
    std::shared_ptr<NominalToBinary> m_NominalToBinary;
    std::shared_ptr<ReplaceMissingValues> m_ReplaceMissingValues;
    std::map<std::string, std::string> m_HashAttributes;
    double m_LL = 0.0;
    bool m_Intercept = true;
    long m_MaxIts = -1;
    // Whether the last fit met its criterion, and the iterations it took (Newton steps included).
    bool m_Converged = true;
    long m_Iterations = 0;
    std::shared_ptr<InstancesDataset> m_TransformedData;
    bool m_useConjugateGradientDescent = false;
    std::shared_ptr<InstancesDataset> m_structure;
    std::string m_OutputView;
};

}  // namespace norvatek
