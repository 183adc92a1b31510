#include "data/core/ContingencyTables.h"

#include "numerics/Statistics.h"
#include "platform/Alert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

using Table = ContingencyTables::Table;
using CT = ContingencyTables;

TEST(ContingencyTablesTest, ChiSquareYatesAndCramersVOfATwoByTwoTable) {
    const Table t{{10, 20}, {30, 40}};
    // scipy.stats.chi2_contingency(t, correction=False / True)[:2]
    EXPECT_NEAR(CT::chiVal(t, false), 0.7936507936507936, 1e-14);
    EXPECT_NEAR(CT::chiVal(t, true), 0.4464285714285714, 1e-14);
    EXPECT_NEAR(CT::chiSquared(t, false), 0.37299848361348686, 1e-12);
    EXPECT_NEAR(CT::chiSquared(t, true), 0.5040358664525046, 1e-12);
    // scipy.stats.contingency.association(t, method="cramer")
    EXPECT_NEAR(CT::CramersV(t), 0.0890870806374748, 1e-15);
    EXPECT_TRUE(CT::cochransCriterion(t));
}

TEST(ContingencyTablesTest, DegenerateTables) {
    EXPECT_FALSE(CT::cochransCriterion({{1, 2}, {3, 4}}));  // expected 1.2 < 5, one cell over the limit 0.8
    EXPECT_EQ(CT::chiVal({{3, 4, 5}}, true), 0.0);          // no degrees of freedom
    EXPECT_EQ(CT::CramersV({{3, 4, 5}}), 0.0);
    EXPECT_EQ(CT::CramersV({{0, 0}, {0, 0}}), 0.0);
    // Empty rows and columns take no part in the statistic, but the degrees of freedom stay those of the
    // full table: [[10, 0, 20], [30, 0, 40]] has the statistic of [[10, 20], [30, 40]] with 2 df.
    const Table padded{{10, 0, 20}, {30, 0, 40}};
    EXPECT_NEAR(CT::chiVal(padded, false), 0.7936507936507936, 1e-14);
    EXPECT_NEAR(CT::chiVal(padded, true), 0.7936507936507936, 1e-14);  // no correction at df = 2
    EXPECT_NEAR(CT::chiSquared(padded, false), Statistics{}.chiSquaredProbability(0.7936507936507936, 2),
                1e-15);
    // The first row sets the width: a cell beyond it is not read, a cell a short row lacks counts as 0.
    EXPECT_NEAR(CT::chiVal({{10, 20}, {30, 40, 99}}, false), 0.7936507936507936, 1e-14);
    EXPECT_NEAR(CT::chiVal({{10, 0, 20}, {30}, {0, 0, 40}}, false),
                CT::chiVal({{10, 0, 20}, {30, 0, 0}, {0, 0, 40}}, false), 1e-15);
    EXPECT_EQ(CT::chiCell(3, 1e-9, false), 0.0);
    EXPECT_EQ(CT::chiCell(3, 3.2, true), 0.0);  // |d| - 0.5 is raised to 0
}

// The weather data's outlook (sunny, overcast, rainy) against play (yes, no).
class WeatherTableTest : public ::testing::Test {
protected:
    const Table outlook{{2, 3}, {4, 0}, {3, 2}};
};

TEST_F(WeatherTableTest, EntropiesGainRatioAndUncertainty) {
    // scipy.stats.entropy(..., base=2) of the row totals, the column totals and the cells; the
    // conditional entropies are H(cells) - H(rows) and H(cells) - H(columns).
    EXPECT_NEAR(CT::entropyOverRows(outlook), 1.5774062828523454, 1e-14);
    EXPECT_NEAR(CT::entropyOverColumns(outlook), 0.940285958670631, 1e-14);
    EXPECT_NEAR(CT::entropyConditionedOnRows(outlook), 0.6935361388961914, 1e-14);
    EXPECT_NEAR(CT::entropyConditionedOnColumns(outlook), 1.3306564630779056, 1e-14);
    EXPECT_NEAR(CT::gainRatio(outlook), 0.15642756242117548, 1e-14);
    EXPECT_NEAR(CT::symmetricalUncertainty(outlook), 0.19601269424826784, 1e-14);
    EXPECT_NEAR(CT::tauVal(outlook), 0.2, 1e-15);                       // (3 + 4 + 3 - 9) / (14 - 9)
    EXPECT_NEAR(CT::chiVal(outlook, false), 3.546666666666666, 1e-13);  // scipy chi2_contingency
    // scipy.stats.contingency.association(outlook, method="cramer")
    EXPECT_NEAR(CT::CramersV(outlook), 0.5033222956847166, 1e-14);
    // -(sum gammaln(r + 1) + sum gammaln(c + 1) - sum gammaln(m + 1) - gammaln(n + 1)) / ln 2
    EXPECT_NEAR(CT::log2MultipleHypergeometric(outlook), 4.323370069061268, 1e-13);
}

TEST(ContingencyTablesTest, PerfectAssociationAndEntropiesOfArrays) {
    const Table diagonal{{5, 0}, {0, 5}};
    EXPECT_DOUBLE_EQ(CT::entropyOverRows(diagonal), 1.0);
    EXPECT_DOUBLE_EQ(CT::entropyOverColumns(diagonal), 1.0);
    EXPECT_EQ(CT::entropyConditionedOnRows(diagonal), 0.0);
    EXPECT_DOUBLE_EQ(CT::gainRatio(diagonal), 1.0);
    EXPECT_DOUBLE_EQ(CT::symmetricalUncertainty(diagonal), 1.0);
    EXPECT_DOUBLE_EQ(CT::tauVal(diagonal), 1.0);
    EXPECT_NEAR(CT::log2MultipleHypergeometric({{1, 0}, {0, 1}}), 1.0, 1e-15);

    const double two[] = {1, 1}, four[] = {1, 1, 1, 1}, zeros[] = {0, 0}, tiny[] = {1, 1, 1e-7};
    EXPECT_DOUBLE_EQ(CT::entropy(two), 1.0);
    EXPECT_DOUBLE_EQ(CT::entropy(four), 2.0);
    EXPECT_EQ(CT::entropy(zeros), 0.0);
    EXPECT_EQ(CT::entropy(std::span<const double>{}), 0.0);
    EXPECT_NEAR(CT::entropy(tiny), 1.0, 1e-6);  // a count below 1e-6 adds nothing of its own
    EXPECT_EQ(CT::lnFunc(5e-7), 0.0);

    EXPECT_EQ(CT::entropyOverRows({{0, 0}}), 0.0);
    EXPECT_EQ(CT::gainRatio({{4, 4}}), 0.0);                // one row: no split entropy
    EXPECT_TRUE(std::isnan(CT::tauVal({{3, 0}, {2, 0}})));  // every count in one column: 0 / 0
}

// The code length of a test table divides by the whole test count, not by the last row's count alone
// (which would give 1.9418688755379423 here).
TEST(ContingencyTablesTest, TestEntropyIsPerTestCount) {
    const Table train{{3, 1, 0}, {0, 2, 5}};
    const Table test{{1, 1, 0}, {0, 1, 2}};
    // -sum t_ij log2((m_ij + 1) / (M_i + 3)) / sum t_ij, computed with numpy
    EXPECT_NEAR(CT::entropyConditionedOnRows(train, test, 3), 1.1651213253227655, 1e-14);
    EXPECT_TRUE(std::isnan(CT::entropyConditionedOnRows(train, {{0, 0, 0}}, 3)));
}

TEST(ContingencyTablesTest, ReduceMatrixKeepsPositiveRowsAndColumnsInOrder) {
    EXPECT_EQ(CT::reduceMatrix({{0, 0, 0}, {1, 0, 2}}), (Table{{1, 2}}));
    EXPECT_EQ(CT::reduceMatrix({{0, 3, 0, 1}, {0, 0, 0, 0}, {0, 2, 0, 5}}), (Table{{3, 1}, {2, 5}}));
    EXPECT_TRUE(CT::reduceMatrix({{0, 0}, {0, 0}}).empty());
}

TEST(ContingencyTablesTest, HypergeometricPassesOnTheLnGammaException) {
    EXPECT_THROW(CT::log2MultipleHypergeometric({{-1, 2}, {3, 4}}), StatisticsException);
}

}  // namespace
}  // namespace norvatek
