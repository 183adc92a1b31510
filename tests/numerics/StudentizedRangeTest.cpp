// The studentized range distribution: quantiles against scipy on a grid of groups, degrees of freedom
// and probabilities (also the few degrees of freedom where the published approximation is far off), and
// the cdf at a quantile back to its probability.
#include "numerics/StudentizedRange.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

// One grid point read both ways: the quantile function must turn p into q, and the cdf must turn q
// back into p, for the same groups and df.
struct RangeCase {
    int groups;
    int df;
    double p;
    // Given to at most ten significant digits, so rounding alone can put it off by up to about
    // 5e-10 relative; a tolerance tighter than that would test the table and not the code.
    double q;
};

// scipy.stats.studentized_range.ppf(p, k, df) (scipy 1.10). At 2 degrees of freedom R's qtukey is off by
// up to 17 % (for k = 2 the exact value is sqrt(2) times Student's quantile: 14.0358 at p = 0.99).
const RangeCase kScipy[] = {
        {2, 2, 0.90, 4.12948321},
        {2, 2, 0.95, 6.084869845},
        {2, 2, 0.99, 14.03584786},
        {2, 3, 0.90, 3.328158487},
        {2, 3, 0.95, 4.500658726},
        {2, 3, 0.99, 8.260293162},
        {2, 6, 0.90, 2.748071907},
        {2, 6, 0.95, 3.460455926},
        {2, 6, 0.99, 5.243094989},
        {2, 20, 0.90, 2.43911993},
        {2, 20, 0.95, 2.949997798},
        {2, 20, 0.99, 4.023918007},
        {2, 1000, 0.90, 2.328331252},
        {2, 1000, 0.95, 2.775166542},
        {2, 1000, 0.99, 3.649738295},
        {3, 2, 0.90, 5.732648953},
        {3, 2, 0.95, 8.330782646},
        {3, 2, 0.99, 19.01893599},
        {3, 3, 0.90, 4.467363531},
        {3, 3, 0.95, 5.909598453},
        {3, 3, 0.99, 10.61853991},
        {3, 6, 0.90, 3.558371594},
        {3, 6, 0.95, 4.339195477},
        {3, 6, 0.99, 6.330507598},
        {3, 20, 0.90, 3.077480015},
        {3, 20, 0.95, 3.577934725},
        {3, 20, 0.99, 4.639220083},
        {3, 1000, 0.90, 2.905720113},
        {3, 1000, 0.95, 3.319444897},
        {3, 1000, 0.99, 4.129725046},
        {5, 2, 0.90, 7.537531648},
        {5, 2, 0.95, 10.88111354},
        {5, 2, 0.99, 24.7171862},
        {5, 3, 0.90, 5.737575025},
        {5, 3, 0.95, 7.50167209},
        {5, 3, 0.99, 13.32430939},
        {5, 6, 0.90, 4.435191777},
        {5, 6, 0.95, 5.304890706},
        {5, 6, 0.99, 7.556039437},
        {5, 20, 0.90, 3.736402825},
        {5, 20, 0.95, 4.231856749},
        {5, 20, 0.99, 5.293252519},
        {5, 1000, 0.90, 3.483230765},
        {5, 1000, 0.95, 3.864706933},
        {5, 1000, 0.99, 4.615315922},
        {10, 2, 0.90, 9.724926335},
        {10, 2, 0.95, 13.98849114},
        {10, 2, 0.99, 31.68935237},
        {10, 3, 0.90, 7.286705239},
        {10, 3, 0.95, 9.46201035},
        {10, 3, 0.99, 16.69080912},
        {10, 6, 0.90, 5.498810075},
        {10, 6, 0.95, 6.493084796},
        {10, 6, 0.99, 9.096604495},
        {10, 20, 0.90, 4.509609587},
        {10, 20, 0.95, 5.007882668},
        {10, 20, 0.99, 6.086475661},
        {10, 1000, 0.90, 4.136768617},
        {10, 1000, 0.95, 4.484302265},
        {10, 1000, 0.99, 5.173492303},
        {20, 2, 0.90, 11.67570233},
        {20, 2, 0.95, 16.76878795},
        {20, 2, 0.99, 37.94346229},
        {20, 3, 0.90, 8.682793654},
        {20, 3, 0.95, 11.23997622},
        {20, 3, 0.99, 19.76480907},
        {20, 6, 0.90, 6.466443392},
        {20, 6, 0.95, 7.586441072},
        {20, 6, 0.99, 10.5378268},
        {20, 20, 0.90, 5.204528629},
        {20, 20, 0.95, 5.713625466},
        {20, 20, 0.99, 6.823246538},
        {20, 1000, 0.90, 4.704347471},
        {20, 1000, 0.95, 5.025347011},
        {20, 1000, 0.99, 5.666745363},
};

TEST(StudentizedRange, QuantilesAgreeWithScipy) {
    for (const RangeCase& c : kScipy) {
        // The two functions differ in their first argument: p here, the studentized range in the
        // cdf below. Groups and df follow in the same order.
        const double q = studentizedRangeQuantile(c.p, c.groups, c.df);
        // Dividing by the expected value makes the tolerance relative: 1e-8 allows about 3.8e-7 at
        // q = 37.94 but only 2.3e-8 at q = 2.33.
        EXPECT_NEAR(q / c.q, 1.0, 1e-8) << c.groups << " groups, " << c.df << " df, p " << c.p;
        // The table's q goes in, not the quantile just computed, so an error shared by the two
        // functions cannot cancel out. The tolerance is absolute, as p stays between 0.90 and
        // 0.99.
        EXPECT_NEAR(studentizedRangeCdf(c.q, c.groups, c.df), c.p, 1e-9);
    }
}

TEST(StudentizedRange, RefusedArguments) {
    // A single group has no range to measure. The refusal is NaN and no exception, and since NaN
    // is unequal even to itself it has to be tested with isnan.
    EXPECT_TRUE(std::isnan(studentizedRangeQuantile(0.95, 1, 10)));
    // The distribution has no upper end, so probability 1 has no finite quantile.
    EXPECT_TRUE(std::isnan(studentizedRangeQuantile(1.0, 3, 10)));
    EXPECT_TRUE(std::isnan(studentizedRangeCdf(2.0, 3, 0)));
    // A negative argument gets an answer, not a refusal: a range cannot fall below zero, so the
    // probability is exactly 0.
    EXPECT_EQ(studentizedRangeCdf(-1.0, 3, 10), 0.0);
}

}  // namespace
}  // namespace norvatek
