#pragma once
// ReliefF: for sampled instances it finds the k nearest instances of the same class (hits) and of every
// other class (misses); an attribute gains merit when it differs on misses and loses merit when it differs
// on hits. With a numeric class it estimates how strongly a difference in the attribute goes with a
// difference in the class. Distances are sums of per-attribute differences of range-normalised values.
// Rows whose class is missing are neither sampled nor neighbours.

#include "attributeselection/ASEvaluation.h"

namespace norvatek {

class ReliefFAttributeEval : public AttributeEvaluator {
public:
    ReliefFAttributeEval() { resetOptions(); }
    void resetOptions();

    bool getAttributeEvaluator() const override { return true; }

    // Alerts and keeps every merit 0 without a class.
    void buildEvaluator(const InstancesDataset& data) override;
    double evaluateAttribute(long attribute) override;
    // Drops the rows; the weights stay.
    std::vector<long> postProcess(std::vector<long> attributeSet) override;
    std::string toString() const override;

    void setSampleSize(long size) { m_sampleM = size; }
    long getSampleSize() const { return m_sampleM; }
    void setSeed(long seed) { m_seed = seed; }
    long getSeed() const { return m_seed; }
    // Values below 1 are refused with an alert.
    void setNumNeighbours(long k);
    long getNumNeighbours() const { return m_Knn; }
    void setWeightByDistance(bool weight) { m_weightByDistance = weight; }
    bool getWeightByDistance() const { return m_weightByDistance; }
    // Values of 0 or less are refused with an alert.
    void setSigma(long sigma);
    long getSigma() const { return m_sigma; }

    std::string globalInfo() const override;
    std::string sigmaTipText() const;
    std::string numNeighboursTipText() const {
        return "Number of nearest neighbours for attribute estimation.";
    }
    std::string seedTipText() const { return "Random seed for sampling instances."; }
    std::string sampleSizeTipText() const;
    std::string weightByDistanceTipText() const { return "Weight nearest neighbours by their distance."; }

    // -M, -D, -K, -W, -A.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    std::string className() const override { return "ReliefFAttributeEval"; }

private:
    struct Neighbour {
        double distance = 0;
        long row = 0;
    };
    // The k nearest rows of each class to one sampled row, in the order they were stored.
    struct NeighbourLists {
        std::vector<std::vector<Neighbour>> lists;
        std::vector<long> stored;
    };
    void updateMinMax(const Instance& row);
    double norm(double x, long attribute) const;
    void prepareValues();
    double difference(long attribute, double first, double second) const;
    double distance(long first, long second) const;
    NeighbourLists findKHitMiss(long sampled) const;
    // The stored neighbours of a class in rank order (row, factor).
    std::vector<std::pair<long, double>> rankedNeighbours(const NeighbourLists& found, long cls) const;
    void updateWeightsDiscreteClass(long sampled, const NeighbourLists& found);
    void updateWeightsNumericClass(long sampled, const NeighbourLists& found);

    std::shared_ptr<InstancesDataset> m_trainInstances;
    bool m_built = false;
    long m_classIndex = -1;
    long m_numAttribs = 0;
    long m_numInstances = 0;
    bool m_numericClass = false;
    long m_numClasses = 0;
    long m_sampleM = -1;
    long m_Knn = 10;
    long m_seed = 1;
    bool m_weightByDistance = false;
    long m_sigma = 2;
    std::vector<double> m_weightsByRank;
    std::vector<double> m_weights;
    std::vector<double> m_classProbs;
    std::vector<double> m_minArray, m_maxArray;
    double m_ndc = 0;
    std::vector<double> m_nda, m_ndcda;
    // Row-major values, numeric ones normalised to [0, 1] (missing stays missing), and the kinds.
    std::vector<double> m_values;
    std::vector<int> m_kinds;
    std::vector<double> m_nominalMissing;
};

}  // namespace norvatek
