// Frequency distributions: automatic bin counts, edges and counts against R's hist
// (tests/fixtures/econometrics/frequency_reference.R), the discrete form and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DescribeFixtures.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

// Fills x[i - 1] from the 1-based i, so R can build the same series from 1:n. A value depends on i
// and not on n, which makes wave(8) the first eight values of wave(64).
std::vector<double> wave(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = 10 * std::sin(i) + i / 10.0;
    return x;
}

TEST(DescribeFrequency, BinCountsEdgesAndHistCounts) {
    // asked goes in through k and k holds the count that comes back. Asking for 0 leaves the
    // choice to freq_setup (64 values give 9 bins), while the last row asks for 6 and gets 7.
    struct Bins {
        int n;
        std::int64_t asked, k;
    } bins[] = {{8, 0, 5}, {16, 0, 7}, {50, 0, 7}, {64, 0, 9}, {851, 0, 29}, {64, 6, 7}};
    for (const auto& b : bins) {
        auto dset = testing::namedDataset({wave(b.n)}, {"x"});
        VozazovStat_DIZO_describe d;
        std::int64_t n = 0, k = b.asked;
        double xmax, xmin, w;
        // k is read and written by the call, so it is reset to b.asked for each row; xmax, xmin
        // and w need no start value because they are only filled in.
        ASSERT_EQ(d.freq_setup(1, *dset, &n, &xmax, &xmin, &k, &w), 0);
        EXPECT_EQ(k, b.k) << b.n;
    }
    // R: hist(x, breaks = edges, right = FALSE, include.lowest = TRUE)$counts
    const std::vector<std::int64_t> c64 = {3, 10, 7, 8, 6, 6, 11, 10, 3};
    const std::vector<std::int64_t> c851 = {3,  14, 15, 21, 25, 36, 35, 39, 38, 32, 41, 37, 36, 36, 40,
                                            35, 38, 38, 34, 40, 37, 36, 36, 34, 24, 20, 18, 8,  5};
    for (const auto* want : {&c64, &c851}) {
        // Comparing the address in want tells which table is in use, and so which sample size
        // belongs to it: the counts in c64 add up to 64, and c851 has the 29 bins expected above.
        const int n = want == &c64 ? 64 : 851;
        auto dset = testing::namedDataset({wave(n)}, {"x"});
        VozazovStat_DIZO_describe d;
        std::int64_t err = 0;
        auto f = d.get_freq(1, *dset, NA, NA, 0, 1, 0x1000000, &err);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->counts, *want);
        EXPECT_EQ(f->dist, 2);
        EXPECT_NE(f->test, NA);
    }

    // Values in 1..9: edges 0, 2, ..., 10; in 0.5..8.5: the first edge is raised to 0, the last is 10.
    struct Edges {
        std::vector<double> x;
        std::vector<double> edges;
        // Bins are closed on the left. In the first row 1 falls in [0, 2), 2.1 and 3.3 in [2, 4),
        // 4.2, 5.5 and 4.4 in [4, 6), 6.1 and 7.7 in [6, 8), 8.3 and 9 in [8, 10], hence 1, 2, 3,
        // 2, 2.
        std::vector<std::int64_t> counts;
    } edges[] = {
        {{1, 9, 2.1, 3.3, 4.2, 5.5, 6.1, 7.7, 8.3, 4.4}, {0, 2, 4, 6, 8, 10}, {1, 2, 3, 2, 2}},
        {{0.5, 8.5, 2.1, 3.3, 4.2, 5.5, 6.1, 7.7, 8.3, 4.4}, {0, 2, 4, 6, 8, 10}, {1, 2, 3, 2, 2}},
    };
    for (const auto& e : edges) {
        auto dset = testing::namedDataset({e.x}, {"x"});
        VozazovStat_DIZO_describe d;
        std::int64_t err = 0;
        auto f = d.get_freq(1, *dset, NA, NA, 0, 1, 0, &err);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->edges, e.edges);
        EXPECT_EQ(f->counts, e.counts);
        EXPECT_EQ(f->midpoints[0], 1);
    }
}

TEST(DescribeFrequency, DiscreteFormAndRefusals) {
    auto dset = testing::namedDataset({{1, 2, 2, 3, 3, 3, 1, 2, 3, 3}, {1, 2, 3, 4, 5, 6, 7, NA, NA, NA},
                                       {4, 4, 4, 4, 4, 4, 4, 4, 4, 4.0}},
                                      {"d", "short", "c"});
    VozazovStat_DIZO_describe d;
    std::int64_t err = 0;
    auto f = d.get_freq(1, *dset, NA, NA, 0, 1, 0x1000000, &err);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->discrete, 1);
    EXPECT_EQ(f->midpoints, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(f->counts, (std::vector<std::int64_t>{2, 3, 5}));
    EXPECT_EQ(f->test, NA);  // fewer than 10 distinct values: no test, but the moments
    // (2 * 1 + 3 * 2 + 5 * 3) / 10 = 23 / 10.
    EXPECT_NEAR(f->mean, 2.3, 1e-15);

    auto m = d.freqdist_matrix(dset->series(1), 0, 9, &err);
    ASSERT_TRUE(m);
    // Row 2 belongs to the third distinct value, 3, and column 1 holds its count.
    EXPECT_EQ(m->get(2, 1), 5);

    struct Case {
        std::int64_t v;
        std::int32_t opt;
        std::int64_t err;
        const char* text;
    } cases[] = {
        {2, 0, 47, "Insufficient data to build frequency distribution for variable short"},
    };
    for (const auto& c : cases) {
        d.outputResults->clear();
        err = 0;
        // Non-integer values keep the binned form, which needs 8 values.
        dset->Z[2] = {1.13, 2.71, 3.37, 4.19, 5.83, 6.07, 7.61, NA, NA, NA};
        EXPECT_FALSE(d.get_freq(c.v, *dset, NA, NA, 0, 1, c.opt, &err));
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(*d.outputResults, c.text);
    }
    d.outputResults->clear();
    // 4.37 is not an integer, so the constant reaches the binned form, as the series short does
    // above.
    dset->Z[3] = std::vector<double>(10, 4.37);
    err = 0;
    EXPECT_FALSE(d.get_freq(3, *dset, NA, NA, 0, 1, 0, &err));
    EXPECT_EQ(err, 2);
    EXPECT_EQ(*d.outputResults, "c is a constant");
    // User bins beyond 5000 are refused.
    err = 0;
    // wave(64) stays above -10, so bins of width 1e-4 starting at -20 would number more than
    // 100,000 before the first value.
    EXPECT_FALSE(d.get_freq(1, *testing::namedDataset({wave(64)}, {"x"}), -20, 1e-4, 0, 1, 0, &err));
    EXPECT_EQ(err, 18);
}

}  // namespace
}  // namespace norvatek
