// A frequency distribution of 10^6 values, a 20 x 20 cross-tabulation of 10^6 pairs with its Pearson test, the
// Shapiro-Wilk test of 5000 values and Mahalanobis distances of 10^5 observations of 10 series.
// bench/econometrics_tables_peers.sh times R hist, table + chisq.test, shapiro.test and mahalanobis on the same
// generated data in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "econometrics/core/Records.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"

namespace norvatek {
namespace {

// Series 1: x[i] = sin(0.001 i) + cos(7 i) (10^6); series 2 and 3: floor(i / 7) mod 20 and (i^2 mod 97) mod 20.
std::unique_ptr<VozazovStat_DIZO_dataset> millionRows() {
    constexpr std::int64_t n = 1000000;
    auto d = create_new_dataset(4, n, 0);
    for (std::int64_t i = 0; i < n; ++i) {
        const auto t = static_cast<std::size_t>(i);
        const double di = static_cast<double>(i);
        d->Z[1][t] = std::sin(0.001 * di) + std::cos(7 * di);
        d->Z[2][t] = static_cast<double>((i / 7) % 20);
        d->Z[3][t] = static_cast<double>(((i * i) % 97) % 20);
    }
    return d;
}

VozazovStat_DIZO_dataset& rows() {
    static auto d = millionRows();
    return *d;
}

void BM_Frequency_1e6(benchmark::State& state) {
    VozazovStat_DIZO_describe desc;
    for (auto _ : state) {
        std::int64_t err = 0;
        auto f = desc.get_freq(1, rows(), NA, NA, 0, 1, 0, &err);
        if (!f) state.SkipWithError("no distribution");
        benchmark::DoNotOptimize(f->counts.data());
    }
}

void BM_CrossTab20x20_1e6(benchmark::State& state) {
    VozazovStat_DIZO_describe desc;
    for (auto _ : state) {
        desc.outputResults->clear();
        std::int64_t err = 0;
        auto tab = desc.single_crosstab({2, 3}, rows(), 0, &err);
        if (!tab) state.SkipWithError("no table");
        benchmark::DoNotOptimize(tab->counts.data());
    }
}

// The first 5000 values of series 1.
void BM_ShapiroWilk_5000(benchmark::State& state) {
    VozazovStat_DIZO_describe desc;
    for (auto _ : state) {
        double W = 0, p = 0;
        if (desc.shapiro_wilk(rows().series(1), 0, 4999, &W, &p) != 0) state.SkipWithError("failed");
        benchmark::DoNotOptimize(W);
    }
}

// x_j[i] = sin(0.001 i (j + 1) + j) + cos(7 i (j + 1)), j = 0..9, 10^5 rows.
void BM_Mahalanobis_1e5x10(benchmark::State& state) {
    constexpr std::int64_t n = 100000;
    static auto d = [] {
        auto ds = create_new_dataset(11, n, 0);
        for (std::int64_t j = 0; j < 10; ++j)
            for (std::int64_t i = 0; i < n; ++i) {
                const double di = static_cast<double>(i), dj = static_cast<double>(j);
                ds->Z[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] =
                    std::sin(0.001 * di * (dj + 1) + dj) + std::cos(7 * di * (dj + 1));
            }
        return ds;
    }();
    RozivList list;
    for (std::int64_t j = 1; j <= 10; ++j) list.push_back(j);
    VozazovStat_DIZO_describe desc;
    for (auto _ : state) {
        std::int64_t err = 0;
        auto md = desc.get_mahal_distances(list, *d, 0, &err);
        if (!md) state.SkipWithError("failed");
        benchmark::DoNotOptimize(md.get());
    }
}

BENCHMARK(BM_Frequency_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossTab20x20_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShapiroWilk_5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mahalanobis_1e5x10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvatek

BENCHMARK_MAIN();
