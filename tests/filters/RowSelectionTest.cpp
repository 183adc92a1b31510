/*
 * Runs two row-selecting filters over one-column datasets and compares the values that survive.
 * Row k of the input holds the value k, so the output column itself tells which rows were kept. A
 * filter gets its options first, then its input format, then a batch. The removal test sends a
 * second batch through the same filter object, while the sampling tests build a new filter for
 * each seed and size and look at repeatability and even chances.
 */
#include "FilterTestSupport.h"

#include "filters/RemoveRange.h"
#include "filters/ReservoirSample.h"

#include <numeric>
#include <set>

namespace norvatek::testing {
namespace {

// iota starts at 1.0, so values agree with the 1-based rows of the -R option: numbered(3) holds 1,
// 2, 3.
std::shared_ptr<InstancesDataset> numbered(int n) {
    Values values(static_cast<std::size_t>(n));
    std::iota(values.begin(), values.end(), 1.0);
    return column(values);
}

std::shared_ptr<InstancesDataset> runSelection(Filter& filter, const InstancesDataset& data) {
    filter.setInputFormat(data);
    return Filter::useFilter(data, filter);
}

TEST(RemoveRange, DropsOrKeepsTheNamedRowsOfTheFirstBatch) {
    registerClasses();
    struct Case {
        std::vector<std::string> options;
        Values expected;
    };
    const std::vector<Case> cases{
        {{"-R 2"}, {1, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{"-R 2", "-V"}, {2}},
        {{"-R first-last"}, {}},
        {{"-R first-last", "-V"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{"-R 3-4,last"}, {1, 2, 5, 6, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.front());
        RemoveRange filter;
        // setOptions changes the list it is given, and the cases are const, so it works on a copy.
        auto options = c.options;
        filter.setOptions(options);
        EXPECT_EQ(runSelection(filter, *numbered(10))->attributeToDoubleArray(0), c.expected);
        // Later rows all pass.
        EXPECT_EQ(Filter::useFilter(*numbered(3), filter)->attributeToDoubleArray(0), (Values{1, 2, 3}));
    }
    // With no options at all, none of the four rows is removed.
    RemoveRange never;
    EXPECT_EQ(runSelection(never, *numbered(4))->numInstances(), 4);
}

Values sample(long size, long seed, int rows) {
    ReservoirSample filter;
    std::vector<std::string> options{"-S " + std::to_string(seed), "-Z " + std::to_string(size)};
    filter.setOptions(options);
    return runSelection(filter, *numbered(rows))->attributeToDoubleArray(0);
}

TEST(ReservoirSample, SampleSizeSeedAndOrder) {
    registerClasses();
    const Values five = sample(5, 1, 1000);
    ASSERT_EQ(five.size(), 5u);
    // A set drops duplicates, so five entries left means that no row was drawn twice.
    EXPECT_EQ(std::set<double>(five.begin(), five.end()).size(), 5u);
    EXPECT_EQ(sample(5, 1, 1000), five);  // the same seed gives the same rows in the same order
    EXPECT_NE(sample(5, 2, 1000), five);
    EXPECT_EQ(sample(100, 1, 10), (Values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(sample(0, 1, 10).empty());
    EXPECT_TRUE(sample(-3, 1, 10).empty());  // a negative size counts as none

    ReservoirSample filter;
    std::vector<std::string> options{"-Z 7"};
    filter.setOptions(options);
    // The seed was not given, so the listing shows its default of 1.
    EXPECT_EQ(filter.getOptions(), (std::vector<std::string>{"-S 1", "-Z 7"}));
}

TEST(ReservoirSample, EveryRowIsEquallyLikelyToBeKept) {
    registerClasses();
    // 20 rows, reservoirs of 5, seeds 1..2000: each row is expected 500 times. The chi-square statistic
    // over the 20 counts stays under its 1% critical value for 19 degrees of freedom, 36.19
    // (scipy.stats.chi2.ppf(0.99, 19) = 36.190869).
    std::vector<double> counts(20, 0.0);
    for (long seed = 1; seed <= 2000; ++seed)
        for (double v : sample(5, seed, 20)) counts[static_cast<std::size_t>(v - 1)] += 1;
    double chiSquare = 0;
    for (double c : counts) chiSquare += (c - 500.0) * (c - 500.0) / 500.0;
    // The seeds are fixed, so this is a repeatable check of 10000 draws, 2000 * 5, and not a test
    // that fails by chance one time in a hundred.
    EXPECT_LT(chiSquare, 36.190869);
}

}  // namespace
}  // namespace norvatek::testing
