// Hold-out statistics, reduced-error pruning, backfitting and prediction of a tree node.

#include <cmath>
#include <numeric>

#include "classifiers/trees/Tree.h"
#include "data/core/Instance.h"
#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"

namespace norvatek {

// Looks one level up at most: without an own distribution the parent's is used, and if that is
// empty too the caller gets an empty optional. The result refers to a member, so it holds only
// while that node lives.
const std::optional<std::vector<double>>& Tree::probsOr(const Tree* parent) const {
    return m_ClassProbs || !parent ? m_ClassProbs : parent->m_ClassProbs;
}

// A nominal value is itself the child index. A numeric value equal to the split point goes right:
// at 2.5, 2.4 gives 0 and 2.5 gives 1. Callers test for NaN first, as NaN is no index.
long Tree::branchOf(double value) const {
    if (m_Info->attributeIndex(m_Attribute)->isNominal()) return static_cast<long>(value);
    return value < m_SplitPoint ? 0 : 1;
}

void Tree::insertHoldOutSet(const InstancesDataset& data) {
    // The root is passed as its own parent, so probsOr has nothing further up to fall back on.
    for (const auto& row : data.enumerateInstances()) insertHoldOutInstance(*row, row->weight(), this);
}

void Tree::insertHoldOutInstance(const Instance& row, double weight, const Tree* parent) {
    const double y = row.valueIndex(m_Info->classIndex());
    const auto& probs = probsOr(parent);
    if (nominalClass()) {
        m_HoldOutDist[static_cast<std::size_t>(y)] += weight;
        // A node with no distribution to predict from is charged the row's full weight.
        if (!probs || Utilities::maxIndex(*probs) != static_cast<long>(y)) m_HoldOutError += weight;
    } else {
        m_HoldOutDist[0] += weight;
        m_HoldOutDist[1] += weight * y;
        const double q = probs ? (*probs)[0] : 0.0;
        // Squared error times weight: prediction 3, value 5 and weight 2 add 8.
        m_HoldOutError += weight * (q - y) * (q - y);
    }
    if (m_Attribute == -1) return;
    const double value = row.valueIndex(m_Attribute);
    if (std::isnan(value)) {
        // The row goes down each branch with a share of its weight: weight 2 with proportions 0.75
        // and 0.25 passes on 1.5 and 0.5. This node has already counted the full 2.
        for (std::size_t k = 0; k < m_Successors.size(); ++k)
            if (m_Prop[k] > 0.0) m_Successors[k]->insertHoldOutInstance(row, m_Prop[k] * weight, this);
        return;
    }
    m_Successors[static_cast<std::size_t>(branchOf(value))]->insertHoldOutInstance(row, weight, this);
}

// Needs the hold-out errors that insertHoldOutSet gathers. Children are pruned first, so a node is
// compared with the best its subtree can still do: 4 errors here against 2 + 2 below is a tie and
// makes a leaf.
double Tree::reducedErrorPrune() {
    if (m_Attribute == -1) return m_HoldOutError;
    double errors = 0.0;
    for (auto& child : m_Successors) errors += child->reducedErrorPrune();
    // The subtree stays only when its errors are fewer by more than rounding.
    if (!exceeds(m_HoldOutError, errors)) {
        m_Attribute = -1;
        m_Successors.clear();
        return m_HoldOutError;
    }
    return errors;
}

void Tree::backfitHoldOutSet() {
    if (nominalClass()) {
        std::vector<double> probs = m_Distribution;
        probs.resize(m_HoldOutDist.size(), 0.0);
        for (std::size_t c = 0; c < probs.size(); ++c) probs[c] += m_HoldOutDist[c];
        m_ClassProbs = std::move(probs);
        // An all-zero sum cannot be normalised, so the distribution is dropped and prediction
        // falls back on an ancestor's.
        if (std::accumulate(m_ClassProbs->begin(), m_ClassProbs->end(), 0.0) > 0.0) {
            doSmoothing();
            Utilities::normalize(*m_ClassProbs);
        } else {
            m_ClassProbs.reset();
        }
    } else {
        const double growWeight = m_Distribution.size() > 1 ? m_Distribution[1] : 0.0;
        const double weight = growWeight + m_HoldOutDist[0];
        if (weight <= 0.0) return;
        const double growSum = m_ClassProbs ? (*m_ClassProbs)[0] * growWeight : 0.0;
        // The mean of both sets: mean 2 at weight 3 plus hold-out sum 6 at weight 1 gives (6 + 6)
        // / 4 = 3.
        m_ClassProbs = std::vector<double>{(growSum + m_HoldOutDist[1]) / weight};
    }
    for (auto& child : m_Successors) child->backfitHoldOutSet();
}

std::optional<std::vector<double>> Tree::distributionForInstance(const Instance& row) const {
    // Down the branch the row's values select: the deepest node on the way that has a distribution
    // answers, unless a split value is missing on the way.
    const Tree* node = this;
    const Tree* answer = nullptr;
    for (;;) {
        if (node->m_ClassProbs) answer = node;
        if (node->m_Attribute == -1) break;
        const double value = row.valueIndex(node->m_Attribute);
        if (std::isnan(value)) return node->missingValueDistribution(row);
        node = node->m_Successors[static_cast<std::size_t>(node->branchOf(value))].get();
    }
    if (!answer) return std::nullopt;
    return answer->m_ClassProbs;
}

std::vector<double> Tree::missingValueDistribution(const Instance& row) const {
    // The children's distributions weighted by their proportions, without normalisation.
    const long classes = nominalClass() ? m_Info->numClasses() : 1;
    std::vector<double> sum(static_cast<std::size_t>(classes), 0.0);
    for (std::size_t k = 0; k < m_Successors.size(); ++k) {
        const auto part = m_Successors[k]->distributionForInstance(row);
        // A child without an answer adds nothing, so the sum can stay below 1.
        if (!part || part->empty()) continue;
        for (std::size_t j = 0; j < sum.size() && j < part->size(); ++j) sum[j] += m_Prop[k] * (*part)[j];
    }
    return sum;
}

}  // namespace norvatek
