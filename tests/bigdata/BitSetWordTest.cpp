// The bit set: edge cases, alerts, and operation sequences checked against Python integers.

#include "bigdata/BitSetWord.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace norvatek;

TEST(BitSetWord, Basics) {
    BitSetWord set;
    // Bit 64 is the first bit of the second word: the length is the highest set bit plus one, 65,
    // while the size counts whole words, 2 * 64 = 128.
    set.set(64);
    EXPECT_EQ(set.length(), 65);
    EXPECT_EQ(set.cardinality(), 1);
    EXPECT_EQ(set.size(), 128);
    BitSetWord high;
    // Bit 63 is the top bit of a word, where a signed shift or comparison would go wrong.
    high.set(63);
    EXPECT_EQ(high.length(), 64);
    EXPECT_EQ(high.nextSetBit(0), 63);
    EXPECT_EQ(BitSetWord::bitCount(1ull << 63), 1);
    EXPECT_EQ(BitSetWord::numberOfLeadingZeros(1ull << 63), 0);
    EXPECT_EQ(BitSetWord::numberOfTrailingZeros(2), 1);
    high.clear(63);
    EXPECT_TRUE(high.isEmpty());
    EXPECT_EQ(high.toString(), "{}");
    // java.util.BitSet gives the same hash for an empty set.
    EXPECT_EQ(BitSetWord().hashCode(), 1234);

    BitSetWord odd;
    for (int i : {1, 3, 5}) odd.set(i);
    EXPECT_EQ(odd.get(2, 6).toString(), "{1, 3}");  // bits 3 and 5, shifted down by 2
    // The upper bound is exclusive, so bit 5 is left out and, starting from 0, nothing shifts.
    EXPECT_EQ(odd.get(0, 4).toString(), "{1, 3}");
    EXPECT_EQ(odd.get(1, 1000).toString(), "{0, 2, 4}");  // past the last word reads as zero
    BitSetWord run;
    for (int i : {1, 2, 5}) run.set(i);
    EXPECT_EQ(run.toString(), "{1, 2, 5}");

    // Zero words at the end do not count as in use: four words go in and two remain. The first
    // clear bit is then 128, just past them.
    BitSetWord full = BitSetWord::bitSetArray({~0ull, ~0ull, 0, 0});
    EXPECT_EQ(full.wordsInUse(), 2);
    EXPECT_EQ(full.nextClearBit(0), 128);
    const BitSetWord back = BitSetWord::readObject(full.writeObject());
    EXPECT_TRUE(back.equals(full));
}

TEST(BitSetWord, BadArgumentsAlertAndChangeNothing) {
    platform::RecordingAlerts alerts;
    BitSetWord set;
    set.set(4);
    // An empty range is valid and sets nothing; only a start beyond the end is an error.
    set.setRange(3, 3);
    set.setRange(5, 2);
    EXPECT_TRUE(alerts.contains("Bit Set Error", "fromIndex:  5 > toIndex: 2"));
    set.set(-1);
    EXPECT_TRUE(alerts.contains("Bit Set Error", "bitIndex <0: -1"));
    set.clearRange(-3, -1);
    EXPECT_TRUE(alerts.contains("Bit Set Error", "toIndex < 0:  -1"));  // the last condition that holds
    // A bad start index returns -1 in addition to raising the alert.
    EXPECT_EQ(set.nextClearBit(-2), -1);
    EXPECT_TRUE(alerts.contains("Bit Set Error", "fromIndex <0: -2"));
    BitSetWord::bitSet(-5);
    EXPECT_TRUE(alerts.contains("Bit Set Error", "Negative Bits count"));
    // Bit 4 from the start is still the only one, so none of the refused calls touched the set.
    EXPECT_EQ(set.toString(), "{4}");
}

namespace {
// Reads what listOf writes, with "-" for the empty set, since a blank field could not be read back
// from a line split at spaces.
BitSetWord fromList(const std::string& list) {
    BitSetWord set;
    if (list == "-") return set;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) set.set(std::stoll(item));
    return set;
}
std::string listOf(const BitSetWord& set) {
    std::string out;
    // nextSetBit returns a negative number once no set bit is left, which ends the walk.
    for (auto i = set.nextSetBit(0); i >= 0; i = set.nextSetBit(i + 1)) out += (out.empty() ? "" : ",") + std::to_string(i);
    return out.empty() ? "-" : out;
}
}  // namespace

TEST(BitSetWord, OperationSequencesMatchPythonIntegers) {
    std::ifstream in(NORVATEK_FIXTURES_DIR "/bigdata/bitset_operations.txt");
    ASSERT_TRUE(in);
    // The set carries over from line to line, so each expected result depends on the operations
    // before it. The ASSERTs stop at the first mismatch because later lines would only repeat it.
    BitSetWord set;
    int line = 0;
    for (std::string text; std::getline(in, text); ++line) {
        std::stringstream words(text);
        std::string op, arrow;
        words >> op;
        std::int64_t a = 0, b = 0;
        std::string other;
        BitSetWord result;
        if (op == "set" || op == "clear" || op == "flip") {
            words >> a;
            op == "set" ? set.set(a) : op == "clear" ? set.clear(a) : set.flip(a);
        } else if (op == "setRange" || op == "clearRange" || op == "flipRange" || op == "get") {
            words >> a >> b;
            if (op == "setRange") set.setRange(a, b);
            if (op == "clearRange") set.clearRange(a, b);
            if (op == "flipRange") set.flipRange(a, b);
            // get leaves the set as it is, so its answer is kept apart and compared in place of
            // the set.
            if (op == "get") result = set.get(a, b);
        } else {
            words >> other;
            const BitSetWord operand = fromList(other);
            if (op == "and") set.andWith(operand);
            if (op == "or") set.orWith(operand);
            if (op == "xor") set.xorWith(operand);
            if (op == "andNot") set.andNot(operand);
        }
        std::int64_t cardinality = 0, length = 0;
        std::string bits;
        // The expected figures follow the operands on the same line, so they can be read only
        // after the branch above has consumed its own.
        words >> arrow >> cardinality >> length >> bits;
        const BitSetWord& shown = op == "get" ? result : set;
        ASSERT_EQ(shown.cardinality(), cardinality) << line << ": " << text;
        ASSERT_EQ(shown.length(), length) << line;
        ASSERT_EQ(listOf(shown), bits) << line;
    }
    // Guards against a fixture cut short, which would otherwise pass with fewer operations.
    EXPECT_EQ(line, 400);
}
