#pragma once
// Estimators of a Bayes network's conditional probability tables. A table entry is a
// DiscreteEstimatorBayes: counts of a node's values under one parent configuration, each started at the
// prior count alpha. SimpleEstimator fills the tables from the counts of the network's prepared dataset,
// keeps them up to date row by row (a negative weight takes a row out) and gives the class distribution
// of a row.

#include "classifiers/framework/DiscreteEstimator.h"
#include "data/options/OptionHandler.h"
#include "platform/Object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvatek {

class BayesNet;
class Instance;

class DiscreteEstimatorBayes : public DiscreteEstimator {
public:
    DiscreteEstimatorBayes() = default;
    DiscreteEstimatorBayes(long numSymbols, double fPrior) { discreteEstimatorBayes(numSymbols, fPrior); }
    std::string className() const override { return "DiscreteEstimatorBayes"; }

    // n counts of the prior, sum n * prior.
    void discreteEstimatorBayes(long numSymbols, double fPrior);
    // The entry's score of that type for a node with `cardinality` parent configurations: the
    // log-likelihood part for MDL, ENTROPY and AIC (the network adds the penalties), the Dirichlet
    // marginal likelihood for BAYES and BDeu, 0 for other types.
    double logScore(int type, long cardinality) const;
    double getPrior() const { return m_fPrior; }
    std::string toString() const override;

    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long m_nSymbols = 0;
    double m_fPrior = 0.0;
};

class BayesNetEstimator : public platform::Codable, public OptionHandler {
public:
    std::string className() const override { return "BayesNetEstimator"; }
    static std::string globalInfo();
    static std::string alphaTipText();

    virtual void initCPTs(BayesNet& /*network*/) {}
    // The base fills no tables: it says so, and the network that asked has no model.
    virtual void estimateCPTs(BayesNet& network);
    // Whether estimateCPTs can fill tables for the network's structure as it stands (every estimator here
    // but model averaging, which takes no node with more than one parent). Asking says nothing to the user.
    virtual bool canEstimate(const BayesNet& /*network*/) const { return true; }
    virtual void updateClassifier(BayesNet& /*network*/, const Instance& /*row*/) {}
    virtual std::optional<std::vector<double>> distributionForInstance(const BayesNet& /*network*/,
                                                                       const Instance& /*row*/) {
        return std::nullopt;
    }

    // -A <alpha>: the prior count (0.5 when the option is absent).
    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    void setAlpha(double alpha) { m_fAlpha = alpha; }
    double getAlpha() const { return m_fAlpha; }

    // A copy of the same class and settings, through the archive.
    std::shared_ptr<BayesNetEstimator> clone() const;

    // Keyed archive: "Alpha".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

protected:
    double m_fAlpha = 0.5;
};

class SimpleEstimator : public BayesNetEstimator {
public:
    std::string className() const override { return "SimpleEstimator"; }
    static std::string globalInfo();

    // One list per node with an entry for each configuration of its parents, set up for its values with
    // prior alpha; the entries share one object until a row updates them (a shared table: its memory
    // follows the rows, not the configurations).
    void initCPTs(BayesNet& network) override;
    void estimateCPTs(BayesNet& network) override;
    // A shared entry is copied before the row is counted in it.
    void updateClassifier(BayesNet& network, const Instance& row) override;
    // For each class value the sum over the nodes of ln P(value | parents), shifted by the largest and
    // exponentiated, normalized. A row every class value rules out gets the uniform distribution.
    std::optional<std::vector<double>> distributionForInstance(const BayesNet& network,
                                                               const Instance& row) override;
};

}  // namespace norvatek
