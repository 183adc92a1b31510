// The frequency report, cross-tabulations against R's table and chisq.test (values in the comments), and the
// series a model leaves in the dataset with the distribution of its residuals.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "DescribeFixtures.h"
#include "Golden.h"
#include "econometrics/core/DatasetOperations.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"

namespace norvatek {
namespace {

TEST(DescribeFrequencyReport, GoldenReportsAndOptionClash) {
    // Half of the 40 valid values in one bin: 18 stars on its line; a discrete series gets " *" pairs.
    std::vector<double> x(41), k(41);
    for (int i = 0; i < 41; ++i) {
        const double s = 0.15 * (i - 20);
        x[static_cast<std::size_t>(i)] = i < 20 ? 5.0 + 0.01 * i : i % 2 ? s : 10 - s;
        k[static_cast<std::size_t>(i)] = i % 4 == 0 ? 2 : 1;
    }
    x[40] = NA;
    auto dset = testing::namedDataset({x, k}, {"x", "k"});
    VozazovStat_DIZO_describe d;
    EXPECT_EQ(d.freqdist(1, *dset, nullptr, 0x1000000), 0);
    EXPECT_EQ(d.freqdist(2, *dset, nullptr, 0), 0);
    testing::expectGolden("describe_freq_report.txt", *d.outputResults);
    EXPECT_NE(d.outputResults->find("    50.00%   75.00% " + std::string(18, '*') + "\n"), std::string::npos);
    // Both the number of bins and the minimum: refused before either option is read.
    std::int64_t graph = 1;
    EXPECT_EQ(d.freqdist(1, *dset, &graph, 0x2000 | 0x1000), 40);
    EXPECT_EQ(graph, 0);
}

// Edges and midpoints print as C's "%#.5g" does: a whole five-digit value keeps its point and no zero.
TEST(DescribeFrequencyReport, AlternateFormKeepsTheTrailingPoint) {
    FreqDist f;
    f.name = "x";
    f.nbins = 3;
    f.mean = 25300;
    f.sd = 400;
    f.edges = {24435, 25000, 25565};
    f.midpoints = {24718, 25283, 25848};
    f.counts = {1, 2, 1};
    f.n = 4;
    f.t2 = 3;
    VozazovStat_DIZO_describe d;
    d.print_freq(&f, 1, nullptr);
    const std::string& text = *d.outputResults;
    EXPECT_NE(text.find("\n    25000. - 25565.    25283.         2"), std::string::npos) << text;
    EXPECT_NE(text.find("\n >=          25565.    25848.         1"), std::string::npos) << text;
    EXPECT_EQ(text.find(".0 "), std::string::npos) << text;
}

TEST(DescribeCrossTab, CountsPearsonAndFisher) {
    // R: i <- 0:39; r <- 1 + (i * 7) %% 3; cc <- c(0.25, 0.5, 1)[1 + (i %/% 4) %% 3]; table(r, cc);
    // chisq.test(table(r, cc), correct = FALSE): X-squared 4.9450549450549453, p 0.29298180658561451.
    std::vector<double> r(40), c(40);
    for (int i = 0; i < 40; ++i) {
        r[static_cast<std::size_t>(i)] = 1 + (i * 7) % 3;
        c[static_cast<std::size_t>(i)] = std::vector<double>{0.25, 0.5, 1}[static_cast<std::size_t>((i / 4) % 3)];
    }
    auto dset = testing::namedDataset({r, c}, {"r", "c"});
    VozazovStat_DIZO_describe d;
    std::int64_t err = 0;
    auto tab = d.single_crosstab({1, 2}, *dset, 0, &err);
    ASSERT_TRUE(tab) << err;
    const std::vector<std::vector<std::int64_t>> want = {{8, 3, 3}, {4, 6, 3}, {4, 3, 6}};
    EXPECT_EQ(tab->counts, want);
    EXPECT_NE(d.outputResults->find("Pearson chi-square test = 4.94505 (4 df, p-value = 0.292982)"), std::string::npos)
        << *d.outputResults;
    EXPECT_NE(d.outputResults->find("Warning: Less than of 80% of cells"), std::string::npos);

    // R: j <- 0:29; a <- j %% 2; b <- (j %/% 3) %% 2: table 10 5 / 5 10, X-squared 3.3333333333333335,
    // p 0.067889154861829101; fisher.test less 0.98658113538689884, greater 0.0715554890253534, two-sided
    // 0.14311097805070672.
    std::vector<double> a(30), b(30);
    for (int j = 0; j < 30; ++j) {
        a[static_cast<std::size_t>(j)] = j % 2;
        b[static_cast<std::size_t>(j)] = (j / 3) % 2;
    }
    auto two = testing::namedDataset({a, b}, {"a", "b"});
    d.outputResults->clear();
    ASSERT_EQ(d.crosstab({1, 2}, *two, 0), 0);
    testing::expectGolden("describe_xtab_2x2.txt", *d.outputResults);
    const std::string& out = *d.outputResults;
    EXPECT_NE(out.find("Pearson chi-square test = 3.33333 (1 df, p-value = 0.0678892)"), std::string::npos);
    EXPECT_NE(out.find("Left:   P-value = 0.986581\n  Right:  P-value = 0.0715555\n  2-Tail: P-value = 0.143111"),
              std::string::npos);
}

TEST(DescribeCrossTab, EmptyColumnsAndRefusals) {
    // The value 9 of c occurs only where r is missing: a column of total 0, unprinted, and no Pearson test.
    const std::vector<double> r{1, 2, 1, 2, 1, 2, NA, 1}, c{0, 0, 1, 1, 0, 1, 9, 1}, x{0.5, 1.7, 2.2, 3.9, 4.1, 5.3, 6.6, 7.2};
    auto dset = testing::namedDataset({r, c, x}, {"r", "c", "x"});
    VozazovStat_DIZO_describe d;
    std::int64_t err = 0;
    auto tab = d.single_crosstab({1, 2}, *dset, 0x1000000, &err);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->cols, 3);
    EXPECT_EQ(tab->coltotals[2], 0);
    testing::expectGolden("describe_xtab_empty_column.txt", *d.outputResults);
    EXPECT_NE(d.outputResults->find("Pearson chi-square test not computed"), std::string::npos);
    // One discrete series of two: 39 and its text; the single form refuses silently.
    d.outputResults->clear();
    EXPECT_EQ(d.crosstab({1, 3}, *dset, 0), 39);
    EXPECT_EQ(*d.outputResults, "xtab: variables must be discrete");
    d.outputResults->clear();
    EXPECT_FALSE(d.single_crosstab({1, 3}, *dset, 0, &err));
    EXPECT_EQ(err, 39);
    EXPECT_FALSE(d.single_crosstab({1}, *dset, 0, &err));
    EXPECT_EQ(err, 2);
    EXPECT_TRUE(d.outputResults->empty());
    EXPECT_EQ(d.crosstab({1}, *dset, 0), 19);
}

TEST(DescribeModelSeries, ResidualSeriesAndFailedDistribution) {
    std::vector<double> y(12), x(12);
    for (int t = 0; t < 12; ++t) {
        x[static_cast<std::size_t>(t)] = t;
        y[static_cast<std::size_t>(t)] = 2 + 0.5 * t + std::sin(3.0 * t);
    }
    auto dset = testing::namedDataset({y, x}, {"y", "x"});
    dset->t1 = 2;
    dset->t2 = 10;
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    auto m = est.lsq({1, 0, 2}, *dset, 84, 0);
    ASSERT_EQ(m.errcode, 0);
    m.ID = 3;
    VozazovStat_DIZO_describe d(context);
    ASSERT_EQ(d.genr_fit_resid(m, *dset, 47), 0);
    ASSERT_EQ(dset->v, 4);
    EXPECT_EQ(dset->name(3), "uhat3");
    for (int t = 0; t < 12; ++t) {
        const double u = dset->series(3)[static_cast<std::size_t>(t)];
        if (t < 2 || t > 10)
            EXPECT_TRUE(na(u)) << t;
        else
            EXPECT_NEAR(u, m.uhat[static_cast<std::size_t>(t)], 1e-15) << t;
    }
    // Seven residuals are too few for a distribution: 47, the dataset's series and sample as they were.
    dset->t1 = 0;
    dset->t2 = 8;
    auto small = est.lsq({1, 0, 2}, *dset, 84, 0);
    ASSERT_EQ(small.errcode, 0);
    small.t1 = 2;  // seven observations of the fit
    dset->t1 = 1;
    dset->t2 = 11;
    EXPECT_EQ(d.model_error_dist(small, *dset, 0), 47);
    EXPECT_EQ(dset->v, 4);
    EXPECT_EQ(dset->t1, 1);
    EXPECT_EQ(dset->t2, 11);
}

}  // namespace
}  // namespace norvatek
