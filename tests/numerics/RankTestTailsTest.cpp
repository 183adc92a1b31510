/*
 * Checks the numeric routines behind rank tests and exact table tests against known values and
 * ordering rules. The tail functions take their statistic through a pointer and return a
 * logarithm, so probability one half appears as about -0.693. The exact-test routines write into
 * buffers the caller supplies, and f10act also reports through two globals that the test resets
 * before calling it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "NumericsTestSupport.h"
#include "numerics/ExactTestRoutines.h"
#include "numerics/RankTestTails.h"
#include "platform/Random.h"

namespace norvatek {
namespace {

using TailFunction = double (*)(const double*);

TEST(RankTestTailsTest, TablesStartNearOneHalfAndAreFlatBeyondTheirScale) {
    const struct {
        TailFunction f;
        double scale;
    } tables[] = {{mwu_tail_n5, 3.25},  {mwu_tail_n6, 3.45},  {mwu_tail_n7, 3.5},  {mwu_tail_n8, 3.6},
                  {mwu_tail_n9, 3.65},  {mwu_tail_n10, 3.65}, {mwu_tail_n11, 3.7}, {mwu_tail_n12, 3.7},
                  {mwu_tail_n13, 3.75}, {mwu_tail_n14, 3.75}, {wsr_tail_cheb, 4.0}};
    // At zero the n = 5 table gives about -0.660 against log(0.5) = -0.693, a gap of 0.033 that
    // the 0.05 tolerance admits. Exact equality between the scale and a point 2.0 further, such as
    // 3.25 and 5.25, requires the curve to be constant there.
    for (const auto& t : tables) {
        const double zero = 0.0, atScale = t.scale, beyond = t.scale + 2.0, mid = 1.5;
        EXPECT_NEAR(t.f(&zero), std::log(0.5), 0.05);
        EXPECT_EQ(t.f(&atScale), t.f(&beyond));
        EXPECT_LT(t.f(&atScale), t.f(&mid));  // tails fall with s
    }
    const double zero = 0.0;
    EXPECT_NEAR(wsr_tail_cheb(&zero), std::log(0.5), 1e-6);
    EXPECT_NEAR(mwu_tail_n5(&zero), -0.660, 0.001);
}

TEST(RankTestTailsTest, NodeThreeInterpolation) {
    EXPECT_NEAR(mwu_tail_node3(30, 30), -6.74559, 1e-12);
    EXPECT_NEAR(mwu_tail_node3(15, 100), -6.8234, 1e-12);
    EXPECT_NEAR(mwu_tail_node3(100, 100), -6.64929, 1e-12);
    EXPECT_NEAR(mwu_tail_node3(22, 57), mwu_tail_node3(57, 22), 1e-12);
    EXPECT_TRUE(std::isfinite(mwu_tail_node3(500, 1000)));
}

TEST(ExactTestRoutinesTest, IsortSortsWithinItsStacks) {
    std::vector<long> sorted(1000), equal(1000, 7), random(5000);
    for (long i = 0; i < 1000; ++i) sorted[i] = i;
    platform::random::seed(11);
    for (auto& v : random) v = platform::random::nextInt(100000);
    for (auto* values : {&sorted, &equal, &random}) {
        isort(static_cast<long>(values->size()), values->data());
        for (size_t i = 1; i < values->size(); ++i) EXPECT_LE((*values)[i - 1], (*values)[i]);
    }
}

TEST(ExactTestRoutinesTest, F8xactKeepsTheSequenceDescending) {
    const long irow[] = {9, 7, 5, 3, 1};
    long knew[5];
    // The third argument is a position counted from 1. Entries before it are copied without
    // comparison, which is why 8 lands behind 7 in the next call.
    f8xact(irow, 6, 2, 5, knew);  // drop the 7, insert 6
    EXPECT_EQ(std::vector<long>(knew, knew + 5), (std::vector<long>{9, 6, 5, 3, 1}));
    f8xact(irow, 8, 3, 5, knew);  // larger than every later value: right after the prefix
    EXPECT_EQ(std::vector<long>(knew, knew + 5), (std::vector<long>{9, 7, 8, 3, 1}));
    f8xact(irow, 0, 1, 5, knew);  // smaller than all: last
    EXPECT_EQ(std::vector<long>(knew, knew + 5), (std::vector<long>{7, 5, 3, 1, 0}));
}

TEST(ExactTestRoutinesTest, F10actAddsTheEvenSpreadPathLength) {
    // Two rows of totals 3 and 3, two columns of 3: each column spread as 2 + 1 over the rows.
    std::vector<double> fact(10);
    fact[0] = 0.0;
    // Builds ln k! by running sum, so fact[3] is ln 6.
    for (int k = 1; k < 10; ++k) fact[k] = fact[k - 1] + std::log(static_cast<double>(k));
    const long irow[] = {3, 3}, icol[] = {3, 3};
    long nd[1], ne[2], m[2];
    exactTestPathLength = 0.0;
    exactTestMinimumFound = 0;
    EXPECT_TRUE(f10act(2, irow, 2, icol, fact.data(), nd, ne, m));
    // Each column contributes ln 2! + ln 1!, so the total is 2 ln 2, about 1.386.
    EXPECT_NEAR(exactTestPathLength, 2 * (fact[2] + fact[1]), 1e-15);
    EXPECT_EQ(exactTestMinimumFound, 1);
    // Row totals the even spread cannot meet leave everything unchanged.
    const long lopsided[] = {0, 6};
    exactTestMinimumFound = 0;
    EXPECT_FALSE(f10act(2, lopsided, 2, icol, fact.data(), nd, ne, m));
    EXPECT_EQ(exactTestMinimumFound, 0);
}

}  // namespace
}  // namespace norvatek
