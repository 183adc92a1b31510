#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ProcessorFeatures.h"
#include "segmentation/mixlib/MXLGaussianModels.h"
#include "segmentation/mixlib/MXLKernels.h"

#include <vector>

namespace norvatek {
namespace {

// Bitwise equality, so that a different rounding anywhere shows (NaN equal to NaN of the same bits).
bool same(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// n samples of d variables in K well-apart clusters of different spread; sample i belongs to i mod K. With
// `flat`, cluster 1's last variable is the sum of the first two up to 1e-7, so its covariance is close to
// singular (its inverse holds entries near 1e13).
std::shared_ptr<MXLGaussianData> samples(std::int64_t n, std::int32_t d, std::int32_t K, bool flat) {
    std::vector<std::shared_ptr<MXLGaussianSample>> rows;
    std::vector<double> weights;
    std::uint64_t state = 88172645463325252ULL;
    const auto uniform = [&] {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
    };
    for (std::int64_t i = 0; i < n; ++i) {
        const std::int64_t k = i % K;
        auto row = std::make_shared<MXLGaussianSample>(d);
        for (std::int32_t j = 0; j < d; ++j)
            row->values[j] =
                2.5 * k * (j % 2 ? -1 : 1) + (1.0 + 0.3 * k + 0.1 * j) * uniform() + 0.2 * uniform();
        if (flat && k == 1) row->values[d - 1] = row->values[0] + row->values[1] + 1e-7 * uniform();
        rows.push_back(std::move(row));
        weights.push_back(i % 7 == 3 ? 0.0 : 1.0 + 0.25 * (i % 3));
    }
    double total = 0.0;
    for (double w : weights) total += w;
    return std::make_shared<MXLGaussianData>(n, d, std::move(rows), std::move(weights), total);
}

// The E step as the plain per-sample loops compute it: each density from the inverse's quadratic form,
// each row's sum, the posteriors and the cluster sizes summed in sample order.
void expectPlainEStep(const MXLModel& model) {
    const auto& parameter = dynamic_cast<const MXLGaussianEDDAParameter&>(*model.parameter);
    const auto& x = model.gaussianData();
    const std::int32_t K = model.nbCluster, d = x.pbDimension;
    std::vector<double> centred(static_cast<std::size_t>(d)), sizes(static_cast<std::size_t>(K), 0.0);
    std::int64_t mismatches = 0;
    for (std::int64_t i = 0; i < model.nbSample; ++i) {
        double sum = 0.0;
        for (std::int32_t k = 0; k < K; ++k) {
            for (std::int32_t j = 0; j < d; ++j)
                centred[j] = x.tabSampleValues[i][j] - parameter.tabMean[k][j];
            const double q = parameter.tabInverseCovariance[k]->quadraticForm(centred.data());
            const double f = std::exp(-0.5 * q) *
                             (x.inv2PiPowHalfDim * parameter.tabInvSqrtDet[k] * parameter.proportions[k]);
            mismatches += !same(model.fik[i][k], f);
            sum += f;
        }
        mismatches += !same(model.sumF[i], sum);
        for (std::int32_t k = 0; k < K; ++k) {
            mismatches += !same(model.tik[i][k], model.fik[i][k] / sum);
            mismatches += !same(model.cik[i][k], model.tik[i][k]);
            sizes[k] += x.weight[i] * model.cik[i][k];
        }
    }
    EXPECT_EQ(mismatches, 0);
    for (std::int32_t k = 0; k < K; ++k) EXPECT_TRUE(same(model.nk[k], sizes[k])) << k;
}

// The M step's means and scatter matrices as the plain loops compute them: cluster by cluster, samples in
// order, terms of weight 0 left out, each scatter through the matrix's own outer-product update.
void expectPlainMStep(const MXLModel& model) {
    const auto& parameter = dynamic_cast<const MXLGaussianEDDAParameter&>(*model.parameter);
    const auto& x = model.gaussianData();
    const std::int32_t K = model.nbCluster, d = x.pbDimension;
    for (std::int32_t k = 0; k < K; ++k) {
        std::vector<double> mean(static_cast<std::size_t>(d), 0.0), centred(static_cast<std::size_t>(d));
        for (std::int64_t i = 0; i < model.nbSample; ++i) {
            const double c = model.cik[i][k] * x.weight[i];
            if (c == 0.0) continue;
            for (std::int32_t j = 0; j < d; ++j) mean[j] += c * x.tabSampleValues[i][j];
        }
        for (double& value : mean) value /= model.nk[k];
        MXLSymmetricMatrix scatter(d, 0.0);
        for (std::int64_t i = 0; i < model.nbSample; ++i) {
            const double c = model.cik[i][k] * x.weight[i];
            if (c == 0.0) continue;
            for (std::int32_t j = 0; j < d; ++j) centred[j] = x.tabSampleValues[i][j] - mean[j];
            scatter.addWeightedOuterProduct(centred.data(), c);
        }
        for (std::int32_t j = 0; j < d; ++j)
            EXPECT_TRUE(same(parameter.tabMean[k][j], mean[j])) << k << " " << j;
        const double* fitted = parameter.tabScatter[k]->symmetricStore();
        for (std::int32_t p = 0; p < d * (d + 1) / 2; ++p)
            EXPECT_TRUE(same(fitted[p], scatter.symmetricStore()[p])) << k << " " << p;
    }
}

TEST(MXLKernels, EAndMStepsEqualThePlainLoopsBitForBit) {
    // Sizes around the kernels' edges: samples not a multiple of four or of a chunk, clusters fewer than,
    // equal to and more than the four lanes, dimensions unrolled when built (up to 8) and not; cases with
    // a close-to-singular cluster covariance.
    const struct {
        std::int64_t n;
        std::int32_t d, K;
        bool flat;
        MXLModelKind kind;
    } cases[] = {
        {1037, 5, 4, false, MXLModelKind::Gaussian_pk_Lk_Ck},
        {1037, 5, 4, true, MXLModelKind::Gaussian_pk_Lk_Ck},
        {301, 3, 3, true, MXLModelKind::Gaussian_pk_Lk_Ck},
        {258, 4, 5, false, MXLModelKind::Gaussian_pk_Lk_C},
        {7, 2, 2, false, MXLModelKind::Gaussian_p_L_Ck},
        {513, 1, 6, false, MXLModelKind::Gaussian_pk_Lk_Ck},
        {300, 9, 3, true, MXLModelKind::Gaussian_pk_Lk_Ck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "n " << c.n << " d " << c.d << " K " << c.K << " flat " << c.flat);
        const MXLModelType type(c.kind, 0);
        MXLModel model(type, c.K, samples(c.n, c.d, c.K, c.flat), nullptr, nullptr, nullptr);
        // A soft start with some weights exactly 0: the sample's own cluster 0.7, the next 0.3.
        for (std::int64_t i = 0; i < c.n; ++i)
            for (std::int32_t k = 0; k < c.K; ++k)
                model.cik[i][k] = k == i % c.K ? (c.K > 1 ? 0.7 : 1.0) : k == (i + 1) % c.K ? 0.3 : 0.0;
        model.computeClusterSizes();
        for (int iteration = 0; iteration < 3; ++iteration) {
            model.mStep();
            expectPlainMStep(model);
            model.eStep();
            expectPlainEStep(model);
        }
        EXPECT_TRUE(std::isfinite(model.logLikelihood(false)));
    }
}

TEST(MXLKernels, SumsLeaveOutTermsOfWeightZeroEvenWhereAValueIsInfinite) {
    // Sample 2 is infinite and belongs to cluster 0 only: cluster 1's mean and scatter stay those of its own
    // samples, as when the loops skip the zero weights, instead of 0 times infinity.
    const double inf = HUGE_VAL;
    const double values[] = {0.0, 1.0, inf, 10.0, 11.0, 13.0};
    const double weight[] = {1.0, 1.0, 1.0, 1.0, 1.0, 2.0};
    const double cik[] = {1, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1};
    double meanSums[2][1] = {};
    double* sums[] = {meanSums[0], meanSums[1]};
    mixkernels::weightedSums(values, weight, cik, 6, 1, 2, sums);
    EXPECT_EQ(meanSums[0][0], inf);
    EXPECT_EQ(meanSums[1][0], 10.0 + 11.0 + 26.0);
    const double centre[2][1] = {{0.0}, {47.0 / 4.0}};
    const double* means[] = {centre[0], centre[1]};
    double scatter[2][1] = {};
    double* scatters[] = {scatter[0], scatter[1]};
    mixkernels::packedScatters(values, weight, cik, 6, 1, 2, means, scatters);
    EXPECT_EQ(scatter[0][0], inf);
    const double a = 10.0 - 47.0 / 4.0, b = 11.0 - 47.0 / 4.0, e = 13.0 - 47.0 / 4.0;
    EXPECT_EQ(scatter[1][0], a * a + b * b + 2.0 * e * e);
    double sizes[2];
    mixkernels::clusterSizes(weight, cik, 6, 2, sizes);
    EXPECT_EQ(sizes[0], 3.0);
    EXPECT_EQ(sizes[1], 4.0);
}

TEST(MXLKernels, TheWidestBuildTheProcessorRunsIsChosenAndEveryBuildItRunsAgreesWithThePlainOne) {
    using platform::InstructionSet;
    InstructionSet widest = InstructionSet::Plain;
    for (const InstructionSet set : {InstructionSet::Avx2, InstructionSet::Avx512})
        if (mixkernels::kernelsFor(set) != nullptr && testing::identifiedAsRunning(set)) widest = set;
    EXPECT_EQ(platform::nameOf(mixkernels::chosenInstructionSet()), std::string(platform::nameOf(widest)));

    // Sizes around the kernels' edges (as above), some weights 0 and one value infinite, so that the sums
    // made again without the zero-weight terms are compared too.
    const struct {
        std::int64_t n;
        std::int32_t d, K;
    } cases[] = {{1037, 5, 4}, {258, 4, 5}, {513, 1, 6}, {300, 9, 3}};
    const mixkernels::Kernels& plain = *mixkernels::kernelsFor(InstructionSet::Plain);
    for (const auto& c : cases) {
        const auto n = static_cast<std::size_t>(c.n), d = static_cast<std::size_t>(c.d),
                   K = static_cast<std::size_t>(c.K), packed = d * (d + 1) / 2;
        std::uint64_t state = 88172645463325252ULL;
        const auto uniform = [&] {
            state ^= state << 13, state ^= state >> 7, state ^= state << 17;
            return static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;
        };
        std::vector<double> values(n * d), weight(n), cik(n * K), mean(K * d), inverse(K * packed),
            constant(K);
        for (double& v : values) v = 4.0 * uniform();
        values[3 * d] = HUGE_VAL;
        for (std::size_t i = 0; i < n; ++i) {
            weight[i] = i % 7 == 3 ? 0.0 : 1.0 + 0.25 * static_cast<double>(i % 3);
            for (std::size_t k = 0; k < K; ++k) cik[i * K + k] = k == i % K ? 0.0 : uniform() + 0.5;
        }
        for (double& v : mean) v = uniform();
        for (std::size_t k = 0; k < K; ++k) {
            for (std::size_t p = 0; p < packed; ++p) inverse[k * packed + p] = 0.1 * uniform();
            for (std::size_t a = 0, p = 0; a < d; p += ++a + 1) inverse[k * packed + p] = 1.0 + uniform();
            constant[k] = 0.3 + uniform();
        }
        std::vector<const double*> means(K), inverses(K);
        for (std::size_t k = 0; k < K; ++k) means[k] = &mean[k * d], inverses[k] = &inverse[k * packed];
        // Every output of every kernel of one build, one after another.
        const auto outputs = [&](const mixkernels::Kernels& kernels) {
            std::vector<double> fik(n * K), sums(K * d), scatters(K * packed), sizes(K), rowSums(n),
                tik(n * K);
            std::vector<double*> sumRows(K), scatterRows(K);
            for (std::size_t k = 0; k < K; ++k)
                sumRows[k] = &sums[k * d], scatterRows[k] = &scatters[k * packed];
            kernels.fullWeightedDensities(values.data(), c.n, c.d, c.K, means.data(), inverses.data(),
                                          constant.data(), fik.data());
            kernels.weightedSums(values.data(), weight.data(), cik.data(), c.n, c.d, c.K, sumRows.data());
            kernels.packedScatters(values.data(), weight.data(), cik.data(), c.n, c.d, c.K, means.data(),
                                   scatterRows.data());
            kernels.clusterSizes(weight.data(), cik.data(), c.n, c.K, sizes.data());
            kernels.posteriors(fik.data(), c.n, c.K, rowSums.data(), tik.data());
            std::vector<double> all;
            for (const auto* part : {&fik, &sums, &scatters, &sizes, &rowSums, &tik})
                all.insert(all.end(), part->begin(), part->end());
            return all;
        };
        const std::vector<double> expected = outputs(plain);
        for (const InstructionSet set : {InstructionSet::Avx2, InstructionSet::Avx512}) {
            const mixkernels::Kernels* kernels = mixkernels::kernelsFor(set);
            if (kernels == nullptr || !platform::processorRuns(set)) continue;
            SCOPED_TRACE(::testing::Message()
                         << platform::nameOf(set) << " n " << c.n << " d " << c.d << " K " << c.K);
            const std::vector<double> got = outputs(*kernels);
            std::size_t mismatches = 0;
            for (std::size_t i = 0; i < got.size(); ++i) mismatches += !same(got[i], expected[i]);
            EXPECT_EQ(mismatches, 0u);
        }
    }
}

}  // namespace
}  // namespace norvatek
