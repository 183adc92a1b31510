#pragma once
// The parents of one node of a Bayes network, in insertion order, and the number of joint value
// combinations of those parents. A parent configuration (x1, ..., xk) of parents with r1, ..., rk values
// has the index ((x1 * r2 + x2) * r3 + ...) * rk + xk: the last parent varies fastest. Every table, count
// and file layout of the networks uses this index.

#include <vector>

namespace norvatek {

class InstancesDataset;

// The score types shared by the local scores, the estimators and the network's measures.
namespace Scoreable {
inline constexpr int BAYES = 0;
inline constexpr int BDeu = 1;
inline constexpr int MDL = 2;
inline constexpr int ENTROPY = 3;
inline constexpr int AIC = 4;
}  // namespace Scoreable

class ParentSet {
public:
    ParentSet() = default;
    explicit ParentSet(long capacity) { parentSet(capacity); }

    // Starts over with room for that many parents: no parents, cardinality 1.
    void parentSet(long capacity = 10);
    // Replaces the list by an empty one with that capacity; count and cardinality are left alone.
    void maxParentSetSize(long capacity);
    // Becomes an equal copy of the other set.
    void copy(const ParentSet& other);

    long getParent(long i) const { return m_nParents[static_cast<std::size_t>(i)]; }
    const std::vector<long>& getParents() const { return m_nParents; }
    long getNrOfParents() const { return m_nNrOfParents; }
    long getCardinalityOfParents() const { return m_nCardinalityOfParents; }
    // Recomputes the cardinality from the dataset's attributes, stores and returns it.
    long getFreshCardinalityOfParents(const InstancesDataset& data);
    bool contains(long node) const;

    // Appends the node unless it is a parent already.
    void addParent(long node, const InstancesDataset& data);
    // Inserts the node at the position (0 .. count) unless it is a parent already.
    void addParentAt(long node, long position, const InstancesDataset& data);
    // Removes the node and answers the position it held (-1, nothing changed, when it is no parent), so
    // that addParentAt with that position restores the order.
    long deleteParent(long node, const InstancesDataset& data);
    // Removes the last parent (nothing on an empty set).
    void deleteLastParent(const InstancesDataset& data);
    // Puts the node index at the position (appends at the end); count and cardinality stay.
    void setParent(long position, long node);

    bool operator==(const ParentSet& other) const {
        return m_nParents == other.m_nParents && m_nCardinalityOfParents == other.m_nCardinalityOfParents;
    }

private:
    std::vector<long> m_nParents;
    long m_nNrOfParents = 0;
    long m_nCardinalityOfParents = 1;
};

// The configuration index of value indices given in parent-list order with their numbers of values.
inline long parentConfiguration(const std::vector<long>& values, const std::vector<long>& radixes) {
    long index = 0;
    for (std::size_t i = 0; i < values.size(); ++i) index = index * radixes[i] + values[i];
    return index;
}

}  // namespace norvatek
