// Summary statistics and the pairwise correlation matrix of 20 series of 10^5 observations with 5% missing
// values. bench/econometrics_describe_peers.sh times the same work in R on the same generated data in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "econometrics/core/Records.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"

namespace norvatek {
namespace {

constexpr std::int64_t kRows = 100000;
constexpr std::int64_t kSeries = 20;

// x_j[i] = sin(0.001 i (j + 1) + j) + cos(7 i (j + 1)), missing where (7 i + 13 j) mod 20 = 0 (as the peer).
std::unique_ptr<VozazovStat_DIZO_dataset> make_data() {
    auto d = create_new_dataset(kSeries + 1, kRows, 0);
    for (std::int64_t j = 0; j < kSeries; ++j)
        for (std::int64_t i = 0; i < kRows; ++i) {
            const double di = static_cast<double>(i), dj = static_cast<double>(j);
            d->Z[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] =
                (7 * i + 13 * j) % 20 == 0 ? NA : std::sin(0.001 * di * (dj + 1) + dj) + std::cos(7 * di * (dj + 1));
        }
    return d;
}

RozivList all_series() {
    RozivList list;
    for (std::int64_t j = 1; j <= kSeries; ++j) list.push_back(j);
    return list;
}

void BM_Summary20x1e5(benchmark::State& state) {
    const auto d = make_data();
    VozazovStat_DIZO_describe describe;
    for (auto _ : state) {
        std::int64_t err = 0;
        auto s = describe.get_summary(all_series(), *d, 0, &err);
        benchmark::DoNotOptimize(s->mean.data());
    }
}
BENCHMARK(BM_Summary20x1e5)->Unit(benchmark::kMillisecond);

void BM_PairwiseCorrelations20x1e5(benchmark::State& state) {
    const auto d = make_data();
    VozazovStat_DIZO_describe describe;
    for (auto _ : state) {
        auto list = all_series();
        std::int64_t err = 0;
        auto v = describe.corrlist(list, *d, 0, &err);
        benchmark::DoNotOptimize(v->vec.data());
    }
}
BENCHMARK(BM_PairwiseCorrelations20x1e5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvatek
