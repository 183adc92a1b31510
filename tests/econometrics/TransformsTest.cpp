// Series transforms, generated series, critical tables and iteration lines.

#include <gtest/gtest.h>

#include <cmath>

#include "econometrics/core/Calendar.h"
#include "econometrics/core/CriticalTables.h"
#include "econometrics/core/GeneratedSeries.h"
#include "econometrics/core/IterationLines.h"
#include "econometrics/core/SeriesTransforms.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

using Series = std::vector<double>;

// Builds the dataset the tests work on. Column i becomes series i + 1, because series 0 is already
// there when the dataset is created; a test with one column therefore addresses it as series 1.
// The observation count comes from the first column alone, so the list must not be empty and the
// columns must have equal length.
std::unique_ptr<VozazovStat_DIZO_dataset> withSeries(const std::vector<std::pair<std::string, Series>>& columns) {
    const auto n = static_cast<std::int64_t>(columns.front().second.size());
    auto dset = create_new_dataset(static_cast<std::int64_t>(columns.size()) + 1, n, 0);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Appending works only because the name list already has an entry for series 0; that keeps
        // names and values on the same index.
        dset->varname->push_back(columns[i].first);
        dset->Z[i + 1] = columns[i].second;
    }
    return dset;
}

// Compares a result with its expected values, treating missing ones apart. The size check stops
// only this helper, not the calling test, and it has to come first because the loop indexes both
// vectors.
void expectSeries(const Series& actual, const Series& expected, const char* what) {
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t t = 0; t < expected.size(); ++t) {
        // NA equals itself, so it is compared exactly and a NaN in its place fails. The tolerance
        // is kept for real numbers.
        if (na(expected[t]))
            EXPECT_EQ(actual[t], NA) << what << " at " << t;
        else
            EXPECT_NEAR(actual[t], expected[t], 1e-12) << what << " at " << t;
    }
}

TEST(Transforms, LagsAndDifferencesWithMissingValues) {
    // x <- c(1, 4, NA, 9, 16, 25, NA, 49): embed(x, 3)[, 3] = 1 4 NA 9 16 25 (lag 2); diff(x) =
    // 3 NA NA 7 9 NA NA; diff(log(x)) = 1.38629436111989057 NA NA 0.57536414490356158 0.44628710262841942
    // NA NA; diff(x, lag = 4) = 15 21 NA 40.
    auto dset = withSeries({{"x", {1, 4, NA, 9, 16, 25, NA, 49}}});
    // Each transform writes into a fresh vector, so a value left by the previous call cannot
    // satisfy the next check.
    auto y = testvec(8);
    get_lag(1, 2, y, *dset);
    expectSeries(y, {NA, NA, 1, 4, NA, 9, 16, 25}, "lag 2");
    y = testvec(8);
    // The third argument selects the kind of difference; 24, 64 and 109 are checked here as plain,
    // log and seasonal. One gap costs two results: with x[2] missing, both x[2] - x[1] and x[3] -
    // x[2] are missing.
    get_diff(1, y, 24, *dset);
    expectSeries(y, {NA, 3, NA, NA, 7, 9, NA, NA}, "difference");
    y = testvec(8);
    get_diff(1, y, 64, *dset);
    expectSeries(y, {NA, 1.38629436111989057, NA, NA, 0.57536414490356158, 0.44628710262841942, NA, NA}, "log diff");
    // The seasonal difference reaches back pd observations, so pd must be set before the call.
    // With pd = 4, position 4 gives 16 - 1 = 15 and position 7 gives 49 - 9 = 40, while position 6
    // is missing because x[6] is.
    dset->pd = 4;
    y = testvec(8);
    get_diff(1, y, 109, *dset);
    expectSeries(y, {NA, NA, NA, NA, 15, 21, NA, 40}, "seasonal difference");
    y = testvec(8);
    // A negative lag reads ahead: position 0 takes x[1] = 4, and the last position has no
    // successor and is missing.
    get_lag(1, -1, y, *dset);
    expectSeries(y, {4, NA, 9, 16, 25, NA, 49, NA}, "lead");
}

TEST(Transforms, PanelAndDatedDailyLags) {
    auto panel = withSeries({{"x", {1, 2, 3, 4, 5, 6, 7, 8}}});
    // With pd = 4 the eight values form two units of four. Position 4 opens the second unit, so
    // its lag is missing instead of taking the 4 that ends the first unit.
    panel->structure = STACKED_TIME_SERIES;
    panel->pd = 4;
    auto y = testvec(8);
    get_lag(1, 1, y, *panel);
    expectSeries(y, {NA, 1, 2, 3, NA, 5, 6, 7}, "panel lag");

    // A 5-day series with a holiday: lag 1 at t takes the value of t - 2.
    auto daily = withSeries({{"x", {10, 11, NA, 13, 14}}});
    // Skipping over a gap belongs to dated daily data: position 3 finds x[2] missing and takes
    // x[1] = 11. In the undated series of the first test a lag that lands on a missing value stays
    // missing.
    daily->structure = TIME_SERIES;
    daily->pd = 5;
    // The start date is stored as an epoch day. 2001-01-01 is a Monday, so the five values run
    // from Monday to Friday with no weekend between them.
    daily->sd0 = static_cast<double>(get_epoch_day("2001-01-01"));
    y = testvec(5);
    get_lag(1, 1, y, *daily);
    expectSeries(y, {NA, 10, 11, 11, 13}, "daily lag");
}

TEST(Transforms, OtherTransforms) {
    auto dset = withSeries({{"x", {1, 2, 3}}});
    auto y = testvec(3);
    // Each value has the mean of the later ones subtracted and is scaled by sqrt(m / (m + 1)), m
    // being the number of later values. For the first, that is 1 - (2 + 3) / 2 with m = 2. Results
    // are stored one place later, which leaves position 0 missing.
    orthdev_series(dset->series(1), y, *dset);
    expectSeries(y, {NA, (1 - 2.5) * std::sqrt(2.0 / 3.0), (2 - 3) * std::sqrt(0.5)}, "orthogonal deviations");

    y = testvec(3);
    // Power 0 means the logarithm, so -1 has no result and 1 gives 0.
    boxcox_series(Series{-1, 4, 1}, y, 0.0, *dset);
    expectSeries(y, {NA, std::log(4.0), 0}, "Box-Cox 0");
    // A negative value to the power 0.5, or a power past the double range, is missing (it was stored as NaN,
    // which the summary then counted as a value and averaged into "Mean -nan").
    boxcox_series(Series{-1, 4, 1}, y, 0.5, *dset);
    expectSeries(y, {NA, 2, 0}, "Box-Cox 0.5");
    // For other powers the result is (x^d - 1) / d. A negative base is fine with a whole power:
    // (64 - 1) / 2 = 31.5. The square of 1e200 overflows and becomes missing. Since y is reused
    // from the calls above, each position has to be written again.
    boxcox_series(Series{1e200, -8, 3}, y, 2.0, *dset);
    expectSeries(y, {NA, 31.5, 4}, "Box-Cox 2");

    auto five = withSeries({{"x", {NA, 1, 2, NA, 4}}});
    y = testvec(5);
    // Leading missing values are passed over and the sum starts at the first number. A gap after
    // that ends it: the 4 at the last position does not resume the sum.
    cum_series(five->series(1), y, *five);
    expectSeries(y, {NA, 1, 3, NA, NA}, "running sums");

    auto ten = withSeries({{"x", {1, 3, 6, 10, 15, 21, 28, 36, 45, 55}}});
    y = testvec(10);
    diff_series(ten->series(1), y, 279, *ten);
    expectSeries(y, {NA, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "diff_series");
    y = testvec(10);
    // Order 1 gives the weights 1, -1, 0 and so on, so the results match the plain difference
    // except at position 0. There the value 1 is kept, because terms before the start are left out
    // instead of making the result missing.
    fracdiff_series(ten->series(1), y, 1.0, 1, -1, *ten);
    expectSeries(y, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "fractional difference of order 1");
}

TEST(Transforms, FractionalDifferenceOfADemeanedSeries) {
    // library(fracdiff); x <- c(0.374, -0.184, 1.595, 0.33, -0.82, 0.487, 0.738, 0.576, -0.305, 1.512, 0.39,
    // -0.621); diffseries(x, d) (which demeans x first).
    const Series x = {0.374, -0.184, 1.595, 0.33, -0.82, 0.487, 0.738, 0.576, -0.305, 1.512, 0.39, -0.621};
    // The reference function subtracts the mean itself and fracdiff_series does not, so the test
    // must do it first or the two would not agree.
    double mean = 0;
    for (double v : x) mean += v;
    mean /= static_cast<double>(x.size());
    Series demeaned;
    for (double v : x) demeaned.push_back(v - mean);
    auto dset = withSeries({{"x", demeaned}});
    // The second value shows the weights at work. The mean is 0.339333, so x[1] becomes -0.523333,
    // and for d = 0.3 the result is -0.523333 - 0.3 * 0.034667 = -0.533733.
    const std::pair<double, Series> expected[] = {
        {0.3,
         {0.034666666666666658, -0.533733333333333282, 1.409026666666666650, -0.333146000000000331,
          -1.258632300000000148, 0.441722573000000118, 0.440967815100000216, 0.145124588634999857,
          -0.739002808597875038, 1.330172208759856645, -0.254029812606632877, -1.074223893995206458}},
        {0.45,
         {0.034666666666666623, -0.538933333333333375, 1.486876666666666624, -0.511837333333333699,
          -1.278474477083333172, 0.610565384291666624, 0.439484069680729394, 0.088041435220729089,
          -0.781029723152680488, 1.420768735072510225, -0.419335438938162330, -1.101139507188091615}},
    };
    for (const auto& [d, values] : expected) {
        auto y = testvec(12);
        fracdiff_series(dset->series(1), y, d, 1, -1, *dset);
        for (std::size_t t = 0; t < values.size(); ++t) EXPECT_NEAR(y[t], values[t], 1e-10) << d << " " << t;
        auto one = testvec(12);
        // With 7 in place of -1 as the observation argument, element 7 must equal the one from the
        // full run. No other element is looked at.
        fracdiff_series(dset->series(1), one, d, 1, 7, *dset);
        EXPECT_NEAR(one[7], values[7], 1e-10) << d;
    }
}

TEST(GeneratedSeries, LogsAreAddedOnce) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    auto dset = withSeries({{"income", {1, 2, 4}}});
    // The returned number is the index of the new series, which is appended at the end: 2, after
    // series 0 and income.
    const auto v = utils.loggenr(1, *dset);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(dset->name(2), "l_income");
    EXPECT_EQ(*series_get_label(*dset, 2), "= log of income");
    EXPECT_NEAR(dset->value(2, 2), std::log(4.0), 1e-15);
    // A second request finds the existing log and returns its index, so the series count stays at
    // 3.
    EXPECT_EQ(utils.loggenr(1, *dset), 2);
    EXPECT_EQ(dset->v, 3);
}

// A matching name is not enough to reuse a series; its values must match too. Here l_income holds
// sevens, so the log goes into a new series 3 under a suffixed name, and series 2 keeps its
// values.
TEST(GeneratedSeries, AUserSeriesOfTheSameNameIsNeverOverwritten) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    auto dset = withSeries({{"income", {1, 2, 4}}, {"l_income", {7, 7, 7}}});
    const auto v = utils.loggenr(1, *dset);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(dset->name(3), "l_income_1");
    EXPECT_EQ(dset->Z[2], (Series{7, 7, 7}));
}

TEST(GeneratedSeries, SquaresProductsAndLags) {
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    auto dset = withSeries({{"d", {0, 1, 1}}, {"x", {1, 2, 3}}, {"gdp", {5, 6, 7}}});
    // The square of a 0/1 series is the series itself, so nothing is generated and -1 comes back.
    // Callers must test for this before using the result as an index.
    EXPECT_EQ(utils.xpxgenr(1, 1, *dset), -1);
    const auto sq = utils.xpxgenr(2, 2, *dset);
    EXPECT_EQ(dset->name(sq), "sq_x");
    EXPECT_EQ(*series_get_label(*dset, sq), "= x squared");
    const auto product = utils.xpxgenr(2, 3, *dset);
    EXPECT_EQ(dset->name(product), "x_gdp");
    EXPECT_EQ(*series_get_label(*dset, product), "= x times gdp");

    const auto lag2 = utils.get_transform(TRANSFORM_LAG, 3, 2, 0, *dset, 29, dset->v);
    EXPECT_EQ(dset->name(lag2), "gdp_2");
    EXPECT_EQ(*series_get_label(*dset, lag2), "= gdp(t - 2)");
    EXPECT_EQ(series_get_lag(*dset, lag2), 2);
    EXPECT_EQ(series_get_parent_name(*dset, lag2), "gdp");
    // Asking again for the same lag returns the same series, as with logs.
    EXPECT_EQ(utils.get_transform(TRANSFORM_LAG, 3, 2, 0, *dset, 29, dset->v), lag2);
    // Leads share the lag transform with a negative order. The name drops the underscore, which
    // keeps gdp1 (one ahead) apart from gdp_1 (one back).
    const auto lead = utils.get_transform(TRANSFORM_LAG, 3, -1, 0, *dset, 29, dset->v);
    EXPECT_EQ(dset->name(lead), "gdp1");
    EXPECT_EQ(*series_get_label(*dset, lead), "= gdp(t + 1)");
}

TEST(GeneratedSeries, Names) {
    const std::string a(20, 'a');
    const std::string b(20, 'b');
    auto dset = withSeries({{a, {1}}, {b, {1}}});
    // The last argument limits the length of the name. Two 20-letter names do not fit in 29
    // characters, so each is cut to 14, with the underscore making 14 + 1 + 14.
    EXPECT_EQ(make_xp_varname(1, 2, *dset, 29), std::string(14, 'a') + "_" + std::string(14, 'b'));
    // Long names are cut to 17 characters with a tilde marking the cut. A numeric ending such as
    // _12 survives it, so that numbered names stay distinguishable.
    EXPECT_EQ(maybe_trim_varname("a_very_long_variable_12"), "a_very_long_v~_12");
    EXPECT_EQ(maybe_trim_varname("averyverylongvariablename"), "averyverylongvar~");
    EXPECT_EQ(maybe_trim_varname("short"), "short");
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    const std::string thirty(30, 'c');
    auto clash = withSeries({{thirty, {1}}, {"x", {1}}});
    // The base is cut to 24 characters before the suffix is added, which leaves room for it.
    EXPECT_EQ(utils.make_varname_unique(thirty, 0, *clash), std::string(24, 'c') + "_1");
    // The second argument is the series that will own the name. Series 2 is already called x, and
    // a series does not clash with itself.
    EXPECT_EQ(utils.make_varname_unique("x", 2, *clash), "x");
    // The code tells how two series differ: 1 when the first lacks a value the second has, 2 for
    // the reverse, 3 when two present values differ.
    EXPECT_EQ(check_vals(Series{1, NA}, Series{1, 2}, 2), 1);
    EXPECT_EQ(check_vals(Series{1, 2}, Series{1, NA}, 2), 2);
    EXPECT_EQ(check_vals(Series{1, 3}, Series{1, 2}, 2), 3);
}

TEST(CriticalTables, RankSumsAgreeWithTheExactDistribution) {
    // Lower: largest w with P(W <= w) <= alpha; upper: smallest w with P(W >= w) <= alpha, W the rank sum of
    // the first sample, from R:
    //   for (na in 4:9) for (nb in na:12) { off <- na*(na+1)/2; u <- 0:(na*nb);
    //     lo <- sapply(c(.01,.05,.10), function(a) { ok <- u[pwilcox(u,na,nb) <= a];
    //                                                  if (length(ok)) max(ok)+off else -1 })
    //     up <- sapply(c(.10,.05,.01), function(a) { ok <- u[1 - pwilcox(u-1,na,nb) <= a];
    //                                                  if (length(ok)) min(ok)+off else -1 }) }
    struct Row {
        std::int64_t na, nb;
        // Lower tail at 1%, 5% and 10%, then upper tail at 10%, 5% and 1%; -1 means no rank sum
        // reaches that level. For sizes 4 and 4 there are 70 arrangements, so even the smallest
        // sum, 10, has probability 1/70 > 0.01. A sum of 11 or less has 2/70, which is within 5%.
        std::int64_t values[6];
    };
    const Row exact[] = {
        {4, 4, {-1, 11, 13, 23, 25, -1}},
        {4, 5, {10, 12, 14, 26, 28, 30}},
        {4, 6, {11, 13, 15, 29, 31, 33}},
        {4, 7, {11, 14, 16, 32, 34, 37}},
        {4, 8, {12, 15, 17, 35, 37, 40}},
        {4, 9, {13, 16, 19, 37, 40, 43}},
        {4, 10, {13, 17, 20, 40, 43, 47}},
        {4, 11, {14, 18, 21, 43, 46, 50}},
        {4, 12, {15, 19, 22, 46, 49, 53}},
        {5, 5, {16, 19, 20, 35, 36, 39}},
        {5, 6, {17, 20, 22, 38, 40, 43}},
        {5, 7, {18, 21, 23, 42, 44, 47}},
        {5, 8, {19, 23, 25, 45, 47, 51}},
        {5, 9, {20, 24, 27, 48, 51, 55}},
        {5, 10, {21, 26, 28, 52, 54, 59}},
        {5, 11, {22, 27, 30, 55, 58, 63}},
        {5, 12, {23, 28, 32, 58, 62, 67}},
        {6, 6, {24, 28, 30, 48, 50, 54}},
        {6, 7, {25, 29, 32, 52, 55, 59}},
        {6, 8, {27, 31, 34, 56, 59, 63}},
        {6, 9, {28, 33, 36, 60, 63, 68}},
        {6, 10, {29, 35, 38, 64, 67, 73}},
        {6, 11, {30, 37, 40, 68, 71, 78}},
        {6, 12, {32, 38, 42, 72, 76, 82}},
        {7, 7, {34, 39, 41, 64, 66, 71}},
        {7, 8, {35, 41, 44, 68, 71, 77}},
        {7, 9, {37, 43, 46, 73, 76, 82}},
        {7, 10, {39, 45, 49, 77, 81, 87}},
        {7, 11, {40, 47, 51, 82, 86, 93}},
        {7, 12, {42, 49, 54, 86, 91, 98}},
        {8, 8, {45, 51, 55, 81, 85, 91}},
        {8, 9, {47, 54, 58, 86, 90, 97}},
        {8, 10, {49, 56, 60, 92, 96, 103}},
        {8, 11, {51, 59, 63, 97, 101, 109}},
        {8, 12, {53, 62, 66, 102, 106, 115}},
        {9, 9, {59, 66, 70, 101, 105, 112}},
        {9, 10, {61, 69, 73, 107, 111, 119}},
        {9, 11, {63, 72, 76, 113, 117, 126}},
        {9, 12, {66, 75, 80, 118, 123, 132}},
    };
    for (const auto& row : exact) {
        const auto r = rank_table_row(row.na, row.nb);
        // The row is used as an index below, so a failed lookup must end the test here.
        ASSERT_GE(r, 0);
        for (int j = 0; j < 6; ++j) EXPECT_EQ(rank_table_values(r)[j], row.values[j]) << row.na << " " << row.nb;
    }
    // Rows run by first size, then second. Size 4 has nine rows (4 to 12), so (5, 5) is row 9, and
    // the 9 + 8 + 7 + 6 + 5 + 4 = 39 rows end at 38.
    EXPECT_EQ(rank_table_row(4, 4), 0);
    EXPECT_EQ(rank_table_row(5, 5), 9);
    EXPECT_EQ(rank_table_row(9, 12), 38);
    EXPECT_EQ(rank_table_row(10, 10), -1);
    // The smaller sample must come first; the lookup does not swap the sizes.
    EXPECT_EQ(rank_table_row(6, 5), -1);
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    // Both reports are appended to one text. For sizes 4 and 4 the 1% entries are left out instead
    // of being printed as -1.
    utils.rank_sum_lookup(6, 8);
    utils.rank_sum_lookup(4, 4);
    EXPECT_EQ(*utils.outputResults,
              "\nCritical values:\n  lower tail:  1% 27,  5% 31, 10% 34\n  upper tail: 10% 56,  5% 59,  1% 63\n"
              "\nCritical values:\n  lower tail:  5% 11, 10% 13\n  upper tail: 10% 23,  5% 25\n");
}

TEST(CriticalTables, DurbinWatson) {
    struct Row {
        std::int64_t n;
        std::int64_t row;
        std::int64_t rounded;
    };
    // Sizes from 6 to 200 have a row each (200 - 6 = 194), then the step is 10 up to 500 and 50 up
    // to 2000. Other sizes go to the nearest tabulated one: 206 becomes 210, row 195, and 526
    // becomes 550, row 225.
    for (const auto& c : {Row{201, 194, 200}, Row{206, 195, 210}, Row{501, 224, 500}, Row{526, 225, 550},
                          Row{1999, 254, 2000}, Row{15, 9, 15}}) {
        // dw_row overwrites its argument with the size actually used, so it needs a modifiable
        // copy.
        std::int64_t n = c.n;
        EXPECT_EQ(dw_row(&n), c.row) << c.n;
        EXPECT_EQ(n, c.rounded) << c.n;
    }
    EngineContext context;
    VozazovStat_DIZO_utils utils(context);
    std::shared_ptr<Matrix> m;
    ASSERT_EQ(utils.dw_lookup(15, 1, &m), 0);
    // The first row of the matrix is the lower bound and the second the upper bound.
    EXPECT_EQ(m->get(0, 0), 1.077);
    EXPECT_EQ(m->get(1, 0), 1.361);
    ASSERT_EQ(utils.dw_lookup(100, 5, &m), 0);
    EXPECT_EQ(m->get(0, 0), 1.571);
    EXPECT_EQ(m->get(1, 0), 1.780);
    ASSERT_EQ(utils.dw_lookup(6, 1, &m), 0);
    EXPECT_EQ(m->get(0, 0), 0.610);
    EXPECT_EQ(m->get(1, 0), 1.400);
    EXPECT_EQ(utils.dw_lookup(5, 1, &m), 2);
    EXPECT_EQ(utils.dw_lookup(8, 5, &m), 2);
    // Only the two refused lookups write a message. The first message has no line end, so the
    // second follows on the same line.
    EXPECT_EQ(*utils.outputResults, "DW: n must be at least 6No critical values available for n=8 and k=5\n");
}

TEST(CriticalTables, InstrumentAndPanelTables) {
    EXPECT_FALSE(stock_yogo_lookup(3, 3, 2));
    EXPECT_FALSE(stock_yogo_lookup(1, 2, 1));
    auto m = stock_yogo_lookup(1, 3, 1);
    ASSERT_TRUE(m);
    // Row 0 carries the levels and row 1 the critical values beneath them.
    EXPECT_EQ(m->get(0, 0), 0.05);
    EXPECT_EQ(m->get(1, 3), 5.39);
    EXPECT_EQ(stock_yogo_lookup(2, 30, 3)->get(1, 0), 4.12);
    EXPECT_FALSE(stock_yogo_lookup(1, 17, 2));  // a row the engine does not carry
    EXPECT_EQ(IPS_crit(0.01, 5, 5, 1), -8.12);
    EXPECT_EQ(IPS_crit(0.10, 100, 100, 0), -1.64);
    EXPECT_EQ(IPS_crit(0.05, 33, 7, 0), -2.76);  // off the grid: first row and column
    EXPECT_EQ(IPS_crit(0.05, 10, 20, 0), NA);
    std::int64_t n1, n2, t1, t2;
    // The limits are the tabulated sizes around the request: 35 lies between 30 and 40, while 10
    // is itself tabulated and becomes the lower limit. The four variables start unset, so they are
    // read only after a call that returned 0.
    EXPECT_EQ(get_IPS_limits(10, &n1, &n2, 35, &t1, &t2), 0);
    EXPECT_EQ(std::vector<std::int64_t>({n1, n2, t1, t2}), std::vector<std::int64_t>({10, 15, 30, 40}));
    EXPECT_EQ(get_IPS_limits(4, &n1, &n2, 35, &t1, &t2), 2);
}

TEST(IterationLines, ReportsAndTexNumbers) {
    std::string out;
    print_iter_info(3, -123.456, C_LOGLIK, 0, nullptr, nullptr, 0.5, out);
    EXPECT_EQ(out, "Iteration 3: loglikelihood = -123.456000000 (steplength = 0.5)\n");
    // Reports are appended to the text, so it is emptied before each case.
    out.clear();
    // The GMM criterion is printed with its sign reversed, and a missing steplength drops the
    // bracketed part.
    print_iter_info(1, 2.5, C_GMM, 0, nullptr, nullptr, NA, out);
    EXPECT_EQ(out, "Iteration 1: GMM criterion = -2.50000000000\n");
    out.clear();
    const double b[7] = {1, 2, 3, 4, 5, 6, 7};
    const double g[7] = {1, 1, 1, 1, 1, 1, NA};
    // Iteration -1 stands for the final report. Values are printed six to a line, so the seventh
    // starts an indented second line.
    print_iter_info(-1, 1.0, C_OTHER, 7, b, nullptr, 0, out);
    EXPECT_EQ(out, "\n--- FINAL VALUES: \nCriterion = 1.00000000000\nParameters:       1.0000      2.0000      3.0000"
                   "      4.0000      5.0000      6.0000\n                  7.0000\n");
    out.clear();
    // Only the first two elements are read, so the NA at the end of g has no effect. The norm is
    // sqrt((1 * 1 + 2 * 1) / 2) = 1.22: gradients are weighted by their parameters and averaged
    // over the count.
    print_iter_info(0, 1.0, C_LOGLIK, 2, b, g, 0, out);
    EXPECT_EQ(out, "Iteration 0: loglikelihood = 1.00000000000\nParameters:       1.0000      2.0000\n"
                   "Gradients:        1.0000      1.0000 (norm 1.22e+00)\n\n");
    // Four significant digits are kept. Minus signs become TeX markup, a tiny value collapses to
    // 0.000 and a missing one to a blank.
    const std::pair<double, const char*> tex[] = {
        {-0.000123, "$-$0.0001230"}, {1.5e-20, "0.000"}, {12345678, "1.235\\textrm{e+07}"},
        {1.5e-05, "1.500\\textrm{e--05}"}, {NA, " "}};
    for (const auto& [x, text] : tex) EXPECT_EQ(tex_sprint_double_digits(x, 4), text) << x;
}

}  // namespace
}  // namespace norvatek
