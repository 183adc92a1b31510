// Fisher's exact test. Expected p-values from R 4.x fisher.test ("less" and "greater" are the left and
// right tails; tables of more than two rows or columns with workspace = 2e6). The odds-ratio estimate and
// its 95% limits (conf.level = 0.95, alpha/2 in each tail) from scipy 1.10
// scipy.stats.contingency.odds_ratio(table, kind="conditional").confidence_interval(0.95), which solves
// to full precision; R's fisher.test finds the same roots only to its uniroot tolerance (about 1e-4 in
// the searched variable), so its estimate and limits are checked loosely.
#include "distributions/FisherExactTest.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "DistributionsTestSupport.h"
#include "distributions/FisherNetwork.h"

namespace norvatek {
namespace {

using test::relativelyClose;

// Serves both as an input the test must refuse and as the expected estimate and upper limit when x
// sits at the top of its support.
constexpr double kInf = std::numeric_limits<double>::infinity();

// The cells come row by row, so entry (i, j) is byRows[i * cols + j]: in a 2 x 3 table, byRows[3]
// lands in t[1][0]. The length isn't checked, so byRows must hold at least rows * cols values.
zoridMatrix<double> tableOf(long rows, long cols, const std::vector<double>& byRows) {
    zoridMatrix<double> t(rows, cols);
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < cols; ++j) t[i][j] = byRows[i * cols + j];
    return t;
}

// The -1 defaults are sentinels. No p-value or odds-ratio limit can be negative, so a field still
// at -1 after a call was not written, which the refusal tests rely on.
struct Result {
    double left = -1, right = -1, both = -1, oddsRatio = 1, lower = -1, upper = -1;
    std::string message;
};

// Takes the table by value because fisher_exact_test changes the matrix it is given, as
// EmptyRowsAndColumnsAreDropped shows. The caller's table stays as it was, but a test that wants
// to see the changed cells must call fisher_exact_test itself.
Result fisher(zoridMatrix<double> table, long workspace = 2000000) {
    Result r;
    fisher_exact_test(table, workspace, false, r.left, r.right, r.both, r.oddsRatio, true, 0.95, r.lower,
                      r.upper, r.message);
    return r;
}

// The p-values can be checked by hand. For {3, 1, 1, 3} all margins are 4, so x = 0..4 has weights
// 1, 16, 36, 16, 1 out of 70. The left tail is 69/70 = 0.9857, the right tail 17/70 = 0.2429, and
// the two-sided value adds the outcomes no likelier than x = 3: 34/70 = 0.4857.
TEST(FisherExact, TwoByTwoAgreesWithR) {
    struct Case {
        std::vector<double> cells;
        double less, greater, twoSided;    // R
        double estimate, lower, upper;     // scipy
        double rEstimate, rLower, rUpper;  // R
    };
    const Case cases[] = {
        {{3, 1, 1, 3},
         0.98571428571428577,
         0.24285714285714288,
         0.48571428571428582,
         6.40831965819966,
         0.21173559544658,
         626.243530588814,
         6.4083088670057879,
         0.21173291530550292,
         621.9337505454173},
        {{10, 2, 3, 15},
         0.99998451901868612,
         0.00046518094336290585,
         0.00053672411914343593,
         21.3053175567503,
         2.75338278824932,
         301.462337971516,
         21.30533127501673,
         2.7534383656420318,
         300.68278741939781},
        {{1, 9, 11, 3},
         0.0013797280926100422,
         0.99996634809530227,
         0.0027594561852200836,
         0.0372090848323811,
         0.000636002948874169,
         0.425866475696373,
         0.037233117250979164,
         0.00064382838836529472,
         0.42588403811507708},
        {{12, 5, 9, 7},
         0.88846383259982908,
         0.31104931405265113,
         0.48126581870355134,
         1.83116876229228,
         0.358081010003835,
         10.0883205056591,
         1.831197944419316,
         0.35808235604667016,
         10.088668021790378},
        {{2, 30, 25, 4},
         7.5354721633739975e-11,
         0.99999999999925682,
         7.6630133404097702e-11,
         0.0123817496819318,
         0.00104439845317494,
         0.0747113718594176,
         0.012380360869915735,
         0.001058700351678927,
         0.074741116252926815},
        // x at the lower end of its support: estimate and lower limit 0.
        {{0, 7, 4, 2},
         0.020979020979020973,
         1,
         0.020979020979020969,
         0,
         0,
         0.920723432295226,
         0,
         0,
         0.92072714991007409},
        {{20, 1, 1, 0}, 0.95454545454545348, 1, 1, 0, 0, 819.000000000018, 0, 0, 808.66425992780478},
    };
    for (const Case& c : cases) {
        const Result r = fisher(tableOf(2, 2, c.cells));
        // The first row is enough to tell the cases apart in a failure message; a new case that
        // repeats a first row would make the label ambiguous.
        const std::string which = std::to_string(c.cells[0]) + " " + std::to_string(c.cells[1]);
        EXPECT_TRUE(r.message.empty()) << which << r.message;
        EXPECT_TRUE(relativelyClose(r.left, c.less, 1e-9)) << which;
        EXPECT_TRUE(relativelyClose(r.right, c.greater, 1e-9)) << which;
        EXPECT_TRUE(relativelyClose(r.both, c.twoSided, 1e-9)) << which;
        // Where the expected value is 0, relativelyClose shrinks its tolerance to rel * 1e-300, so
        // an estimate or lower limit at the end of the support has to be 0 for all practical
        // purposes.
        EXPECT_TRUE(relativelyClose(r.oddsRatio, c.estimate, 1e-8)) << which;
        EXPECT_TRUE(relativelyClose(r.lower, c.lower, 1e-8)) << which;
        EXPECT_TRUE(relativelyClose(r.upper, c.upper, 1e-8)) << which;
        // The bounds follow the actual spread between the two references. The widest gap is the
        // lower limit of {2, 30, 25, 4}, 0.0010444 against 0.0010587 or about 1.35%, which 2e-2
        // admits. The estimates agree far better, so 1e-3 is enough for them.
        EXPECT_TRUE(relativelyClose(r.oddsRatio, c.rEstimate, 1e-3)) << which;
        EXPECT_TRUE(relativelyClose(r.lower, c.rLower, 2e-2)) << which;
        EXPECT_TRUE(relativelyClose(r.upper, c.rUpper, 2e-2)) << which;
    }
}

// With all margins equal to 5, x runs from 0 to 5. At x = 0 no positive odds ratio has mean 0, so
// the estimate is 0 and the right tail covers the whole support; x = 5 is the mirror image. The
// comparisons are exact, so a tail sum that rounds to just under 1 fails.
TEST(FisherExact, EndsOfTheSupport) {
    Result r = fisher(tableOf(2, 2, {0, 5, 5, 0}));
    EXPECT_EQ(r.oddsRatio, 0.0);
    EXPECT_EQ(r.lower, 0.0);
    EXPECT_EQ(r.right, 1.0);
    r = fisher(tableOf(2, 2, {5, 0, 0, 5}));
    EXPECT_EQ(r.oddsRatio, kInf);
    EXPECT_EQ(r.upper, kInf);
    EXPECT_EQ(r.left, 1.0);
}

// Every 2 x 2 table with cells up to 7 and x strictly inside its support: the estimate solves
// E[X | t] = x and lies between the limits (a bisection tolerance of 0 on [0, 1] would never finish).
TEST(FisherExact, EstimateConvergesOnEveryInnerTable) {
    // Counts the tables that reach the checks, so that the test can't pass by skipping everything.
    long checked = 0;
    for (int a = 0; a <= 7; ++a)
        for (int b = 0; b <= 7; ++b)
            for (int c = 0; c <= 7; ++c)
                for (int d = 0; d <= 7; ++d) {
                    // The arguments are the two column totals and the first row's total, which
                    // leave a as the only free cell. For 3, 1, 1, 3 this is (4, 4, 4) with a
                    // between 0 and 4.
                    const NoncentralHypergeometric h(a + c, b + d, a + b);
                    // At either end the estimate is 0 or infinite and there is no finite root to
                    // check; EndsOfTheSupport covers those. This also drops tables with an empty
                    // row or column, whose support is a single point.
                    if (a <= h.lo() || a >= h.hi()) continue;
                    const Result r = fisher(tableOf(2, 2, {double(a), double(b), double(c), double(d)}));
                    ASSERT_TRUE(r.message.empty());
                    // An assertion rather than an expectation, because the mean below only makes
                    // sense at a finite, positive odds ratio.
                    ASSERT_TRUE(std::isfinite(r.oddsRatio) && r.oddsRatio > 0.0);
                    // Needs no reference values: putting the estimate back into the distribution
                    // must return the observed cell.
                    EXPECT_NEAR(h.mean(r.oddsRatio), a, 1e-8) << a << b << c << d;
                    EXPECT_LT(r.lower, r.oddsRatio);
                    EXPECT_GT(r.upper, r.oddsRatio);
                    ++checked;
                }
    // The support is max(0, a - d) to min(a + b, a + c), so a is strictly inside just when all
    // four cells are at least 1. That gives 7^4 = 2401 tables, well above the bound.
    EXPECT_GT(checked, 1000);
}

TEST(FisherExact, LargerTablesAgreeWithR) {
    struct Case {
        long rows, cols;
        std::vector<double> cells;
        double p;
    };
    const Case cases[] = {
        {3, 3, {3, 1, 1, 1, 3, 1, 1, 1, 3}, 0.5718567147138568},
        {2, 3, {6, 2, 6, 3, 5, 18}, 0.10747424123724504},
        {3, 4, {3, 1, 2, 5, 2, 4, 8, 6, 7, 3, 5, 14}, 0.41317674332427978},
        {4, 4, {2, 3, 8, 7, 0, 3, 1, 4, 7, 11, 6, 6, 2, 8, 6, 6}, 0.35234360258378472},
        {4, 4, {1, 6, 5, 7, 2, 6, 10, 13, 2, 9, 8, 9, 4, 11, 14, 13}, 0.98487249082436579},
        {5,
         5,
         {0, 2, 0, 2, 2, 2, 2, 1, 3, 3, 3, 2, 2, 4, 2, 4, 2, 2, 3, 4, 2, 2, 2, 4, 5},
         0.99662502909771777},
        {3, 6, {2, 2, 2, 3, 8, 3, 3, 5, 4, 6, 3, 10, 3, 3, 6, 6, 11, 10}, 0.57904558139300866},
        {6, 3, {1, 5, 3, 0, 2, 7, 3, 7, 6, 3, 5, 10, 3, 6, 6, 4, 7, 12}, 0.76858788874904116},
        {4, 5, {3, 5, 7, 6, 5, 1, 5, 8, 7, 11, 6, 9, 9, 6, 9, 7, 8, 11, 12, 15}, 0.90110308239897718},
    };
    for (const Case& c : cases) {
        const Result r = fisher(tableOf(c.rows, c.cols, c.cells));
        EXPECT_TRUE(r.message.empty()) << c.rows << "x" << c.cols << ": " << r.message;
        EXPECT_NEAR(r.both, c.p, 1e-7) << c.rows << "x" << c.cols;
        // Beyond 2 x 2 there is a single p-value, stored in both places, hence the exact
        // comparison.
        EXPECT_EQ(r.right, r.both);
        EXPECT_EQ(r.left, -1.0);  // not written for tables larger than 2 x 2
        // The transposed table has the same p-value.
        std::vector<double> transposed(c.cells.size());
        // Cell (i, j) moves to (j, i) of a table with c.rows columns. In the 2 x 3 case, cell (0,
        // 1) goes from index 1 to index 2.
        for (long i = 0; i < c.rows; ++i)
            for (long j = 0; j < c.cols; ++j) transposed[j * c.rows + i] = c.cells[i * c.cols + j];
        // Much tighter than the comparison with R, since both numbers come from the same code and
        // the reference's own error plays no part.
        EXPECT_NEAR(fisher(tableOf(c.cols, c.rows, transposed)).both, r.both, 1e-12);
    }
}

TEST(FisherExact, EmptyRowsAndColumnsAreDropped) {
    const Result square = fisher(tableOf(2, 2, {3, 1, 1, 3}));
    // The middle column is all zeros; without it the table is {3, 1, 1, 3} again, so the results
    // must match exactly. The left tail matters most here: it would stay at -1 if the table were
    // still handled as 2 x 3.
    const Result wide = fisher(tableOf(2, 3, {3, 0, 1, 1, 0, 3}));
    EXPECT_TRUE(wide.message.empty());
    EXPECT_EQ(wide.both, square.both);
    EXPECT_EQ(wide.oddsRatio, square.oddsRatio);
    EXPECT_EQ(wide.left, square.left);
    // Cells are whole numbers afterwards.
    zoridMatrix<double> fractional = tableOf(2, 2, {3.7, 1.2, 1.9, 3.0});
    // Only b is read afterwards. The others start without a value, so don't add checks on them
    // without initializing them first.
    double l, rt, b, o = 1, lo, up;
    std::string message;
    fisher_exact_test(fractional, 2000000, false, l, rt, b, o, false, 0.95, lo, up, message);
    // Cells are cut, not rounded: 1.9 becomes 1, where rounding would give 2. The table ends up as
    // {3, 1, 1, 3}, which is why its p-value matches the square one.
    EXPECT_EQ(fractional[0][0], 3.0);
    EXPECT_EQ(fractional[1][0], 1.0);
    EXPECT_NEAR(b, square.both, 1e-15);
}

TEST(FisherExact, RefusalsAreMessages) {
    // NaN compares false with every number, so a plain test for cells below 0 would let it
    // through; it needs its own case.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        long rows, cols;
        std::vector<double> cells;
        std::string message;
    };
    const Case cases[] = {
        {1, 3, {1, 2, 3}, "x must have at least 2 rows and columns\n"},
        {2, 2, {1, -2, 3, 4}, "all entries must be nonegative and finite\n"},
        {2, 2, {1, nan, 3, 4}, "all entries must be nonegative and finite\n"},
        {2, 2, {1, kInf, 3, 4}, "all entries must be nonegative and finite\n"},
        // All zero: no row or column is left, and the table test reports it.
        {3,
         3,
         {0, 0, 0, 0, 0, 0, 0, 0, 0},
         "Error 13: All elements of TABLE are zero. p_values are set to missing values.\n"},
        {2,
         2,
         {0, 0, 0, 0},
         "Error 13: All elements of TABLE are zero. p_values are set to missing values.\n"},
    };
    for (const Case& c : cases) {
        Result r = fisher(tableOf(c.rows, c.cols, c.cells));
        // The whole text is compared, trailing newline included, so a change of wording has to be
        // made here too.
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.both, -1.0);
        EXPECT_EQ(r.right, -1.0);
    }
    // One nonzero column: nothing to test.
    Result single = fisher(tableOf(2, 3, {4, 0, 0, 5, 0, 0}));
    EXPECT_FALSE(single.message.empty());
    EXPECT_EQ(single.both, -1.0);
    Result level;
    zoridMatrix<double> t = tableOf(2, 2, {3, 1, 1, 3});
    // Called directly because fisher() fixes the level at 0.95.
    fisher_exact_test(t, 2000000, false, level.left, level.right, level.both, level.oddsRatio, true, 1.5,
                      level.lower, level.upper, level.message);
    EXPECT_EQ(level.message, "confidence level must be a single number between 0 and 1\n");
}

TEST(FisherExact, NetworkDriverMessages) {
    double prt = 0, pre = 0;
    std::string message;
    const std::vector<double> table = {3, 1, 1, 1, 3, 1, 1, 1, 3};
    // The table is symmetric, so it reads the same whether the flat array is taken by rows or by
    // columns.
    rxc_fisher_exact(3, 3, table.data(), 3, -1, 100, 0, prt, pre, 2000000, message);
    ASSERT_TRUE(message.empty());
    // The observed table's own probability, prod(r_i!) prod(c_j!) / (N! prod(x_ij!)) (Python
    // math.factorial), up to the merging tolerance exp(3.45e-7) the network adds to the observed length.
    EXPECT_TRUE(relativelyClose(prt, 0.010571439142867714, 1e-6));
    // The p-value includes the observed table itself, so it can't be smaller than that table's
    // probability.
    EXPECT_GE(pre, prt);
    EXPECT_LE(pre, 1.0);
    // The fourth argument is 2 for a table of 3 rows, and that mismatch is refused. The same
    // string is reused from here on, so each call must replace the message, not append to it.
    rxc_fisher_exact(3, 3, table.data(), 2, -1, 100, 0, prt, pre, 2000000, message);
    EXPECT_EQ(message, "Error 11: Check the data: Number of rows must be equal to number of columns\n");
    const std::vector<double> negative = {3, 1, -1, 1, 3, 1, 1, 1, 3};
    rxc_fisher_exact(3, 3, negative.data(), 3, -1, 100, 0, prt, pre, 2000000, message);
    EXPECT_EQ(message, "Error 12: All elements of TABLE must be positive.\n");
    const std::vector<double> oneColumn = {3, 1, 1};
    // The fourth argument, 1, doesn't match the 3 rows here either, yet Error 22 is expected: the
    // column count has to be checked before that mismatch.
    rxc_fisher_exact(3, 1, oneColumn.data(), 1, -1, 100, 0, prt, pre, 2000000, message);
    EXPECT_EQ(message, "Error 22: Number of columns must be at least 2\n");
    rxc_fisher_exact(3, 3, table.data(), 3, -1, 100, 0, prt, pre, 300, message);
    EXPECT_EQ(message, "Error 21: Data set too large for Fisher exact test. Too many observations.\n");
}

TEST(FisherExact, ALargerWorkspaceTakesLargerTables) {
    // R: fisher.test(t, workspace = 2e7), 1.8395088555429802e-18; with 2e6 units both fail.
    const std::vector<double> cells = {13, 1, 6, 6, 0, 25, 1, 5, 3, 1, 14, 4, 0, 2, 3, 16};
    const Result small = fisher(tableOf(4, 4, cells));
    EXPECT_FALSE(small.message.empty());
    const Result large = fisher(tableOf(4, 4, cells), 20000000);
    ASSERT_TRUE(large.message.empty()) << large.message;
    // A relative check is essential at this size. An absolute tolerance of 1e-7, as used for the
    // larger tables above, would accept 0.
    EXPECT_TRUE(relativelyClose(large.both, 1.8395088555429802e-18, 1e-7));
}

TEST(FisherExact, AFullWorkspaceIsAFailureNotAPValue) {
    // A 5 x 5 table that needs far more nodes than a small workspace holds.
    const std::vector<double> cells = {1, 2,  5, 1, 3, 2, 2, 5, 2, 1, 3, 3, 2,
                                       6, 11, 3, 4, 6, 5, 5, 1, 7, 4, 6, 10};
    Result r = fisher(tableOf(5, 5, cells), 20000);
    EXPECT_FALSE(r.message.empty());
    // rfind with position 0 tests for a prefix. Either failure is accepted, so the test doesn't
    // fix which limit is reached first.
    EXPECT_TRUE(r.message.rfind("Error 5", 0) == 0 || r.message.rfind("150:", 0) == 0) << r.message;
    // The sentinels must survive, so that a sum cut short is never handed back as a p-value.
    EXPECT_EQ(r.both, -1.0);
    EXPECT_EQ(r.right, -1.0);
}

}  // namespace
}  // namespace norvatek
