#pragma once
// Scores each attribute by its gain ratio about a nominal class, (H(class) - H(class | attribute)) /
// H(attribute). Numeric attributes are discretized by the class at build time; each merit is computed when
// asked, spreading the counts of missing values unless -M treats them as a value of their own.

#include "attributeselection/ASEvaluation.h"

namespace norvatek {

class GainRatioAttributeEval : public ASEvaluation {
public:
    // A new evaluator counts missing values as a value of their own until options are set (or the
    // initializing message runs); setOptions starts from the defaults, which spread them.
    GainRatioAttributeEval() = default;
    void gainRatioAttributeEval() { resetOptions(); }
    void resetOptions();

    bool getAttributeEvaluator() const override { return true; }

    // Alerts and keeps every merit 0 without a nominal class.
    void buildEvaluator(const InstancesDataset& data) override;
    double evaluateAttribute(long attribute) override;
    std::string toString() const override;

    void setMissingMerge(bool merge) { m_missing_merge = merge; }
    bool getMissingMerge() const { return m_missing_merge; }

    std::string globalInfo() const override;
    std::string missingMergeTipText() const;

    // -M.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::string className() const override { return "GainRatioAttributeEval"; }

private:
    std::shared_ptr<InstancesDataset> m_trainInstances;
    long m_classIndex = -1;
    long m_numAttribs = 0;
    long m_numInstances = 0;
    long m_numClasses = 0;
    bool m_missing_merge = false;
};

}  // namespace norvatek
