// Correlograms, cross-correlograms, the spectral density and the GPH test against R
// (tests/fixtures/econometrics/correlogram_reference.R and its output), plus the refusals and golden texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <fmt/format.h>

#include "DescribeFixtures.h"
#include "Golden.h"
#include "ReferenceFiles.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

using testing::readTaggedValues;

// The static local reads the reference file on first use and keeps it until the program ends, so
// tests can hold references into it without copying.
const auto& reference() {
    static const auto R = readTaggedValues("correlogram_reference.txt");
    return R;
}

// The structure has to be set by hand on the dataset that namedDataset returns, because the
// functions tested here work on time series. The caller owns the result, and a temporary one lives
// until the end of the full expression that uses it.
std::unique_ptr<VozazovStat_DIZO_dataset> series(const std::vector<std::vector<double>>& cols,
                                                 const std::vector<std::string>& names) {
    auto d = testing::namedDataset(cols, names);
    d->structure = TIME_SERIES;
    return d;
}

// The density as the sum over lags, straight from its definition: s^2 / (2 pi) (1 + 2 sum_k w_k c_k cos(w_j k)).
std::vector<double> directDensity(const std::vector<double>& x, std::int64_t L, bool bartlett) {
    const auto T = static_cast<std::int64_t>(x.size());
    double mean = 0, s2 = 0;
    for (double v : x) mean += v / static_cast<double>(T);
    // The divisor is T here and in the autocorrelations below, not T - 1 or T - k. R's acf uses
    // the same one, so the two can be compared directly.
    for (double v : x) s2 += (v - mean) * (v - mean) / static_cast<double>(T);
    // c[0] stays 0 and is not read: lag 0 enters the density as the 1 that s starts from.
    std::vector<double> c(static_cast<std::size_t>(L + 1), 0.0);
    for (std::int64_t k = 1; k <= L; ++k)
        for (std::int64_t t = 0; t + k < T; ++t)
            c[static_cast<std::size_t>(k)] += (x[static_cast<std::size_t>(t + k)] - mean) *
                                              (x[static_cast<std::size_t>(t)] - mean) / s2 / static_cast<double>(T);
    // Index j stands for the frequency 2 pi j / T. Slot 0 is kept as an unused 0 so that the
    // indices match those of pergm_compute_density.
    std::vector<double> dens(static_cast<std::size_t>(T / 2 + 1), 0.0);
    for (std::int64_t j = 1; j <= T / 2; ++j) {
        const double w = 2 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(T);
        double s = 1;
        // The Bartlett weight falls linearly and does not reach 0 within the window: for L = 5 it
        // is 5/6 at lag 1 and 1/6 at lag 5. Without the window each lag has weight 1.
        for (std::int64_t k = 1; k <= L; ++k)
            s += 2 * (bartlett ? 1 - static_cast<double>(k) / static_cast<double>(L + 1) : 1.0) *
                 c[static_cast<std::size_t>(k)] * std::cos(w * static_cast<double>(k));
        dens[static_cast<std::size_t>(j)] = s2 / (2 * std::numbers::pi) * s;
    }
    return dens;
}

TEST(DescribeCorrelogram, AcfPacfAndLjungBoxMatchR) {
    const auto& R = reference();
    // Only the first pair spells out its type; the second brace is converted to it.
    for (const auto& [tag, order] : {std::pair<std::string, std::int64_t>{"lakehuron", 12}, {"lh", 10}}) {
        const auto& x = R.at(tag + " data");
        auto d = series({x}, {tag});
        VozazovStat_DIZO_describe desc;
        std::int64_t err = 0;
        // Row k holds lag k + 1, with the autocorrelation in column 0 and the partial one in
        // column 1. Lag 0 has no row.
        auto m = desc.acf_vec(d->series(1), order, d.get(), d->n, &err);
        ASSERT_TRUE(m) << tag << " " << err;
        for (std::int64_t k = 0; k < order; ++k) {
            EXPECT_NEAR(m->get(static_cast<long>(k), 0), R.at(tag + " acf")[static_cast<std::size_t>(k)], 1e-12) << tag;
            EXPECT_NEAR(m->get(static_cast<long>(k), 1), R.at(tag + " pacf")[static_cast<std::size_t>(k)], 1e-12) << tag;
        }
        const double Q = desc.ljung_box(order, 0, d->n - 1, d->series(1), &err);
        EXPECT_NEAR(Q, R.at(tag + " q")[0], 1e-12 * Q) << tag;
        // Two estimated parameters: the last p-value has order - 2 degrees of freedom; the test is recorded.
        EngineContext context;
        // Built on a context of its own, the object leaves its test result there, where the checks
        // below read it without parsing any text.
        VozazovStat_DIZO_describe rep(context);
        // The 2 lowers the degrees of freedom from 12 to 10 for lakehuron and from 10 to 8 for lh.
        // It changes the p-value but not Q, so Q is compared with the same reference as above.
        ASSERT_EQ(rep.corrgram(1, order, 2, *d, 0x10000), 0);
        EXPECT_NEAR(context.lastTest.test, R.at(tag + " q")[0], 1e-10 * Q);
        EXPECT_NEAR(context.lastTest.pval, R.at(tag + " p2")[0], 1e-12) << tag;
        EXPECT_EQ(context.lastTest.descrip, "Ljung-Box");
    }
}

TEST(DescribeCorrelogram, DefaultOrdersTableAndScript) {
    // The rows agree with T / 5 in whole numbers: 40 gives 8, and 4 gives 0. An order of 0 leaves
    // no lag to show, and corrgram refuses four values with error 47 in the next test.
    const struct {
        std::int64_t T, order;
    } orders[] = {{4, 0}, {40, 8}, {50, 10}, {100, 20}};
    for (const auto& o : orders) EXPECT_EQ(VozazovStat_DIZO_describe::auto_acf_order(o.T), o.order) << o.T;

    const auto& h = reference().at("lh data");
    auto d = series({h}, {"lh"});
    VozazovStat_DIZO_describe desc;
    // nparam 2: p-values from lag 3; the plot script has the PACF panel and a symmetric y range.
    ASSERT_EQ(desc.corrgram(1, 10, 2, *d, 0x1 | 0x40), 0);
    testing::expectGolden("describe_corrgram_lh.txt", *desc.outputResults);
    const std::string& out = *desc.outputResults;
    // Rows after the first begin with a blank; the p-values start at lag 3.
    EXPECT_NE(out.find("\n    1 "), std::string::npos);
    EXPECT_NE(out.find("\n     2 "), std::string::npos);
    // The first bracket after the start of row 2 is also the first one after the start of row 3,
    // so row 2 has none and therefore no p-value.
    EXPECT_EQ(out.find("[", out.find("\n     2 ")), out.find("[", out.find("\n     3 ")));
    EXPECT_NE(out.find("set multiplot"), std::string::npos);
    EXPECT_NE(out.find("set yrange [-1.00:1.00]"), std::string::npos);
    // A text plot alone, or nothing at all.
    desc.outputResults->clear();
    // The text buffer is cleared before each call, since the searches for missing text would
    // otherwise hit the plot script of the call before.
    ASSERT_EQ(desc.corrgram(1, 10, 0, *d, 0x1), 0);
    EXPECT_NE(desc.outputResults->find("Correlogram"), std::string::npos);
    EXPECT_EQ(desc.outputResults->find("set "), std::string::npos);
    desc.outputResults->clear();
    ASSERT_EQ(desc.corrgram(1, 10, 0, *d, 0x10000), 0);
    EXPECT_EQ(desc.outputResults->find("set "), std::string::npos);
    EXPECT_EQ(desc.outputResults->find("Correlogram"), std::string::npos);
}

TEST(DescribeCorrelogram, BadInput) {
    std::vector<double> x(20);
    for (int t = 0; t < 20; ++t) x[static_cast<std::size_t>(t)] = std::sin(t * 1.3) + 0.1 * t;
    // The copies are taken before any value is changed, so each variant differs from x only in the
    // entries set below.
    auto trimmed = x, inner = x, innerNaN = x, innerInf = x, endsNaN = x;
    // Missing values at the ends are cut off and leave 18 observations, while a gap inside the
    // series cannot be closed without shifting the lags and is refused with 35.
    trimmed[0] = trimmed[19] = NA;
    inner[9] = NA;
    // A value that is no number is missing as NA is: never a "nan" row or a p-value of NA's 309 digits.
    innerNaN[9] = std::nan("");
    innerInf[4] = INFINITY;
    endsNaN[0] = endsNaN[19] = std::nan("");
    const struct {
        std::vector<double> x;
        std::int64_t order;
        std::int64_t err;
        // A null text means that the output of a successful call is not compared; an empty string
        // demands that a refusal prints nothing.
        const char* text;
    } cases[] = {
        {trimmed, 3, 0, nullptr},
        {inner, 3, 35, ""},
        {innerNaN, 3, 35, ""},
        {innerInf, 3, 35, ""},
        {endsNaN, 3, 0, nullptr},
        {{1, 2, 4}, 1, 47, ""},
        {{1, 2, 4, 3}, 0, 47, ""},
        {std::vector<double>(10, 2.5), 3, 2, "x is a constant"},
        {x, -1, 2, "Invalid lag order -1"},
    };
    for (const auto& c : cases) {
        auto d = series({c.x}, {"x"});
        VozazovStat_DIZO_describe desc;
        EXPECT_EQ(desc.corrgram(1, c.order, 0, *d, 0x10000), c.err) << c.x.size() << " " << c.order;
        if (c.text) {
            EXPECT_EQ(*desc.outputResults, c.text);
        }
        EXPECT_EQ(desc.outputResults->find("nan"), std::string::npos) << *desc.outputResults;
    }
    // The trimmed series with NaN ends is the series with NA ends, row for row.
    VozazovStat_DIZO_describe withNA, withNaN;
    withNA.corrgram(1, 3, 0, *series({trimmed}, {"x"}), 0x10000);
    withNaN.corrgram(1, 3, 0, *series({endsNaN}, {"x"}), 0x10000);
    EXPECT_EQ(*withNaN.outputResults, *withNA.outputResults);
}

TEST(DescribeCrossCorrelogram, MatchesRAndRefuses) {
    const auto& R = reference();
    auto d = series({R.at("mdeaths data"), R.at("fdeaths data")}, {"mdeaths", "fdeaths"});
    VozazovStat_DIZO_describe desc;
    std::int64_t err = 0;
    auto m = desc.xcf_vec(d->series(1), d->series(2), 12, d.get(), d->n, &err);
    ASSERT_TRUE(m) << err;
    const auto& want = R.at("deaths ccf");
    // Order 12 covers the lags -12 to 12, which is 2 * 12 + 1 = 25 rows with lag 0 in the middle.
    ASSERT_EQ(want.size(), 25u);
    for (std::size_t i = 0; i < 25; ++i) EXPECT_NEAR(m->get(static_cast<long>(i), 0), want[i], 1e-12) << i;

    // Orders: 0 at T 100 gives lags -10..10, 60 is cut to 49; T 4 is too short.
    std::vector<double> a(100), b(100), c(100, 3.0);
    for (int t = 0; t < 100; ++t) {
        a[static_cast<std::size_t>(t)] = std::sin(0.3 * t) + 0.01 * t;
        b[static_cast<std::size_t>(t)] = std::cos(0.7 * t);
    }
    auto ab = series({a, b, c}, {"a", "b", "c"});
    const struct {
        std::int64_t order, first;
    } orders[] = {{0, -10}, {60, -49}};
    for (const auto& o : orders) {
        desc.outputResults->clear();
        ASSERT_EQ(desc.xcorrgram({1, 2}, o.order, *ab, 0x10000), 0);
        // Lags are printed right-aligned in five columns at the start of a line. Finding the first
        // lag and its mirror image but not the one before the first pins the range: for order 60
        // there are rows for -49 and 49 and none for -50.
        EXPECT_NE(desc.outputResults->find(fmt::format("\n{:5}", o.first)), std::string::npos) << o.order;
        EXPECT_NE(desc.outputResults->find(fmt::format("\n{:5}", -o.first)), std::string::npos) << o.order;
        EXPECT_EQ(desc.outputResults->find(fmt::format("\n{:5}", o.first - 1)), std::string::npos) << o.order;
    }
    desc.outputResults->clear();
    EXPECT_EQ(desc.xcorrgram({1, 3}, 0, *ab, 0), 2);
    EXPECT_EQ(*desc.outputResults, "c is a constant");
    desc.outputResults->clear();
    // A cross-correlogram needs exactly two series. One or three are refused with 2 and without a
    // message, unlike the constant series above.
    for (const RozivList& l : {RozivList{1}, RozivList{1, 2, 3}}) EXPECT_EQ(desc.xcorrgram(l, 0, *ab, 0), 2);
    EXPECT_TRUE(desc.outputResults->empty());
    auto four = series({{1, 2, 4, 3}, {2, 1, 3, 5}}, {"u", "v"});
    EXPECT_EQ(desc.xcorrgram({1, 2}, 0, *four, 0), 47);
    // No negative correlation: the y range starts at -0.1 and one band line.
    std::vector<double> up(30), up2(30);
    // Both series are the same t * t, so the correlation at lag 0 is 1, the highest value the plot
    // has to hold.
    for (int t = 0; t < 30; ++t) up[static_cast<std::size_t>(t)] = up2[static_cast<std::size_t>(t)] = t * t;
    auto pos = series({up, up2}, {"p", "q"});
    desc.outputResults->clear();
    ASSERT_EQ(desc.xcorrgram({1, 2}, 2, *pos, 0), 0);
    EXPECT_NE(desc.outputResults->find("set yrange [-0.1:1.1]"), std::string::npos) << *desc.outputResults;
    EXPECT_EQ(desc.outputResults->find("notitle lt 2"), std::string::npos);
}

TEST(DescribeSpectrum, DensitiesMatchRAndTheDirectSum) {
    const auto& R = reference();
    const auto& x = R.at("lakehuron data");
    const auto T = static_cast<std::int64_t>(x.size());
    VozazovStat_DIZO_describe desc;
    std::int64_t err = 0;
    const auto raw = desc.pergm_compute_density(x, 0, T - 1, T - 1, false, &err);
    const auto& spec = R.at("lakehuron spec");
    // The density has the extra slot 0, which R's periodogram lacks; hence raw[j] is compared with
    // spec[j - 1].
    ASSERT_EQ(raw.size(), spec.size() + 1);
    // The tolerance is tied to the largest ordinate. Small ordinates come out of sums whose terms
    // are far larger, so their rounding error follows the size of the series and not their own.
    const double top = *std::max_element(spec.begin(), spec.end());
    for (std::size_t j = 1; j < raw.size(); ++j) EXPECT_NEAR(raw[j], spec[j - 1], 1e-12 * top) << j;
    // Bartlett over R's autocovariances (divisor T), and the transforms against the direct sums.
    const auto& acov = R.at("lakehuron acov");
    // The windows run from short to the longest possible: lakehuron has 98 values, so 97 is T - 1
    // and uses each lag there is.
    for (std::int64_t L : {5, 20, 60, 97}) {
        const auto fast = desc.pergm_compute_density(x, 0, T - 1, L, true, &err);
        const auto direct = directDensity(x, L, true);
        for (std::int64_t j = 1; j <= T / 2; ++j) {
            const double w = 2 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(T);
            // acov holds autocovariances, so the sum starts from acov[0], the variance, and needs
            // no factor s2. directDensity works with autocorrelations and multiplies by s2 at the
            // end. The result is thus checked along two separate ways.
            double s = acov[0];
            for (std::int64_t k = 1; k <= L; ++k)
                s += 2 * (1 - static_cast<double>(k) / static_cast<double>(L + 1)) * acov[static_cast<std::size_t>(k)] *
                     std::cos(w * static_cast<double>(k));
            EXPECT_NEAR(fast[static_cast<std::size_t>(j)], s / (2 * std::numbers::pi), 1e-12 * top) << L << " " << j;
            EXPECT_NEAR(fast[static_cast<std::size_t>(j)], direct[static_cast<std::size_t>(j)], 1e-12 * top) << L;
        }
    }
    // The same comparison without a window: with all T - 1 lags at full weight the sum is the raw
    // periodogram.
    const auto direct = directDensity(x, T - 1, false);
    for (std::int64_t j = 1; j <= T / 2; ++j)
        EXPECT_NEAR(raw[static_cast<std::size_t>(j)], direct[static_cast<std::size_t>(j)], 1e-12 * top) << j;
}

// The density column prints as C's "%#.5g" does: 25565 is "25565.", not "25565.0".
TEST(DescribeSpectrum, DensityColumnKeepsTheTrailingPoint) {
    VozazovStat_DIZO_describe desc;
    // With T = 4 row j has the frequency 2 pi j / 4 and the period 4 / j: 1.57080 and 4.00, then
    // 3.14159 and 2.00. The leading 0.0 fills slot 0 and is not a row of the table.
    desc.pergm_print("x", {0.0, 25565.0, 0.5}, 4, 0, 0);
    EXPECT_NE(desc.outputResults->find(" 1.57080       1            4.00          25565.\n"), std::string::npos)
        << *desc.outputResults;
    EXPECT_NE(desc.outputResults->find(" 3.14159       2            2.00         0.50000\n"), std::string::npos);
}

TEST(DescribeSpectrum, TablesWindowsAndGph) {
    std::vector<double> x(100);
    for (int t = 0; t < 100; ++t) x[static_cast<std::size_t>(t)] = std::sin(0.4 * t) + 0.3 * std::cos(2.1 * t) + 0.01 * t;
    auto d = series({x}, {"x"});
    VozazovStat_DIZO_describe desc;
    EXPECT_EQ(VozazovStat_DIZO_describe::auto_spectrum_order(100, 0x4000), 20);
    // Order 0 asks for the automatic window, so the length printed is the 20 that
    // auto_spectrum_order gives for 100 values.
    ASSERT_EQ(desc.periodogram(1, 0, *d, 0x4000), 0);
    EXPECT_NE(desc.outputResults->find("Using Bartlett lag window, length 20\n"), std::string::npos);
    desc.outputResults->clear();
    // A window longer than half the series is cut: 500 becomes 100 / 2 = 50.
    ASSERT_EQ(desc.periodogram(1, 500, *d, 0x4000), 0);
    EXPECT_NE(desc.outputResults->find("Using Bartlett lag window, length 50\n"), std::string::npos);

    // 11 observations are too few, 12 give six rows; the log and degrees tables.
    auto eleven = series({std::vector<double>(x.begin(), x.begin() + 11)}, {"x"});
    EXPECT_EQ(desc.periodogram(1, 0, *eleven, 0), 47);
    auto twelve = series({std::vector<double>(x.begin(), x.begin() + 12)}, {"x"});
    desc.outputResults->clear();
    // The buffer is not cleared between these two calls, so the golden file holds both tables one
    // after the other and their order matters.
    ASSERT_EQ(desc.periodogram(1, 0, *twelve, 0x800), 0);
    ASSERT_EQ(desc.periodogram(1, 0, *twelve, 0x8), 0);
    testing::expectGolden("describe_periodogram_12.txt", *desc.outputResults);

    // GPH at T 100: m 14, t(12); d and se = R's log-periodogram regression on the same density.
    const auto& R = reference();
    auto g = series({R.at("gph data")}, {"g"});
    EngineContext context;
    VozazovStat_DIZO_describe gph(context);
    ASSERT_EQ(gph.fractint(1, 0, *g, 0x40), 0);
    EXPECT_NE(gph.outputResults->find("GPH test (m = 14)"), std::string::npos) << *gph.outputResults;
    // The regression on 14 frequencies estimates an intercept and a slope, which leaves 14 - 2 =
    // 12 degrees of freedom.
    EXPECT_NE(gph.outputResults->find("t(12) = "), std::string::npos);
    EXPECT_EQ(context.lastTest.descrip, "fractional integration");
    std::int64_t err = 0;
    // The same raw density that the test is based on: all 100 values, lags up to 99, no window.
    // Passing it to fract_int_GPH with T = 100 and m = 14 gives the estimate and its standard
    // error unrounded, which the printed text could not.
    const auto dens = gph.pergm_compute_density(R.at("gph data"), 0, 99, 99, false, &err);
    double dd = 0, se = 0;
    ASSERT_EQ(VozazovStat_DIZO_describe::fract_int_GPH(100, 14, dens, &dd, &se), 0);
    EXPECT_NEAR(dd, R.at("gph d")[0], 1e-10);
    EXPECT_NEAR(se, R.at("gph se")[0], 1e-10);
    // The recorded statistic is the t ratio for d = 0, the estimate over its standard error.
    EXPECT_NEAR(context.lastTest.test, dd / se, 1e-12);
    // Both GPH flags clash; the fractional option alone prints the heading only.
    EXPECT_EQ(gph.fractint(1, 0, *g, 0x1 | 0x40), 40);
    gph.outputResults->clear();
    ASSERT_EQ(gph.fractint(1, 0, *g, 0), 0);
    EXPECT_EQ(*gph.outputResults, "\ng, T = 100\n\n");
}

}  // namespace
}  // namespace norvatek
