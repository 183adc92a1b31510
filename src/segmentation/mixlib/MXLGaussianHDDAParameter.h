#pragma once
// The high-dimensional Gaussian models: cluster k lives near an affine subspace of dimension d_k with
// variances a_kj along its first d_k axes (columns of Q_k) and one noise variance b_k outside it
// (Bouveyron, Girard and Schmid, 2007). They are estimated once from known labels (M) or applied from a
// user parameter (MAP). A cluster with fewer samples than variables is decomposed through the Gram matrix
// of its weighted, centred rows.

#include <string>
#include <vector>

#include "segmentation/mixlib/MXLGaussianModels.h"

namespace norvatek {

class MXLGaussianHDDAParameter : public MXLGaussianParameter {
public:
    // Sub-dimensions from the model type; each must lie in 0 .. p - 1 (121 otherwise).
    MXLGaussianHDDAParameter(MXLModel* model, const MXLModelType& modelType);
    // A user parameter read from a file (27 when it cannot be opened).
    MXLGaussianHDDAParameter(std::int32_t nbCluster, std::int32_t pbDimension, const MXLModelType& modelType,
                             const std::string& fileName);
    MXLGaussianHDDAParameter(const MXLGaussianHDDAParameter& other);

    void resetToDefaults() override;
    std::unique_ptr<MXLParameter> clone() const override;
    double densityOfSample(std::int64_t i, std::int32_t k) const override;
    void fillWeightedDensities(MXLTable<double>& fik) const override;
    double densityOfPoint(const MXLSample& x, std::int32_t k) const override;
    std::int32_t freeParameterCount() const override;
    // The one-cluster likelihood is not defined for these models: 99, which the NEC criterion records.
    double getLogLikelihoodOne() const override;
    void computeLogDomainPosteriors(std::int64_t i, MXLTable<double>& tik) const override;
    void initFromUserParameter(const MXLParameter& user) override;
    void prepareRandomInit() override;
    std::int32_t initFromPartition(std::vector<bool>& notCovered) override;
    void maximizationStep() override;
    void computeScatterMatrices() override;
    void printToConsole() const override;
    void writeParameters(std::ostream& stream, bool text) const override;
    void readParameters(std::istream& stream) override;
    void copyValuesFrom(const MXLParameter& other) override;

    // cost_k(x) = y'M_k y + |y - P_k y|^2 / b_k + sum ln a_kj + (p - d_k) ln b_k - 2 ln pi_k + p ln 2 pi.
    double cost(const double* x, std::int32_t k) const;

    std::vector<MXLDiagMatrix> tabEigenvalues;
    std::vector<MXLGeneralMatrix> tabOrientation;
    std::vector<std::vector<double>> tabAkj;
    std::vector<double> tabBk;
    std::vector<std::int32_t> tabSubDimension;
    // For clusters with fewer samples than variables: the Gram matrix and its rows sqrt(w_i) (x_i - mu_k).
    std::vector<std::unique_ptr<MXLSymmetricMatrix>> tabGram;
    std::vector<std::vector<double>> tabCentredRows;
    std::vector<std::int32_t> tabGramRows;

private:
    void createMatrices();
    void decompose(std::int32_t k, std::vector<double>& traces);
};

}  // namespace norvatek
