#pragma once
// The all-dimensions tree: counts of every combination of attribute values of a prepared (all nominal,
// complete) dataset, built once per learning run. A node stands for the rows that agree on the values
// chosen along its path and splits them by every later attribute; at each split the subtree of the most
// common value (and of values no row has) is left out, its counts obtained by subtraction. A node of fewer
// rows than the leaf size keeps its row list instead of splitting: the deep, thin part of the tree would
// otherwise hold many nodes per row, and counting a few rows directly is as fast. The counts are the same
// for every leaf size; 0 gives the complete tree.

#include <memory>
#include <vector>

namespace norvatek {

class InstancesDataset;
class ADNode;

// The value indices of the dataset, one column per attribute.
struct ADTreeData {
    std::vector<std::vector<int>> columns;
    std::vector<long> numValues;
    long leafSize = 0;
};

class VaryNode {
public:
    explicit VaryNode(long node = 0) : m_iNode(node) {}

    // Adds (or takes away) the counts of the owner's rows split by this node's attribute.
    void getCounts(std::vector<double>& counts, const std::vector<long>& nodes,
                   const std::vector<long>& offsets, std::size_t i, long offset, const ADNode& owner,
                   bool subtract) const;

    long m_iNode = 0;
    // The value with the most rows, the lowest index among equals.
    long m_nMCV = 0;
    // Per value, the node of its rows; null for the most common value and for values no row has.
    std::vector<std::unique_ptr<ADNode>> m_ADNodes;
};

class ADNode {
public:
    static constexpr long kDefaultLeafSize = 1024;

    // The root over all rows of the dataset.
    static std::unique_ptr<ADNode> makeADTree(const InstancesDataset& data, long leafSize = kDefaultLeafSize);

    // Adds (subtract false) the number of rows of every combination of values of `nodes` (ascending,
    // distinct attribute indices) into counts[sum of value * offset]; the caller zeroes the counts and
    // starts with i 0, offset 0.
    void getCounts(std::vector<double>& counts, const std::vector<long>& nodes,
                   const std::vector<long>& offsets, std::size_t i, long offset, bool subtract) const;

    long m_nCount = 0;
    long m_nStartNode = 0;
    std::vector<VaryNode> m_VaryNodes;
    // The rows of a node too small to split.
    std::vector<int> m_Instances;

private:
    static std::unique_ptr<ADNode> makeADTreeInode(long startNode, std::vector<int> rows,
                                                   const std::shared_ptr<const ADTreeData>& data);
    static VaryNode makeVaryNode(long node, const std::vector<int>& rows,
                                 const std::shared_ptr<const ADTreeData>& data);
    std::shared_ptr<const ADTreeData> m_data;
};

}  // namespace norvatek
