#pragma once
// Rewrites numeric attributes with an expression in X (the value) and the attribute's statistics over
// the first batch: MAX, MIN, MEAN, SD, COUNT, SUM, SUMSQUARED. The default "(X-MEAN)/(SD)" standardizes.
// A result that is not a finite number becomes missing; an expression that does not parse leaves the
// values as they are. The class attribute is never changed.
//
// The -R list names the attributes left alone; with -V only the listed ones are transformed.

#include "data/expressions/MathTreeNode.h"
#include "data/options/Range.h"
#include "filters/FirstBatchStatisticsFilter.h"

#include <optional>

namespace norvatek {

class MathVariablesTransform : public FirstBatchStatisticsFilter {
public:
    MathVariablesTransform();
    ~MathVariablesTransform() override;

    bool setInputFormat(const InstancesDataset& instanceInfo) override;

    void setExpression(std::string expression) { m_expression = std::move(expression); }
    const std::string& getExpression() const { return m_expression; }
    void setIgnoreRange(std::string_view rangeList) { m_SelectCols.setRanges(rangeList); }
    std::string getIgnoreRange() const { return m_SelectCols.getRanges(); }
    // True: only the listed attributes are transformed.
    void setInvertSelection(bool invert) { m_SelectCols.setInvert(!invert); }
    bool getInvertSelection() const { return !m_SelectCols.getInvert(); }
    void mathExpression() { setInvertSelection(false); }

    std::string globalInfo() const override { return "Modify numeric attributes according to a given expression "; }
    std::string expressionTipText() const {
        return "Specify the expression to apply. The 'X' refers to the current value of the attribute. MIN, "
               "MAX, MEAN and SD refer to the minimum, maximum, mean and standard deviation of the attribute; "
               "COUNT, SUM and SUMSQUARED to its count, sum and sum of squares. Supported operators are +, -, "
               "*, /, pow, log, abs, cos, exp, sqrt, tan, sin, ceil, floor, rint, (, ), ifelse. E.g. "
               "pow(X,2)/(MEAN+MAX).";
    }
    std::string invertSelectionTipText() const {
        return "Determines whether action is to select or unselect. If set to true, only the specified "
               "attributes will be modified; If set to false, specified attributes will not be modified.";
    }
    std::string ignoreRangeTipText() const {
        return "Specify range of attributes to leave unchanged (or, with the selection inverted, the only "
               "attributes to change). This is a comma separated list of attribute indices, with \"first\" "
               "and \"last\" valid values.";
    }

    // -E <expression>, -R <range>, -V.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;

    // Keys "Expression", "SelectCols", then those of Filter, then after a first batch "AttStats" (its
    // statistics) and "ExpressionUsable".
    std::string className() const override { return "MathVariablesTransform"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    bool hasStatistics() const override { return m_attStats.has_value(); }
    void discardStatistics() override { m_attStats.reset(); }
    void computeStatistics(const InstancesDataset& rows) override;
    void convertValues(std::span<double> values) override;
    const char* inputTitle() const override;
    const char* inputText() const override;
    const char* batchTitle() const override;

private:
    Range m_SelectCols;
    std::string m_defaultExpression = "(X-MEAN)/(SD)";
    std::string m_expression = "(X-MEAN)/(SD)";
    // Per attribute: X and the seven statistics in the order the tree is bound to; empty when untouched.
    std::optional<std::vector<std::vector<double>>> m_attStats;
    std::unique_ptr<MathTreeNode> m_expTree;
};

}  // namespace norvatek
