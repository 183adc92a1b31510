// Mahalanobis distances against R and the refusal of a singular covariance matrix.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DescribeFixtures.h"
#include "ReferenceData.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"

namespace norvatek {
namespace {

using testing::namedDataset;

TEST(DescribeMahalanobis, DistancesMatchR) {
    // R: X <- as.matrix(mtcars[1:10, c("mpg", "hp", "wt")]); sqrt(mahalanobis(X, colMeans(X), cov(X)))
    const double want[] = {1.4450325939822537, 0.68143409448743208, 2.0425272554174199, 0.6750769384426315,
                           1.4218281025483164, 2.4595504220768345, 2.3774412881133853, 1.8722794435820023,
                           1.2158488570076411, 1.0549657088984814};
    auto first10 = [](const std::vector<double>& v) { return std::vector<double>(v.begin(), v.begin() + 10); };
    auto dset = namedDataset({first10(testing::kMpg), first10(testing::kHp), first10(testing::kWt), std::vector<double>(10, 0)},
                      {"mpg", "hp", "wt", "mdist"});
    VozazovStat_DIZO_describe d;
    std::int64_t err = 0;
    auto md = d.get_mahal_distances({1, 2, 3}, *dset, 0, &err);
    ASSERT_TRUE(md);
    for (std::size_t t = 0; t < 10; ++t) EXPECT_NEAR(md->d[t], want[t], 1e-12) << t;
    EXPECT_EQ(d.outputResults->substr(0, 80),
              std::string("Mahalanobis distances from the centroid\nusing the variables:\n mpg\n hp\n wt\n\n 1.445033\n")
                  .substr(0, 80));

    d.outputResults->clear();
    EXPECT_EQ(d.mahalanobis_distance({1, 2, 3}, *dset, 0x200000), 0);
    const auto cov = d.outputResults->find("Covariance matrix"), inv = d.outputResults->find("Inverse Covariance matrix");
    EXPECT_LT(cov, inv);
    EXPECT_LT(inv, d.outputResults->find("Mahalanobis distances from the centroid"));

    // Saving next to an existing "mdist" makes "mdist_1".
    d.outputResults->clear();
    EXPECT_EQ(d.mahalanobis_distance({1, 2, 3}, *dset, 0x40000), 0);
    ASSERT_EQ(dset->v, 6);
    EXPECT_EQ(dset->name(5), "mdist_1");
    EXPECT_NEAR(dset->value(5, 9), want[9], 1e-12);
    EXPECT_NE(d.outputResults->find("\nDistances saved as 'mdist_1'\n\n"), std::string::npos);
}

TEST(DescribeMahalanobis, EveryScaleOfTheSeries) {
    // The distance does not depend on the units of any series: mtcars' mpg, hp and wt times 10^k (one factor
    // for all, or one each) give R's distances above, or, where a covariance leaves the range of doubles, a
    // refusal. Before, the series times 1e-25 gave distances that were all 0.
    const double want[] = {1.4450325939822537, 0.68143409448743208, 2.0425272554174199, 0.6750769384426315,
                           1.4218281025483164, 2.4595504220768345, 2.3774412881133853, 1.8722794435820023,
                           1.2158488570076411, 1.0549657088984814};
    const auto times = [](const std::vector<double>& v, double c) {
        std::vector<double> out(v.begin(), v.begin() + 10);
        for (auto& x : out) x *= c;
        return out;
    };
    const struct {
        double mpg, hp, wt;
    } scales[] = {{1e-25, 1e-25, 1e-25}, {1e-100, 1e-100, 1e-100}, {1e25, 1e25, 1e25},   {1e100, 1e100, 1e100},
                  {1e-25, 1e20, 1.0},    {1e-140, 1e140, 1e-3},   {1e-150, 1e-150, 1e-150}, {1e150, 1e150, 1e150}};
    for (const auto& c : scales) {
        auto dset = namedDataset({times(testing::kMpg, c.mpg), times(testing::kHp, c.hp), times(testing::kWt, c.wt)},
                                 {"mpg", "hp", "wt"});
        VozazovStat_DIZO_describe d;
        std::int64_t err = 0;
        auto md = d.get_mahal_distances({1, 2, 3}, *dset, 0, &err);
        ASSERT_TRUE(md) << c.mpg << " " << c.hp << " " << c.wt << ": " << err << " " << *d.outputResults;
        for (std::size_t t = 0; t < 10; ++t) EXPECT_NEAR(md->d[t], want[t], 1e-10) << c.mpg << " " << c.hp << " " << t;
    }
    // Near 1e-160 the variance of mpg (about 1e-319) is no normal double: refused, naming the series.
    auto tiny = namedDataset({times(testing::kMpg, 1e-160), times(testing::kHp, 1.0), times(testing::kWt, 1.0)},
                             {"mpg", "hp", "wt"});
    VozazovStat_DIZO_describe d;
    EXPECT_EQ(d.mahalanobis_distance({1, 2, 3}, *tiny, 0), 2);
    EXPECT_NE(d.outputResults->find("The variance of mpg is "), std::string::npos) << *d.outputResults;
    // From 1e-170 down the variance is 0 to a double: refused naming the series and the size of its values
    // (it was refused as a singular covariance matrix, "error inverting covariance matrix").
    for (const double scale : {1e-170, 1e-200, 1e-300}) {
        auto tinier =
            namedDataset({times(testing::kMpg, 1.0), times(testing::kHp, scale), times(testing::kWt, 1.0)},
                         {"mpg", "hp", "wt"});
        VozazovStat_DIZO_describe e;
        EXPECT_EQ(e.mahalanobis_distance({1, 2, 3}, *tinier, 0), 2) << scale;
        EXPECT_NE(e.outputResults->find("The values of hp deviate from their mean by at most "),
                  std::string::npos)
            << *e.outputResults;
        EXPECT_EQ(e.outputResults->find("error inverting"), std::string::npos) << *e.outputResults;
    }
}

TEST(DescribeMahalanobis, MissingRowsAndSingularCovariance) {
    auto dset = namedDataset({{1, 2, 3, 4, 5}, {2, 1, NA, 5, 3}, {2, 4, 6, 8, 10}}, {"a", "b", "a2"});
    VozazovStat_DIZO_describe d;
    std::int64_t err = 0;
    auto md = d.get_mahal_distances({1, 2}, *dset, 0, &err);
    ASSERT_TRUE(md);
    EXPECT_EQ(md->d[2], NA);
    EXPECT_NE(d.outputResults->find("\nNA\n"), std::string::npos);

    d.outputResults->clear();
    EXPECT_FALSE(d.get_mahal_distances({1, 3}, *dset, 0, &err));
    EXPECT_EQ(err, 45);
    EXPECT_EQ(*d.outputResults, "error inverting covariance matrix\n");

    auto one = namedDataset({{1, NA}, {2, NA}}, {"a", "b"});
    EXPECT_EQ(d.mahalanobis_distance({1, 2}, *one, 0), 2);
    EXPECT_EQ(one->t2, 1);  // the caller's sample comes back
}

}  // namespace
}  // namespace norvatek
