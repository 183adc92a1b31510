#pragma once
// Latent-class parameters of the binary (qualitative) models: every cluster has a centre (one modality
// per variable) and scattering values, the probability of leaving the centre, shared over everything (E),
// per cluster (Ek), per variable (Ej), per cluster and variable (Ekj), or given per modality (Ekjh).
// `MXLBinaryParameter` implements the family once; the five classes name the sharing.

#include <memory>
#include <string>
#include <vector>

#include "segmentation/mixlib/MXLModel.h"

namespace norvatek {

class MXLBinaryParameter : public MXLParameter {
public:
    enum class Sharing { E, Ek, Ej, Ekj, Ekjh };

    MXLBinaryParameter(MXLModel* model, const MXLModelType& modelType, std::vector<std::int32_t> nbModality,
                       Sharing sharing);
    MXLBinaryParameter(std::int32_t nbCluster, std::int32_t pbDimension, const MXLModelType& modelType,
                       std::vector<std::int32_t> nbModality, Sharing sharing);

    void resetToDefaults() override;
    std::unique_ptr<MXLParameter> clone() const override;
    double densityOfSample(std::int64_t i, std::int32_t k) const override;
    void fillWeightedDensities(MXLTable<double>& fik) const override;
    double densityOfPoint(const MXLSample& x, std::int32_t k) const override;
    std::int32_t freeParameterCount() const override;
    double getLogLikelihoodOne() const override;
    // In the log domain, so that many variables never make the posteriors fail.
    void computeLogDomainPosteriors(std::int64_t i, MXLTable<double>& tik) const override;
    void initFromUserParameter(const MXLParameter& user) override;
    void prepareRandomInit() override {}
    void setRandomCentres(const std::vector<std::int64_t>& samples, const std::vector<bool>& flags) override;
    std::int32_t initFromPartition(std::vector<bool>& notCovered) override;
    void maximizationStep() override;
    void printToConsole() const override;
    void writeParameters(std::ostream& stream, bool text) const override;
    void readParameters(std::istream& stream) override;
    void copyValuesFrom(const MXLParameter& other) override;
    void updateForCrossValidation(const MXLModel& full, const MXLCVBlock& block) override;

    void computeCenters();
    void computeScatter();
    void initRandomScatter();
    // Scatter from a per-modality table (entry at the centre: the scatter; elsewhere: the modality's
    // probability).
    void setScatterFromEkjh(const std::vector<double>& table);
    std::vector<double> scatterAsEkjh() const;
    // The value of the per-modality table for cluster k, variable j, modality h (1-based).
    double tableValue(std::int32_t k, std::int32_t j, std::int32_t h) const;
    // For each variable over all samples: the weight of each modality, the mode and its weight.
    void computeGlobalModes(std::vector<std::int32_t>& modes, std::vector<double>& modeWeights,
                            std::vector<double>* modalityWeights) const;

    Sharing sharing;
    std::vector<std::int32_t> centers;  // K rows of J modalities
    std::vector<std::int32_t> nbModality;
    std::int32_t totalNbModality = 0;
    // E: 1 value; Ek: K; Ej: J; Ekj: K x J; Ekjh: K rows of totalNbModality values (variable by variable).
    std::vector<double> scatter;

private:
    double epsilon(std::int32_t k, std::int32_t j) const;
    double& epsilonSlot(std::int32_t k, std::int32_t j);
    std::size_t modalityIndex(std::int32_t k, std::int32_t j, std::int32_t h) const;
    double logTerm(const std::int32_t* x, std::int32_t k) const;
    const std::int32_t* valuesOf(std::int64_t i) const;
    std::int32_t& center(std::int32_t k, std::int32_t j) {
        return centers[static_cast<std::size_t>(k * pbDimension + j)];
    }
    std::int32_t center(std::int32_t k, std::int32_t j) const {
        return centers[static_cast<std::size_t>(k * pbDimension + j)];
    }
    void allocateScatter();
    std::int32_t bestModality(std::int32_t j, const std::vector<double>& weightOfModality) const;
    std::vector<std::size_t> m_offsets;
};

class MXLBinaryEParameter : public MXLBinaryParameter {
public:
    MXLBinaryEParameter(MXLModel* model, const MXLModelType& type, std::vector<std::int32_t> modalities)
        : MXLBinaryParameter(model, type, std::move(modalities), Sharing::E) {}
};
class MXLBinaryEkParameter : public MXLBinaryParameter {
public:
    MXLBinaryEkParameter(MXLModel* model, const MXLModelType& type, std::vector<std::int32_t> modalities)
        : MXLBinaryParameter(model, type, std::move(modalities), Sharing::Ek) {}
};
class MXLBinaryEjParameter : public MXLBinaryParameter {
public:
    MXLBinaryEjParameter(MXLModel* model, const MXLModelType& type, std::vector<std::int32_t> modalities)
        : MXLBinaryParameter(model, type, std::move(modalities), Sharing::Ej) {}
};
class MXLBinaryEkjParameter : public MXLBinaryParameter {
public:
    MXLBinaryEkjParameter(MXLModel* model, const MXLModelType& type, std::vector<std::int32_t> modalities)
        : MXLBinaryParameter(model, type, std::move(modalities), Sharing::Ekj) {}
};
class MXLBinaryEkjhParameter : public MXLBinaryParameter {
public:
    MXLBinaryEkjhParameter(MXLModel* model, const MXLModelType& type, std::vector<std::int32_t> modalities)
        : MXLBinaryParameter(model, type, std::move(modalities), Sharing::Ekjh) {}
    // A user parameter read from a file (27 when it cannot be opened, 18 when its numbers do not fit).
    MXLBinaryEkjhParameter(std::int32_t nbCluster, std::int32_t pbDimension, const MXLModelType& type,
                           std::vector<std::int32_t> modalities, const std::string& fileName);
};

// The parameter of a binary model name (44..53).
std::unique_ptr<MXLParameter> createBinaryParameter(MXLModel* model, const MXLModelType& type);

}  // namespace norvatek
