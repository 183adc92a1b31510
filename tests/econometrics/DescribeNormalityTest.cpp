// Normality tests against R's shapiro.test, statsmodels' Lilliefors D and scipy's Jarque-Bera
// (tests/fixtures/econometrics/normality_reference.R).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DescribeFixtures.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

// exp(sin(1.7 i)) lies between 1/e and e, and the trend i / n adds at most 1, so the values are
// positive and skewed to the right. Because the trend is divided by n, samples of different sizes
// are not prefixes of each other, and each n needs its own reference figures.
std::vector<double> sample(int n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) x[static_cast<std::size_t>(i - 1)] = std::exp(std::sin(1.7 * i)) + double(i) / n;
    return x;
}

TEST(DescribeNormality, ShapiroWilkMatchesR) {
    // R's algorithm has an exact p-value at n = 3 and changes its approximation between 11 and 12,
    // so the sizes sit on both sides of these switches; 5000 is the largest sample that
    // shapiro.test accepts.
    struct Case {
        int n;
        double W, p;
    } cases[] = {
        {3, 0.77063292657184312, 0.046164209917238359},    {4, 0.83752872592925875, 0.18829423254777253},
        {11, 0.93478517229624503, 0.46125893371300236},    {12, 0.94458104646953633, 0.55958546073436577},
        {20, 0.92643844181875101, 0.13185019250182164},    {5000, 0.94219606826866398, 1.9593990313191658e-40},
    };
    VozazovStat_DIZO_describe d;
    for (const auto& c : cases) {
        const auto x = sample(c.n);
        double W = 0, p = 0;
        // The range is given by its first and last index, both included, hence c.n - 1.
        ASSERT_EQ(d.shapiro_wilk(x, 0, c.n - 1, &W, &p), 0) << c.n;
        EXPECT_NEAR(W, c.W, 1e-6) << c.n;
        // The tolerance is relative plus 1e-6. At n = 5000 the added 1e-6 would swamp a p-value
        // near 2e-40, so it is dropped there and the floor of 1e-34 leaves 1e-40, about half the
        // expected value.
        EXPECT_NEAR(p, c.p, 1e-6 * std::max(1e-34, c.p) + (c.n == 5000 ? 0 : 1e-6)) << c.n;
    }
    double W = 0, p = 0;
    EXPECT_EQ(d.shapiro_wilk(std::vector<double>{4, 4, 4, 4}, 0, 3, &W, &p), 1);
    EXPECT_EQ(*d.outputResults, "sw_w: range is too small\n");
    // W was 0 before the call: a refusal overwrites it with NA, so a caller cannot take the old
    // number for a statistic.
    EXPECT_EQ(W, NA);
    // An NA inside the range is refused with 2 and not skipped; the caller has to pass values
    // without gaps.
    EXPECT_EQ(d.shapiro_wilk(std::vector<double>{1, NA, 2}, 0, 2, &W, &p), 2);
}

TEST(DescribeNormality, LillieforsAndJarqueBera) {
    const auto x = sample(50);
    double L = 0, p = 0;
    EXPECT_EQ(VozazovStat_DIZO_describe::lilliefors_test(x, 0, 49, &L, &p), 0);
    EXPECT_NEAR(L, 0.1187874299943692, 1e-12);
    // Indices 0 to 3 are four observations, too few for this test. That is code 2, whereas a
    // series without spread gives code 1.
    EXPECT_EQ(VozazovStat_DIZO_describe::lilliefors_test(x, 0, 3, &L, &p), 2);
    // Two decimals, halves up.
    struct Round {
        double in, out;
    } rounds[] = {{0.0449, 0.04}, {0.045, 0.05}, {0.12, 0.12}};
    for (const auto& r : rounds) EXPECT_DOUBLE_EQ(VozazovStat_DIZO_describe::round2(r.in), r.out) << r.in;

    VozazovStat_DIZO_describe d;
    double jb = NA;
    // The option picks the statistic written to the fourth argument: 0x200 gives Jarque-Bera, and
    // 0x8 below asks for Doornik-Hansen, which refuses three equal values with code 1.
    EXPECT_EQ(d.skew_kurt_test(x, 0, 49, &jb, &p, 0x200), 0);
    EXPECT_NEAR(jb, 3.430747841527054, 1e-12);
    EXPECT_NEAR(p, 0.17989644112065814, 1e-12);
    double dh = NA;
    EXPECT_EQ(d.skew_kurt_test(std::vector<double>{2, 2, 2}, 0, 2, &dh, &p, 0x8), 1);
}

TEST(DescribeNormality, DispatcherOrderRecordAndErrors) {
    auto dset = testing::namedDataset({sample(50)}, {"x"});
    VozazovStat_DIZO_describe d;
    EXPECT_EQ(d.dizo_normality_test("x", *dset, 0x1), 0);
    const std::string& out = *d.outputResults;
    // find returns npos, the largest size_t, for text that is not there. The rising chain dh < sw
    // < li < jb together with jb != npos therefore proves both that the four lines are present and
    // that they come in this order.
    const auto h = out.find("Test for normality of x:\n\n"), dh = out.find(" Doornik-Hansen test = "),
               sw = out.find(" Shapiro-Wilk W = "), li = out.find(" Lilliefors test = "),
               jb = out.find(" Jarque-Bera test = 3.43075, with p-value 0.179896\n\n");
    EXPECT_EQ(h, 0u);
    EXPECT_LT(dh, sw);
    EXPECT_LT(sw, li);
    EXPECT_LT(li, jb);
    EXPECT_NE(jb, std::string::npos);
    EXPECT_NE(out.find("with p-value ~= "), std::string::npos);
    // The Doornik-Hansen pair is the one recorded.
    double S = 0, K = 0;
    std::int64_t n = 0;
    VozazovStat_DIZO_describe::series_get_moments(0, 49, dset->series(1), &S, &K, &n);
    std::string text;
    // Jarque-Bera is printed last, yet the record must hold Doornik-Hansen. The expected value is
    // rebuilt from the skewness and kurtosis of the same 50 values, so the two agree to within a
    // few units in the last place.
    EXPECT_DOUBLE_EQ(d.utils->get_last_test_statistic(&text), VozazovStat_DIZO_describe::doornik_chisq(S, K, 50));

    d.outputResults->clear();
    // 0x400000 and 0x200 together are refused with 40, and an unknown series name with 15. Neither
    // prints, which is why one check of the empty text after both calls is enough.
    EXPECT_EQ(d.dizo_normality_test("x", *dset, 0x400000 | 0x200), 40);
    EXPECT_EQ(d.dizo_normality_test("nosuch", *dset, 0), 15);
    EXPECT_EQ(*d.outputResults, "");
}

TEST(DescribeNormality, NoSpreadOrAValueThatIsNoNumberGivesNAWithTheReason) {
    // A constant series: no test, each says why, and the last test reads NA (not an earlier test's result).
    {
        auto dset = testing::namedDataset({std::vector<double>(20, 3.5)}, {"x"});
        VozazovStat_DIZO_describe d;
        // Plants a result first: if the refused tests left the record alone, the reads below would
        // return 7 and 0.25 instead of NA.
        d.utils->record_test_result(7.0, 0.25, "earlier");
        EXPECT_NE(d.dizo_normality_test("x", *dset, 0x1), 0);
        const std::string& out = *d.outputResults;
        for (const char* line : {" Doornik-Hansen test = NA (the series has no spread)\n\n",
                                 " Shapiro-Wilk W = NA (the series has no spread)\n\n",
                                 " Lilliefors test = NA (the series has no spread)\n\n",
                                 " Jarque-Bera test = NA (the series has no spread)\n\n"})
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        // No line may carry a p-value, not even one printed as NA.
        EXPECT_EQ(out.find("p-value"), std::string::npos) << out;
        std::string text;
        EXPECT_EQ(d.utils->get_last_test_statistic(&text), NA);
        EXPECT_EQ(d.utils->get_last_pvalue(&text), NA);
        double L = 0, p = 0;
        EXPECT_EQ(VozazovStat_DIZO_describe::lilliefors_test(std::vector<double>(20, 3.5), 0, 19, &L, &p), 1);
        EXPECT_EQ(p, NA);
    }
    // One value that is no number (NaN, an infinity) is a missing value: the tests are those of the
    // series without it.
    for (const double bad : {std::nan(""), double(INFINITY)}) {
        auto x = sample(50);
        auto without = x;
        // The element at index 20 is removed from the copy before the same index is overwritten in
        // x, so both series share the other 49 values in the same order.
        without.erase(without.begin() + 20);
        x[20] = bad;
        VozazovStat_DIZO_describe d, reference;
        EXPECT_EQ(d.dizo_normality_test("x", *testing::namedDataset({x}, {"x"}), 0x1), 0) << bad;
        EXPECT_EQ(reference.dizo_normality_test("x", *testing::namedDataset({without}, {"x"}), 0x1), 0);
        // Comparing the whole text covers the statistics and p-values of the four tests at once;
        // they agree only if the bad value also drops out of the sample size.
        EXPECT_EQ(*d.outputResults, *reference.outputResults) << bad;
        EXPECT_EQ(d.outputResults->find("nan"), std::string::npos) << *d.outputResults;
    }
}

}  // namespace
}  // namespace norvatek

namespace norvatek {
namespace {

// The normality tests, the two-sample tests and the correlograms of two series read in units 10^k (both
// alike): every statistic and p-value is the unscaled one. Squares of values near 1e155 overflowed (the
// variance ratio and the correlogram NaN, Lilliefors' p 0.5) and those near 1e-162 vanished (two varying
// samples called constant); Shapiro-Wilk's absolute cut on the range called a series near 1e-160 one
// without spread.
TEST(DescribeScale, NormalityTwoSampleAndCorrelogramInAnyUnits) {
    const std::vector<double> a = sample(30);
    // cos(...) + 2 stays within 1 and 3, so b varies but has another mean and variance than a, and
    // the two-sample statistics are not trivially zero.
    std::vector<double> b(30);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::cos(0.9 * static_cast<double>(i)) + 2.0;
    const auto times = [](std::vector<double> v, double f) {
        for (double& e : v) e *= f;
        return v;
    };
    using Figures = std::function<std::vector<double>(double)>;
    // test 0 compares means with equal variances, 1 does so with unequal variances (0x4000), and 2
    // compares variances. The error code is returned as the first figure, so a refusal at one
    // scale shows up as a difference from the unscaled run.
    const auto twoSample = [&](double f, int test) {
        auto dset = testing::namedDataset({times(a, f), times(b, f)}, {"A", "B"});
        VozazovStat_DIZO_describe d;
        const EngineError code = test == 2 ? d.vars_test({1, 2}, *dset) : d.means_test({1, 2}, *dset, test ? 0x4000 : 0);
        std::string text;
        return std::vector<double>{static_cast<double>(code.code()), d.utils->get_last_test_statistic(&text),
                                   d.utils->get_last_pvalue(&text)};
    };
    const struct {
        const char* name;
        Figures figures;
    } rows[] = {
        {"Shapiro-Wilk",
         [&](double f) {
             VozazovStat_DIZO_describe d;
             double W = NA, p = NA;
             const auto code = d.shapiro_wilk(times(a, f), 0, 29, &W, &p);
             return std::vector<double>{static_cast<double>(code.code()), W, p};
         }},
        {"Lilliefors",
         [&](double f) {
             double L = NA, p = NA;
             const auto code = VozazovStat_DIZO_describe::lilliefors_test(times(a, f), 0, 29, &L, &p);
             return std::vector<double>{static_cast<double>(code.code()), L, p};
         }},
        {"means, equal variances", [&](double f) { return twoSample(f, 0); }},
        {"means, unequal variances", [&](double f) { return twoSample(f, 1); }},
        {"variances", [&](double f) { return twoSample(f, 2); }},
        {"autocorrelations and Ljung-Box",
         [&](double f) {
             auto dset = testing::namedDataset({times(a, f)}, {"A"});
             VozazovStat_DIZO_describe d;
             std::int64_t err = 0;
             std::vector<double> out;
             // Each of the 5 lags adds an autocorrelation and a partial one; with the Ljung-Box
             // value and the error code that makes 12 figures. A null matrix leaves only 2, which
             // the size check below catches.
             if (const auto m = d.acf_vec(dset->series(1), 5, dset.get(), dset->n, &err))
                 for (long k = 0; k < 5; ++k) out.insert(out.end(), {m->get(k, 0), m->get(k, 1)});
             out.push_back(d.ljung_box(5, 0, 29, dset->series(1), &err));
             out.push_back(static_cast<double>(err));
             return out;
         }},
        {"cross-correlations",
         [&](double f) {
             auto dset = testing::namedDataset({times(a, f), times(b, f)}, {"A", "B"});
             VozazovStat_DIZO_describe d;
             std::int64_t err = 0;
             std::vector<double> out;
             // Order 3 means lags -3 to 3, hence 7 rows, and 8 figures with the error code.
             if (const auto m = d.xcf_vec(dset->series(1), dset->series(2), 3, dset.get(), dset->n, &err))
                 for (long k = 0; k < 7; ++k) out.push_back(m->get(k, 0));
             out.push_back(static_cast<double>(err));
             return out;
         }},
    };
    for (const auto& row : rows) {
        const std::vector<double> base = row.figures(1.0);
        // The values of a reach about 3.7, so at 10^300 they still fit in a double although their
        // squares do not. At 10^308 the input itself would overflow and nothing could be compared.
        for (int k : {-300, -200, -170, -162, -100, -20, 20, 100, 155, 160, 200, 300}) {
            const std::vector<double> got = row.figures(std::pow(10.0, k));
            ASSERT_EQ(got.size(), base.size()) << row.name << " 10^" << k;
            // The absolute 1e-14 is needed for figures whose unscaled value is 0, such as the
            // error codes, where a purely relative tolerance would be 0.
            for (std::size_t i = 0; i < got.size(); ++i)
                EXPECT_NEAR(got[i], base[i], 1e-12 * std::fabs(base[i]) + 1e-14)
                    << row.name << " 10^" << k << " figure " << i;
        }
    }
}

}  // namespace
}  // namespace norvatek
