// Quantile sketches on 10^7 values: t-digest adds at compression 100 and the three quartiles (and on the
// first 10^6 values at compression 50), a merge of 64 digests, and three P-squared estimators. The values are exp(3u) with u from the 64-bit LCG of
// bigdata_quantiles_peer.py, which times numpy.quantile at the three quartiles on the same values; the
// digest's benchmark runs it after each of its own passes and shows the ratio of the fastest passes
// (x_numpy, ours / numpy), the first run of a fresh process on each side (first_ms, numpy_first_ms) and
// the rank error of each estimated quartile (err_q1, err_q2, err_q3: |F_n(estimate) − q|) with the number
// of centroids.

#include "bigdata/IncrementalQuantileEstimator.h"
#include "bigdata/TDigest.h"
#include "first_run.h"
#include "peer_timing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// |F_n(x) − q| with F_n the empirical distribution of the values.
double rankError(double x, double q) {
    static const std::vector<double> sorted = [] {
        auto out = values();
        std::sort(out.begin(), out.end());
        return out;
    }();
    const auto below = std::upper_bound(sorted.begin(), sorted.end(), x) - sorted.begin();
    return std::abs(static_cast<double>(below) / static_cast<double>(sorted.size()) - q);
}

void TDigestAdds(benchmark::State& state) {
    const auto& data = values();
    double fastest = INFINITY, peerFastest = INFINITY, peerFirst = INFINITY;
    double quartiles[3] = {};
    std::int64_t centroids = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        TDigest digest(100, 1);
        for (double x : data) digest.add(x);
        for (int k = 0; k < 3; ++k) quartiles[k] = digest.quantile(0.25 * (k + 1));
        centroids = digest.centroidCount();
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(quartiles);
        // The peer after each pass of ours, so that both sides see the same load.
        if (bench::inFirstRunProcess()) continue;
        state.PauseTiming();
        if (const auto peer = bench::pythonPeerFigures("bigdata_quantiles_peer.py")) {
            peerFastest = std::min(peerFastest, peer->at("ms"));
            peerFirst = std::min(peerFirst, peer->at("first-ms"));
        }
        state.ResumeTiming();
    }
    state.counters["centroids"] = static_cast<double>(centroids);
    for (int k = 0; k < 3; ++k)
        state.counters["err_q" + std::to_string(k + 1)] = rankError(quartiles[k], 0.25 * (k + 1));
    bench::reportFirstRun(state, "TDigestAdds");
    if (std::isfinite(peerFastest)) {
        state.counters["x_numpy"] = fastest / peerFastest;
        state.counters["numpy_first_ms"] = peerFirst;
    }
}
BENCHMARK(TDigestAdds)->Unit(benchmark::kMillisecond)->Iterations(3)->Apply(bench::onePassWhenFirst);

// The first 10^6 of the values at compression 50 and the three quartiles: bench/bigdata_tdigest_peers.sh
// times the same work in a compiled t-digest of Debian's (one thread, one core, alternated rounds).
void TDigestQuartiles(benchmark::State& state) {
    const auto& data = values();
    double quartiles[3] = {};
    for (auto _ : state) {
        TDigest digest(50, 1);
        for (std::size_t i = 0; i < 1'000'000; ++i) digest.add(data[i]);
        for (int k = 0; k < 3; ++k) quartiles[k] = digest.quantile(0.25 * (k + 1));
        benchmark::DoNotOptimize(quartiles);
    }
    bench::reportFirstRun(state, "TDigestQuartiles");
}
BENCHMARK(TDigestQuartiles)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(bench::onePassWhenFirst);

void TDigestMergeOf64(benchmark::State& state) {
    const auto& data = values();
    std::vector<TDigest> parts;
    for (int p = 0; p < 64; ++p) parts.emplace_back(100, p + 1);
    for (std::size_t i = 0; i < data.size(); ++i) parts[i % 64].add(data[i]);
    std::vector<const TDigest*> pointers;
    for (const auto& p : parts) pointers.push_back(&p);
    double median = 0;
    for (auto _ : state) {
        auto merged = TDigest::merge(100, pointers);
        median = merged->quantile(0.5);
        benchmark::DoNotOptimize(median);
    }
    state.counters["err_q2"] = rankError(median, 0.5);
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
