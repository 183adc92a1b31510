#pragma once
// Correlation-based subset evaluation: a subset is good when its attributes correlate strongly with the
// class and weakly with each other. Numeric attributes are discretized by the class (unless every
// attribute is already nominal); the correlation of two attributes is their symmetrical uncertainty, or,
// with all attributes nominal, a weighted measure over value indicators. Correlations are computed lazily
// and cached for the rest of the search; the cache is safe under concurrent evaluateSubset calls, and each
// cell holds what a one-threaded evaluation computes. After the search, locally predictive attributes may
// be added.

#include "attributeselection/ASEvaluation.h"
#include "matrix/Matrix.h"

#include <mutex>

namespace norvatek {

class CfsSubsetEval : public ASEvaluation {
public:
    CfsSubsetEval() { resetOptions(); }
    void resetOptions();

    bool getSubsetEvaluator() const override { return true; }

    // A dataset without a nominal class is refused with an alert; every merit is then 0.
    void buildEvaluator(const InstancesDataset& data) override;
    double evaluateSubset(const std::vector<bool>& subset) override;
    std::vector<long> postProcess(std::vector<long> attributeSet) override;
    std::string toString() const override;

    // The measure the build selected, for attributes a and b.
    double correlate(long a, long b);
    double symmUncertCorr(long a, long b);
    double nom_nom(long a, long b);
    void addLocallyPredictive(std::vector<bool>& subset);

    void setMissingSeparate(bool separate) { m_missingSeparate = separate; }
    bool getMissingSeparate() const { return m_missingSeparate; }
    void setLocallyPredictive(bool locally) { m_locallyPredictive = locally; }
    bool getLocallyPredictive() const { return m_locallyPredictive; }
    void setPreComputeCorrelationMatrix(bool precompute) { m_preComputeCorrelationMatrix = precompute; }
    bool getPreComputeCorrelationMatrix() const { return m_preComputeCorrelationMatrix; }
    void setPoolSize(long size) { m_poolSize = size; }
    long getPoolSize() const { return m_poolSize; }
    void setNumThreads(long threads) { m_numThreads = threads; }
    long getNumThreads() const { return m_numThreads; }
    void setDebug(bool debug) { m_debug = debug; }
    bool getDebug() const { return m_debug; }

    std::string globalInfo() const override;
    std::string missingSeparateTipText() const;
    std::string locallyPredictiveTipText() const;
    std::string preComputeCorrelationMatrixTipText() const;
    std::string poolSizeTipText() const {
        return "The size of the thread pool, for example, the number of cores in the CPU.";
    }
    std::string numThreadsTipText() const {
        return "The number of threads to use, which should be >= size of thread pool.";
    }
    std::string debugTipText() const { return "Output debugging info"; }

    // -M, -L, -Z, -P, -E, -D.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::string className() const override { return "CfsSubsetEval"; }

private:
    static constexpr double kNotComputed = -999.0;
    // The cached correlation of a pair, computed and stored on first use.
    double cachedCorrelation(long a, long b);
    double weight(long a);
    void setWeightOnce(long a, double value);

    std::shared_ptr<InstancesDataset> m_trainInstances;
    long m_classIndex = -1;
    bool m_isNumeric = false;
    long m_numAttribs = 0;
    long m_numInstances = 0;
    bool m_missingSeparate = false;
    bool m_locallyPredictive = true;
    Matrix m_corr_matrix;
    std::vector<double> m_std_devs;
    double m_c_Threshold = 0.0;
    bool m_preComputeCorrelationMatrix = false;
    long m_numThreads = 1;
    long m_poolSize = 1;
    bool m_debug = false;
    std::mutex m_cacheLock;
};

}  // namespace norvatek
