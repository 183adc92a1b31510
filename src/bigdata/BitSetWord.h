#pragma once
// A growable set of non-negative integers kept as bits in 64-bit words: single-bit and range operations,
// set algebra, searches for the next set or clear bit, a text form and a byte-stream form. Bad arguments
// are reported in alerts and change nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace norvatek {

class BitSetWord {
public:
    BitSetWord();  // capacity for 64 bits
    // Capacity for `nbits` bits, kept when copied or written; negative → alert, no capacity.
    static BitSetWord bitSet(std::int64_t nbits);
    static BitSetWord bitSetArray(std::vector<std::uint64_t> words);

    void set(std::int64_t bitIndex);
    void set(std::int64_t bitIndex, bool value);
    void clear(std::int64_t bitIndex);
    bool get(std::int64_t bitIndex) const;
    void clear();
    void flip(std::int64_t bitIndex);

    void set(std::int64_t fromIndex, std::int64_t toIndex, bool value);
    void setRange(std::int64_t fromIndex, std::int64_t toIndex);
    void clearRange(std::int64_t fromIndex, std::int64_t toIndex);
    void flipRange(std::int64_t fromIndex, std::int64_t toIndex);
    BitSetWord get(std::int64_t fromIndex, std::int64_t toIndex) const;

    std::int64_t nextSetBit(std::int64_t fromIndex) const;
    std::int64_t nextClearBit(std::int64_t fromIndex) const;
    std::int64_t length() const;
    std::int64_t size() const { return static_cast<std::int64_t>(m_words.size()) * 64; }
    bool isEmpty() const { return m_wordsInUse == 0; }
    std::int64_t cardinality() const;
    std::int64_t wordsInUse() const { return m_wordsInUse; }
    bool intersects(const BitSetWord& other) const;
    bool equals(const BitSetWord& other) const;
    std::int32_t hashCode() const;
    std::string toString() const;

    void andWith(const BitSetWord& other);
    void orWith(const BitSetWord& other);
    void xorWith(const BitSetWord& other);
    void andNot(const BitSetWord& other);

    void trimToSize();
    BitSetWord clone() const;
    // The words as a keyed archive, and back.
    std::vector<std::uint8_t> writeObject() const;
    static BitSetWord readObject(const std::vector<std::uint8_t>& bytes);

    static std::int64_t wordIndex(std::int64_t bitIndex) { return bitIndex >> 6; }
    static int numberOfTrailingZeros(std::uint64_t word);
    static int numberOfLeadingZeros(std::uint64_t word);
    static int bitCount(std::uint64_t word);

private:
    bool checkRange(std::int64_t fromIndex, std::int64_t toIndex) const;
    void ensureCapacity(std::size_t wordsRequired);
    void expandTo(std::int64_t wordIndex);
    void recalculateWordsInUse();
    void checkInvariants() const;
    std::uint64_t word(std::int64_t i) const {
        return i >= 0 && i < m_wordsInUse ? m_words[static_cast<std::size_t>(i)] : 0;
    }

    std::vector<std::uint64_t> m_words;
    std::int64_t m_wordsInUse = 0;
    bool m_sizeIsSticky = false;
};

}  // namespace norvatek
