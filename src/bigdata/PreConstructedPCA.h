#pragma once
// A filter that turns rows into principal-component scores without seeing training rows: the correlation
// or covariance matrix and the per-attribute statistics come from elsewhere (the big-data jobs), the
// statistics as the summary attributes of a dataset header. Set-up leaves out non-numeric attributes, the
// class (unless it took part in the matrix) and attributes without spread, eigen-decomposes the matrix,
// keeps the leading components until the requested share of the variance is covered, and names each
// component after its largest coefficients. Each row is centred (covariance) or standardized
// (correlation) with the summary statistics and projected; missing values count as the mean.

#include "bigdata/BigStats.h"
#include "filters/Filter.h"
#include "matrix/Matrix.h"

#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class PreConstructedPCA : public Filter {
public:
    static constexpr long MAX_ATTRIB_NAMES = 5;
    static constexpr double DEFAULT_VARIANCE_COVERED = 0.95;

    // Keeps the matrix, the two flags, and the statistics read from the header's summary attributes.
    void preConstructedPCA(const InstancesDataset& headerWithSummary, std::shared_ptr<Matrix> matrix,
                           bool keepClassIfSet, bool isCovariance);
    // The same with statistics given.
    void preConstructedPCAStats(const InstancesDataset& headerWithSummary, std::shared_ptr<Matrix> matrix,
                                std::vector<NumericStats> stats, bool keepClassIfSet, bool isCovariance);
    // Drops the matrix and the decomposition: the filter is no longer constructed.
    void resetPreconstructed();

    // Sets the filter up (once); a constructed filter keeps its formats and statistics. Always true.
    bool setInputFormat(const InstancesDataset& instanceInfo) override;
    bool isConstructed() const { return m_InputFormat && m_eigenvalues.has_value(); }
    void setup(const InstancesDataset& dataHeader);
    bool input(const Instance& instance) override;
    std::shared_ptr<Instance> convertInstance(const Instance& instance) const;
    std::string toString() const;
    static std::string matrixToString(const Matrix& matrix);

    void setPathToMatrix(std::string path) { m_pathToMatrix = std::move(path); }
    const std::string& getPathToMatrix() const { return m_pathToMatrix; }
    void setPathToHeaderWithSummaryAtts(std::string path) { m_pathToHeaderWithSummaryAtts = std::move(path); }
    const std::string& getPathToHeaderWihtSummaryAtts() const { return m_pathToHeaderWithSummaryAtts; }
    void setKeepClassIfSet(bool keep) { m_keepClassIfSet = keep; }
    bool getKeepClassIfSet() const { return m_keepClassIfSet; }
    void setMatrixIsCovariance(bool covariance) { m_matrixIsCovariance = covariance; }
    bool getMatrixIsCovariance() const { return m_matrixIsCovariance; }
    void setVarianceCovered(double covered) { m_coverVariance = covered; }
    double getVarianceCovered() const { return m_coverVariance; }
    void setMaximumAttributeNames(long names) { m_maxAttrsInName = names; }
    long getMaximumAttributeNames() const { return m_maxAttrsInName; }
    void setMaximumAttributes(long attributes) { m_maxAttributes = attributes; }
    long getMaximumAttributes() const { return m_maxAttributes; }
    const std::optional<std::vector<double>>& eigenvalues() const { return m_eigenvalues; }

    std::string globalInfo() const override;
    std::string pathToMatrixTipText() const { return "Path to the correlation/covariance matrix"; }
    std::string pathToHeaderWithSummaryAttsTipText() const {
        return "Path to the Zorid header (with summary attributes) that was used when the matrix was "
               "calculated.";
    }
    std::string keepClassIfSetTipText() const {
        return "Keep the class attribute (if set). I.e. the class is part of the PCA";
    }
    std::string matrixIsCovarianceTipText() const {
        return "True if the matrix is a covariance matrix rather than a correlation matrix";
    }
    std::string varianceCoveredTipText() const {
        return "Retain enough PC attributes to account for this proportion of variance.";
    }
    std::string maximumAttributeNamesTipText() const {
        return "The maximum number of attributes to include in transformed attribute names.";
    }
    std::string maximumAttributesTipText() const { return "The maximum number of PC attributes to retain."; }

    // -header, -matrix, -covariance, -keep-class, -R, -A, -M.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    // Runs the command-style filter run on a PreConstructedPCA; alerts otherwise.
    static void run(Filter* filter, const std::vector<std::string>& options);

    std::string className() const override { return "PreConstructedPCA"; }
    // "Options", then the matrix, the headers and the summary statistics it was constructed with, and once set
    // up its decomposition and output format: a copy filters as its original, before and after its set-up,
    // without the files it was read from.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    void setupStatsFromInstancesWithSummaryAtts(const InstancesDataset& header);
    // `classIndex`: the class of the data header being set up (-1 for none).
    void loadHeaderWithSummaryAtts(long classIndex);
    void loadMatrix();
    bool removeNonNumeric();
    void removeUseless();
    void determineOutputFormat();
    // The eigenvalue positions of the kept components, largest first.
    std::vector<long> keptComponents() const;

    std::shared_ptr<Matrix> m_matrix;
    std::optional<Matrix> m_eigenvectors;
    std::optional<std::vector<double>> m_eigenvalues;
    std::vector<long> m_sortedEigens;
    double m_sumOfEigenvalues = 0;
    std::shared_ptr<InstancesDataset> m_originalHeader;
    std::shared_ptr<InstancesDataset> m_header;
    std::optional<std::vector<NumericStats>> m_stats;
    bool m_statsMatch = true;
    std::vector<long> m_useless;
    bool m_keepClassIfSet = false;
    bool m_matrixIsCovariance = false;
    bool m_hasClass = false;
    std::shared_ptr<InstancesDataset> m_transformedFormat;
    long m_outputNumAtts = -1;
    double m_coverVariance = DEFAULT_VARIANCE_COVERED;
    long m_maxAttrsInName = MAX_ATTRIB_NAMES;
    long m_maxAttributes = -1;
    std::string m_pathToMatrix;
    std::string m_pathToHeaderWithSummaryAtts;
};

}  // namespace norvatek
