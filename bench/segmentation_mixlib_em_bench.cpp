// 100 EM iterations of the mixture library on 10^5 samples of 5 variables with 4 clusters, for the free
// covariance model (Gaussian_pk_Lk_Ck) and the common-shape model with free volumes (Gaussian_pk_Lk_C),
// both from one partition, and the first run of a fresh process (first_ms). segmentation_mixlib_em_peer.py
// times the same 100 iterations from the same start in R (mclust me, one iteration a call) and
// scikit-learn (GaussianMixture, max_iter 100, tol 0), alternately with these.

#include <benchmark/benchmark.h>

#include "segmentation/mixlib/MXLAlgo.h"

#include "first_run.h"

namespace {

using namespace norvatek;

constexpr std::int64_t kSamples = 100000;
constexpr std::int32_t kVariables = 5;
constexpr std::int32_t kClusters = 4;

// Sample i lies in cluster i mod 4: centre 3 k (sign alternating by variable) plus
// ((i 7919 + j 104729 + i j 31) mod 1000) / 1000 - 0.5 + 0.2 k ((i + j) mod 7) / 7.
std::shared_ptr<MXLGaussianData> data() {
    std::vector<std::shared_ptr<MXLGaussianSample>> samples;
    for (std::int64_t i = 0; i < kSamples; ++i) {
        const std::int64_t k = i % kClusters;
        auto sample = std::make_shared<MXLGaussianSample>(kVariables);
        for (std::int32_t j = 0; j < kVariables; ++j)
            sample->values[j] = 3.0 * k * (j % 2 == 0 ? 1 : -1) +
                                ((i * 7919 + j * 104729 + i * j * 31) % 1000) / 1000.0 - 0.5 +
                                0.2 * k * ((i + j) % 7) / 7.0;
        samples.push_back(std::move(sample));
    }
    return std::make_shared<MXLGaussianData>(kSamples, kVariables, std::move(samples),
                                             std::vector<double>(kSamples, 1.0),
                                             static_cast<double>(kSamples));
}

std::shared_ptr<const MXLPartition> partition() {
    auto result = std::make_shared<MXLPartition>();
    result->setDimensions(kSamples, kClusters);
    std::vector<std::shared_ptr<MXLPartition::Row>> rows;
    for (std::int64_t i = 0; i < kSamples; ++i) {
        auto row = std::make_shared<MXLPartition::Row>(kClusters, 0);
        (*row)[i % kClusters] = 1;
        rows.push_back(std::move(row));
    }
    result->setRows(std::move(rows));
    return result;
}

void runEM(benchmark::State& state, MXLModelKind kind) {
    const auto samples = data();
    const auto start = partition();
    const MXLModelType type(kind, 0);
    for (auto _ : state) {
        MXLEMAlgo em(type, MXLStopRuleKind::NBITERATION, 100, kClusters, samples, 0.0, start, nullptr,
                     nullptr);
        em.initialize(MXLStrategyInitKind::USER_PARTITION);
        em.run();
        benchmark::DoNotOptimize(em.getModel().logLikelihood(false));
    }
}

void BM_MixlibEM_Lk_Ck(benchmark::State& state) {
    runEM(state, MXLModelKind::Gaussian_pk_Lk_Ck);
    bench::reportFirstRun(state, "BM_MixlibEM_Lk_Ck");
}
void BM_MixlibEM_Lk_C(benchmark::State& state) {
    runEM(state, MXLModelKind::Gaussian_pk_Lk_C);
    bench::reportFirstRun(state, "BM_MixlibEM_Lk_C");
}
BENCHMARK(BM_MixlibEM_Lk_Ck)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);
BENCHMARK(BM_MixlibEM_Lk_C)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

}  // namespace
