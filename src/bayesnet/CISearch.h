#pragma once
// Structure learning by conditional-independence tests. Two nodes count as independent given a set Z
// when adding one as a parent of the other, on top of Z, does not raise its local score. ICS finds the
// skeleton by looking for separating sets among common neighbours, marks the V-structures, then directs
// the remaining edges by four rules and, where they stop, the first undirected edge in row-major order.

#include "bayesnet/ScoreSearch.h"

#include <vector>

namespace norvatek {

class CISearchAlgorithm : public LocalScoreSearchAlgorithm {
public:
    std::string className() const override { return "CISearchAlgorithm"; }
    static std::string globalInfo();
    // Replaces x's parents by the first k members of z and answers whether y then leaves x's score as it
    // is or lowers it (a NaN answers no). x keeps z as its parents.
    bool isConditionalIndependent(long x, long y, const std::vector<long>& z, long k);

protected:
    const InstancesDataset* m_instances = nullptr;
};

// The members of one separating set, in increasing index order.
struct SeparationSet {
    std::vector<long> m_set;
    bool contains(long node) const {
        for (long m : m_set)
            if (m == node) return true;
        return false;
    }
};

class ICSSearchAlgorithm : public CISearchAlgorithm {
public:
    using Matrix = std::vector<std::vector<char>>;

    std::string className() const override { return "ICSSearchAlgorithm"; }
    static std::string globalInfo();
    static std::string maxCardinalityTipText();

    void search(BayesNet& network, const InstancesDataset& data) override;
    void calcDependencyGraph(Matrix& edges, std::vector<std::vector<SeparationSet>>& sepsets);
    // The first k-subset of the common neighbours, in lexicographic order, that separates the pair.
    std::optional<SeparationSet> existsSepSet(long node1, long node2, long k, const Matrix& edges);
    void calcVeeNodes(const Matrix& edges, Matrix& arrows, const std::vector<std::vector<SeparationSet>>& sepsets);
    void calcArcDirections(const Matrix& edges, Matrix& arrows);
    // Every node's parents become the tails of its arrows in index order; an arrow that would close a
    // cycle or double an arc is left out with a line in the search log.
    void applyArrows(BayesNet& network, const InstancesDataset& data, const Matrix& arrows);

    void setMaxCardinality(long cardinality) { m_nMaxCardinality = cardinality; }
    long getMaxCardinality() const { return m_nMaxCardinality; }

    std::vector<Option> listOptions() const override;
    void setOptions(std::vector<std::string>& options) override;
    std::vector<std::string> getOptions() const override;
    // The base keys and "MaxCardinality".
    void encodeWithCoder(platform::KeyedArchiver& coder) const override;
    void initWithCoder(platform::KeyedUnarchiver& coder) override;

private:
    long maxn() const;
    std::string name(long node) const;

    long m_nMaxCardinality = 2;
};

}  // namespace norvatek
