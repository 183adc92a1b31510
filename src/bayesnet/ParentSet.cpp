#include "bayesnet/ParentSet.h"

#include "data/core/InstancesDataset.h"

#include <algorithm>
#include <limits>

namespace norvatek {

namespace {
long valuesOf(const InstancesDataset& data, long node) {
    return data.attributeIndex(node)->numValues();
}

// The product of the parents' value counts, held at the largest long where it would outgrow one. It is taken
// afresh after every change: dividing a product that had wrapped round did not give back the count before
// the parent was added, and a search that tried many parents went on with a wrong table size.
long cardinalityOf(const std::vector<long>& parents, const InstancesDataset& data) {
    long product = 1;
    for (long p : parents) {
        const long values = valuesOf(data, p);
        if (values > 0 && product > std::numeric_limits<long>::max() / values)
            return std::numeric_limits<long>::max();
        product *= values;
    }
    return product;
}
}  // namespace

void ParentSet::parentSet(long capacity) {
    m_nParents.clear();
    m_nParents.reserve(static_cast<std::size_t>(std::max(capacity, 0L)));
    m_nNrOfParents = 0;
    m_nCardinalityOfParents = 1;
}

void ParentSet::maxParentSetSize(long capacity) {
    m_nParents.clear();
    m_nParents.reserve(static_cast<std::size_t>(std::max(capacity, 0L)));
}

void ParentSet::copy(const ParentSet& other) {
    m_nParents = other.m_nParents;
    m_nNrOfParents = other.m_nNrOfParents;
    m_nCardinalityOfParents = other.m_nCardinalityOfParents;
}

long ParentSet::getFreshCardinalityOfParents(const InstancesDataset& data) {
    m_nCardinalityOfParents = cardinalityOf(m_nParents, data);
    return m_nCardinalityOfParents;
}

bool ParentSet::contains(long node) const {
    return std::find(m_nParents.begin(), m_nParents.end(), node) != m_nParents.end();
}

void ParentSet::addParent(long node, const InstancesDataset& data) {
    addParentAt(node, m_nNrOfParents, data);
}

void ParentSet::addParentAt(long node, long position, const InstancesDataset& data) {
    if (contains(node)) return;
    position = std::clamp(position, 0L, m_nNrOfParents);
    m_nParents.insert(m_nParents.begin() + position, node);
    ++m_nNrOfParents;
    m_nCardinalityOfParents = cardinalityOf(m_nParents, data);
}

long ParentSet::deleteParent(long node, const InstancesDataset& data) {
    const auto at = std::find(m_nParents.begin(), m_nParents.end(), node);
    if (at == m_nParents.end()) return -1;
    const long position = at - m_nParents.begin();
    m_nParents.erase(at);
    --m_nNrOfParents;
    m_nCardinalityOfParents = cardinalityOf(m_nParents, data);
    return position;
}

void ParentSet::deleteLastParent(const InstancesDataset& data) {
    if (m_nParents.empty()) return;
    m_nParents.pop_back();
    --m_nNrOfParents;
    m_nCardinalityOfParents = cardinalityOf(m_nParents, data);
}

void ParentSet::setParent(long position, long node) {
    if (position >= 0 && position < static_cast<long>(m_nParents.size()))
        m_nParents[static_cast<std::size_t>(position)] = node;
    else if (position == static_cast<long>(m_nParents.size()))
        m_nParents.push_back(node);
}

}  // namespace norvatek
