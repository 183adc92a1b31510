// Quantiles, moments and the Doornik-Hansen test against R and an independent numpy script.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "ReferenceData.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

using testing::kHp;
using testing::kMpg;
using testing::kQsec;

// airquality$Ozone with NA for R's missing values.
std::vector<double> ozone() {
    // A short name for NA keeps the table readable. 37 entries are missing, which leaves 116
    // values for the quantiles below.
    const double M = NA;
    return {41, 36, 12, 18, M, 28, 23, 19, 8, M, 7, 16, 11, 14, 18, 14, 34, 6, 30, 11, 1, 11, 4, 32, M, M, M, 23, 45,
            115, 37, M, M, M, M, M, M, 29, M, 71, 39, M, M, 23, M, M, 21, 37, 20, 12, 13, M, M, M, M, M, M, M, M, M,
            M, 135, 49, 32, M, 64, 40, 77, 97, 97, 85, M, 10, 27, M, 7, 48, 35, 61, 79, 63, 16, M, M, 80, 108, 20, 52,
            82, 50, 64, 59, 39, 9, 16, 78, 35, 66, 122, 89, 110, M, M, 44, 28, 65, M, 22, 59, 23, 31, 44, 21, 9, M,
            45, 168, 73, M, 76, 118, 84, 85, 96, 78, 73, 91, 47, 32, 20, 23, 21, 24, 44, 21, 28, 9, 13, 46, 18, 13,
            24, 16, 13, 23, 36, 7, 14, 30, M, 14, 18, 20};
}

TEST(DescribeQuantiles, OzoneMatchesType6) {
    // R: quantile(airquality$Ozone, p, type = 6, na.rm = TRUE)
    const std::vector<double> p = {0.05, 0.1, 0.25, 0.5, 0.75, 0.9, 0.95};
    // Type 6 puts quantile p at position (n + 1) p of the sorted values. For p = 0.1 and n = 116
    // that is 11.7: the 11th value is 10 and the 12th is 11, so the result is 10 + 0.7 * 1 = 10.7.
    const std::vector<double> want = {7, 10.700000000000001, 18, 31.5, 63.75, 89.599999999999994, 110.74999999999996};
    VozazovStat_DIZO_describe d;
    const auto x = ozone();
    std::vector<double> values;
    for (double v : x)
        if (!na(v)) values.push_back(v);
    // dizo_array_quantiles overwrites the probabilities with the quantiles, so it works on a copy
    // and p stays available for the loop below.
    std::vector<double> probs = p;
    EXPECT_EQ(VozazovStat_DIZO_describe::dizo_array_quantiles(values, static_cast<std::int64_t>(values.size()), probs,
                                                              static_cast<std::int64_t>(probs.size())),
              0);
    for (std::size_t i = 0; i < p.size(); ++i) {
        std::int64_t err = 0;
        // dizo_quantile gets the series with its NAs and has to leave them out itself, while the
        // array form above was given the filtered values. Both must reach the same figures.
        EXPECT_NEAR(d.dizo_quantile(0, static_cast<std::int64_t>(x.size()) - 1, x, p[i], 0, &err), want[i],
                    1e-14 * want[i])
            << p[i];
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(probs[i], want[i], 1e-14 * want[i]) << p[i];
    }
    // The exact comparison holds because the median is the mean of two whole numbers, 31 and 32,
    // and 31.5 has an exact binary form.
    EXPECT_EQ(d.dizo_median(0, static_cast<std::int64_t>(x.size()) - 1, x), 31.5);
    EXPECT_EQ(*d.outputResults, "");
}

TEST(DescribeQuantiles, ExistenceRule) {
    const std::vector<double> three = {5, 1, 3}, one = {4}, two = {1, 2}, five = {1, 2, 3, 4, 5};
    // Position (n + 1) p decides each row. Three values at 0.75 give 4 * 0.75 = 3, the largest
    // value, 5. At 0.25 the position is 1 and the quantile is refused, as it is for one value at
    // 0.5. Five values at 0.9 give 5.4, past the last value. Option 0x10000 drops the message but
    // keeps the error, and p = 0 or 1 is refused without a message.
    struct Case {
        const std::vector<double>* x;
        double p;
        std::int32_t opt;
        double want;
        std::int64_t err;
        const char* text;
    } cases[] = {
        {&three, 0.75, 0, 5, 0, ""},
        {&three, 0.25, 0, NA, 2, "n = 3: not enough data for 0.25 quantile\n"},
        {&three, 0.25, 0x10000, NA, 2, ""},
        {&three, 0.0, 0, NA, 2, ""},
        {&three, 1.0, 0, NA, 2, ""},
        {&one, 0.5, 0, NA, 2, "n = 1: not enough data for 0.5 quantile\n"},
        {&two, 0.5, 0, 1.5, 0, ""},
        {&five, 0.9, 0, NA, 2, "n = 5: not enough data for 0.9 quantile\n"},
    };
    for (const auto& c : cases) {
        VozazovStat_DIZO_describe d;
        std::int64_t err = 0;
        EXPECT_EQ(d.dizo_quantile(0, static_cast<std::int64_t>(c.x->size()) - 1, *c.x, c.p, c.opt, &err), c.want)
            << c.p;
        EXPECT_EQ(err, c.err) << c.p;
        EXPECT_EQ(*d.outputResults, c.text) << c.p;
    }
    std::vector<double> x = {3, 1, 2, 4};
    std::vector<double> p = {0.5, 1.5};
    // One bad probability does not stop the others: 0.5 still gives 2.5, the slot of 1.5 becomes
    // NA, and the return value 1 reports it.
    EXPECT_EQ(VozazovStat_DIZO_describe::dizo_array_quantiles(x, 4, p, 2), 1);
    EXPECT_EQ(p[0], 2.5);
    EXPECT_EQ(p[1], NA);
    EXPECT_EQ(VozazovStat_DIZO_describe::dizo_array_quantiles(x, 0, p, 2), 2);
}

TEST(DescribeQuantiles, NaNOrdersLastInSelectionAndSort) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> x = {nan, 3, nan, 1, 2, nan, 5, 4};
    // Ascending with NaN last: 1 2 3 4 5 NaN NaN NaN.
    for (std::int64_t k = 0; k < 5; ++k) {
        // Hoare's selection reorders the vector it works on, so each k starts from a fresh copy in
        // the original order. k counts from 0 and stops at 4, since a NaN result could not be
        // checked with EXPECT_EQ.
        auto work = x;
        EXPECT_EQ(VozazovStat_DIZO_describe::find_hoare(work, 8, k), static_cast<double>(k + 1));
    }
    VozazovStat_DIZO_dataset dset;
    // Z[0] is left empty because variable numbers start at 1. The series mixes NaN with NA to show
    // that this function treats them differently.
    dset.Z = {{}, {2, nan, NA, 1, 3}};
    dset.t1 = 0;
    dset.t2 = 4;
    VozazovStat_DIZO_describe d;
    std::int64_t n = 0, err = 0;
    const auto sorted = d.dizo_sorted_series(1, dset, 0, &n, &err);
    // Only NA is dropped. The NaN is kept and counted, and sorts behind 1, 2 and 3.
    ASSERT_EQ(n, 4);
    EXPECT_EQ(sorted[0], 1);
    EXPECT_EQ(sorted[2], 3);
    EXPECT_TRUE(std::isnan(sorted[3]));
    n = 0;
    // With 0x1000 an NA in the range is an error, 35, instead of being dropped.
    EXPECT_TRUE(d.dizo_sorted_series(1, dset, 0x1000, &n, &err).empty());
    EXPECT_EQ(err, 35);
    // On entry n is the least number of values wanted. Five are asked for and four remain without
    // the NA, so the call fails and returns an empty vector.
    n = 5;
    EXPECT_TRUE(d.dizo_sorted_series(1, dset, 0, &n, &err).empty());
    EXPECT_EQ(err, 2);
    EXPECT_EQ(*d.outputResults, "Insufficient data\n");
}

TEST(DescribeMoments, MtcarsMatchesR) {
    // R: m <- mean(y); c(mean(y), sd(y), mean((y-m)^3)/mean((y-m)^2)^1.5, mean((y-m)^4)/mean((y-m)^2)^2-3)
    struct Case {
        const std::vector<double>* x;
        double mean, sd, skew, kurt;
    } cases[] = {
        {&kMpg, 20.090624999999999, 6.0269480520891037, 0.64043986403188546, -0.2005332097154966},
        {&kHp, 146.6875, 68.562868489320593, 0.76143563613336229, 0.052232728403995843},
        {&kQsec, 17.848749999999999, 1.7869432360968429, 0.38704555139731817, 0.553753341145792},
    };
    VozazovStat_DIZO_describe d;
    for (const auto& c : cases) {
        double m, s, sk, ku;
        EXPECT_EQ(d.dizo_moments(0, 31, *c.x, &m, &s, &sk, &ku, 1), 0);
        EXPECT_NEAR(m, c.mean, 1e-13 * c.mean);
        EXPECT_NEAR(s, c.sd, 1e-13 * c.sd);
        EXPECT_NEAR(sk, c.skew, 1e-13);
        EXPECT_NEAR(ku, c.kurt, 1e-13);
        std::int64_t n = 0;
        // A second route to the same shape figures. It writes into sk and ku again, so the checks
        // below test its own results and not those left by dizo_moments.
        EXPECT_EQ(VozazovStat_DIZO_describe::series_get_moments(0, 31, *c.x, &sk, &ku, &n), 0);
        EXPECT_EQ(n, 32);
        EXPECT_NEAR(sk, c.skew, 1e-13);
        EXPECT_NEAR(ku, c.kurt, 1e-13);
    }
}

TEST(DescribeMoments, DegenerateSeries) {
    VozazovStat_DIZO_describe d;
    double m = 0, s = 0, sk = 0, ku = 0;
    const std::vector<double> constant = {NA, 4, 4, NA, 4};
    // Code 1 does not mean that nothing was computed: a constant series still gets its mean and a
    // deviation of 0, and only the shape figures are NA. A series without values also returns 1,
    // but with NA for the mean and the deviation.
    EXPECT_EQ(d.dizo_moments(0, 4, constant, &m, &s, &sk, &ku, 1), 1);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(sk, NA);
    EXPECT_EQ(ku, NA);
    const std::vector<double> empty = {NA, NA};
    EXPECT_EQ(d.dizo_moments(0, 1, empty, &m, &s, &sk, &ku, 1), 1);
    EXPECT_EQ(m, NA);
    EXPECT_EQ(s, NA);
    EXPECT_EQ(sk, 0);
    std::int64_t n = 0;
    // Indices 0 to 1 are two observations, too few for skewness and kurtosis.
    EXPECT_EQ(VozazovStat_DIZO_describe::series_get_moments(0, 1, kMpg, &sk, &ku, &n), 2);
}

TEST(DescribeMoments, DoornikHansenMatchesIndependentScript) {
    // doornik_hansen_reference.py next to the fixtures.
    struct Case {
        const std::vector<double>* x;
        // chisq is z1^2 + z2^2; for kMpg 2.6735 + 0.6673 = 3.3409.
        double z1, z2, chisq;
    } cases[] = {
        {&kMpg, 1.6350964828355836, -0.81690417499380386, 3.3408729393036034},
        {&kHp, 1.909071225370361, -0.88132007633329001, 4.4212780204852073},
    };
    VozazovStat_DIZO_describe d;
    for (const auto& c : cases) {
        double m, s, sk, ku;
        d.dizo_moments(0, 31, *c.x, &m, &s, &sk, &ku, 1);
        EXPECT_NEAR(VozazovStat_DIZO_describe::dh_root_b1_to_z1(sk, 32), c.z1, 1e-12);
        // dizo_moments returns excess kurtosis. dh_b2_to_z2 wants the squared skewness and the
        // plain kurtosis, hence ku + 3, whereas doornik_chisq takes ku as it is.
        EXPECT_NEAR(VozazovStat_DIZO_describe::dh_b2_to_z2(sk * sk, ku + 3, 32), c.z2, 1e-12);
        EXPECT_NEAR(VozazovStat_DIZO_describe::doornik_chisq(sk, ku, 32), c.chisq, 1e-12);
    }
    EXPECT_EQ(VozazovStat_DIZO_describe::dh_root_b1_to_z1(0, 50), 0);

    struct Multi {
        std::vector<const std::vector<double>*> cols;
        double X2, pv;
        // Each column adds two degrees of freedom, one for skewness and one for kurtosis: 2
        // columns give 4, 3 give 6.
        const char* line;
    } multi[] = {
        {{&kMpg, &kHp}, 16.261587756874498, 0.0026875071236290783, "Chi-square(4) = "},
        {{&kMpg, &kHp, &kQsec}, 19.297436528395558, 0.0036897140436621639, "Chi-square(6) = "},
    };
    for (const auto& c : multi) {
        const long p = static_cast<long>(c.cols.size());
        auto E = std::make_shared<Matrix>(32, p);
        auto S = std::make_shared<Matrix>(p, p);
        for (long j = 0; j < p; ++j)
            for (long t = 0; t < 32; ++t) E->set(t, j, (*c.cols[static_cast<std::size_t>(j)])[static_cast<std::size_t>(t)]);
        for (long i = 0; i < p; ++i)
            for (long j = 0; j < p; ++j) {
                double m, s;
                d.dizo_moments(0, 31, *c.cols[static_cast<std::size_t>(i)], &m, &s, nullptr, nullptr, 1);
                std::int64_t miss = 0;
                // Both triangles are filled, so S is the full symmetric covariance matrix of the
                // columns that E holds uncentred.
                S->set(i, j, d.dizo_covar(0, 31, *c.cols[static_cast<std::size_t>(i)], *c.cols[static_cast<std::size_t>(j)], &miss));
            }
        // d is shared by the loops, so text from an earlier round has to go before the searches
        // below can prove anything.
        d.outputResults->clear();
        EXPECT_EQ(d.multivariate_normality_test(E, S), 0);
        EXPECT_NE(d.outputResults->find(c.line), std::string::npos) << *d.outputResults;
        EXPECT_NE(d.outputResults->find("Eigenvalues of C\n\n"), std::string::npos);
        std::string text;
        EXPECT_NEAR(d.utils->get_last_test_statistic(&text), c.X2, 1e-12 * c.X2);
        EXPECT_NEAR(d.utils->get_last_pvalue(&text), c.pv, 1e-12);
    }
    EXPECT_EQ(d.multivariate_normality_test(nullptr, nullptr), 2);
}

}  // namespace
}  // namespace norvatek
