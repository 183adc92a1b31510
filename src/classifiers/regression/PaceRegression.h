#pragma once
// Pace regression: a linear model of a numeric class on the other attributes plus a constant, by
// projection-adjusted least squares. The response is rotated into an orthogonal basis built by Householder
// steps over the attribute columns in an order found by backward elimination (preceded by forward
// selection when there are more than 200 columns or more columns than rows). Its coordinates in that
// basis, divided by the estimated noise level, are re-estimated by one of eleven estimators (plain least
// squares, three on a fitted normal mixture, three on a fitted chi-square mixture of their squares, four
// thresholds), and the coefficients follow by back substitution.
//
// The learner applies no filter: its callers hand it numeric attributes without missing values and keep
// the preparation filters in the learner for their own use.

#include "classifiers/framework/AbstractClassifier.h"
#include "data/options/Tag.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class Matrix;
class NominalToBinary;
class ReplaceMissingValues;

class PaceRegression : public AbstractClassifier {
public:
    enum Estimator : long {
        OLS = 0, EB, NESTED, SUBSET, PACE2, PACE4, PACE6, OLSC, AIC, BIC, RIC
    };
    static const std::shared_ptr<const TagSet>& TAGS_ESTIMATOR();

    PaceRegression();
    ~PaceRegression() override;

    void buildClassifier(const InstancesDataset& data) override;
    // The estimated coefficients of the columns of X (column 0 the constant) for the response y.
    std::vector<double> pace(const Matrix& X, const std::vector<double>& y);
    // A column of ones, then the non-class attributes in order.
    static Matrix getTransformedDataMatrix(const InstancesDataset& data, long classIndex);
    double classifyInstance(const Instance& instance) override;
    double regressionPrediction(const Instance& instance, const std::vector<double>& coefficients) const;
    bool checkForMissing(const Instance& instance, const InstancesDataset& data) const;
    std::optional<std::string> toString() const override;
    // The fitted coefficients (the constant first), without those of the columns left out as aliased.
    std::optional<std::vector<double>> getCoefficients() const override;
    std::optional<std::vector<double>> coefficients() const { return m_Coefficients; }
    long numParameters() const { return m_Coefficients ? static_cast<long>(m_Coefficients->size()) - 1 : -1; }
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Model; }

    // ---- Options: -D, -E estimator word, -S threshold ---------------------------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    SelectedTag getEstimator() const;
    // Taken only when the tags are the estimator tags.
    void setEstimator(const SelectedTag& estimator);
    void setThreshold(double threshold);
    double getThreshold() const { return static_cast<double>(olscThreshold); }
    std::string debugTipText() const { return "Output debug information to the console."; }
    std::string estimatorTipText() const;
    std::string thresholdTipText() const { return "Threshold for the olsc estimator."; }

    long getPaceEstimator() const { return paceEstimator; }
    // Codes outside the estimator table are ignored.
    void setPaceEstimator(long code) {
        if (code >= OLS && code <= RIC) paceEstimator = code;
    }
    long getOlscThreshold() const { return olscThreshold; }
    void setOlscThreshold(long threshold) { olscThreshold = threshold; }
    long getM_ClassIndex() const { return m_ClassIndex; }
    void setM_Coefficients(std::optional<std::vector<double>> coefficients) { m_Coefficients = std::move(coefficients); }
    const std::shared_ptr<NominalToBinary>& getM_NominalToBinary() const { return m_NominalToBinary; }
    void setM_NominalToBinary(std::shared_ptr<NominalToBinary> filter) { m_NominalToBinary = std::move(filter); }
    const std::shared_ptr<ReplaceMissingValues>& getM_ReplaceMissingValues() const { return m_ReplaceMissingValues; }
    void setM_ReplaceMissingValues(std::shared_ptr<ReplaceMissingValues> filter) {
        m_ReplaceMissingValues = std::move(filter);
    }

    // ---- Keyed archive ------------------------------------------------------------------------------------
    std::string className() const override { return "PaceRegression"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

    // Positions in the design (0 the constant) of the columns left out of the fit as exact copies of columns
    // before them; their coefficients are 0.
    const std::vector<long>& aliasedColumns() const { return m_Aliased; }

private:
    static bool missingOutsideClass(const Instance& instance, long classIndex);

    std::shared_ptr<InstancesDataset> m_Model;
    std::optional<std::vector<double>> m_Coefficients;
    std::vector<long> m_Aliased;
    long m_ClassIndex = -1;
    long paceEstimator = EB;
    long olscThreshold = 2;
    std::shared_ptr<NominalToBinary> m_NominalToBinary;
    std::shared_ptr<ReplaceMissingValues> m_ReplaceMissingValues;
};

}  // namespace norvatek
