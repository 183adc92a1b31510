#pragma once
// The conditional probability table of one node: an entry (a DiscreteEstimatorBayes) per configuration of
// its parents, indexed as ParentSet numbers the configurations.
//
// A node with many parents has more configurations than the data has rows (tens of millions against 10^5
// rows are usual for a learned network), and most of them are never seen. A table made by `shared` holds
// one entry that every configuration without an entry of its own answers with, plus the entries of the
// configurations that were written (`own`, `set`), so its memory follows the rows instead of the
// configurations. A table filled entry by entry (`push_back`) keeps a plain list, as the readers and the
// editor build them. Both forms answer alike: entry j is `table[j]`.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

namespace norvatek {

class DiscreteEstimatorBayes;

class NodeTable {
public:
    using Entry = std::shared_ptr<DiscreteEstimatorBayes>;

    NodeTable() = default;
    NodeTable(std::initializer_list<Entry> entries) : m_list(entries), m_size(entries.size()) {}
    // `size` configurations that all answer with `entry` until they are written.
    static NodeTable shared(std::size_t size, Entry entry);

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    // The entry of configuration j, to read. An entry may be shared with other configurations: change a
    // configuration's entry through `own` or `set` only.
    const Entry& operator[](std::size_t j) const;
    // The entry of configuration j, held by that configuration alone from now on: an entry shared with other
    // configurations or other holders (undo records, copies of the network) is copied first.
    DiscreteEstimatorBayes& own(std::size_t j);
    void set(std::size_t j, Entry entry);
    void push_back(Entry entry);
    void clear() { *this = NodeTable(); }
    // The entry objects held in memory (a shared one counted once).
    std::size_t storedEntries() const;

    // Calls visit(j, entry) for configurations 0 .. count - 1 (at most the table's size) in order, without
    // looking each one up.
    template <typename Visit>
    void forEach(std::size_t count, Visit&& visit) const {
        count = std::min(count, m_size);
        if (!m_shared) {
            for (std::size_t j = 0; j < count; ++j) visit(j, m_list[j]);
            return;
        }
        std::vector<std::size_t> written;
        written.reserve(m_own.size());
        for (const auto& [j, entry] : m_own) written.push_back(j);
        std::sort(written.begin(), written.end());
        auto next = written.begin();
        for (std::size_t j = 0; j < count; ++j) {
            if (next != written.end() && *next == j) {
                visit(j, m_own.find(j)->second);
                ++next;
            } else {
                visit(j, m_shared);
            }
        }
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry*;
        using reference = const Entry&;
        const_iterator() = default;
        const_iterator(const NodeTable* table, std::size_t j) : m_table(table), m_j(j) {}
        reference operator*() const { return (*m_table)[m_j]; }
        pointer operator->() const { return &(*m_table)[m_j]; }
        const_iterator& operator++() {
            ++m_j;
            return *this;
        }
        const_iterator operator++(int) {
            auto before = *this;
            ++m_j;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_j == other.m_j; }

    private:
        const NodeTable* m_table = nullptr;
        std::size_t m_j = 0;
    };
    using iterator = const_iterator;
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // Equal when every configuration holds the same entry object, as for lists of shared entries.
    friend bool operator==(const NodeTable& a, const NodeTable& b);

private:
    std::vector<Entry> m_list;                     // the plain form
    Entry m_shared;                                // the shared form: the entry of unwritten configurations
    std::unordered_map<std::size_t, Entry> m_own;  // and those of the written ones
    std::size_t m_size = 0;
};

}  // namespace norvatek
