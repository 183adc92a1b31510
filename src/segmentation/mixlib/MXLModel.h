#pragma once
// One mixture fit: a model type, K clusters, the data, the current parameter and the per-sample arrays
// the E, M, C and S steps exchange (weighted densities, posteriors, classification weights, cluster
// sizes), with the six initialisations of a strategy. `MXLParameter` is the base of every parameter
// family; it holds the mixing proportions.
//
// Posteriors fall back to the log domain when a sample's mixture density underflows; ties between
// clusters go to the lower index.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "segmentation/mixlib/MXLData.h"
#include "segmentation/mixlib/MXLModelType.h"
#include "segmentation/mixlib/MXLPartition.h"
#include "segmentation/mixlib/MixtureTypes.h"

namespace norvatek {

class MXLModel;

// n rows of K values in one block.
template <typename T>
class MXLTable {
public:
    MXLTable() = default;
    MXLTable(std::int64_t rows, std::int32_t cols)
        : m_cols(cols), m_values(static_cast<std::size_t>(rows * cols), T{}) {}
    T* operator[](std::int64_t i) { return m_values.data() + i * m_cols; }
    const T* operator[](std::int64_t i) const { return m_values.data() + i * m_cols; }
    std::int32_t cols() const { return m_cols; }

private:
    std::int32_t m_cols = 0;
    std::vector<T> m_values;
};

class MXLParameter {
public:
    MXLParameter(std::int32_t nbCluster, std::int32_t pbDimension, const MXLModelType& modelType);
    MXLParameter(MXLModel* model, const MXLModelType& modelType);
    MXLParameter(const MXLParameter& other) = default;
    MXLParameter& operator=(const MXLParameter&) = delete;
    virtual ~MXLParameter() = default;

    virtual void resetToDefaults() = 0;
    virtual std::unique_ptr<MXLParameter> clone() const = 0;
    virtual double densityOfSample(std::int64_t i, std::int32_t k) const = 0;
    // fik[i][k] = pk times the density of sample i in cluster k.
    virtual void fillWeightedDensities(MXLTable<double>& fik) const = 0;
    virtual double densityOfPoint(const MXLSample& x, std::int32_t k) const = 0;
    virtual std::int32_t freeParameterCount() const = 0;
    virtual double getLogLikelihoodOne() const = 0;
    // Posteriors of sample i from its log-densities, for a sample whose mixture density underflows.
    virtual void computeLogDomainPosteriors(std::int64_t i, MXLTable<double>& tik) const = 0;
    virtual void initFromUserParameter(const MXLParameter& user) = 0;
    virtual void prepareRandomInit() = 0;
    // The flagged clusters take the given samples (one per cluster) as their centres.
    virtual void setRandomCentres(const std::vector<std::int64_t>& samples,
                                  const std::vector<bool>& flags) = 0;
    // Initialises from the model's starting partition; returns the number of clusters it covers and
    // flags the others.
    virtual std::int32_t initFromPartition(std::vector<bool>& notCovered) = 0;
    virtual void maximizationStep() = 0;
    virtual void printToConsole() const = 0;
    virtual void writeParameters(std::ostream& stream, bool text) const = 0;
    virtual void readParameters(std::istream& stream) = 0;
    // Copies the values of a parameter of the same class (not the proportions).
    virtual void copyValuesFrom(const MXLParameter& other) = 0;
    virtual void updateForCrossValidation(const MXLModel& full, const MXLCVBlock& block) = 0;

    void resetProportions();
    // pk = nk / n when the proportions are free, else 1/K.
    void computeProportions();

    std::int32_t nbCluster = 0;
    std::int32_t pbDimension = 0;
    std::vector<double> proportions;
    bool freeProportion = false;
    MXLModel* model = nullptr;
    const MXLModelType* modelType = nullptr;
};

class MXLModel {
public:
    // Applies the known partition (raises 66 when it leaves a cluster without a labelled sample) and
    // creates the parameter of the model's family.
    MXLModel(const MXLModelType& modelType, std::int32_t nbCluster, std::shared_ptr<MXLData> data,
             std::shared_ptr<const MXLPartition> initPartition, const MXLPartition* knownPartition,
             const MXLParameter* initParameter);
    // A deep, self-owned copy: data, starting partition and parameter are copied.
    MXLModel(const MXLModel& other);
    MXLModel& operator=(const MXLModel&) = delete;
    ~MXLModel();

    void eStep();
    void mStep();
    void cStep();
    void sStep();
    void mapStep();
    void computeWeightedDensities();
    void computeClusterSizes();
    double logLikelihood(bool recompute);
    double completedLogLikelihood() const;
    double entropy() const;
    std::int32_t freeParameterCount() const { return parameter->freeParameterCount(); }
    double getLogLikelihoodOne() const { return parameter->getLogLikelihoodOne(); }
    std::int32_t knownLabelOf(std::int64_t i) const;
    std::int32_t getLabelByMAPOrKnownPartition(std::int64_t i) const;
    // 1-based labels and 0/1 rows of the final classification.
    void labelsAndPartition(std::vector<std::int64_t>& labels, MXLTable<std::int32_t>& partition) const;
    std::int32_t classifyPoint(const MXLSample& x) const;
    void updateForCrossValidation(const MXLModel& full, const MXLCVBlock& block);

    void initRandom();
    void initUser();
    void initUserPartition();
    void initSmallEM();
    void initCEM();
    void initSEMMax();

    // The data as its kind (raises 78 for the other kind); looked up once per model, as densities ask often.
    const MXLGaussianData& gaussianData() const;
    const MXLBinaryData& binaryData() const;

    MXLModelType modelType;
    std::int32_t nbCluster = 0;
    std::int64_t nbSample = 0;
    std::shared_ptr<MXLData> data;
    std::shared_ptr<const MXLPartition> initPartition;
    const MXLParameter* initParameter = nullptr;
    std::unique_ptr<MXLParameter> parameter;
    MXLTable<double> fik;
    std::vector<double> sumF;
    MXLTable<double> tik;
    MXLTable<std::int32_t> zikKnown;
    MXLTable<double> cik;
    std::vector<bool> ziKnown;
    std::vector<double> nk;
    bool labelsFromClassification = false;
    bool cStepKeepsNk = false;

private:
    std::unique_ptr<MXLParameter> createParameter();
    void drawRandomCentres(std::vector<unsigned char>& available, const std::vector<bool>& clusters);
    // Five draws of centres for the flagged clusters, keeping the best log-likelihood (the first on ties).
    void keepBestOfFiveDraws(std::vector<unsigned char>& available, const std::vector<bool>& clusters);
    // One try of the SMALL_EM start; returns its log-likelihood and adds its EM iterations to `counter`.
    double smallEMTry(int& counter);
    void replaceParameter(std::unique_ptr<MXLParameter> best);
    void typeData();

    const MXLGaussianData* m_gaussian = nullptr;
    const MXLBinaryData* m_binary = nullptr;
};

}  // namespace norvatek
