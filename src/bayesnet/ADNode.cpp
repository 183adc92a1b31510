/*
 * Builds a tree of row counts over a dataset and answers from it how often each combination of
 * values of some attributes occurs. Building alternates between makeADTreeInode, which holds a set
 * of rows, and makeVaryNode, which splits that set by one attribute; counting descends through the
 * same two levels. All nodes share one column-wise copy of the values, so the dataset is not
 * consulted after the build.
 */
#include "bayesnet/ADNode.h"

#include "data/core/InstancesDataset.h"

namespace norvatek {

// Values are converted to int and later used as indices, so each must be present and below its
// attribute's number of values.
std::unique_ptr<ADNode> ADNode::makeADTree(const InstancesDataset& data, long leafSize) {
    auto table = std::make_shared<ADTreeData>();
    table->leafSize = leafSize;
    const long attributes = data.numAttributes();
    const long n = data.numInstances();
    table->columns.assign(static_cast<std::size_t>(attributes),
                          std::vector<int>(static_cast<std::size_t>(n)));
    for (long a = 0; a < attributes; ++a) table->numValues.push_back(data.attributeIndex(a)->numValues());
    for (long r = 0; r < n; ++r) {
        const Instance& row = *data.instance(r);
        for (long a = 0; a < attributes; ++a)
            table->columns[static_cast<std::size_t>(a)][static_cast<std::size_t>(r)] =
                static_cast<int>(row.valueIndex(a));
    }
    std::vector<int> rows(static_cast<std::size_t>(n));
    for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = static_cast<int>(r);
    return makeADTreeInode(0, std::move(rows), table);
}

std::unique_ptr<ADNode> ADNode::makeADTreeInode(long startNode, std::vector<int> rows,
                                                const std::shared_ptr<const ADTreeData>& data) {
    auto node = std::make_unique<ADNode>();
    node->m_nCount = static_cast<long>(rows.size());
    node->m_nStartNode = startNode;
    node->m_data = data;
    const long attributes = static_cast<long>(data->columns.size());
    // With a leaf size of 0 this is never true, and every node splits as far as the attributes go.
    if (node->m_nCount < data->leafSize) {
        node->m_Instances = std::move(rows);
        return node;
    }
    node->m_VaryNodes.reserve(static_cast<std::size_t>(std::max(attributes - startNode, 0L)));
    // The entry for attribute a lands at position a - startNode, which getCounts relies on.
    for (long a = startNode; a < attributes; ++a) node->m_VaryNodes.push_back(makeVaryNode(a, rows, data));
    return node;
}

VaryNode ADNode::makeVaryNode(long node, const std::vector<int>& rows,
                              const std::shared_ptr<const ADTreeData>& data) {
    VaryNode vary(node);
    const long values = data->numValues[static_cast<std::size_t>(node)];
    const auto& column = data->columns[static_cast<std::size_t>(node)];
    std::vector<long> sizes(static_cast<std::size_t>(values), 0);
    for (int r : rows) ++sizes[static_cast<std::size_t>(column[static_cast<std::size_t>(r)])];
    for (long v = 1; v < values; ++v)
        if (sizes[static_cast<std::size_t>(v)] > sizes[static_cast<std::size_t>(vary.m_nMCV)])
            vary.m_nMCV = v;
    vary.m_ADNodes.resize(static_cast<std::size_t>(values));
    for (long v = 0; v < values; ++v) {
        // Leaving out the largest group means that no child holds more than half of the rows.
        if (v == vary.m_nMCV || sizes[static_cast<std::size_t>(v)] == 0) continue;
        std::vector<int> part;
        part.reserve(static_cast<std::size_t>(sizes[static_cast<std::size_t>(v)]));
        for (int r : rows)
            if (column[static_cast<std::size_t>(r)] == v) part.push_back(r);
        // Children split only by later attributes, which is why queries must list theirs in
        // ascending order.
        vary.m_ADNodes[static_cast<std::size_t>(v)] = makeADTreeInode(node + 1, std::move(part), data);
    }
    return vary;
}

void ADNode::getCounts(std::vector<double>& counts, const std::vector<long>& nodes,
                       const std::vector<long>& offsets, std::size_t i, long offset, bool subtract) const {
    // This test must come first: a node past the last attribute has neither splits nor a row list,
    // and its count is all it can give.
    if (i == nodes.size()) {
        counts[static_cast<std::size_t>(offset)] += subtract ? -m_nCount : m_nCount;
        return;
    }
    if (m_VaryNodes.empty()) {
        // A row list: each row lands in the cell of its own values.
        const double step = subtract ? -1.0 : 1.0;
        for (int r : m_Instances) {
            long at = offset;
            // With offsets 1 and 3, a row with values 2 and 1 adds 2 * 1 + 1 * 3 and lands in cell
            // 5.
            for (std::size_t j = i; j < nodes.size(); ++j)
                at += m_data->columns[static_cast<std::size_t>(nodes[j])][static_cast<std::size_t>(r)] *
                      offsets[j];
            counts[static_cast<std::size_t>(at)] += step;
        }
        return;
    }
    // Attributes between the start node and nodes[i] are skipped, so they are summed over.
    m_VaryNodes[static_cast<std::size_t>(nodes[i] - m_nStartNode)].getCounts(counts, nodes, offsets, i,
                                                                             offset, *this, subtract);
}

// For 10 rows split 6, 3 and 1, cell 0 receives 10 - 3 - 1 = 6, while cells 1 and 2 receive 3 and
// 1 directly.
void VaryNode::getCounts(std::vector<double>& counts, const std::vector<long>& nodes,
                         const std::vector<long>& offsets, std::size_t i, long offset, const ADNode& owner,
                         bool subtract) const {
    const long values = static_cast<long>(m_ADNodes.size());
    for (long v = 0; v < values; ++v) {
        const long at = offset + v * offsets[i];
        if (v == m_nMCV) {
            // Every row of the owner lands in the most common value's cell; the rows of the other values
            // are taken out again.
            owner.getCounts(counts, nodes, offsets, i + 1, at, subtract);
            for (const auto& other : m_ADNodes)
                if (other) other->getCounts(counts, nodes, offsets, i + 1, at, !subtract);
        } else if (const auto& child = m_ADNodes[static_cast<std::size_t>(v)]) {
            child->getCounts(counts, nodes, offsets, i + 1, at, subtract);
        }
    }
}

}  // namespace norvatek
