// The statistical helpers of the data layer as the learners call them: 10^6 calls each of the
// statistical functions lnGamma, incompleteBeta and normalInverse (the same kernels as numerics_bench's
// lgam and incbet, with this layer's constants and reports), the measures of a 20 x 5 contingency table
// as a supervised discretizer or attribute evaluator computes them per candidate split, and the roots of
// a polynomial of degree 12.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "data/core/ContingencyTables.h"
#include "data/core/Utilities.h"
#include "numerics/Statistics.h"

namespace {

using norvatek::ContingencyTables;
using norvatek::Statistics;

constexpr long kCalls = 1'000'000;

// kCalls points of [lo, hi] in a low-discrepancy order.
std::vector<double> points(double lo, double hi, double step = 0.6180339887498949) {
    std::vector<double> v(kCalls);
    for (long i = 0; i < kCalls; ++i) {
        const double t = static_cast<double>(i) * step;
        v[i] = lo + (hi - lo) * (t - std::floor(t));
    }
    return v;
}

template <typename F>
void everyPoint(benchmark::State& state, F&& f) {
    for (auto _ : state) {
        double sum = 0.0;
        for (long i = 0; i < kCalls; ++i) sum += f(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_StatisticsLnGamma(benchmark::State& state) {
    const auto x = points(0.1, 100.0);
    const Statistics s;
    everyPoint(state, [&](long i) { return s.lnGamma(x[i]); });
}
BENCHMARK(BM_StatisticsLnGamma)->Unit(benchmark::kMillisecond);

void BM_StatisticsIncompleteBeta(benchmark::State& state) {
    const auto a = points(0.5, 20.0), b = points(0.5, 20.0, 0.7548776662466927),
               x = points(0.01, 0.99, 0.5698402909980532);
    const Statistics s;
    everyPoint(state, [&](long i) { return s.incompleteBeta(a[i], b[i], x[i]); });
}
BENCHMARK(BM_StatisticsIncompleteBeta)->Unit(benchmark::kMillisecond);

void BM_StatisticsNormalInverse(benchmark::State& state) {
    const auto y = points(1e-12, 1.0 - 1e-12);
    const Statistics s;
    everyPoint(state, [&](long i) { return s.normalInverse(y[i]); });
}
BENCHMARK(BM_StatisticsNormalInverse)->Unit(benchmark::kMillisecond);

void BM_ContingencyTableMeasures(benchmark::State& state) {
    ContingencyTables::Table table(20, std::vector<double>(5));
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = 0; j < 5; ++j) table[i][j] = static_cast<double>((i * 7 + j * 3) % 11);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ContingencyTables::chiSquared(table, true));
        benchmark::DoNotOptimize(ContingencyTables::gainRatio(table));
        benchmark::DoNotOptimize(ContingencyTables::symmetricalUncertainty(table));
        benchmark::DoNotOptimize(ContingencyTables::log2MultipleHypergeometric(table));
    }
}
BENCHMARK(BM_ContingencyTableMeasures);

void BM_PolynomialRoots(benchmark::State& state) {
    // prod (z - k / 4), k = 1..12, in ascending powers.
    std::vector<double> xcof{1.0};
    for (int k = 1; k <= 12; ++k) {
        std::vector<double> next(xcof.size() + 1, 0.0);
        for (std::size_t j = 0; j < xcof.size(); ++j) {
            next[j + 1] += xcof[j];
            next[j] -= 0.25 * k * xcof[j];
        }
        xcof = next;
    }
    std::vector<double> work(xcof.size());
    std::vector<norvatek::cmplx> roots;
    for (auto _ : state) benchmark::DoNotOptimize(norvatek::Utilities::polrt(xcof, work, 12, roots));
}
BENCHMARK(BM_PolynomialRoots);

}  // namespace
