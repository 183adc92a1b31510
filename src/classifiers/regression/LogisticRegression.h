#pragma once
// Linear logistic regression for a nominal class by LogitBoost with simple regression functions as base
// learners ("Simple Logistic Regression"). The learner prepares the data (nominal attributes to binary
// indicators, missing values replaced), hands it to a LogisticBase that fits the model and chooses the
// number of iterations, and passes every row to be predicted through the same filters.

#include "classifiers/framework/AbstractClassifier.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class LogisticBase;
class NominalToBinary;
class ReplaceMissingValues;

class LogisticRegression : public AbstractClassifier {
public:
    LogisticRegression();
    ~LogisticRegression() override;

    void buildClassifier(const InstancesDataset& data) override;
    std::optional<std::vector<double>> distributionForInstance(const Instance& instance) override;
    std::optional<std::string> toString() const override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_TransformedData; }

    long getNumRegressions() const;
    double measureAttributesUsed() const;
    std::vector<std::string> enumerateMeasures() const { return {"measureAttributesUsed", "measureNumIterations"}; }
    // The named measure (letter case ignored); any other name alerts and gives NaN.
    double getMeasure(const std::string& name) const;

    // ---- Options: -I, -S, -P, -M, -H, -W, -A ------------------------------------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void setNumBoostingIterations(long n) { m_numBoostingIterations = n; }
    long getNumBoostingIterations() const { return m_numBoostingIterations; }
    void setUseCrossValidation(bool use) { m_useCrossValidation = use; }
    bool getUseCrossValidation() const { return m_useCrossValidation; }
    void setErrorOnProbabilities(bool use) { m_errorOnProbabilities = use; }
    bool getErrorOnProbabilities() const { return m_errorOnProbabilities; }
    void setMaxBoostingIterations(long n) { m_maxBoostingIterations = n; }
    long getMaxBoostingIterations() const { return m_maxBoostingIterations; }
    // 0 stores the maximum then in force (the heuristic is off); any other value is stored as it is.
    void setHeuristicStop(long n) { m_heuristicStop = n == 0 ? m_maxBoostingIterations : n; }
    long getHeuristicStop() const { return m_heuristicStop; }
    void setWeightTrimBeta(double beta) { m_weightTrimBeta = beta; }
    double getWeightTrimBeta() const { return m_weightTrimBeta; }
    void setUseAIC(bool use) { m_useAIC = use; }
    bool getUseAIC() const { return m_useAIC; }
    const std::shared_ptr<LogisticBase>& getBoostedModel() const { return m_boostedModel; }
    void setM_NominalToBinary(std::shared_ptr<NominalToBinary> filter) { m_NominalToBinary = std::move(filter); }

    std::string globalInfo() const;
    std::string numBoostingIterationsTipText() const;
    std::string useCrossValidationTipText() const;
    std::string errorOnProbabilitiesTipText() const;
    std::string maxBoostingIterationsTipText() const;
    std::string heuristicStopTipText() const;
    std::string weightTrimBetaTipText() const;
    std::string useAICTipText() const;

    std::string className() const override { return "LogisticRegression"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    std::shared_ptr<LogisticBase> m_boostedModel;
    std::shared_ptr<NominalToBinary> m_NominalToBinary;
    std::shared_ptr<ReplaceMissingValues> m_ReplaceMissingValues;
    long m_numBoostingIterations = 0;
    long m_maxBoostingIterations = 50;
    long m_heuristicStop = 30;
    bool m_useCrossValidation = true;
    bool m_errorOnProbabilities = false;
    double m_weightTrimBeta = 0.0;
    bool m_useAIC = false;
    std::shared_ptr<InstancesDataset> m_TransformedData;
};

}  // namespace norvatek
