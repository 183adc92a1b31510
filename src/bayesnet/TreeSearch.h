#pragma once
// Structures of a fixed shape: naive Bayes (the class the only parent of every attribute) and the naive
// Bayes structure augmented with a maximum-weight spanning tree over the attributes (TAN), the pair
// weights from the local score gain of a second parent or from the cross-validated network score.

#include "bayesnet/ScoreSearch.h"

namespace norvatek {

class NaiveBayesSearch : public SearchAlgorithm {
public:
    std::string className() const override { return "NaiveBayesSearch"; }
    static std::string globalInfo();
    // Adds the class as a parent of every other node; no initial file, search or blanket correction.
    void buildStructure(BayesNet& network, const InstancesDataset& data) override;
};

class TAN : public LocalScoreSearchAlgorithm {
public:
    std::string className() const override { return "TAN"; }
    static std::string globalInfo();
    void buildStructure(BayesNet& network, const InstancesDataset& data) override;
};

class TANGlobal : public GlobalScoreSearchAlgorithm {
public:
    std::string className() const override { return "TANGlobal"; }
    static std::string globalInfo();
    void buildStructure(BayesNet& network, const InstancesDataset& data) override;
};

}  // namespace norvatek
