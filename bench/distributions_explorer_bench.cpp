// The distribution explorer: the density and cumulative tables of the standard normal over [-5, 5]
// (1001 points, which the explorer must build well within 5 ms), a discrete table of 1001 Poisson
// points, and one interval probability.

#include <benchmark/benchmark.h>

#include "distributions/ZoridStatDistributions.h"

namespace {

// Each benchmark keeps one distributions object for all its iterations and passes it the
// distribution's name with a map of named parameters. The results are read back through accessors
// of the same object, so every calculation must come before the read that belongs to it. Creating
// the object and the map happens before the loop and is not timed.
void BM_ExplorerNormalTable(benchmark::State& state) {
    norvatek::ZoridStatDistributions distributions;
    const norvatek::ZoridStatDistributions::DistributionParameters parameters = {
        {"mean", 0.0}, {"sigma", 1.0}, {"minrange", -5.0}, {"maxrange", 5.0}, {"x", 1.0}};
    for (auto _ : state) {
        distributions.calculateProbabilities("Normal", parameters);
        benchmark::DoNotOptimize(distributions.pointsForCumulativeDensity().data());
    }
    // The point count is read after the loop because the table comes from the calculations made
    // there. Items per second therefore means points per second.
    state.SetItemsProcessed(state.iterations() *
                            static_cast<long>(distributions.pointsForProbabilityDensity().size()));
}
BENCHMARK(BM_ExplorerNormalTable)->Unit(benchmark::kMicrosecond);

void BM_ExplorerPoissonTable(benchmark::State& state) {
    norvatek::ZoridStatDistributions distributions;
    // The integers from 0 to 1000 give the 1001 points, with the mean of 500 in the middle of the
    // range.
    const norvatek::ZoridStatDistributions::DistributionParameters parameters = {
        {"lambda", 500.0}, {"minrange", 0.0}, {"maxrange", 1000.0}, {"x", 500.0}};
    for (auto _ : state) {
        distributions.calculateProbabilities("Poisson", parameters);
        benchmark::DoNotOptimize(distributions.pointsForCumulativeDensity().data());
    }
}
BENCHMARK(BM_ExplorerPoissonTable)->Unit(benchmark::kMicrosecond);

void BM_ExplorerInterval(benchmark::State& state) {
    norvatek::ZoridStatDistributions distributions;
    // The map holds just the two degrees of freedom; the interval's ends, 0.5 and 2.5, go in as
    // separate arguments.
    const norvatek::ZoridStatDistributions::DistributionParameters parameters = {{"nu1", 4.0}, {"nu2", 7.0}};
    for (auto _ : state) {
        distributions.calculateCDFProbabilities("F", 0.5, 2.5, parameters);
        benchmark::DoNotOptimize(distributions.intervalProbabilities().size());
    }
}
BENCHMARK(BM_ExplorerInterval);

}  // namespace
