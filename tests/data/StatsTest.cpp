/*
 * Checks the running sums in Stats and the per-attribute tallies in AttributeStats against small
 * worked examples. The Stats tests feed values through add and subtract, then call
 * calculateDerived before reading the mean or deviation. The AttributeStats tests pass a value
 * with its count to addDistinct, after handing over a numeric or nominal container where one is to
 * be filled.
 */
#include "data/core/AttributeStats.h"
#include "data/core/Stats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

TEST(Stats, RunningSumsAndDerivedValues) {
    Stats fresh;
    EXPECT_EQ(fresh.toString(),
              "Count    0.000000\nMin     nan\n Max    nan\nSum     0.000000\nSumSq   0.000000\nMean    nan\n"
              "StdDev  nan\n");

    Stats s;
    s.add(1);
    s.add(3);
    // The deviation divides by n - 1: for 1 and 3 the squared deviations sum to 2, over 1, giving
    // sqrt(2).
    s.calculateDerived();
    EXPECT_EQ(s.mean, 2.0);
    EXPECT_DOUBLE_EQ(s.stdDev, std::sqrt(2.0));
    EXPECT_EQ(s.min, 1.0);
    EXPECT_EQ(s.max, 3.0);

    Stats one;
    one.add(5);
    one.calculateDerived();
    EXPECT_EQ(one.mean, 5.0);
    // A single value makes n - 1 zero and yields -INFINITY; with no values left, as below, the
    // result is NaN instead.
    EXPECT_EQ(one.stdDev, -INFINITY);

    Stats weighted;
    // The second argument is a weight: 3 counted twice gives sum 3 * 2 = 6 and sumSq 9 * 2 = 18.
    weighted.add(3, 2);
    EXPECT_EQ(weighted.count, 2.0);
    EXPECT_EQ(weighted.sum, 6.0);
    EXPECT_EQ(weighted.sumSq, 18.0);

    one.subtract(5);
    one.calculateDerived();
    EXPECT_EQ(one.count, 0.0);
    EXPECT_EQ(one.sum, 0.0);
    // Running sums cannot tell which extreme comes next, so subtract leaves min at the removed
    // value.
    EXPECT_EQ(one.min, 5.0);
    EXPECT_TRUE(std::isnan(one.mean));
    EXPECT_TRUE(std::isnan(one.stdDev));
}

TEST(Stats, SubtractingKeepsTheSpreadOfALargeMean) {
    // numpy: std([1e8 + 1, 1e8 + 2, 1e8 + 3], ddof=1) = 1.0 after 1e8 + 4 is taken out again; weighted values
    // count as repeated ones: std([1e8 + 1] * 2 + [1e8 + 3] * 2, ddof=1) = 1.1547005383792515.
    Stats s;
    // Squares near 1e16 exceed 2^53, where doubles are 2 apart, so a deviation taken from sum and
    // sumSq would lose a spread of 1.
    for (double v : {1e8 + 1, 1e8 + 2, 1e8 + 3, 1e8 + 4}) s.add(v);
    s.subtract(1e8 + 4);
    s.calculateDerived();
    EXPECT_NEAR(s.stdDev, 1.0, 1e-12);
    EXPECT_EQ(s.mean, 1e8 + 2);
    Stats weighted;
    weighted.add(1e8 + 1, 2);
    weighted.add(1e8 + 3, 2);
    weighted.calculateDerived();
    EXPECT_NEAR(weighted.stdDev, 1.1547005383792515, 1e-12);
}

TEST(AttributeStats, AddDistinctCounts) {
    AttributeStats a;
    a.addDistinct(1.0, 0);
    EXPECT_EQ(a.distinctCount(), 1);
    EXPECT_EQ(a.intCount() + a.realCount() + a.uniqueCount(), 0);
    // Uniqueness needs a count of exactly 1: 2.5 seen three times adds 3 to the real count and
    // nothing to the unique one.
    a.addDistinct(2.5, 3);
    EXPECT_EQ(a.realCount(), 3);
    EXPECT_EQ(a.uniqueCount(), 0);
    a.addDistinct(2, 1);
    EXPECT_EQ(a.intCount(), 1);
    EXPECT_EQ(a.uniqueCount(), 1);
    EXPECT_EQ(a.distinctCount(), 3);

    AttributeStats numeric;
    numeric.setNumericStats(Stats{});
    numeric.addDistinct(2, 2);
    numeric.addDistinct(4, 2);
    EXPECT_EQ(numeric.numericStats()->mean, 3.0);
    EXPECT_EQ(numeric.numericStats()->count, 4.0);
}

// Every cell is padded to one less than its width (left padding), as the summary texts are laid out.
TEST(AttributeStats, TextTableNumericAndNominal) {
    AttributeStats num;
    num.setTotalCount(4);
    num.addDistinct(1, 2);
    num.addDistinct(1.5, 1);
    num.setMissingCount(1);
    EXPECT_EQ(num.toString(),
              "Type Nom IntReal    Missing     Unique Dist\n"
              "Num  0% 50.000000% 25.000000%    1 /25.000000%    1 /25.000000%    2 \n");

    AttributeStats nom;
    nom.setNominalCounts(NominalCounts{});
    nom.setTotalCount(4);
    nom.addDistinct(10, 3);
    nom.addDistinct(2, 1);
    // Count cells follow label order: label 2 (count 1) before label 10 (count 3).
    EXPECT_EQ(nom.toString(),
              "Type Nom IntReal    Missing     Unique Dist C[ 0 ]C[ 1 ]\n"
              "Nom 100.000000%  0% 0.000000%    0 /0.000000%    1 /25.000000%    2    1   3\n");

    // With a total of 0 the percentages become 0/0.
    AttributeStats empty;
    EXPECT_NE(empty.toString().find("nan%"), std::string::npos);
}

TEST(AttributeStats, NominalCountsFollowLabelOrder) {
    AttributeStats nom;
    nom.setNominalCounts(NominalCounts{});
    // Added as 10 then 2, so neither insertion order nor text order ("10" before "2") would pass.
    nom.addDistinct(10, 1);
    nom.addDistinct(2, 3);
    std::vector<std::string> keys;
    for (const auto& entry : *nom.nominalCounts()) keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"2", "10"}));
}

}  // namespace
}  // namespace norvatek
