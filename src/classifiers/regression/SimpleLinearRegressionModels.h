#pragma once
// A linear regression of the class on the single attribute whose least-squares line gives the lowest
// weighted squared error: intercept + slope x. Rows in which that attribute has no value are accounted
// for by the mean class value of such rows. The base learner of LogitBoost, which fits one per class and
// iteration and adds functions of the same attribute together.

#include "classifiers/framework/AbstractClassifier.h"

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class AttributeProperties;

class SimpleLinearRegressionModels : public AbstractClassifier {
public:
    SimpleLinearRegressionModels();
    ~SimpleLinearRegressionModels() override;

    void buildClassifier(const InstancesDataset& data) override;
    // The fit on values held by column: columns[k][i] is attribute k of row i (the class position is
    // skipped), y the class values, w the weights; `rows` restricts the fit to those rows (all when null).
    // The header names the attributes.
    void fit(const InstancesDataset& header, const std::vector<std::vector<double>>& columns,
             const std::vector<double>& y, const std::vector<double>& w, const std::vector<long>* rows);
    // intercept + slope x (the row's value of the chosen attribute); a missing value alerts and gives NaN.
    double classifyInstance(const Instance& instance) override;
    // The same for a value that is known to be present.
    double predictValue(double x) const { return m_attribute ? m_intercept + m_slope * x : m_intercept; }

    bool foundUsefulAttribute() const { return m_attribute != nullptr; }
    long getAttributeIndex() const { return m_attributeIndex; }
    double getSlope() const { return m_slope; }
    double getIntercept() const { return m_intercept; }
    double getClassMeanForMissing() const { return m_classMeanForMissing; }
    const std::shared_ptr<AttributeProperties>& getAttribute() const { return m_attribute; }
    void setSuppressErrorMessage(bool suppress) { m_suppressErrorMessage = suppress; }
    void setOutputAdditionalStats(bool output) { m_outputAdditionalStats = output; }
    bool getOutputAdditionalStats() const { return m_outputAdditionalStats; }
    // Adds another function of the same attribute (a fresh function becomes a copy of it); another
    // attribute alerts and changes nothing.
    void addModel(const SimpleLinearRegressionModels& other);
    // Per attribute, the weighted mean over the rows with a class value (0 without weight).
    static std::vector<double> computeMeans(const InstancesDataset& data);
    std::optional<std::string> toString() const override;

    long getDf() const { return m_df; }
    double getSeSlope() const { return m_seSlope; }
    double getSeIntercept() const { return m_seIntercept; }
    double getTstatSlope() const { return m_tstatSlope; }
    double getTstatIntercept() const { return m_tstatIntercept; }
    double getRSquared() const { return m_rsquared; }
    double getRSquaredAdj() const { return m_rsquaredAdj; }
    double getFStat() const { return m_fstat; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::string globalInfo() const {
        return "Learns a simple linear regression model. Picks the attribute that results in the lowest squared "
               "error Can only deal with numeric attributes.";
    }
    std::string outputAdditionalStatsTipText() const {
        return "Output additional statistics (such as std deviation of coefficients and t-statistics)";
    }

    std::string className() const override { return "SimpleLinearRegressionModels"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void computeAdditionalStats(const InstancesDataset& data);

    std::shared_ptr<AttributeProperties> m_attribute;
    long m_attributeIndex = 0;
    double m_slope = 0.0;
    double m_intercept = 0.0;
    double m_classMeanForMissing = 0.0;
    bool m_outputAdditionalStats = false;
    long m_df = 0;
    double m_seSlope = std::numeric_limits<double>::quiet_NaN();
    double m_seIntercept = std::numeric_limits<double>::quiet_NaN();
    double m_tstatSlope = std::numeric_limits<double>::quiet_NaN();
    double m_tstatIntercept = std::numeric_limits<double>::quiet_NaN();
    double m_rsquared = std::numeric_limits<double>::quiet_NaN();
    double m_rsquaredAdj = std::numeric_limits<double>::quiet_NaN();
    double m_fstat = std::numeric_limits<double>::quiet_NaN();
    bool m_suppressErrorMessage = false;
};

}  // namespace norvatek
