/*
 * Keeps bit i in word i >> 6 at position i & 63 of a vector, together with a count of words in use
 * that ends at the last non-zero word. Operations that can set bits raise the vector and the count
 * first, and those that can leave the top word zero lower the count afterwards. Length, equality,
 * the hash and the searches read only the words in use, so they are right only while that count is
 * exact. The sticky flag marks a capacity that was asked for, which copies and archives then keep,
 * spare zero words included.
 */
#include "bigdata/BitSetWord.h"

#include "bigdata/Messages.h"
#include "platform/Alert.h"
#include "platform/ClassRegistry.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <fmt/printf.h>

#include <bit>
#include <cassert>

namespace norvatek {

namespace {

// Shifted left or right to make the masks of the first and last word of a range.
constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};

void bitSetError(const std::string& text) {
    platform::alert(bigdatamsg::kBitSetError, text);
}

// The word list as the root object of a keyed archive.
class BitSetWords : public platform::Codable {
public:
    std::vector<std::uint64_t> words;
    // readObject asks the class registry for this same text, so the two have to change together.
    std::string className() const override { return "BitSetWords"; }
    void encodeWithCoder(platform::KeyedArchiver& coder) const override {
        coder.encodeJson(platform::Json(words), "words");
    }
    void initWithCoder(platform::KeyedUnarchiver& coder) override {
        words = coder.decodeJson("words").get<std::vector<std::uint64_t>>();
    }
};

}  // namespace

// One zero word is allocated but none is in use. The flag stays false, so clone drops the word
// again while the set is empty.
BitSetWord::BitSetWord() : m_words(1, 0) {}

BitSetWord BitSetWord::bitSet(std::int64_t nbits) {
    BitSetWord set;
    set.m_words.clear();
    // The set returned after the alert has no words and is not sticky, yet it is usable: setting a
    // bit grows it.
    if (nbits < 0) {
        bitSetError(bigdatamsg::kNegativeBitsCount);
        return set;
    }
    // Rounds up to whole words: 64 bits give (63 >> 6) + 1 = 1 word and 65 bits give 2. Zero bits
    // are left out because they need no word.
    if (nbits > 0) set.m_words.assign(static_cast<std::size_t>(((nbits - 1) >> 6) + 1), 0);
    set.m_sizeIsSticky = true;
    return set;
}

BitSetWord BitSetWord::bitSetArray(std::vector<std::uint64_t> words) {
    BitSetWord set;
    set.m_words = std::move(words);
    // Counts every word first, since the recalculation only goes down. The words {5, 0, 0} end
    // with one in use and two as spare capacity.
    set.m_wordsInUse = static_cast<std::int64_t>(set.m_words.size());
    set.recalculateWordsInUse();
    set.checkInvariants();
    return set;
}

// Three rules hold between operations: the last word in use is not zero, the count lies within the
// vector, and the word just past the count is zero. The last one matters because expandTo takes
// spare words into use without clearing them. These are asserts, so a build with NDEBUG checks
// nothing.
void BitSetWord::checkInvariants() const {
    assert(m_wordsInUse == 0 || m_words[static_cast<std::size_t>(m_wordsInUse - 1)] != 0);
    assert(m_wordsInUse >= 0 && m_wordsInUse <= static_cast<std::int64_t>(m_words.size()));
    assert(m_wordsInUse == static_cast<std::int64_t>(m_words.size()) ||
           m_words[static_cast<std::size_t>(m_wordsInUse)] == 0);
}

// Only lowers the count, so a caller must start from a count that is exact or too high.
void BitSetWord::recalculateWordsInUse() {
    while (m_wordsInUse > 0 && m_words[static_cast<std::size_t>(m_wordsInUse - 1)] == 0) --m_wordsInUse;
}

// Grows to at least double, so that setting ascending bits does not reallocate for each word: 4
// words asked for a fifth become 8. New words are zero, as the invariants need.
void BitSetWord::ensureCapacity(std::size_t required) {
    if (m_words.size() < required) {
        m_words.resize(std::max(2 * m_words.size(), required), 0);
        // The capacity is no longer the one asked for, so clone and writeObject may trim it from
        // here on.
        m_sizeIsSticky = false;
    }
}

// Leaves a zero word on top when it grows. The caller has to set a bit there or recalculate before
// the invariants are checked.
void BitSetWord::expandTo(std::int64_t w) {
    if (m_wordsInUse <= w) {
        ensureCapacity(static_cast<std::size_t>(w + 1));
        m_wordsInUse = w + 1;
    }
}

// ---- single bits ----------------------------------------------------------------------------------

void BitSetWord::set(std::int64_t i) {
    if (i < 0) return bitSetError(fmt::sprintf(bigdatamsg::kBitIndexNegative, static_cast<long>(i)));
    expandTo(wordIndex(i));
    // Bit 70 is bit 6 of word 1. The 64-bit one is needed because an int could not be shifted by
    // up to 63.
    m_words[static_cast<std::size_t>(wordIndex(i))] |= std::uint64_t{1} << (i & 63);
    checkInvariants();
}

void BitSetWord::set(std::int64_t i, bool value) {
    value ? set(i) : clear(i);
}

void BitSetWord::clear(std::int64_t i) {
    if (i < 0) return bitSetError(fmt::sprintf(bigdatamsg::kBitIndexNegative, static_cast<long>(i)));
    // Bits past the words in use are already clear, so nothing has to grow.
    if (wordIndex(i) >= m_wordsInUse) return;
    m_words[static_cast<std::size_t>(wordIndex(i))] &= ~(std::uint64_t{1} << (i & 63));
    recalculateWordsInUse();
    checkInvariants();
}

bool BitSetWord::get(std::int64_t i) const {
    if (i < 0) {
        bitSetError(fmt::sprintf(bigdatamsg::kBitIndexNegative, static_cast<long>(i)));
        return false;
    }
    // A word past the count reads as zero, so an index beyond the capacity gives false without an
    // alert.
    return (word(wordIndex(i)) >> (i & 63)) & 1;
}

void BitSetWord::clear() {
    // Words past the count are zero already; the capacity and the sticky flag stay as they are.
    for (std::int64_t i = 0; i < m_wordsInUse; ++i) m_words[static_cast<std::size_t>(i)] = 0;
    m_wordsInUse = 0;
}

void BitSetWord::flip(std::int64_t i) {
    flipRange(i, i + 1);
}

// ---- ranges ---------------------------------------------------------------------------------------

bool BitSetWord::checkRange(std::int64_t from, std::int64_t to) const {
    // A later check overwrites the text of an earlier one, so a bad range raises a single alert:
    // from -3 to -1 reports only the end index.
    std::string problem;
    if (from < 0) problem = fmt::sprintf(bigdatamsg::kFromIndexNegative, static_cast<long>(from));
    if (to < 0) problem = fmt::sprintf(bigdatamsg::kToIndexNegative, static_cast<long>(to));
    if (from > to) problem = fmt::sprintf(bigdatamsg::kFromAboveTo, static_cast<long>(from), static_cast<long>(to));
    if (problem.empty()) return true;
    bitSetError(problem);
    return false;
}

void BitSetWord::set(std::int64_t from, std::int64_t to, bool value) {
    value ? setRange(from, to) : clearRange(from, to);
}

void BitSetWord::setRange(std::int64_t from, std::int64_t to) {
    if (!checkRange(from, to) || from == to) return;
    const std::int64_t s = wordIndex(from), e = wordIndex(to - 1);
    expandTo(e);
    // The end is exclusive. For to = 70, (-70) & 63 is 58, and all ones shifted right by 58 leave
    // the low 6 bits, which are bits 64 to 69. For to = 128 the shift is 0 and the whole last word
    // counts.
    const std::uint64_t first = kAllOnes << (from & 63), last = kAllOnes >> ((-to) & 63);
    // Within one word both masks apply at once: from 3 to 6 leaves bits 3, 4 and 5.
    if (s == e) {
        m_words[static_cast<std::size_t>(s)] |= first & last;
    } else {
        m_words[static_cast<std::size_t>(s)] |= first;
        for (std::int64_t i = s + 1; i < e; ++i) m_words[static_cast<std::size_t>(i)] = kAllOnes;
        m_words[static_cast<std::size_t>(e)] |= last;
    }
    checkInvariants();
}

void BitSetWord::clearRange(std::int64_t from, std::int64_t to) {
    if (!checkRange(from, to) || from == to) return;
    const std::int64_t s = wordIndex(from);
    if (s >= m_wordsInUse) return;
    std::int64_t e = wordIndex(to - 1);
    // Cuts the range to the bits that exist instead of growing. With a length of 66, clearing 100
    // to 200 becomes to = 66 in word 1, where the two masks share no bit and nothing changes.
    if (e >= m_wordsInUse) {
        to = length();
        e = m_wordsInUse - 1;
    }
    const std::uint64_t first = kAllOnes << (from & 63), last = kAllOnes >> ((-to) & 63);
    if (s == e) {
        m_words[static_cast<std::size_t>(s)] &= ~(first & last);
    } else {
        m_words[static_cast<std::size_t>(s)] &= ~first;
        for (std::int64_t i = s + 1; i < e; ++i) m_words[static_cast<std::size_t>(i)] = 0;
        m_words[static_cast<std::size_t>(e)] &= ~last;
    }
    recalculateWordsInUse();
    checkInvariants();
}

void BitSetWord::flipRange(std::int64_t from, std::int64_t to) {
    if (!checkRange(from, to) || from == to) return;
    const std::int64_t s = wordIndex(from), e = wordIndex(to - 1);
    // Clear bits beyond the words in use turn into set ones, so the set must grow first. Flipping
    // may also empty the top word, hence the recalculation at the end.
    expandTo(e);
    const std::uint64_t first = kAllOnes << (from & 63), last = kAllOnes >> ((-to) & 63);
    if (s == e) {
        m_words[static_cast<std::size_t>(s)] ^= first & last;
    } else {
        m_words[static_cast<std::size_t>(s)] ^= first;
        for (std::int64_t i = s + 1; i < e; ++i) m_words[static_cast<std::size_t>(i)] ^= kAllOnes;
        m_words[static_cast<std::size_t>(e)] ^= last;
    }
    recalculateWordsInUse();
    checkInvariants();
}

BitSetWord BitSetWord::get(std::int64_t from, std::int64_t to) const {
    if (!checkRange(from, to)) return bitSet(0);
    const std::int64_t len = length();
    if (from == to || from >= len) return bitSet(0);
    to = std::min(to, len);
    BitSetWord result = bitSet(to - from);
    const std::int64_t t = ((to - from - 1) >> 6) + 1;
    std::int64_t source = wordIndex(from);
    const int shift = static_cast<int>(from & 63);
    // This is 64 - shift, except that it is 0 for a shift of 0. The loop treats that case apart,
    // or it would mix the whole next word into the result.
    const int back = static_cast<int>((-from) & 63);
    // Words past the ones in use read as zero.
    for (std::int64_t i = 0; i < t - 1; ++i, ++source)
        result.m_words[static_cast<std::size_t>(i)] =
            shift == 0 ? word(source) : (word(source) >> shift) | (word(source + 1) << back);
    // The last result word may draw on two source words. From 60 to 70 the shift is 60: word 0
    // gives 4 bits, and the low 6 bits of word 1 move up by 4. From 3 to 10 one word is enough,
    // masked to 10 bits and shifted down by 3.
    const std::uint64_t m = kAllOnes >> ((-to) & 63);
    result.m_words[static_cast<std::size_t>(t - 1)] =
        ((to - 1) & 63) < shift ? (word(source) >> shift) | ((word(source + 1) & m) << back)
                                : (word(source) & m) >> shift;
    result.m_wordsInUse = t;
    result.recalculateWordsInUse();
    result.checkInvariants();
    return result;
}

// ---- queries --------------------------------------------------------------------------------------

std::int64_t BitSetWord::nextSetBit(std::int64_t from) const {
    if (from < 0) return -1;
    std::int64_t u = wordIndex(from);
    if (u >= m_wordsInUse) return -1;
    // Hides the bits below the start in the first word only; later words are searched whole.
    std::uint64_t w = word(u) & (kAllOnes << (from & 63));
    while (w == 0) {
        if (++u == m_wordsInUse) return -1;
        w = word(u);
    }
    return u * 64 + numberOfTrailingZeros(w);
}

std::int64_t BitSetWord::nextClearBit(std::int64_t from) const {
    if (from < 0) {
        bitSetError(fmt::sprintf(bigdatamsg::kFromIndexNegativeClear, static_cast<long>(from)));
        return -1;
    }
    std::int64_t u = wordIndex(from);
    // Everything past the words in use is clear, so the start itself is the answer.
    if (u >= m_wordsInUse) return from;
    std::uint64_t w = ~word(u) & (kAllOnes << (from & 63));
    while (w == 0) {
        // All words from the start on were full, so the first clear bit follows them: 64 after a
        // single full word.
        if (++u == m_wordsInUse) return m_wordsInUse * 64;
        w = ~word(u);
    }
    return u * 64 + numberOfTrailingZeros(w);
}

std::int64_t BitSetWord::length() const {
    if (m_wordsInUse == 0) return 0;
    // The highest set bit plus one, which relies on a non-zero top word: two words in use with a
    // top word of 1 give 128 - 63 = 65.
    return 64 * m_wordsInUse - numberOfLeadingZeros(word(m_wordsInUse - 1));
}

std::int64_t BitSetWord::cardinality() const {
    std::int64_t total = 0;
    for (std::int64_t i = 0; i < m_wordsInUse; ++i) total += bitCount(word(i));
    return total;
}

bool BitSetWord::intersects(const BitSetWord& other) const {
    for (std::int64_t i = std::min(m_wordsInUse, other.m_wordsInUse) - 1; i >= 0; --i)
        if (word(i) & other.word(i)) return true;
    return false;
}

bool BitSetWord::equals(const BitSetWord& other) const {
    if (this == &other) return true;
    // Capacity plays no part. Because the counts are exact, sets of different counts differ in
    // their highest bit.
    if (m_wordsInUse != other.m_wordsInUse) return false;
    for (std::int64_t i = 0; i < m_wordsInUse; ++i)
        if (word(i) != other.word(i)) return false;
    return true;
}

std::int32_t BitSetWord::hashCode() const {
    std::uint64_t h = 1234;
    // Each word is multiplied by its position counted from 1, so equal words in different places
    // hash differently. The empty set keeps the start value, and the set {0} gives 1234 ^ 1 =
    // 1235.
    for (std::int64_t i = m_wordsInUse; i > 0; --i) h ^= word(i - 1) * static_cast<std::uint64_t>(i);
    const auto signedH = static_cast<std::int64_t>(h);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>((signedH >> 32) ^ signedH)));
}

std::string BitSetWord::toString() const {
    std::string text = "{";
    std::int64_t i = nextSetBit(0);
    if (i != -1) {
        text += fmt::sprintf("%ld", static_cast<long>(i));
        while (true) {
            // The bit at i is either written already or known to be clear, so the search starts
            // after it. For {1, 2, 3, 7} the run 2 to 3 ends at 4, and the next search from 5
            // finds 7.
            if (++i < 0) break;
            i = nextSetBit(i);
            if (i < 0) break;
            const std::int64_t end = nextClearBit(i);
            for (; i < end; ++i) text += fmt::sprintf(", %ld", static_cast<long>(i));
        }
    }
    return text + "}";
}

// ---- word operations ------------------------------------------------------------------------------

int BitSetWord::numberOfTrailingZeros(std::uint64_t w) {
    // Gives 64 for a zero word; the two searches leave their loops only with a non-zero one.
    return std::countr_zero(w);
}

int BitSetWord::numberOfLeadingZeros(std::uint64_t w) {
    return std::countl_zero(w);
}

int BitSetWord::bitCount(std::uint64_t w) {
    return std::popcount(w);
}

// ---- set algebra ----------------------------------------------------------------------------------

void BitSetWord::andWith(const BitSetWord& other) {
    if (this == &other) return;
    while (m_wordsInUse > other.m_wordsInUse) m_words[static_cast<std::size_t>(--m_wordsInUse)] = 0;
    // The words the other set lacks were zeroed above while the count went down, so both sets have
    // every word visited here.
    for (std::int64_t i = 0; i < m_wordsInUse; ++i) m_words[static_cast<std::size_t>(i)] &= other.word(i);
    recalculateWordsInUse();
    checkInvariants();
}

void BitSetWord::orWith(const BitSetWord& other) {
    if (this == &other) return;
    // Taken before the count is raised, since it separates the words to combine from those to
    // copy.
    const std::int64_t common = std::min(m_wordsInUse, other.m_wordsInUse);
    if (m_wordsInUse < other.m_wordsInUse) {
        ensureCapacity(static_cast<std::size_t>(other.m_wordsInUse));
        m_wordsInUse = other.m_wordsInUse;
    }
    for (std::int64_t i = 0; i < common; ++i) m_words[static_cast<std::size_t>(i)] |= other.word(i);
    for (std::int64_t i = common; i < other.m_wordsInUse; ++i) m_words[static_cast<std::size_t>(i)] = other.word(i);
    // No recalculation is needed: an OR clears no bit, so the top word of the longer set stays
    // non-zero.
    checkInvariants();
}

void BitSetWord::xorWith(const BitSetWord& other) {
    if (this == &other) {
        clear();
        return;
    }
    const std::int64_t common = std::min(m_wordsInUse, other.m_wordsInUse);
    if (m_wordsInUse < other.m_wordsInUse) {
        ensureCapacity(static_cast<std::size_t>(other.m_wordsInUse));
        m_wordsInUse = other.m_wordsInUse;
    }
    for (std::int64_t i = 0; i < common; ++i) m_words[static_cast<std::size_t>(i)] ^= other.word(i);
    for (std::int64_t i = common; i < other.m_wordsInUse; ++i) m_words[static_cast<std::size_t>(i)] = other.word(i);
    // Equal top words cancel to zero, so the count may have to fall.
    recalculateWordsInUse();
    checkInvariants();
}

void BitSetWord::andNot(const BitSetWord& other) {
    if (this == &other) {
        clear();
        return;
    }
    // Words the other set lacks keep their bits, so only the common ones are visited.
    for (std::int64_t i = std::min(m_wordsInUse, other.m_wordsInUse) - 1; i >= 0; --i)
        m_words[static_cast<std::size_t>(i)] &= ~other.word(i);
    recalculateWordsInUse();
    checkInvariants();
}

// ---- copies and streams ---------------------------------------------------------------------------

void BitSetWord::trimToSize() {
    if (static_cast<std::int64_t>(m_words.size()) != m_wordsInUse) {
        m_words.resize(static_cast<std::size_t>(m_wordsInUse));
        checkInvariants();
    }
}

BitSetWord BitSetWord::clone() const {
    BitSetWord copy = *this;
    if (!m_sizeIsSticky) copy.trimToSize();
    copy.checkInvariants();
    return copy;
}

std::vector<std::uint8_t> BitSetWord::writeObject() const {
    checkInvariants();
    // Trims a copy, so writing leaves the capacity of this set alone.
    BitSetWord copy = *this;
    if (!m_sizeIsSticky) copy.trimToSize();
    BitSetWords root;
    root.words = copy.m_words;
    return platform::KeyedArchiver::archivedData(root);
}

BitSetWord BitSetWord::readObject(const std::vector<std::uint8_t>& bytes) {
    // Registers the class before the unarchiving below, and only while its name is not in the
    // registry.
    if (!platform::ClassRegistry::contains("BitSetWords")) platform::ClassRegistry::add<BitSetWords>();
    const auto root = platform::KeyedUnarchiver::unarchiveWithData<BitSetWords>(bytes);
    BitSetWord set;
    // Without a root object the result is an empty set with no capacity.
    set.m_words = root ? root->words : std::vector<std::uint64_t>{};
    set.m_wordsInUse = static_cast<std::int64_t>(set.m_words.size());
    set.recalculateWordsInUse();
    // Sets that are not sticky are trimmed before writing, so a zero word at the end shows a
    // capacity that was asked for.
    set.m_sizeIsSticky = !set.m_words.empty() && set.m_words.back() == 0;
    set.checkInvariants();
    return set;
}

}  // namespace norvatek
