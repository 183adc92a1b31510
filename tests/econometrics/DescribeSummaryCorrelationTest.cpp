// Summary statistics, the summary and correlation reports and the interval table, against R
// (tests/fixtures/econometrics/describe_reference.R and its .out) and golden texts.

#include <gtest/gtest.h>

#include <locale.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <fmt/printf.h>

#include "AirqualityData.h"
#include "DescribeFixtures.h"
#include "Golden.h"
#include "econometrics/core/Records.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_model.h"
#include "platform/CFormat.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"

namespace norvatek {
namespace {

using testing::kAirquality;

using testing::namedDataset;
std::unique_ptr<VozazovStat_DIZO_dataset> airquality() {
    return namedDataset(kAirquality, {"Ozone", "Solar.R", "Wind", "Temp"});
}

TEST(DescribeSummary, AirqualityMatchesR) {
    // describe_reference.out: mean median min max sd cv skew xkurt p05 p95 iqr miss
    const double want[4][12] = {
        {42.129310344827587, 31.5, 1, 168, 32.987884514433951, 0.78301506111609132, 1.225680663231195,
         1.1840712823796622, 7, 110.74999999999996, 45.75, 37},
        {185.93150684931507, 205, 7, 334, 90.058422228381673, 0.48436342906298252, -0.42363419684119957,
         -0.9764329039594899, 24, 313.64999999999998, 144.75, 7},
        {9.9575163398692812, 9.6999999999999993, 1.7, 20.699999999999999, 3.5230013522125962, 0.35380322079982096,
         0.34439846738900365, 0.068849257038941847, 4.5999999999999996, 15.679999999999989, 4.3499999999999996, 0},
        {77.882352941176464, 79, 56, 97, 9.4652697409714559, 0.12153291963482989, -0.37416957903614084,
         -0.42940007117069801, 59, 92.299999999999983, 13, 0}};
    auto dset = airquality();
    VozazovStat_DIZO_describe d;
    std::int64_t err = 0;
    auto s = d.get_summary({1, 2, 3, 4}, *dset, 0, &err);
    ASSERT_TRUE(s);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(s->n, 153);
    for (std::size_t i = 0; i < 4; ++i) {
        const double got[] = {s->mean[i], s->median[i], s->low[i],    s->high[i],   s->sd[i],  s->cv[i],
                              s->skew[i], s->xkurt[i],  s->perc05[i], s->perc95[i], s->iqr[i],
                              static_cast<double>(s->misscount[i])};
        for (std::size_t k = 0; k < 12; ++k)
            EXPECT_NEAR(got[k], want[i][k], 1e-12 * std::max(1.0, std::fabs(want[i][k]))) << i << " " << k;
    }
    EXPECT_TRUE(VozazovStat_DIZO_describe::summary_has_missing_values(*s));
    EXPECT_EQ(s->sw, NA);
    EXPECT_EQ(*d.outputResults, "");

    // Temp as a panel of 17 units of 9: within and between s.d. as R's tapply gives them.
    dset->structure = STACKED_TIME_SERIES;
    dset->pd = 9;
    auto p = d.get_summary({4}, *dset, 0, &err);
    EXPECT_NEAR(p->sw, 4.9914960362338823, 1e-12);
    EXPECT_NEAR(p->sb, 8.4283903121206656, 1e-12);
    EXPECT_EQ(d.get_summary({3, 4}, *dset, 0, &err)->sw, NA);
}

TEST(DescribeSummary, SmallSamplesAndDroppedVariables) {
    struct Case {
        int n;
        bool p05, p95;
        const char* text;
    } cases[] = {
        {18, false, false, ""},
        {19, false, true, ""},
        {3, false, false, "n = 3: not enough data for 0.25 quantile\n"},
        {2, false, false, "n = 2: not enough data for 0.75 quantile\n"},
    };
    for (const auto& c : cases) {
        std::vector<double> x(static_cast<std::size_t>(c.n));
        for (int i = 0; i < c.n; ++i) x[static_cast<std::size_t>(i)] = (i * 7) % c.n;
        auto dset = namedDataset({std::vector<double>(x.size(), NA), x}, {"empty", "x"});
        VozazovStat_DIZO_describe d;
        std::int64_t err = 0;
        auto s = d.get_summary({1, 2}, *dset, 0, &err);
        ASSERT_EQ(s->list, RozivList{2});
        EXPECT_EQ(!na(s->perc05[0]), c.p05) << c.n;
        EXPECT_EQ(!na(s->perc95[0]), c.p95) << c.n;
        EXPECT_EQ(na(s->iqr[0]), c.n < 4) << c.n;
        EXPECT_EQ(*d.outputResults,
                  std::string("Dropping empty: sample range contains no valid observations\n") + c.text);
    }
    // A zero mean has no coefficient of variation; a constant has 0.
    auto dset = namedDataset({{-1, 1, -2, 2}, {3, 3, 3, 3}}, {"z", "c"});
    VozazovStat_DIZO_describe d;
    std::int64_t err = 0;
    auto s = d.get_summary({1, 2}, *dset, 0, &err);
    EXPECT_EQ(s->cv[0], NA);
    EXPECT_EQ(s->cv[1], 0);
    // Restricted: NA and 0 in the restriction exclude; missing counts only among the selected.
    auto r = d.get_summary_restricted({1}, *airquality(), std::vector<double>(153, 0), 0, &err);
    EXPECT_TRUE(r->list.empty());
    std::vector<double> rv(153, 0);
    for (int t = 0; t < 10; ++t) rv[static_cast<std::size_t>(t)] = t == 9 ? NA : 1;
    r = d.get_summary_restricted({1}, *airquality(), rv, 0, &err);
    EXPECT_EQ(r->misscount[0], 1);  // observation 5 of the first nine
    EXPECT_EQ(r->n, 8);
}

TEST(DescribeSummary, GoldenReports) {
    auto dset = airquality();
    VozazovStat_DIZO_describe d;
    EXPECT_EQ(d.list_summary({1}, *dset, 0), 0);
    testing::expectGolden("describe_summary_single.txt", *d.outputResults);

    // An 18-character name and a variable of 18 values (no percentiles) next to full ones.
    auto cols = kAirquality;
    std::vector<double> short_x(153, NA);
    for (std::size_t t = 0; t < 18; ++t) short_x[t] = static_cast<double>(t * t);
    cols.push_back(short_x);
    auto wide = namedDataset(cols, {"Ozone", "Solar.R", "solar_radiation_xy", "Temp", "short"});
    d.outputResults->clear();
    EXPECT_EQ(d.list_summary({1, 2, 3, 4, 5}, *wide, 0), 0);
    d.list_summary({1, 5}, *wide, 0x40000);
    testing::expectGolden("describe_summary_multi.txt", *d.outputResults);

    // A matrix column, and the short form under another heading.
    auto m = namedDataset({kAirquality[2]}, {"3"});
    m->descrip = "matrix:M";
    d.outputResults->clear();
    d.list_summary({1}, *m, 0);
    m->descrip.reset();
    d.list_summary({1}, *m, 0x40000);
    d.list_summary({1}, *m, 0x40002);
    testing::expectGolden("describe_summary_column.txt", *d.outputResults);
}

TEST(DescribeSummary, FormatsMatchC) {
    // The alternate form of %g is where a general formatter and C part ways.
    EXPECT_EQ(c_format(" %#12.6g", 123456.789), "      123457.");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char* formats[] = {"%#14.5g", "%.8f", "%g", "%.4f", "%lf", " %#12.6g", "%#23.14g", "%14.3f", "%10g"};
    // The reference is the C library's own printf in the "C" locale, whatever the process locale is.
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    ASSERT_NE(cLocale, locale_t{});
    for (const char* f : formats)
        for (double v : {-0.0, 1e-300, nan, -nan, 123456.789, -2.5e17, 0.5}) {
            char c[128];
            const locale_t previous = uselocale(cLocale);
            std::snprintf(c, sizeof c, f, v);
            uselocale(previous);
            EXPECT_EQ(c_format(f, v), c) << f << " " << v;
        }
    freelocale(cLocale);
}

TEST(DescribeCorrelation, EntriesMatchR) {
    const double pairwise[] = {1, 0.34834169299360268, -0.60154652988895019, 0.6983603421509319,
                               1, -0.056791665769846698, 0.27584027134080463, 1, -0.45798787910483296, 1};
    const double complete[] = {1, 0.34834169299360274, -0.61249657631421173, 0.69854140964863909,
                               1, -0.12718345349796045, 0.29408764372451351, 1, -0.49718971613461899, 1};
    auto dset = airquality();
    VozazovStat_DIZO_describe d;
    for (std::int32_t opt : {0, 0x100000}) {
        RozivList list = {1, 2, 3, 4};
        std::int64_t err = 0;
        auto v = d.corrlist(list, *dset, opt, &err);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->missing, 1);
        EXPECT_EQ(v->n, opt ? 111 : 0);
        for (std::size_t k = 0; k < 10; ++k) EXPECT_NEAR(v->vec[k], opt ? complete[k] : pairwise[k], 1e-13) << k;
    }
    RozivList list = {1, 2, 3, 4};
    d.outputResults->clear();
    EXPECT_EQ(d.dizo_corrmx(list, *dset, 0x100000), 0);
    testing::expectGolden("describe_correlation_matrix.txt", *d.outputResults);
}

TEST(DescribeCorrelation, TwoSeriesReportsAndCounts) {
    // Exactly orthogonal, centred, equal-norm u and w; y = u/2 + w*sqrt(3)/2 has r = 0.5 with u.
    std::vector<double> u(50), w(50), y(50);
    for (int t = 0; t < 50; ++t) {
        u[static_cast<std::size_t>(t)] = t % 2 ? 1.0 : -1.0;
        w[static_cast<std::size_t>(t)] = t >= 48 ? 0.0 : ((t / 2) % 2 ? 1.0 : -1.0);
    }
    double uu = 0, ww = 0;
    for (int t = 0; t < 50; ++t) {
        uu += u[static_cast<std::size_t>(t)] * u[static_cast<std::size_t>(t)];
        ww += w[static_cast<std::size_t>(t)] * w[static_cast<std::size_t>(t)];
    }
    for (int t = 0; t < 50; ++t)
        y[static_cast<std::size_t>(t)] =
            0.5 * u[static_cast<std::size_t>(t)] / std::sqrt(uu) + std::sqrt(0.75) * w[static_cast<std::size_t>(t)] / std::sqrt(ww);
    auto dset = namedDataset({u, y, u, std::vector<double>(50, 2.0)}, {"x", "y", "x2", "c"});
    VozazovStat_DIZO_describe d;
    RozivList list = {4, 1, 2};
    EXPECT_EQ(d.dizo_corrmx(list, *dset, 0), 0);
    EXPECT_EQ(list, (RozivList{1, 2}));  // the constant leaves the caller's list
    // R: 2 * pt(-4, 48) = 0.000218...
    EXPECT_EQ(*d.outputResults,
              "\ncorr(x, y) = 0.50000000\nUnder the null hypothesis of no correlation:\n t(48) = 4, with two-tailed "
              "p-value 0.0002\n\n");
    d.outputResults->clear();
    list = {1, 3};
    d.dizo_corrmx(list, *dset, 0);
    EXPECT_EQ(*d.outputResults, "\ncorr(x, x2) = 1.00000000\n5% critical value (two-tailed) = 0.2787 for n = 50\n\n");
    d.outputResults->clear();
    list = {4, 1};
    EXPECT_EQ(d.dizo_corrmx(list, *dset, 0), 2);
    EXPECT_EQ(*d.outputResults, " corr: needs at least two non-constant arguments");
    // Two observations leave no degree of freedom for the critical value: NA, where the report printed the
    // engine's missing-value constant to four decimals (309 digits).
    auto pair = namedDataset({{1, 2}, {5, 3}, {0, 4}}, {"a", "b", "e"});
    for (RozivList two : {RozivList{1, 2}, RozivList{1, 2, 3}}) {
        d.outputResults->clear();
        EXPECT_EQ(d.dizo_corrmx(two, *pair, 0), 0);
        EXPECT_NE(d.outputResults->find("5% critical value (two-tailed) = NA for n = 2\n"), std::string::npos)
            << *d.outputResults;
    }

    // Pairwise counts over 40 observations: a pair losing 5 gives n 0, losing 3 gives 37.
    struct Case {
        int lost;
        std::int64_t n;
    } cases[] = {{5, 0}, {3, 37}, {0, 40}};
    for (const auto& c : cases) {
        std::vector<double> a(40), b(40), e(40);
        for (int t = 0; t < 40; ++t) {
            a[static_cast<std::size_t>(t)] = t;
            b[static_cast<std::size_t>(t)] = (t * 13) % 40;
            e[static_cast<std::size_t>(t)] = t < c.lost ? NA : (t * 7) % 40;
        }
        auto ds = namedDataset({a, b, e}, {"a", "b", "e"});
        RozivList l = {1, 2, 3};
        std::int64_t err = 0;
        EXPECT_EQ(d.corrlist(l, *ds, 0, &err)->n, c.n) << c.lost;
    }
    // Listwise with one complete observation.
    auto one = namedDataset({{1, 2, NA}, {NA, 5, 4}, {3, 1, 2}}, {"a", "b", "e"});
    RozivList l = {1, 2, 3};
    std::int64_t err = 0;
    EXPECT_FALSE(d.corrlist(l, *one, 0x100000, &err));
    EXPECT_EQ(err, 35);
    // Listwise, a series constant over the complete rows: NA off the diagonal.
    auto flat = namedDataset({{1, 2, 3, NA}, {5, 5, 5, 7}, {3, 1, 2, 0}}, {"a", "b", "e"});
    l = {1, 2, 3};
    auto v = d.corrlist(l, *flat, 0x100000, &err);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->vec[1], NA);
    EXPECT_EQ(v->vec[3], 1.0);
}

// The summary statistics and the correlations of airquality in units 10^k: every series scaled at once, and
// Ozone alone (the others in their units). The location and spread figures scale, the coefficient of
// variation, skewness, kurtosis and correlations stay. Sums of squares or fourth powers left the range of
// doubles (a correlation of 0 near 1e80, kurtosis NaN near 1e77), the variance's absolute cut-off 1e-36 made
// the standard deviation 0 near 1e-19, and an absolute constant test made a series near 1e-18 a constant.
TEST(DescribeScale, SummaryAndCorrelationInAnyUnits) {
    VozazovStat_DIZO_describe d;
    std::int64_t err = 0;
    auto base = airquality();
    auto summary0 = d.get_summary({1, 2, 3, 4}, *base, 0, &err);
    ASSERT_TRUE(summary0);
    std::vector<std::vector<double>> corr0;
    for (std::int32_t opt : {0, 0x100000}) {
        RozivList list = {1, 2, 3, 4};
        corr0.push_back(d.corrlist(list, *base, opt, &err)->vec);
    }
    auto rows = [](const Summary& s, std::size_t i) {
        return std::vector<double>{s.mean[i],   s.median[i], s.low[i], s.high[i], s.sd[i],   s.perc05[i],
                                   s.perc95[i], s.iqr[i],    s.cv[i],  s.skew[i], s.xkurt[i]};
    };
    const std::size_t kScaled = 8;  // the first eight figures are in the data's units
    for (int k : {-300, -200, -160, -100, -80, -50, -25, -19, -18, -10, 10, 50, 77, 80, 100, 160, 200, 300}) {
        const double f = std::pow(10.0, k);
        for (bool all : {true, false}) {
            auto cols = testing::kAirquality;
            for (std::size_t i = 0; i < (all ? cols.size() : 1); ++i)
                for (double& v : cols[i])
                    if (!na(v)) v *= f;
            auto dset = namedDataset(cols, {"Ozone", "Solar.R", "Wind", "Temp"});
            d.outputResults->clear();
            auto s = d.get_summary({1, 2, 3, 4}, *dset, 0, &err);
            ASSERT_TRUE(s) << k;
            ASSERT_EQ(s->list.size(), 4u) << k << " " << *d.outputResults;
            for (std::size_t i = 0; i < 4; ++i) {
                const auto got = rows(*s, i), want = rows(*summary0, i);
                const double unit = all || i == 0 ? f : 1.0;
                for (std::size_t j = 0; j < got.size(); ++j) {
                    const double w = j < kScaled ? want[j] * unit : want[j];
                    EXPECT_NEAR(got[j], w, 1e-12 * std::fabs(w))
                        << "10^" << k << " series " << i << " figure " << j;
                }
                EXPECT_EQ(s->misscount[i], summary0->misscount[i]);
            }
            for (std::size_t o = 0; o < 2; ++o) {
                RozivList list = {1, 2, 3, 4};
                auto v = d.corrlist(list, *dset, o ? 0x100000 : 0, &err);
                ASSERT_TRUE(v) << k;
                for (std::size_t e = 0; e < corr0[o].size(); ++e)
                    EXPECT_NEAR(v->vec[e], corr0[o][e], 1e-13)
                        << "10^" << k << " entry " << e << " opt " << o;
            }
        }
        // A constant stays one and a series that varies stays one that does, in any units.
        auto flat = namedDataset({{3 * f, 3 * f, 3 * f}, {20 * f, 21 * f, 22 * f}}, {"c", "x"});
        EXPECT_EQ(dizo_isconst(0, 2, flat->series(1)), 1) << k;
        EXPECT_EQ(dizo_isconst(0, 2, flat->series(2)), 0) << k;
        EXPECT_NEAR(d.dizo_stddev(0, 2, flat->series(2)), f, 1e-13 * f) << k;
        EXPECT_NEAR(d.dizo_mean(0, 2, flat->series(2)), 21 * f, 1e-13 * f) << k;
    }
}

TEST(DescribeIntervals, TableAndSampleLines) {
    CoeffIntervals_ cf;
    cf.ncoeff = 4;
    cf.df = 40;
    cf.t = 2.0210753903062733;  // R: qt(0.975, 40)
    cf.names = {"const", "sixteen_chars_ab", "seventeen_chars_a", "broken"};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    cf.coeff = {1.5, -0.25, 3, nan};
    cf.maxerr = {0.5, 0.125, nan, 1};
    VozazovStat_DIZO_describe d;
    d.text_print_model_confints(cf);
    EXPECT_EQ(*d.outputResults,
              "t(40, 0.025) = 2.021\n\n"
              "      VARIABLE         COEFFICIENT      95% CONFIDENCE INTERVAL\n\n"
              "         const      1.500000      1.00000      2.00000\n"
              "sixteen_chars_ab      -0.250000    -0.375000    -0.125000\n"
              "seventeen_chars~    3.000000undefined \n"
              "        broken      undefined                 nan          nan\n"
              "\n");

    std::vector<double> x(50, 1.0);
    x[3] = x[10] = x[40] = NA;
    auto dset = namedDataset({x}, {"x"});
    std::string out;
    VozazovStat_DIZO_describe::print_var_smpl(1, *dset, out);
    VozazovStat_DIZO_describe::print_smpl(*dset, 0, out);
    dset->t1 = 5;
    VozazovStat_DIZO_describe::print_var_smpl(1, *dset, out);
    dset->structure = STACKED_TIME_SERIES;
    VozazovStat_DIZO_describe::print_smpl(*dset, 60, out);
    EXPECT_EQ(out,
              "Full data range: 1 - 50 (n = 47)\n"
              "Full data range: 1 - 50 (n = 50)\n\n"
              "Current sample:  6 - 50 (n = 43)\n"
              "=Full data set: 60 observations\nCurrent sample: 6:1 - 50:1 (n = 45)\n\n");
}

}  // namespace
}  // namespace norvatek
