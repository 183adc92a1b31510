#pragma once
// Scores each attribute by its Pearson correlation with the class. A nominal attribute (or class) is split
// into one 0/1 indicator per value, and the indicator correlations are averaged, weighted by how often each
// value occurs. With a numeric class a numeric attribute keeps the sign of its correlation. All merits are
// computed at build time; with -D a per-value report for the nominal attributes is kept.

#include "attributeselection/ASEvaluation.h"

namespace norvatek {

class CorrelationAttributeEval : public AttributeEvaluator {
public:
    bool getAttributeEvaluator() const override { return true; }

    void buildEvaluator(const InstancesDataset& data) override;
    double evaluateAttribute(long attribute) override;
    std::string toString() const override;

    void setOutputDetailedInfo(bool detailed) { m_detailedOutput = detailed; }
    bool getOutputDetailedInfo() const { return m_detailedOutput; }

    std::string globalInfo() const override;
    std::string outputDetailedInfoTipText() const {
        return "Output per value correlation for nominal attributes";
    }

    // -D.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::string className() const override { return "CorrelationAttributeEval"; }

private:
    std::optional<std::vector<double>> m_correlations;
    bool m_detailedOutput = false;
    std::optional<std::string> m_detailedOutputBuff;
};

}  // namespace norvatek
