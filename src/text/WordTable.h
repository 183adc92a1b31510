#pragma once
// The words a text learner has met, numbered 0, 1, 2 ... in order of first appearance, so that its counts
// and coefficients live in plain arrays indexed by number: a token costs one hash probe here, and the
// tables of counts beside it are read at one position each instead of searched. The probe table holds a
// part of each word's hash beside its number (eight bytes a slot), so that most probes of a missing word
// never touch the words themselves. Words are never removed; ordered() lists the numbers in word order
// (UTF-8 byte order, which is code-point order), kept up to date as words arrive.

#include "platform/Random.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace norvatek {

class WordTable {
public:
    using Id = std::uint32_t;
    static constexpr Id npos = static_cast<Id>(-1);

    std::size_t size() const { return m_words.size(); }
    const std::string& word(Id id) const { return m_words[id]; }

    Id find(std::string_view word) const {
        if (m_slots.empty()) return npos;
        const std::uint64_t hash = hashOf(word);
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0) return npos;
            if ((slot >> 32) == (hash >> 32) && m_words[idOf(slot)] == word) return idOf(slot);
        }
    }

    // The word's number; a new word gets the next one.
    Id insert(std::string_view word) {
        if (2 * (m_words.size() + 1) > m_slots.size()) grow();
        const std::uint64_t hash = hashOf(word);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        for (;; i = (i + 1) & mask) {
            const std::uint64_t slot = m_slots[i];
            if (slot == 0) break;
            if ((slot >> 32) == (hash >> 32) && m_words[idOf(slot)] == word) return idOf(slot);
        }
        const auto id = static_cast<Id>(m_words.size());
        m_words.emplace_back(word);
        m_slots[i] = slotOf(hash, id);
        return id;
    }

    void clear() {
        m_words.clear();
        m_slots.clear();
        m_ordered.clear();
    }

    // Every number, in the order of its word.
    const std::vector<Id>& ordered() const {
        const std::size_t sorted = m_ordered.size();
        if (sorted == m_words.size()) return m_ordered;
        for (std::size_t id = sorted; id < m_words.size(); ++id) m_ordered.push_back(static_cast<Id>(id));
        const auto less = [this](Id a, Id b) { return m_words[a] < m_words[b]; };
        const auto middle = m_ordered.begin() + static_cast<std::ptrdiff_t>(sorted);
        std::sort(middle, m_ordered.end(), less);
        std::inplace_merge(m_ordered.begin(), middle, m_ordered.end(), less);
        return m_ordered;
    }

private:
    // Eight bytes at a time, each folded in by a multiplication, and the whole mixed at the end: a token of
    // a few letters costs a dozen instructions, where the library's byte hash was a third of a lookup. The
    // last part is read as the last eight bytes (or the first and last four), overlapping what came before.
    static std::uint64_t hashOf(std::string_view word) {
        constexpr std::uint64_t kFold = 0x9E3779B97F4A7C15ULL;
        const auto fold = [](std::uint64_t hash, std::uint64_t part) { return std::rotl((hash ^ part) * kFold, 29); };
        const char* const data = word.data();
        const std::size_t size = word.size();
        std::uint64_t hash = size;
        if (size >= 8) {
            std::uint64_t part;
            for (std::size_t at = 0; at + 8 <= size; at += 8) {
                std::memcpy(&part, data + at, 8);
                hash = fold(hash, part);
            }
            if (size % 8 != 0) {
                std::memcpy(&part, data + size - 8, 8);
                hash = fold(hash, part);
            }
        } else if (size >= 4) {
            std::uint32_t first, last;
            std::memcpy(&first, data, 4);
            std::memcpy(&last, data + size - 4, 4);
            hash = fold(hash, (std::uint64_t{first} << 32) | last);
        } else if (size > 0) {
            const auto byte = [&](std::size_t at) { return std::uint64_t{static_cast<unsigned char>(data[at])}; };
            hash = fold(hash, byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16);
        }
        return platform::random::mixBits(hash);
    }
    // The high half of the hash and the number plus one (a free slot is 0).
    static std::uint64_t slotOf(std::uint64_t hash, Id id) { return (hash & 0xFFFFFFFF00000000ULL) | (std::uint64_t{id} + 1); }
    static Id idOf(std::uint64_t slot) { return static_cast<Id>((slot & 0xFFFFFFFFULL) - 1); }

    void grow() {
        // (Not named after the slots: Qt's headers make that word a macro.)
        std::vector<std::uint64_t> table(std::max<std::size_t>(64, 2 * m_slots.size()), 0);
        const std::size_t mask = table.size() - 1;
        for (Id id = 0; id < m_words.size(); ++id) {
            const std::uint64_t hash = hashOf(m_words[id]);
            std::size_t i = hash & mask;
            while (table[i] != 0) i = (i + 1) & mask;
            table[i] = slotOf(hash, id);
        }
        m_slots.swap(table);
    }

    std::vector<std::string> m_words;
    std::vector<std::uint64_t> m_slots;  // a power of two of them, at most half used
    mutable std::vector<Id> m_ordered;
};

}  // namespace norvatek
