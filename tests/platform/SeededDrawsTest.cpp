#include "SeededDraws.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

namespace norvatek::testing {
namespace {

// A case starts from the state its own name seeds, whatever ran before it in the process (the other cases,
// in any order, or none when it runs alone).
TEST(SeededDraws, EveryCaseStartsFromTheSeedOfItsName) {
    const std::uint64_t first = platform::random::nextUInt64();
    platform::random::seed(nameSeed("SeededDraws", "EveryCaseStartsFromTheSeedOfItsName"));
    EXPECT_EQ(platform::random::nextUInt64(), first);
}

TEST(SeededDraws, NamesGiveSeedsOfTheirOwn) {
    EXPECT_NE(nameSeed("A", "BC"), nameSeed("AB", "C"));
    EXPECT_NE(nameSeed("Suite", "Case"), nameSeed("Suite", "Case2"));
    EXPECT_EQ(nameSeed("Suite", "Case"), nameSeed("Suite", "Case"));
}

}  // namespace
}  // namespace norvatek::testing
