#pragma once
// Robust linear regression by least median of squares: linear regressions are fitted to many small
// random subsamples of the training rows, the one whose squared residuals over all rows have the smallest
// median is kept, every row gets weight 1 or 0 by comparing its residual with a robust scale derived from
// that median, and the final linear regression is fitted to the rows of weight 1. The subsample
// generator is seeded with the seed option at every training, so equal seeds give equal models.

#include "classifiers/framework/AbstractClassifier.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class LinearRegression;
class NominalToBinary;
class RemoveRange;
class ReplaceMissingValues;

class LeastMedianLinearRegression : public AbstractClassifier {
public:
    LeastMedianLinearRegression();
    ~LeastMedianLinearRegression() override;

    void buildClassifier(const InstancesDataset& data) override;
    double classifyInstance(const Instance& instance) override;
    // The final regression's model text, or "model has not been built".
    std::optional<std::string> toString() const override;
    std::optional<std::vector<double>> getCoefficients() const override;
    std::optional<std::vector<long>> selectedAttributes() const override;
    std::shared_ptr<InstancesDataset> getTransformedData() const override { return m_Data; }

    // ---- The steps of training ------------------------------------------------------------------------
    void cleanUpData(const InstancesDataset& data);
    void getSamples();
    void setRandom();
    void findBestRegression();
    void genRegression();
    void findResiduals();
    void getMedian();
    void buildWeight();
    void buildRLSRegression();
    void selectSubSample(const InstancesDataset& data);
    // The 1-based positions of one subsample, "," between them and "\n" after the last.
    std::string selectIndices(const InstancesDataset& data);
    // Reorders positions l..r so that position k holds the k-th smallest of them.
    static void select(std::vector<double>& values, long l, long r, long k);
    static long partition(std::vector<double>& values, long l, long r);
    // C(n, r) in 64-bit integers; n < r alerts and answers 0.
    static std::int64_t combinations(long n, long r);

    // ---- Options: -S sample size, -G seed, -D -------------------------------------------------------
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    long getSampleSize() const { return m_samplesize; }
    void setSampleSize(long size) { m_samplesize = size; }
    std::int64_t getRandomSeed() const { return m_randomseed; }
    void setRandomSeed(std::int64_t seed) { m_randomseed = seed; }
    bool getDebug() const { return m_debug; }
    void setDebug(bool debug) { m_debug = debug; }

    std::string globalInfo() const;
    std::string sampleSizeTipText() const {
        return "Set the size of the random samples used to generate the least sqaured regression functions.";
    }
    std::string randomSeedTipText() const { return "Set the seed for selecting random subsamples of the training data."; }

    // ---- Fields ---------------------------------------------------------------------------------------
    long m_samplesField() const { return m_samples; }
    double m_bestMedianField() const { return m_bestMedian; }
    double m_scalefactorField() const { return m_scalefactor; }
    double m_SSRField() const { return m_SSR; }
    const std::vector<double>& m_ResidualsField() const { return m_Residuals; }
    const std::vector<double>& m_weightField() const { return m_weight; }
    const std::shared_ptr<LinearRegression>& m_lsField() const { return m_ls; }
    const std::shared_ptr<LinearRegression>& m_bestRegressionField() const { return m_bestRegression; }
    const std::shared_ptr<InstancesDataset>& m_RLSDataField() const { return m_RLSData; }
    const std::shared_ptr<InstancesDataset>& m_SubSampleField() const { return m_SubSample; }
    // A configured binary-coding filter; training replaces it with a plain one.
    void setM_TransformFilter(std::shared_ptr<NominalToBinary> filter) { m_TransformFilter = std::move(filter); }

    // ---- Keyed archive ------------------------------------------------------------------------------------
    std::string className() const override { return "LeastMedianLinearRegression"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    // A linear regression with the subsample settings: no attribute selection, a constant term.
    static std::shared_ptr<LinearRegression> newRegression();

    long m_samplesize = 4;
    long m_samples = 0;
    std::int64_t m_randomseed = 0;
    bool m_debug = false;
    bool m_israndom = false;
    double m_Random = 0.0;
    std::shared_ptr<InstancesDataset> m_Data;
    std::shared_ptr<InstancesDataset> m_SubSample;
    std::shared_ptr<InstancesDataset> m_RLSData;
    std::shared_ptr<NominalToBinary> m_TransformFilter;
    std::shared_ptr<ReplaceMissingValues> m_MissingFilter;
    std::shared_ptr<RemoveRange> m_SplitFilter;
    std::shared_ptr<LinearRegression> m_currentRegression;
    std::shared_ptr<LinearRegression> m_bestRegression;
    std::shared_ptr<LinearRegression> m_ls;
    std::vector<double> m_Residuals;
    double m_SSR = 0.0;
    double m_bestMedian = 0.0;
    // The search compares squared residuals in units of a power of two near the class's spread, the same
    // comparisons for every scale of the data, also where the squares themselves lie beyond or below the
    // range of numbers (a class near 1e300 or 1e-300); the fields above keep them in the data's units.
    double m_ResidualUnit = 1.0;
    std::vector<double> m_ScaledResiduals;
    double m_bestScaledMedian = 0.0;
    double m_scalefactor = 0.0;
    std::vector<double> m_weight;
};

}  // namespace norvatek
