/*
 * Takes one word-to-count map through a chain of changes and checks its lookups and word order
 * along the way; each step starts from the contents the earlier ones left, so their order matters.
 */
#include "text/WordCountMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace norvatek {
namespace {

std::vector<std::string> words(const WordCountMap& map) {
    std::vector<std::string> out;
    for (const auto& [word, count] : map) out.push_back(word);
    return out;
}

// The index follows the map through growth, erasure (by position and by word), copies, moves and
// clearing: every lookup answers what the ordered map holds, and iteration keeps the word order.
TEST(WordCountMap, LookupsFollowTheMapThroughEveryChange) {
    WordCountMap map;
    // 300 rounds over 100 distinct words give each word a count of 3.
    for (int i = 0; i < 300; ++i) map["w" + std::to_string(i % 100)].m_count += 1;
    ASSERT_EQ(map.size(), 100u);
    EXPECT_EQ(map.at("w7").m_count, 3.0);
    EXPECT_EQ(words(map).front(), "w0");
    EXPECT_EQ(words(map)[1], "w1");
    EXPECT_EQ(words(map)[2], "w10");  // code-point order

    // Erases the two-character words w0 to w9, which leaves 90. erase returns the following
    // position, so the loop advances by itself only when nothing was erased.
    for (auto it = map.begin(); it != map.end();) it = it->second.m_count > 0 && it->first.size() == 2 ? map.erase(it) : std::next(it);
    EXPECT_EQ(map.size(), 90u);
    EXPECT_EQ(map.count("w5"), 0u);
    EXPECT_EQ(map.find("w5"), map.end());
    EXPECT_EQ(map.erase(std::string_view("w55")), 1u);
    EXPECT_EQ(map.erase(std::string_view("w55")), 0u);
    EXPECT_TRUE(map.try_emplace("w5", 9.0).second);
    // A word already present keeps its value: the 9 stays and the 1 is dropped.
    EXPECT_FALSE(map.try_emplace("w5", 1.0).second);
    EXPECT_EQ(map.at("w5").m_count, 9.0);
    EXPECT_THROW(map.at("w55"), std::out_of_range);

    WordCountMap copy = map;
    // Lookups in the copy must lead to its own entries; an index still pointing into the source
    // would change the 9 there.
    copy["w5"].m_count = 1;
    copy["new"].m_count = 2;
    EXPECT_EQ(map.at("w5").m_count, 9.0);
    EXPECT_FALSE(map.contains("new"));
    EXPECT_EQ(copy.at("new").m_count, 2.0);
    const WordCountMap moved = std::move(copy);
    EXPECT_EQ(moved.at("w5").m_count, 1.0);
    EXPECT_EQ(moved.find("new")->second.m_count, 2.0);

    map = moved;
    EXPECT_EQ(map.size(), moved.size());
    EXPECT_EQ(map.at("new").m_count, 2.0);
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_FALSE(map.contains("w5"));
    // An index entry that outlived clear would lead to an element that is gone.
    map["w5"].m_count = 4;
    EXPECT_EQ(words(map), std::vector<std::string>{"w5"});
}

}  // namespace
}  // namespace norvatek
