/*
 * Checks the estimation, limits, parameter count and text format of Gaussian clusters that keep a
 * few leading axes and one noise variance for the rest. Data and partitions are mostly built in
 * memory: with a known partition placing every sample in one cluster, a single M step depends on
 * the data alone and can be compared with a reference. The last test writes parameters out and
 * reads them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "segmentation/mixlib/MXLAlgo.h"
#include "segmentation/mixlib/MXLGaussianHDDAParameter.h"
#include "segmentation/mixlib/MixlibTestSupport.h"

namespace norvatek {
namespace {

using testing::codeOf;

// The dimension comes from the first row, so there must be at least one row and all must be
// equally long; each sample weighs 1.
std::shared_ptr<MXLGaussianData> gaussian(const std::vector<std::vector<double>>& rows) {
    std::vector<std::shared_ptr<MXLGaussianSample>> samples;
    for (const auto& row : rows)
        samples.push_back(std::make_shared<MXLGaussianSample>(static_cast<std::int32_t>(row.size()), row));
    const auto n = static_cast<std::int64_t>(rows.size());
    return std::make_shared<MXLGaussianData>(n, static_cast<std::int32_t>(rows[0].size()), std::move(samples),
                                             std::vector<double>(rows.size(), 1.0), static_cast<double>(n));
}

std::shared_ptr<MXLPartition> allInOne(std::int64_t n) {
    auto partition = std::make_shared<MXLPartition>();
    partition->setDimensions(n, 1);
    std::vector<std::shared_ptr<MXLPartition::Row>> rows;
    for (std::int64_t i = 0; i < n; ++i) rows.push_back(std::make_shared<MXLPartition::Row>(1, 1));
    partition->setRows(std::move(rows));
    return partition;
}

MXLModelType equalDimension(MXLModelKind kind, std::int32_t d) {
    MXLModelType type(kind, 1);
    type.subDimensionEqual = d;
    return type;
}

TEST(MXLGaussianHDDAParameter, SmallClusterThroughItsGramMatrix) {
    // hd_reference.py: numpy eigh of the 20 x 20 scatter of five samples, d = 3.
    std::vector<std::vector<double>> rows(5, std::vector<double>(20));
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 20; ++j) rows[i][j] = ((i + 1) * (j + 3) * 7919 % 1000) / 100.0 + j / 10.0;
    const double a[3] = {46.38019330946778, 35.767741008562886, 19.16927922097544};
    // Five centred samples span at most four directions, so of the 17 eigenvalues left after d = 3
    // only one can be non-zero. The noise value is their mean: 0.9271 * 17 gives about 15.76, the
    // fourth eigenvalue.
    const double b = 0.9271050859408159;
    const MXLModelType type = equalDimension(MXLModelKind::Gaussian_HD_pk_AkjBkQkD, 3);
    const auto known = allInOne(5);
    MXLMAlgo m(type, MXLStopRuleKind::NBITERATION, 1, 1, gaussian(rows), 0.0, nullptr, known.get(), nullptr);
    m.run();
    const auto& p = dynamic_cast<const MXLGaussianHDDAParameter&>(*m.getModel().parameter);
    // With 5 samples in 20 variables the estimate goes through the 5 x 5 Gram matrix; this asserts
    // that the route was taken.
    ASSERT_TRUE(p.tabGram[0]);
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(p.tabAkj[0][j], a[j], 1e-10 * a[j]);
    EXPECT_NEAR(p.tabBk[0], b, 1e-10);
    // The leading axes are orthonormal.
    for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l) {
            double dot = 0.0;
            for (int i = 0; i < 20; ++i) dot += p.tabOrientation[0].at(i, j) * p.tabOrientation[0].at(i, l);
            EXPECT_NEAR(dot, j == l ? 1.0 : 0.0, 1e-10);
        }
    // The density of the cluster is a proper Gaussian: its cost at the mean is the log-determinant term.
    const double expected =
        std::log(a[0]) + std::log(a[1]) + std::log(a[2]) + 17 * std::log(b) + 20 * 1.8378770664093453;
    // At the mean the distance vanishes, leaving the logs of the three axis variances, 17 times
    // that of the noise and 20 ln(2 pi); the lone cluster's proportion of 1 could add only log 1 =
    // 0.
    EXPECT_NEAR(p.cost(p.tabMean[0].data(), 0), expected, 1e-9);
}

TEST(MXLGaussianHDDAParameter, SubDimensionsAndMendedCounts) {
    const auto data = gaussian({{0, 1, 2}, {1, 0, 2}, {2, 1, 0}, {0, 0, 1}});
    const auto known = allInOne(4);
    // d_k must leave a noise axis: d = p is refused.
    EXPECT_EQ(codeOf([&] {
                  const MXLModelType type = equalDimension(MXLModelKind::Gaussian_HD_p_AkjBkQkD, 3);
                  MXLModel(type, 1, data, nullptr, known.get(), nullptr);
              }),
              121);
    // A cluster of 2 samples in 3 variables with a subspace of 2 is estimated; with 1 sample it is refused.
    const MXLModelType two = equalDimension(MXLModelKind::Gaussian_HD_p_AkjBkQkD, 2);
    // Once centred, two samples span a single direction, fewer than the subspace of 2, yet the
    // estimation has to succeed.
    const auto pair = gaussian({{0, 1, 2}, {1, 0, 2}});
    EXPECT_EQ(codeOf([&] {
                  MXLMAlgo m(two, MXLStopRuleKind::NBITERATION, 1, 1, pair, 0.0, nullptr, allInOne(2).get(),
                             nullptr);
                  m.run();
              }),
              0);
    EXPECT_EQ(codeOf([&] {
                  MXLMAlgo m(two, MXLStopRuleKind::NBITERATION, 1, 1, gaussian({{0, 1, 2}}), 0.0, nullptr,
                             allInOne(1).get(), nullptr);
                  m.run();
              }),
              100);
    // Free parameters with free sub-dimensions 2 and 3 in p = 10, K = 2: S and D counted whole.
    MXLModelType free(MXLModelKind::Gaussian_HD_p_AkjBkQkDk, 2);
    free.subDimensionFree = std::vector<std::int32_t>{2, 3};
    std::vector<std::vector<double>> ten(4, std::vector<double>(10));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 10; ++j) ten[i][j] = (i * 7 + j * 3) % 5;
    // In the sum below, 20 is 2 clusters of 10 mean coordinates and 5 is the 2 + 3 axis variances.
    // No estimation runs first: the count follows from the type and the sizes.
    const MXLModel model(free, 2, gaussian(ten), nullptr, nullptr, nullptr);
    // e(2) = 2 (10 - 1) = 18, e(3) = 3 (10 - 2) = 24: 20 + 42 + 5 + 4.
    EXPECT_EQ(model.freeParameterCount(), 20 + 42 + 5 + 4);
    EXPECT_EQ(codeOf([&] { model.getLogLikelihoodOne(); }), 99);
}

TEST(MXLGaussianHDDAParameter, ParameterFileRoundTrip) {
    testing::TempFolder folder;
    const MXLModelType type = equalDimension(MXLModelKind::Gaussian_HD_pk_AkjBkQkD, 1);
    // For each cluster in turn: proportion, mean, sub-dimension, axis variances, noise variance,
    // then the axes with one line per variable. The first cluster's axis is (0.6, 0.8), of length
    // 1.
    const std::string file = "0.4\n1 2\n1\n3\n0.5\n0.6\n0.8\n0.6\n1 -1\n1\n2\n0.25\n1\n0\n";
    const MXLGaussianHDDAParameter user(2, 2, type, folder.write("u.txt", file));
    std::ostringstream numbers;
    // Seventeen significant digits restore a double exactly, which the equality checks below need.
    numbers.precision(17);
    user.writeParameters(numbers, false);
    const MXLGaussianHDDAParameter again(2, 2, type, folder.write("v.txt", numbers.str()));
    EXPECT_EQ(again.proportions, user.proportions);
    EXPECT_EQ(again.tabMean, user.tabMean);
    EXPECT_EQ(again.tabAkj, user.tabAkj);
    EXPECT_EQ(again.tabBk, user.tabBk);
    EXPECT_EQ(again.tabOrientation[0].at(1, 0), 0.8);
    // The file holds only the one axis kept; the second column reads as 0.
    EXPECT_EQ(again.tabOrientation[0].at(1, 1), 0.0);
    EXPECT_EQ(codeOf([&] { MXLGaussianHDDAParameter(2, 2, type, folder.path("none.txt")); }), 27);
}

}  // namespace
}  // namespace norvatek
