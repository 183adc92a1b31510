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
