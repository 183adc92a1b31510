// Density estimator benchmarks: a kernel estimator fed 10^5 weighted values, then asked 10^5
// probabilities. The data follow a fixed formula so that bench/classifiers_estimators_peer.py times exact
// kernel sums in numpy on the same data in the same run.

#include <benchmark/benchmark.h>

#include "classifiers/framework/KernelEstimator.h"

namespace {

constexpr long kValues = 100000;
constexpr long kQueries = 100000;
constexpr double kPrecision = 0.01;

// The same formulas as classifiers_estimators_peer.py: values in [0, 100), weights 1, 1.5, 2.
double value(long i) {
    return static_cast<double>((i * 7919) % 10000) / 100 + static_cast<double>((i * 104729) % 97) / 10000;
}
double weight(long i) {
    return 1 + static_cast<double>(i % 3) / 2;
}
double query(long k) {
    return -5 + static_cast<double>(k) * 110 / static_cast<double>(kQueries - 1);
}

norvatek::KernelEstimator filled() {
    norvatek::KernelEstimator estimator(kPrecision);
    for (long i = 0; i < kValues; ++i) estimator.addValue(value(i), weight(i));
    return estimator;
}

void BM_KernelEstimatorAdd(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(filled());
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_KernelEstimatorAdd)->Unit(benchmark::kMillisecond);

void BM_KernelEstimatorProbabilities(benchmark::State& state) {
    const auto estimator = filled();
    for (auto _ : state) {
        double sum = 0;
        for (long k = 0; k < kQueries; ++k) sum += estimator.getProbability(query(k));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_KernelEstimatorProbabilities)->Unit(benchmark::kMillisecond);

// Values added in ascending order (a sorted column), the worst case of a single sorted list.
void BM_KernelEstimatorAddAscending(benchmark::State& state) {
    for (auto _ : state) {
        norvatek::KernelEstimator estimator(1e-6);
        for (long i = 0; i < kValues; ++i) estimator.addValue(static_cast<double>(i) * 0.001, 1);
        benchmark::DoNotOptimize(estimator.getNumKernels());
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(BM_KernelEstimatorAddAscending)->Unit(benchmark::kMillisecond);

}  // namespace
