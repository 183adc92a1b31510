/*
 * Compares the constant each distribution object computes at construction with a closed form
 * rebuilt here, and a few probabilities with scipy values. The Kolmogorov-Smirnov object is
 * checked for both tails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numerics/DistributionObjects.h"

namespace norvatek {
namespace {

TEST(DistributionObjectsTest, PrecomputedConstants) {
    Chisqdist chi(1.0);
    // One degree of freedom: nu/2 times ln 2 plus lgamma(nu/2), with nu = 1.
    EXPECT_NEAR(chi.fac, 0.6931471805599453 / 2 + std::lgamma(0.5), 1e-15);
    EXPECT_EQ(chi.cdf(0.0), 0.0);
    // scipy.stats.chi2.cdf(3.84, 1)
    EXPECT_NEAR(chi.cdf(3.84), 0.9499564787512949, 1e-14);

    Studentdist t(5.0);
    EXPECT_NEAR(t.fac, std::lgamma(3.0) - std::lgamma(2.5), 1e-14);
    Fdist f(3.0, 7.0);
    EXPECT_NEAR(
        f.fac,
        (3 * std::log(3.0) + 7 * std::log(7.0)) / 2 + std::lgamma(5.0) - std::lgamma(1.5) - std::lgamma(3.5),
        1e-13);
    Gammadist g(2.5, 3.0);
    EXPECT_NEAR(g.fac, std::lgamma(2.5) + 2.5 * std::log(3.0), 1e-14);
    Paretodist pareto(2.0, 3.0);
    // A plain product, not a logarithm: 3 * 2^3 = 24, exact in doubles.
    EXPECT_EQ(pareto.fac, 24.0);
    HyperGeometricdist h(10, 20, 5);  // K above N is not checked
    // 252 is 10 choose 5.
    EXPECT_NEAR(h.fac, std::log(252.0), 1e-13);
    DoubleExpondist laplace(0.0, 0.0);
    EXPECT_TRUE(std::isinf(laplace.sigmainv));
}

TEST(DistributionObjectsTest, KolmogorovSmirnovDistribution) {
    KSdist ks;
    // scipy.special.kolmogorov(z), the complement; the two series are good to about 1e-7
    EXPECT_NEAR(ks.qks(1.36), 0.049485876755377876, 1e-7);
    EXPECT_NEAR(ks.qks(0.5), 0.9639452436648751, 1e-7);
    EXPECT_EQ(ks.pks(0.0), 0.0);
    EXPECT_EQ(ks.qks(0.0), 1.0);
    // The bound is far tighter than the 1e-7 of the series, so the two tails must share one series
    // error that cancels in the sum.
    for (double z : {0.3, 1.0, 1.18, 2.0}) EXPECT_NEAR(ks.pks(z) + ks.qks(z), 1.0, 1e-15);
}

}  // namespace
}  // namespace norvatek
