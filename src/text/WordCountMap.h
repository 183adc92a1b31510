#pragma once
// Word counts in word order (UTF-8 keys compare as code points), with a hash index beside the ordered map:
// the lookup per token costs a hash and a probe or two instead of a walk down a tree of string comparisons,
// while iteration (reports, archives, sums over the words) keeps the word order. The index is an open-
// addressed table of positions in the map, which stay valid however the map grows; a copy indexes its own
// entries, and an erasure has the index rebuilt at the next lookup.

#include "data/core/Count.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvatek {

class WordCountMap {
public:
    using Map = std::map<std::string, Count>;
    using key_type = Map::key_type;
    using mapped_type = Map::mapped_type;
    using value_type = Map::value_type;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    WordCountMap() = default;
    WordCountMap(const WordCountMap& other) : m_map(other.m_map) { m_stale = true; }
    // A moved map keeps its nodes, so the positions stay valid.
    WordCountMap(WordCountMap&& other) noexcept = default;
    WordCountMap& operator=(const WordCountMap& other) {
        if (this != &other) {
            m_map = other.m_map;
            m_stale = true;
        }
        return *this;
    }
    WordCountMap& operator=(WordCountMap&& other) noexcept = default;

    iterator begin() { return m_map.begin(); }
    iterator end() { return m_map.end(); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    std::size_t size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }

    iterator find(std::string_view word) {
        const Slot* slot = lookup(word, hashOf(word));
        return slot->used ? slot->position : m_map.end();
    }
    const_iterator find(std::string_view word) const {
        const Slot* slot = lookup(word, hashOf(word));
        return slot->used ? const_iterator(slot->position) : m_map.end();
    }
    std::size_t count(std::string_view word) const { return find(word) == end() ? 0 : 1; }
    bool contains(std::string_view word) const { return count(word) != 0; }
    Count& at(std::string_view word) {
        const auto it = find(word);
        if (it == end()) throw std::out_of_range("no such word");
        return it->second;
    }
    const Count& at(std::string_view word) const {
        const auto it = find(word);
        if (it == end()) throw std::out_of_range("no such word");
        return it->second;
    }

    // The word's entry, made from the arguments when it is new.
    template <class... Args>
    std::pair<iterator, bool> try_emplace(std::string_view word, Args&&... args) {
        const std::size_t hash = hashOf(word);
        Slot* slot = lookup(word, hash);
        if (slot->used) return {slot->position, false};
        const auto position = m_map.try_emplace(std::string(word), std::forward<Args>(args)...).first;
        *slot = Slot{hash, position, true};
        return {position, true};
    }
    template <class Value>
    std::pair<iterator, bool> emplace(std::string_view word, Value&& value) {
        return try_emplace(word, std::forward<Value>(value));
    }
    Count& operator[](std::string_view word) { return try_emplace(word).first->second; }

    iterator erase(iterator it) {
        m_stale = true;
        return m_map.erase(it);
    }
    std::size_t erase(std::string_view word) {
        const auto it = find(word);
        if (it == end()) return 0;
        erase(it);
        return 1;
    }
    void clear() {
        m_map.clear();
        m_slots.assign(m_slots.size(), Slot{});
        m_stale = false;
    }

private:
    struct Slot {
        std::size_t hash = 0;
        iterator position{};
        bool used = false;
    };

    static std::size_t hashOf(std::string_view word) { return std::hash<std::string_view>()(word); }

    // The slot that holds the word, or the free slot where it would go; room is made first. The index is
    // a cache of the map: building it changes nothing a caller sees.
    Slot* lookup(std::string_view word, std::size_t hash) const {
        if (m_stale) reindex();
        if (2 * (m_map.size() + 1) > m_slots.size()) grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (!slot.used || (slot.hash == hash && slot.position->first == word)) return &slot;
        }
    }
    void place(std::size_t hash, iterator position) const {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_slots[i].used) i = (i + 1) & mask;
        m_slots[i] = Slot{hash, position, true};
    }
    void grow() const {
        std::vector<Slot> old(std::max<std::size_t>(16, 2 * m_slots.size()));
        old.swap(m_slots);
        for (const Slot& slot : old)
            if (slot.used) place(slot.hash, slot.position);
    }
    void reindex() const {
        m_stale = false;
        std::size_t size = 16;
        while (size < 2 * (m_map.size() + 1)) size *= 2;
        m_slots.assign(size, Slot{});
        auto& map = const_cast<Map&>(m_map);
        for (auto it = map.begin(); it != map.end(); ++it) place(hashOf(it->first), it);
    }

    Map m_map;
    mutable std::vector<Slot> m_slots;  // a power of two of them, at most half used
    mutable bool m_stale = false;       // entries were erased or copied in: rebuild before the next lookup
};

// Calls visit(word, occurrences) once for each distinct word of a row's words, in word order: a row's
// counts then take one lookup per word instead of one per token.
template <class Visit>
void forEachDistinctWord(const std::vector<std::string>& words, Visit&& visit) {
    std::vector<std::string_view> sorted(words.begin(), words.end());
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t end = i + 1;
        while (end < sorted.size() && sorted[end] == sorted[i]) ++end;
        visit(sorted[i], end - i);
        i = end;
    }
}

}  // namespace norvatek
