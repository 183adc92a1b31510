// Tests of equal means and variances against R, and the Gini coefficient with its Lorenz curve.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"

namespace norvatek {
namespace {

// Checks the two-sample tests and the Gini code by running them on tiny samples and comparing
// return codes, recorded results and printed text with known values. Each test builds its data
// through this helper, which puts the samples in series 1 and 2, the numbers the calls then use;
// the length comes from the first sample, so both must be equally long. The describe object
// appends its report to one shared output string, which is cleared before a further call whose
// text is compared. The statistic and p-value are read back separately through its utils object,
// which holds the latest result.
std::unique_ptr<VozazovStat_DIZO_dataset> two(const std::vector<double>& a, const std::vector<double>& b) {
    auto d = create_new_dataset(3, static_cast<std::int64_t>(a.size()), 0);
    d->Z[1] = a;
    d->Z[2] = b;
    series_set_name(*d, 1, "A");
    series_set_name(*d, 2, "B");
    return d;
}

TEST(DescribeTwoSample, MeansAndVariancesMatchR) {
    // The second sample is twice the first, so the means are 3 and 6 and the variances 2.5 and 10.
    // With equal sizes the pooled and the separate-variance standard errors coincide, sqrt(2.5/5 +
    // 10/5) = 1.58114, so one set of numbers serves both options.
    auto dset = two({1, 2, 3, 4, 5}, {2, 4, 6, 8, 10});
    VozazovStat_DIZO_describe d;
    std::string text;
    // R: t.test(A, B, var.equal = TRUE): t -1.8973665961010275, p 0.094349772842437563.
    for (std::int32_t opt : {0, 0x4000}) {
        d.outputResults->clear();
        EXPECT_EQ(d.means_test({1, 2}, *dset, opt), 0);
        EXPECT_NEAR(d.utils->get_last_test_statistic(&text), -1.8973665961010275, 1e-13);
        EXPECT_NEAR(d.utils->get_last_pvalue(&text), 0.094349772842437563, 1e-12);
        EXPECT_EQ(*d.outputResults,
                  std::string("\nEquality of means test assuming ") + (opt ? "unequal" : "equal") +
                      " variances)\n\n"
                      "   A: Number of observations = 5\n"
                      "   B: Number of observations = 5\n"
                      "   Difference between sample means = 3 - 6 = -3\n"
                      "   Null hypothesis: The two population means are the same.\n"
                      "   Estimated standard error = 1.58114\n"
                      "   Test statistic: t(8) = -1.89737\n"
                      "   p-value (two-tailed) = 0.0943498\n\n");
    }
    // R: var.test(B, A): F 4, p 0.20800000000000018 (two-sided).
    d.outputResults->clear();
    // The larger variance goes on top although B is listed second: 10 / 2.5 = 4. The upper tail of
    // F(4,4) beyond 4 is 0.104, doubled to 0.208 for the two-sided p-value.
    EXPECT_EQ(d.vars_test({1, 2}, *dset), 0);
    EXPECT_NEAR(d.utils->get_last_pvalue(&text), 0.20800000000000018, 1e-12);
    EXPECT_EQ(*d.outputResults,
              "\nEquality of variances test\n\n"
              "   A: Number of observations = 5\n"
              "   B: Number of observations = 5\n"
              "   Ratio of sample variances = 4\n"
              "   Null hypothesis: The two population variances are equal\n"
              "   Test statistic: F(4,4) = 4\n"
              "   p-value (two-tailed) = 0.208\n\n"
              "   The difference is not statistically significant.\n\n");

    // Refused input: a list with one series, a first sample with no valid value, and one with a
    // single value. The text is compared whole, so a refusal must print its message alone, without
    // the report heading.
    struct Case {
        std::vector<double> a, b;
        RozivList list;
        std::int64_t code;
        const char* text;
    } cases[] = {
        {{1, 2}, {3, 4}, {1}, 16, ""},
        {{NA, NA}, {3, 4}, {1, 2}, 1, "Sample range has no valid observations."},
        {{1, NA}, {3, 4}, {1, 2}, 1, "Sample range has only one observation."},
    };
    for (const auto& c : cases) {
        auto ds = two(c.a, c.b);
        d.outputResults->clear();
        EXPECT_EQ(d.means_test(c.list, *ds, 0), c.code);
        EXPECT_EQ(*d.outputResults, c.text);
    }
}

// Two constant samples leave both statistics 0/0 (or a difference over a standard error of 0): NA with the
// reason, no earlier test's result standing for them, where the reports printed "-nan" and the engine's
// missing-value constant as the p-value (R: var.test gives F NaN, t.test "data are essentially constant").
// One constant sample has an infinite variance ratio, p-value 0 (R: var.test(x, y) F 0, p 0).
TEST(DescribeTwoSample, ConstantSamplesGiveNAWithTheReason) {
    auto dset = two({5, 5, 5, 5}, {2, 2, 2, 2});
    VozazovStat_DIZO_describe d;
    std::string text;
    for (std::int32_t opt : {0, 0x4000}) {
        d.outputResults->clear();
        // Plants a result with p-value 0.25, so that a test which returned without recording its
        // own would be caught by the NA check below.
        d.utils->record_test_result(7.0, 0.25, "earlier");
        // The call reports failure, yet the full report is still expected, with NA in place of the
        // statistic and p-value.
        EXPECT_EQ(d.means_test({1, 2}, *dset, opt), E_FAILED);
        EXPECT_EQ(*d.outputResults,
                  std::string("\nEquality of means test assuming ") + (opt ? "unequal" : "equal") +
                      " variances)\n\n"
                      "   A: Number of observations = 4\n"
                      "   B: Number of observations = 4\n"
                      "   Difference between sample means = 5 - 2 = 3\n"
                      "   Null hypothesis: The two population means are the same.\n"
                      "   Estimated standard error = 0\n"
                      "   Test statistic: t(6) = NA (both samples are constant)\n"
                      "   p-value (two-tailed) = NA\n\n");
        // Comparing with == works because NA is an ordinary value equal to itself; a NaN would
        // fail here.
        EXPECT_EQ(d.utils->get_last_pvalue(&text), NA);
    }
    d.outputResults->clear();
    EXPECT_EQ(d.vars_test({1, 2}, *dset), E_FAILED);
    EXPECT_EQ(*d.outputResults,
              "\nEquality of variances test\n\n"
              "   A: Number of observations = 4\n"
              "   B: Number of observations = 4\n"
              "   Ratio of sample variances = NA (both samples are constant)\n"
              "   Null hypothesis: The two population variances are equal\n"
              "   Test statistic: F(3,3) = NA\n"
              "   p-value (two-tailed) = NA\n\n");
    EXPECT_EQ(d.utils->get_last_test_statistic(&text), NA);
    EXPECT_EQ(d.utils->get_last_pvalue(&text), NA);

    // The variances are 0 and 5/3, so only one of them is zero and the test still succeeds.
    auto one = two({5, 5, 5, 5}, {1, 2, 3, 4});
    d.outputResults->clear();
    EXPECT_EQ(d.vars_test({1, 2}, *one), E_OK);
    EXPECT_NE(d.outputResults->find("   p-value (two-tailed) = 0\n\n"), std::string::npos)
        << *d.outputResults;
    EXPECT_EQ(d.utils->get_last_pvalue(&text), 0.0);
}

TEST(DescribeGini, CoefficientCurveAndErrors) {
    // For 1, 2, 3, 4 the rank-weighted sum is 30 and the total 10, so the coefficient is 2 * 30 /
    // (4 * 10) - 5/4 = 0.25, and the population estimate scales it by 4/3. The curve's heights are
    // the running shares 1/10, 3/10, 6/10 and 1; the second block of points is the diagonal of
    // perfect equality.
    auto dset = two({1, 2, 3, 4}, {1, -2, 3, 4});
    VozazovStat_DIZO_describe d;
    EXPECT_EQ(d.gini(1, *dset, 0), 0);
    EXPECT_EQ(*d.outputResults,
              "A\nNumber of observations = 4\n\nSample Gini coefficient = 0.25\n"
              "Estimate of population value = 0.333333\n"
              "set title 'A'\nplot \\\n '-' using 1:2 title 'A' w lines, \\\n'-' using 1:2 notitle w lines\n"
              " Lorenz curve0.25 0.1\n0.5 0.3\n0.75 0.6\n1 1\ne\n0.25 0.25\n0.5 0.5\n0.75 0.75\n1 1\ne\n");
    d.outputResults->clear();
    // One negative value is enough to refuse the whole series, with the message as the only
    // output.
    EXPECT_EQ(d.gini(2, *dset, 0), 2);
    EXPECT_EQ(*d.outputResults, "illegal negative value");

    // One of five holds everything, which gives the largest value possible for that size, (5 - 1)
    // / 5 = 0.8. The nonzero value sits in the middle, so the result can't depend on the input
    // being sorted.
    EXPECT_DOUBLE_EQ(d.dizo_gini(0, 4, std::vector<double>{0, 0, 7, 0, 0}), 0.8);
    EXPECT_DOUBLE_EQ(d.dizo_gini(0, 2, std::vector<double>{3, 3, 3}), 0.0);
    // A total of zero leaves the shares undefined, hence NA rather than 0.
    EXPECT_EQ(d.dizo_gini(0, 1, std::vector<double>{0, 0}), NA);

    // One value: no population estimate; a missing value warns.
    auto one = two({5, NA}, {1, 1});
    d.outputResults->clear();
    // The missing value is dropped, leaving n = 1, where the factor n / (n - 1) has no value; the
    // call still succeeds.
    EXPECT_EQ(d.gini(1, *one, 0), 0);
    EXPECT_NE(d.outputResults->find("Warning: there were missing values\n"), std::string::npos);
    EXPECT_NE(d.outputResults->find("Estimate of population value = NA\n"), std::string::npos);

    // 8,000 values: every 8th point.
    std::vector<double> big(8000, 1.0);
    std::vector<double> lz;
    std::int64_t err = 0;
    // The range bounds are inclusive, so 0 to 7999 covers all 8,000 values; the curve is returned
    // in lz for the graph call.
    d.gini_coeff(big, 0, 7999, &lz, &err);
    d.outputResults->clear();
    d.lorenz_graph("x", lz);
    // Equal values put the curve on the diagonal, so both columns match. The first point is 1/8000
    // = 0.000125 and the next 9/8000 = 0.001125, which shows the step of eight.
    EXPECT_NE(d.outputResults->find("lines\n Lorenz curve0.000125 0.000125\n0.001125 0.001125\n"), std::string::npos);
}

}  // namespace
}  // namespace norvatek
