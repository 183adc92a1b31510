#pragma once
// Bayes model averaging of a network's tables: each attribute's table mixes the attribute's distribution
// without parents (the empty network) and given the class (the naive Bayes network), weighted by the
// posterior probabilities of the two models from their marginal likelihoods under a K2 or a BDeu prior.

#include "bayesnet/BayesNetEstimator.h"

namespace norvatek {

// The mixed table of one attribute and one parent configuration.
class DiscreteEstimatorFullBayes : public DiscreteEstimatorBayes {
public:
    DiscreteEstimatorFullBayes() = default;
    std::string className() const override { return "DiscreteEstimatorFullBayes"; }
    // count(s) = w1 * P_empty(s) + w2 * P_classDist(s); a missing class table counts as probability 0.
    void discreteEstimatorFullBayes(long numSymbols, double w1, double w2, const DiscreteEstimatorBayes& emptyDist,
                                    const DiscreteEstimatorBayes* classDist, double fPrior);
};

class BMAEstimator : public SimpleEstimator {
public:
    std::string className() const override { return "BMAEstimator"; }
    static std::string globalInfo();

    // Every node gets as many tables as the largest parent-configuration count, each with prior 1.
    void initCPTs(BayesNet& network) override;
    // Alerts and leaves the network untouched when a node has more than one parent.
    void estimateCPTs(BayesNet& network) override;
    // No node has more than one parent.
    bool canEstimate(const BayesNet& network) const override;
    void updateClassifier(BayesNet& /*network*/, const Instance& /*row*/) override {}

    // The posterior weights of the empty and the naive Bayes model from their log marginal likelihoods.
    static std::pair<double, double> modelWeights(double scoreEmpty, double scoreNaiveBayes);

    void setUseK2Prior(bool on) { m_bUseK2Prior = on; }
    bool isUseK2Prior() const { return m_bUseK2Prior; }

    // -k2, then the base's -A.
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    // "Alpha" and "UseK2Prior": copies keep the prior type.
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    // True (after the alert with that title) when a node has more than one parent.
    bool refuses(const BayesNet& network, const char* title) const;
    // Mixes the tables of every attribute of the network's dataset; the tables must be set up.
    void mixTables(BayesNet& network) const;

    bool m_bUseK2Prior = false;
};

// Model averaging over presence indicators: every attribute becomes "1" when its value is above 0 and "0"
// otherwise (missing included); a row's value of an attribute counts how often its indicator is present.
// The network keeps the indicator dataset.
class MultinomialBMAEstimator : public BMAEstimator {
public:
    MultinomialBMAEstimator() { m_bUseK2Prior = true; }
    std::string className() const override { return "MultinomialBMAEstimator"; }
    static std::string globalInfo();

    void estimateCPTs(BayesNet& network) override;
    std::optional<std::vector<double>> distributionForInstance(const BayesNet& network,
                                                               const Instance& row) override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;
};

}  // namespace norvatek
