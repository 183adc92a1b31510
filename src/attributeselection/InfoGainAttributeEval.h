#pragma once
// Scores each attribute by its information gain about a nominal class, H(class) - H(class | attribute),
// in bits. Numeric attributes are first binned without the class (or, with -B, only told apart as zero and
// non-zero). All gains are computed at build time; a merit is a look-up.

#include "attributeselection/ASEvaluation.h"

namespace norvatek {

class InfoGainAttributeEval : public ASEvaluation {
public:
    // Missing counts spread, numeric attributes binned.
    // A new evaluator counts missing values as a value of their own until options are set (or the
    // initializing message runs); setOptions starts from the defaults, which spread them.
    InfoGainAttributeEval() = default;
    void infoGainAttributeEval() { resetOptions(); }
    void resetOptions();

    bool getAttributeEvaluator() const override { return true; }

    // Alerts and keeps every merit 0 without a nominal class.
    void buildEvaluator(const InstancesDataset& data) override;
    double evaluateAttribute(long attribute) override;
    std::string toString() const override;

    void setMissingMerge(bool merge) { m_missing_merge = merge; }
    bool getMissingMerge() const { return m_missing_merge; }
    void setBinarizeNumericAttributes(bool binarize) { m_Binarize = binarize; }
    bool getBinarizeNumericAttributes() const { return m_Binarize; }

    std::string globalInfo() const override;
    std::string missingMergeTipText() const;
    std::string binarizeNumericAttributesTipText() const {
        return "Just binarize numeric attributes instead of properly discretizing them.";
    }

    // -M, -B.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::string className() const override { return "InfoGainAttributeEval"; }

private:
    bool m_missing_merge = false;
    bool m_Binarize = false;
    std::optional<std::vector<double>> m_InfoGains;
};

}  // namespace norvatek
