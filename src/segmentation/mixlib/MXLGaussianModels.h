#pragma once
// Gaussian mixture parameters. `MXLGaussianParameter` holds what every Gaussian family shares (means,
// cluster scatter matrices Wk and their sum W, the Gaussian M step, random centres, partition means and
// the cross-validation update). `MXLGaussianEDDAParameter` adds the covariance of each cluster with its
// cached inverse and 1/sqrt(det), the densities, the log-domain posteriors and parameter files. The three
// concrete classes fit the 28 eigenvalue-decomposition models
//   Sigma_k = lambda_k D_k A_k D_k'   (volume, orientation, shape; Celeux and Govaert, 1995)
// with spherical, diagonal and full covariance matrices.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "segmentation/mixlib/MXLMatrix.h"
#include "segmentation/mixlib/MXLModel.h"

namespace norvatek {

class MXLGaussianParameter : public MXLParameter {
public:
    MXLGaussianParameter(MXLModel* model, const MXLModelType& modelType);
    MXLGaussianParameter(std::int32_t nbCluster, std::int32_t pbDimension, const MXLModelType& modelType);
    MXLGaussianParameter(const MXLGaussianParameter& other);

    void resetToDefaults() override;
    void setRandomCentres(const std::vector<std::int64_t>& samples, const std::vector<bool>& flags) override;
    void maximizationStep() override;
    void updateForCrossValidation(const MXLModel& full, const MXLCVBlock& block) override;
    virtual void computeScatterMatrices();

    void computeWeightedMean(std::vector<double>& mean) const;
    void computeGlobalDiagonalVariance(MXLDiagMatrix& variance) const;
    void computeMeans();
    // Means of the starting partition's clusters; returns how many clusters it covers and flags the others.
    std::int32_t computeMeansFromPartition(std::vector<bool>& notCovered);
    // The first component whose weight sits on one point of the model's data (all of it but a share below
    // 1e-6 on rows of the same values), or else on the rows that share its heaviest row's value of some
    // variable, named with that point's rows and weight; none when every component spreads, or when a
    // variable has no spread in the data (then every covariance is singular whatever the components do, and
    // that is the cause).
    std::optional<std::string> collapsedComponent() const;

    std::vector<std::unique_ptr<MXLMatrix>> tabScatter;
    std::unique_ptr<MXLMatrix> totalScatter;
    std::vector<std::vector<double>> tabMean;

protected:
    const MXLGaussianData& data() const { return model->gaussianData(); }
    // Runs a covariance update; a singular covariance or a vanished volume it meets because a component
    // collapsed onto one point ends it with that cause (the code it raised, no near-singular alert).
    void explainingCollapse(const std::function<void()>& update) const;
};

class MXLGaussianEDDAParameter : public MXLGaussianParameter {
public:
    MXLGaussianEDDAParameter(MXLModel* model, const MXLModelType& modelType);
    MXLGaussianEDDAParameter(std::int32_t nbCluster, std::int32_t pbDimension, const MXLModelType& modelType);
    MXLGaussianEDDAParameter(const MXLGaussianEDDAParameter& other);

    void resetToDefaults() override;
    double densityOfSample(std::int64_t i, std::int32_t k) const override;
    void fillWeightedDensities(MXLTable<double>& fik) const override;
    double densityOfPoint(const MXLSample& x, std::int32_t k) const override;
    void computeLogDomainPosteriors(std::int64_t i, MXLTable<double>& tik) const override;
    void initFromUserParameter(const MXLParameter& user) override;
    void prepareRandomInit() override;
    std::int32_t initFromPartition(std::vector<bool>& notCovered) override;
    void maximizationStep() override;
    void printToConsole() const override;
    void writeParameters(std::ostream& stream, bool text) const override;
    void readParameters(std::istream& stream) override;
    void copyValuesFrom(const MXLParameter& other) override;
    void updateForCrossValidation(const MXLModel& full, const MXLCVBlock& block) override;
    double getLogLikelihoodOne() const override;

    // The covariance update of the model name; ends with updateInverseCovariances.
    virtual void computeCovariances() = 0;
    // For each cluster: det Sigma_k (near-singular check, 69), its inverse and 1/sqrt(det).
    void updateInverseCovariances();

    std::vector<std::unique_ptr<MXLMatrix>> tabInverseCovariance;
    std::vector<std::unique_ptr<MXLMatrix>> tabCovariance;
    std::vector<double> tabInvSqrtDet;

protected:
    // A matrix of the family's shape, `value` times the identity.
    virtual std::unique_ptr<MXLMatrix> makeMatrix(double value) const = 0;
    // Creates W, every Wk, Sigma_k and its inverse in the family's shape.
    void createMatrices(double value);
    void copyMatrices(const MXLGaussianEDDAParameter& other);
    // Writes x - mu_k into the data's scratch vector and returns it.
    const double* centred(const double* x, std::int32_t k) const;
    double densityOf(const double* x, std::int32_t k) const;
    std::int32_t dimension() const { return pbDimension; }
};

class MXLGaussianSphericalParameter : public MXLGaussianEDDAParameter {
public:
    MXLGaussianSphericalParameter(MXLModel* model, const MXLModelType& modelType);
    MXLGaussianSphericalParameter(const MXLGaussianSphericalParameter& other);
    std::unique_ptr<MXLParameter> clone() const override;
    void computeCovariances() override;
    std::int32_t freeParameterCount() const override;

protected:
    std::unique_ptr<MXLMatrix> makeMatrix(double value) const override;
};

class MXLGaussianDiagParameter : public MXLGaussianEDDAParameter {
public:
    MXLGaussianDiagParameter(MXLModel* model, const MXLModelType& modelType);
    MXLGaussianDiagParameter(const MXLGaussianDiagParameter& other);
    std::unique_ptr<MXLParameter> clone() const override;
    void resetToDefaults() override;
    void copyValuesFrom(const MXLParameter& other) override;
    void computeCovariances() override;
    std::int32_t freeParameterCount() const override;

    std::vector<double> tabVolume;
    std::vector<MXLDiagMatrix> tabShape;

protected:
    std::unique_ptr<MXLMatrix> makeMatrix(double value) const override;

private:
    void updateLk_B();
};

class MXLGaussianGeneralParameter : public MXLGaussianEDDAParameter {
public:
    MXLGaussianGeneralParameter(MXLModel* model, const MXLModelType& modelType);
    // A user parameter: read from the file when its name is not empty (27 when it cannot be opened),
    // then its inverses are made.
    MXLGaussianGeneralParameter(std::int32_t nbCluster, std::int32_t pbDimension,
                                const MXLModelType& modelType, const std::string& fileName);
    MXLGaussianGeneralParameter(const MXLGaussianGeneralParameter& other);
    std::unique_ptr<MXLParameter> clone() const override;
    void resetToDefaults() override;
    void initFromUserParameter(const MXLParameter& user) override;
    void copyValuesFrom(const MXLParameter& other) override;
    void computeCovariances() override;
    std::int32_t freeParameterCount() const override;

    std::vector<double> tabVolume;
    std::vector<MXLDiagMatrix> tabShape;
    std::vector<MXLGeneralMatrix> tabOrientation;
    std::int32_t nbCovarianceValue = 0;

protected:
    std::unique_ptr<MXLMatrix> makeMatrix(double value) const override;

private:
    void updateLk_C();
    void updateL_D_Ak_D();
    void updateLk_D_Ak_D();
    void updateL_Dk_A_Dk();
    void updateLk_Dk_A_Dk();
    void updateL_Ck();
    double refineCommonOrientation(double x);
    double sumOfRotatedTraces(const MXLGeneralMatrix& orientation) const;

    // The common-orientation models start their first update from the eigenvectors of the first cluster's
    // scatter matrix and every later update from the orientation the previous one reached, so the few
    // rotation sweeps of each M step add up over the EM iterations.
    bool m_orientationFitted = false;
};

}  // namespace norvatek
