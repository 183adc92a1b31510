/*
 * Builds three fixed-shape networks: the class as parent of every other attribute, and two
 * variants that add a tree over the attributes. Both tree variants allow two parents, let a base
 * class lay down the starting structure, then hand growTree a weight function for attribute pairs.
 * growTree picks all its edges before it adds an arc, so every weight is measured against that
 * same starting structure.
 */
#include "bayesnet/TreeSearch.h"

#include "bayesnet/BayesNet.h"
#include "bayesnet/Messages.h"
#include "data/core/InstancesDataset.h"
#include "platform/Alert.h"

#include <functional>
#include <utility>
#include <vector>

namespace norvatek {

namespace {

const char* kTreeInfo =
    "This Bayes Network learning algorithm determines the maximum weight spanning tree  and returns a Naive "
    "Bayes network augmented with a tree.\n\n";

// Grows the tree over the non-class attributes one edge per pass (the first pair of a pass taken, a later
// one only when strictly heavier), then directs the edges in the order found. `weight(c, p)` is the worth
// of p as a further parent of c.
void growTree(BayesNet& network, const InstancesDataset& data, const char* alertTitle,
              const std::function<double(long, long)>& weight) {
    // With fewer than three attributes, class included, there is no pair of non-class attributes
    // to link.
    const long n = data.numAttributes();
    if (n < 3) return;
    const long classIndex = data.classIndex();
    std::vector<char> linked(static_cast<std::size_t>(n), 0);
    std::vector<std::pair<long, long>> edges;
    // A tree over the n - 1 non-class attributes has n - 2 edges: n = 5 gives 4 attributes and 3
    // edges.
    for (long pass = 0; pass < n - 2; ++pass) {
        bool found = false;
        double best = 0.0;
        std::pair<long, long> chosen{-1, -1};
        for (long c = 0; c < n; ++c)
            for (long p = 0; p < n; ++p) {
                if (c == p || c == classIndex || p == classIndex) continue;
                // After the first pass exactly one end must already be in the tree, which keeps it
                // connected and free of cycles.
                if (pass > 0 && linked[static_cast<std::size_t>(c)] == linked[static_cast<std::size_t>(p)])
                    continue;
                const double w = weight(c, p);
                // The found flag admits the first pair even when its weight is negative; best =
                // 0.0 is no threshold.
                if (!found || w > best) {
                    found = true;
                    best = w;
                    chosen = {c, p};
                }
            }
        if (!found) break;
        edges.push_back(chosen);
        linked[static_cast<std::size_t>(chosen.first)] = 1;
        linked[static_cast<std::size_t>(chosen.second)] = 1;
    }
    std::vector<char> hasParent(static_cast<std::size_t>(n), 0);
    // The order matters: each edge brings in at least one attribute without a parent, so one end
    // can still take the arc.
    for (const auto& [c, p] : edges) {
        if (!hasParent[static_cast<std::size_t>(p)]) {
            network.getParentSet(p).addParent(c, data);
            hasParent[static_cast<std::size_t>(p)] = 1;
        } else if (!hasParent[static_cast<std::size_t>(c)]) {
            network.getParentSet(c).addParent(p, data);
            hasParent[static_cast<std::size_t>(c)] = 1;
        } else {
            platform::alert(alertTitle, bayesmsg::kTooManyArrows);
            return;
        }
    }
}

}  // namespace

std::string NaiveBayesSearch::globalInfo() {
    return "The NaiveBayes class generates a fixed Bayes network structure with arrows from the class variable "
           "to each of the attribute variables.";
}

void NaiveBayesSearch::buildStructure(BayesNet& network, const InstancesDataset& data) {
    // Without a class attribute the network is left as it is.
    const long c = data.classIndex();
    if (c < 0) return;
    for (long i = 0; i < data.numAttributes(); ++i)
        if (i != c) network.getParentSet(i).addParent(c, data);
}

std::string TAN::globalInfo() {
    return kTreeInfo;
}

void TAN::buildStructure(BayesNet& network, const InstancesDataset& data) {
    setInitAsNaiveBayes(true);
    setMaxNrOfParents(2);
    LocalScoreSearchAlgorithm::buildStructure(network, data);
    const long n = data.numAttributes();
    if (n < 3) return;
    std::vector<double> node(static_cast<std::size_t>(n));
    std::vector<double> extra(static_cast<std::size_t>(n * n), 0.0);
    for (long i = 0; i < n; ++i) node[static_cast<std::size_t>(i)] = calcNodeScore(i);
    for (long i = 0; i < n; ++i)
        for (long j = 0; j < n; ++j)
            if (i != j) extra[static_cast<std::size_t>(i * n + j)] = calcScoreWithExtraParent(i, j);
    // Scores of different nodes are not comparable by themselves, so the node's own score is
    // subtracted to leave the gain. With n = 4, pair (2, 3) is read from extra[11].
    growTree(network, data, bayesmsg::kTanLocalError, [&](long c, long p) {
        return extra[static_cast<std::size_t>(c * n + p)] - node[static_cast<std::size_t>(c)];
    });
}

std::string TANGlobal::globalInfo() {
    return kTreeInfo;
}

void TANGlobal::buildStructure(BayesNet& network, const InstancesDataset& data) {
    // calcScoreWithExtraParent takes no network argument, so the network has to be set before
    // growTree asks for weights.
    setNetwork(&network);
    setInitAsNaiveBayes(true);
    setMaxNrOfParents(2);
    SearchAlgorithm::buildStructure(network, data);
    growTree(network, data, bayesmsg::kTanGlobalError,
             [&](long c, long p) { return calcScoreWithExtraParent(c, p); });
}

}  // namespace norvatek
