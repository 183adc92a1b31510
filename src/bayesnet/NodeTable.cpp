/*
 * Stores one estimator per table row in either of two layouts: a plain list, or one shared entry
 * plus a map of the rows that differ from it. Whether m_shared is set decides the layout in each
 * method. Reads fall back to the shared entry, and writes go through own, which first makes sure
 * that no one else holds the estimator.
 */
#include "bayesnet/NodeTable.h"

#include "bayesnet/BayesNetEstimator.h"

namespace norvatek {

NodeTable NodeTable::shared(std::size_t size, Entry entry) {
    NodeTable table;
    table.m_shared = std::move(entry);
    table.m_size = size;
    return table;
}

const NodeTable::Entry& NodeTable::operator[](std::size_t j) const {
    if (!m_shared) return m_list[j];
    const auto found = m_own.find(j);
    return found == m_own.end() ? m_shared : found->second;
}

DiscreteEstimatorBayes& NodeTable::own(std::size_t j) {
    if (!m_shared) {
        Entry& entry = m_list[j];
        // Another holder would see the change, so the estimator is copied before it is handed out
        // for writing.
        if (entry.use_count() > 1) entry = std::make_shared<DiscreteEstimatorBayes>(*entry);
        return *entry;
    }
    auto [found, added] = m_own.try_emplace(j);
    Entry& entry = found->second;
    if (added)
        entry = std::make_shared<DiscreteEstimatorBayes>(*m_shared);
    else if (entry.use_count() > 1)
        entry = std::make_shared<DiscreteEstimatorBayes>(*entry);
    return *entry;
}

void NodeTable::set(std::size_t j, Entry entry) {
    if (m_shared)
        m_own[j] = std::move(entry);
    else
        m_list[j] = std::move(entry);
}

void NodeTable::push_back(Entry entry) {
    // The old size is the new row's index, so the size may grow only afterwards.
    if (m_shared)
        m_own[m_size] = std::move(entry);
    else
        m_list.push_back(std::move(entry));
    ++m_size;
}

std::size_t NodeTable::storedEntries() const {
    if (!m_shared) return m_list.size();
    // The shared entry counts while some row still uses it: 10 rows with 3 of their own give 4,
    // with all 10 their own give 10.
    return m_own.size() + (m_own.size() < m_size ? 1 : 0);
}

bool operator==(const NodeTable& a, const NodeTable& b) {
    if (a.m_size != b.m_size) return false;
    // Entries compare as pointers: equal means the same estimator objects, not equal contents.
    if (!a.m_shared && !b.m_shared) return a.m_list == b.m_list;
    for (std::size_t j = 0; j < a.m_size; ++j)
        if (a[j] != b[j]) return false;
    return true;
}

}  // namespace norvatek
