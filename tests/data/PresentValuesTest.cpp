/*
 * Pins down which entries of a numeric column count as present: the finite ones, for a single
 * column and for the rows two columns share.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "data/core/PresentValues.h"

namespace norvatek {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(PresentValues, InfinitiesAreMissingAsNaNIs) {
    const std::vector<double> column{kInfinity, 2.0, kNaN, 4.0, -kInfinity, -0.0};
    EXPECT_EQ(presentValues(column), (std::vector<double>{2.0, 4.0, -0.0}));
    EXPECT_EQ(presentCount(column), 3U);
}

TEST(PresentValues, PairsAreRowsWhereBothArePresent) {
    // Missing values in different rows of each column, an infinity, and a longer second column.
    const std::vector<double> a{kNaN, 2.1, 3.5, 4.2, kInfinity};
    const std::vector<double> b{1.2, kNaN, 2.9, 4.8, 4.1, 6.6};
    const auto pairs = completePairs(a, b);
    // Rows count from 0. Row 4 fails on the infinity in a, and row 5 exists only in b, so the
    // longer column is cut to the shorter.
    EXPECT_EQ(pairs.rows, (std::vector<std::size_t>{2, 3}));
    EXPECT_EQ(pairs.first, (std::vector<double>{3.5, 4.2}));
    EXPECT_EQ(pairs.second, (std::vector<double>{2.9, 4.8}));
}

}  // namespace
}  // namespace norvatek
