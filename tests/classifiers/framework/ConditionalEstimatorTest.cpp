#include "classifiers/framework/DDConditionalEstimator.h"
#include "classifiers/framework/DKConditionalEstimator.h"
#include "classifiers/framework/DNConditionalEstimator.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/KDConditionalEstimator.h"
#include "classifiers/framework/KKConditionalEstimator.h"
#include "classifiers/framework/MahalanobisEstimator.h"
#include "classifiers/framework/NDConditionalEstimator.h"
#include "classifiers/framework/NNConditionalEstimator.h"
#include "classifiers/framework/PoissonEstimator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace norvatek {
namespace {

TEST(ConditionalEstimator, DiscreteGivenDiscrete) {
    DDConditionalEstimator estimator;
    estimator.ddConditionalEstimator(2, 3, true);
    estimator.addValue(1, 2, 1);
    EXPECT_DOUBLE_EQ(estimator.getProbability(1, 2), 2.0 / 3);
    EXPECT_DOUBLE_EQ(estimator.getProbability(1, 0), 0.5);
    // Given symbols outside the set-up range are ignored.
    estimator.addValue(1, 3, 1);
    EXPECT_EQ(estimator.getProbability(1, 3), 0.0);
    EXPECT_EQ(estimator.toString().rfind("Discrete Domain Conditional Estimator.  3  sub-estimators: \n"
                                         "Sub-estimator 0: Discrete Estimator.",
                                         0),
              0u);
}

TEST(ConditionalEstimator, DiscreteGivenNumericByBayesRule) {
    DKConditionalEstimator kernels;
    kernels.dkConditionalEstimator(2, 1);
    // Nothing added: equal weights and equal empty kernels.
    EXPECT_DOUBLE_EQ(kernels.getProbability(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(kernels.getProbability(1, 0), 0.5);
    // Symbol 1 has no kernel and its empty estimator gives nothing at 10.
    kernels.addValue(0, 10, 1);
    EXPECT_DOUBLE_EQ(kernels.getProbability(0, 10), 1.0);
    EXPECT_NE(kernels.toString().find("Weights of each estimator by Discrete Estimator."), std::string::npos);

    DNConditionalEstimator normals;
    normals.dnConditionalEstimator(2, 0.1);
    normals.addValue(0, 1.0, 1);
    normals.addValue(1, 1.0, 1);
    EXPECT_DOUBLE_EQ(normals.getProbability(0, 1.0), 0.5);
}

TEST(ConditionalEstimator, NumericGivenDiscreteHandsOutLiveEstimators) {
    NDConditionalEstimator normals;
    normals.ndConditionalEstimator(2, 1);
    const auto second = std::dynamic_pointer_cast<NormalEstimator>(normals.getEstimator(1));
    ASSERT_TRUE(second);
    normals.addValue(5, 1, 1);
    EXPECT_DOUBLE_EQ(second->getMean(), 5);
    EXPECT_EQ(std::dynamic_pointer_cast<NormalEstimator>(normals.getEstimator(0))->getSumOfWeights(), 0.0);

    registerClassifierFrameworkClasses();
    const auto copy = std::dynamic_pointer_cast<NDConditionalEstimator>(Estimator::makeCopy(normals));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getProbability(5, 1), normals.getProbability(5, 1));
    EXPECT_EQ(copy->toString(), normals.toString());

    KDConditionalEstimator kernels;
    kernels.kdConditionalEstimator(2, 1);
    kernels.addValue(3, 0, 1);
    EXPECT_EQ(std::dynamic_pointer_cast<KernelEstimator>(kernels.getEstimator(0))->getNumKernels(), 1);
}

TEST(ConditionalEstimator, TwoDimensionalKernels) {
    KKConditionalEstimator estimator;
    estimator.kkConditionalEstimator(1);
    estimator.addValue(1.2, 3.4, 1);
    estimator.addValue(0.9, 3.0, 1);
    EXPECT_EQ(estimator.numPairs(), 1);
    EXPECT_EQ(estimator.values(), (std::vector<double>{1}));
    EXPECT_EQ(estimator.condValues(), (std::vector<double>{3}));
    EXPECT_EQ(estimator.weights(), (std::vector<double>{2}));
    EXPECT_FALSE(estimator.allWeightsOne());
    EXPECT_DOUBLE_EQ(estimator.standardDev(), 1.0 / 6);
    EXPECT_EQ(estimator.toString(),
              "KK Conditional Estimator. 1 Normal Kernels:\n StandardDev = 0.17 \nMeans = (1, 3)w= 2");

    // Pairs stay ordered by given value, then data value.
    estimator.addValue(5, 2, 1);
    estimator.addValue(0, 3, 1);
    EXPECT_EQ(estimator.condValues(), (std::vector<double>{2, 3, 3}));
    EXPECT_EQ(estimator.values(), (std::vector<double>{5, 0, 1}));
    const auto atThree = std::dynamic_pointer_cast<KernelEstimator>(estimator.getEstimator(3));
    ASSERT_TRUE(atThree);
    EXPECT_EQ(atThree->getMeans(), (std::vector<double>{0, 1, 5}));

    // A given value ten deviations below a pair's given value weighs that pair as one ten above another's:
    // pairs at given 0 and 20 (deviation 20 / sqrt(400) = 1), asked at 9.9, weigh about exp((10.1^2 -
    // 9.9^2) / 2) to 1 (the pair above had no weight at all when its interval's cumulative probabilities
    // both rounded to 1). mpmath: the masses of 0.01-wide intervals at -9.9 and 10.1, in ratio.
    KKConditionalEstimator far;
    far.kkConditionalEstimator(0.01);
    far.addValue(1, 0, 200);
    far.addValue(2, 20, 200);
    ASSERT_DOUBLE_EQ(far.standardDev(), 1.0);
    const auto between = std::dynamic_pointer_cast<KernelEstimator>(far.getEstimator(9.9));
    ASSERT_TRUE(between);
    ASSERT_EQ(between->getNumKernels(), 2);
    const auto weights = between->getWeights();
    EXPECT_NEAR(weights[0] / weights[1], 7.388932969954147, 1e-13 * 7.388932969954147);
}

TEST(ConditionalEstimator, BivariateNormal) {
    NNConditionalEstimator estimator;
    // Nothing added: no covariance to invert.
    EXPECT_EQ(estimator.getProbability(0, 0), 0.0);
    const double x[] = {1, 2, 4, 7}, g[] = {2, 3, 3, 8};
    for (int i = 0; i < 4; ++i) estimator.addValue(x[i], g[i], 1);
    // R: cov(cbind(x = c(1, 2, 4, 7), g = c(2, 3, 3, 8))).
    const Matrix& cov = estimator.covariance();
    EXPECT_NEAR(cov.get(0, 0), 7.0, 1e-12);
    EXPECT_NEAR(cov.get(0, 1), 6.666666666666667, 1e-12);
    EXPECT_NEAR(cov.get(1, 0), 6.666666666666667, 1e-12);
    EXPECT_NEAR(cov.get(1, 1), 7.333333333333333, 1e-12);
    EXPECT_DOUBLE_EQ(estimator.valueMean(), 3.5);
    EXPECT_DOUBLE_EQ(estimator.condMean(), 4.0);

    // The estimator for a given value is a Mahalanobis estimator at the given value's offset.
    MahalanobisEstimator expected;
    expected.mahalanobisEstimator(cov, 5.0 - 4.0, 3.5);
    EXPECT_EQ(estimator.getProbability(3.0, 5.0), expected.getProbability(3.0));

    // An addition drops the covariance; the next query computes it again.
    estimator.addValue(3, 3, 1);
    EXPECT_NEAR(estimator.covariance().get(0, 0), 5.3, 1e-12);
    EXPECT_NE(estimator.toString().find("NN Conditional Estimator.   5  data points."), std::string::npos);

    NNConditionalEstimator single;
    single.addValue(1, 1, 1);
    EXPECT_EQ(single.getProbability(1, 1), 0.0);
}

TEST(PoissonEstimator, MeanAndProbabilities) {
    PoissonEstimator estimator;
    // A mean of 0 puts all the mass on 0.
    EXPECT_EQ(estimator.getProbability(0), 1.0);
    EXPECT_EQ(estimator.getProbability(2), 0.0);
    estimator.addValue(2, 1);
    estimator.addValue(4, 1);
    EXPECT_DOUBLE_EQ(estimator.lambda(), 3);
    EXPECT_NEAR(estimator.getProbability(0), 0.049787068367863944, 1e-15);  // R: dpois(0, 3)
    EXPECT_EQ(estimator.toString(), "Poisson Lambda = 3.00\n");
    EXPECT_EQ(PoissonEstimator::logFac(1), 0.0);
    EXPECT_NEAR(PoissonEstimator::logFac(3), 1.791759469228055, 1e-15);  // R: log(6)
}

}  // namespace
}  // namespace norvatek
