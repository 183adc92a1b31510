/*
 * Checks that a Count keeps both its numbers through a keyed archive round trip, and that an
 * Algorithm holds a name of its own.
 */
#include "data/core/Algorithm.h"
#include "data/core/Count.h"
#include "data/core/DataClasses.h"
#include "platform/KeyedArchive.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace norvatek {
namespace {

TEST(Count, ArchiveKeepsCountAndWeight) {
    // Registered before any archiving, since the archive identifies an object by its class name,
    // seen below as "$class".
    registerDataClasses();
    Count c(4.5);
    c.m_weight = 1;
    const auto copy = platform::copyByArchiving(c);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->m_count, 4.5);
    EXPECT_EQ(copy->m_weight, 1.0);
    const auto tree = platform::KeyedArchiver::archivedTree(c);
    EXPECT_EQ(tree["$objects"][0]["$class"], "Count");
    EXPECT_EQ(tree["$objects"][0]["Count"], 4.5);
}

TEST(Algorithm, KeepsItsOwnCopyOfTheName) {
    Algorithm a;
    EXPECT_FALSE(a.algorithm().has_value());
    std::string name = "J48";
    a.setAlgorithm(name);
    name += "x";
    EXPECT_EQ(a.algorithm(), "J48");
}

}  // namespace
}  // namespace norvatek
