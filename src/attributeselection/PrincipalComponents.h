#pragma once
// Principal components analysis as an attribute transformer: the data are prepared (missing values
// replaced, nominal attributes made binary, constant attributes and the class set aside), then the
// correlation matrix (or, with -C, the covariance matrix of the centred data) is decomposed. Rows are
// transformed into the space of the leading components that cover the requested share of the variance,
// or, with -O, through that space and back into the original attributes. A component's merit for ranking
// is the share of variance the components up to it leave uncovered.

#include "attributeselection/ASEvaluation.h"
#include "filters/Center.h"
#include "filters/NominalToBinary.h"
#include "filters/Remove.h"
#include "filters/ReplaceMissingValues.h"
#include "matrix/Matrix.h"

#include <map>

namespace norvatek {

class PrincipalComponents : public ASEvaluation {
public:
    static constexpr long MAX_ATTRIB_NAMES = 5;
    static constexpr double DEFAULT_VARIANCE_COVERED = 0.95;

    bool getAttributeEvaluator() const override { return true; }
    bool getAttributeTransformer() const override { return true; }
    bool getUnsupervisedAttributeEvaluator() const override { return true; }

    void buildEvaluator(const InstancesDataset& data) override {
        buildAttributeConstructor(rowsToEvaluate(data));
    }
    void buildAttributeConstructor(const InstancesDataset& data);
    // Alert "Principal Components" and nothing before a build.
    std::shared_ptr<InstancesDataset> transformedHeader() override;
    std::shared_ptr<InstancesDataset> transformedData(const InstancesDataset& data) override;
    // A row of the training header in the component space (or back in the original space with -O).
    std::shared_ptr<Instance> convertInstance(const Instance& instance) override;
    double evaluateAttribute(long component) override;
    std::string toString() const override;
    std::string principalComponentsSummary();
    static std::string matrixToString(const Matrix& matrix);

    // Per kept component ("PCA_<i>"), the names of its strongest attributes, strongest first.
    const std::optional<std::map<std::string, std::vector<std::string>>>& getAttributesRankedPC() const {
        return m_AttributesRankedPC;
    }
    std::shared_ptr<InstancesDataset> getFilteredInputFormat() const;
    const Matrix& getCorrelationMatrix() const { return m_correlation; }
    const Matrix& getUnsortedEigenVectors() const { return m_eigenvectors; }
    const std::optional<std::vector<double>>& getEigenValues() const { return m_eigenvalues; }

    void setCenterData(bool center) { m_center = center; }
    bool getCenterData() const { return m_center; }
    void setVarianceCovered(double covered) { m_coverVariance = covered; }
    double getVarianceCovered() const { return m_coverVariance; }
    void setTransformBackToOriginal(bool back) { m_transBackToOriginal = back; }
    bool getTransformBackToOriginal() const { return m_transBackToOriginal; }
    void setMaximumAttributeNames(long names) { m_maxAttrsInName = names; }
    long getMaximumAttributeNames() const { return m_maxAttrsInName; }
    void resetOptions();

    std::string globalInfo() const override;
    std::string varianceCoveredTipText() const {
        return "Retain enough PC attributes to account for this proportion of variance.";
    }
    std::string maximumAttributeNamesTipText() const {
        return "The maximum number of attributes to include in transformed attribute names.";
    }
    std::string transformBackToOriginalTipText() const;

    // -C, -R, -O, -A.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::string className() const override { return "PrincipalComponents"; }
    // The options, and once built the decomposition with what converting a row takes (the training header,
    // the preparing filters, the formats, the means and spreads), so that a copy converts as its original.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    bool built() const { return m_eigenvalues.has_value(); }
    void fillCovariance();
    // A refusal naming the first attribute whose variance lies beyond or below the range of numbers, if any.
    std::optional<std::string> covarianceOutOfRange() const;
    void fillCorrelation();
    std::shared_ptr<InstancesDataset> buildOutputFormat();
    std::shared_ptr<InstancesDataset> buildOutputFormatOriginal() const;
    std::shared_ptr<Instance> convertInstanceToOriginal(const Instance& component) const;
    // The number of leading components that reach the variance covered.
    long keptComponents() const;

    std::shared_ptr<InstancesDataset> m_trainInstances;
    std::shared_ptr<InstancesDataset> m_trainHeader;
    std::shared_ptr<InstancesDataset> m_transformedFormat;
    std::shared_ptr<InstancesDataset> m_originalSpaceFormat;
    bool m_hasClass = false;
    long m_classIndex = -1;
    long m_numAttribs = 0;
    long m_numInstances = 0;
    Matrix m_correlation;
    std::vector<double> m_means;
    std::vector<double> m_stdDevs;
    bool m_center = false;
    Matrix m_eigenvectors;
    std::optional<std::vector<double>> m_eigenvalues;
    std::vector<long> m_sortedEigens;
    double m_sumOfEigenValues = 0;
    std::shared_ptr<ReplaceMissingValues> m_replaceMissingFilter;
    std::shared_ptr<NominalToBinary> m_nominalToBinFilter;
    std::shared_ptr<Remove> m_attributeFilter;
    std::shared_ptr<Center> m_centerFilter;
    std::shared_ptr<Standardize> m_standardizeFilter;
    long m_outputNumAtts = -1;
    double m_coverVariance = DEFAULT_VARIANCE_COVERED;
    bool m_transBackToOriginal = false;
    long m_maxAttrsInName = MAX_ATTRIB_NAMES;
    Matrix m_eTranspose;
    std::optional<std::map<std::string, std::vector<std::string>>> m_AttributesRankedPC;
};

}  // namespace norvatek
