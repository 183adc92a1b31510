// Quantile sketches on 10^7 values: t-digest adds at compression 100, a merge of 64 digests, and three
// P-squared estimators. The values are exp(3u) with u from the 64-bit LCG of bigdata_quantiles_peer.py,
// which times numpy.quantile on the same values in one run.

#include "bigdata/IncrementalQuantileEstimator.h"
#include "bigdata/TDigest.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace norvatek;

namespace {

const std::vector<double>& values() {
    static const std::vector<double> data = [] {
        std::vector<double> out(10'000'000);
        std::uint64_t state = 42;
        for (auto& x : out) {
            state = state * 6364136223846793005ULL + 1442695040888963407ULL;
            x = std::exp(3.0 * static_cast<double>(state >> 11) * 0x1.0p-53);
        }
        return out;
    }();
    return data;
}

void TDigestAdds(benchmark::State& state) {
    const auto& data = values();
    for (auto _ : state) {
        TDigest digest(100, 1);
        for (double x : data) digest.add(x);
        benchmark::DoNotOptimize(digest.quantile(0.5));
    }
}
BENCHMARK(TDigestAdds)->Unit(benchmark::kMillisecond)->Iterations(1);

void TDigestMergeOf64(benchmark::State& state) {
    const auto& data = values();
    std::vector<TDigest> parts;
    for (int p = 0; p < 64; ++p) parts.emplace_back(100, p + 1);
    for (std::size_t i = 0; i < data.size(); ++i) parts[i % 64].add(data[i]);
    std::vector<const TDigest*> pointers;
    for (const auto& p : parts) pointers.push_back(&p);
    for (auto _ : state) {
        auto merged = TDigest::merge(100, pointers);
        benchmark::DoNotOptimize(merged->quantile(0.5));
    }
}
BENCHMARK(TDigestMergeOf64)->Unit(benchmark::kMillisecond)->Iterations(1);

void PSquaredThreeQuartiles(benchmark::State& state) {
    const auto& data = values();
    for (auto _ : state) {
        IncrementalQuantileEstimator q1(0.25), q2(0.5), q3(0.75);
        for (double x : data) {
            q1.add(x);
            q2.add(x);
            q3.add(x);
        }
        benchmark::DoNotOptimize(q2.getQuantile());
    }
}
BENCHMARK(PSquaredThreeQuartiles)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
