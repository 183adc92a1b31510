// The autocorrelations, partial autocorrelations and Ljung-Box statistic to lag 60 and the raw periodogram of
// 10^6 observations. bench/econometrics_spectrum_peers.sh times R acf, pacf, Box.test and spec.pgram
// (fast = FALSE) on the same generated data in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "econometrics/core/Records.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/describe/VozazovStat_DIZO_describe.h"
#include "matrix/Matrix.h"

namespace norvatek {
namespace {

constexpr std::int64_t kRows = 1000000;

// x[i] = sin(0.001 i) + cos(7 i) + 0.5 sin(0.37 i) (as the peer).
VozazovStat_DIZO_dataset& data() {
    static auto d = [] {
        auto ds = create_new_dataset(2, kRows, 0);
        ds->structure = TIME_SERIES;
        for (std::int64_t i = 0; i < kRows; ++i) {
            const double di = static_cast<double>(i);
            ds->Z[1][static_cast<std::size_t>(i)] = std::sin(0.001 * di) + std::cos(7 * di) + 0.5 * std::sin(0.37 * di);
        }
        return ds;
    }();
    return *d;
}

void BM_AcfPacfLjungBox60_1e6(benchmark::State& state) {
    auto& d = data();
    VozazovStat_DIZO_describe desc;
    for (auto _ : state) {
        std::int64_t err = 0;
        auto m = desc.acf_vec(d.series(1), 60, &d, d.n, &err);
        const double Q = desc.ljung_box(60, 0, d.n - 1, d.series(1), &err);
        if (!m || err) state.SkipWithError("failed");
        benchmark::DoNotOptimize(Q);
    }
}

void BM_Periodogram_1e6(benchmark::State& state) {
    auto& d = data();
    VozazovStat_DIZO_describe desc;
    for (auto _ : state) {
        std::int64_t err = 0;
        auto m = desc.periodogram_func(d.series(1), 0, d.n - 1, -1, &err);
        if (!m) state.SkipWithError("failed");
        benchmark::DoNotOptimize(m.get());
    }
}

BENCHMARK(BM_AcfPacfLjungBox60_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Periodogram_1e6)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvatek

BENCHMARK_MAIN();
