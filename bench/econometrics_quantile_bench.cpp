// Quantile regression: the interior point on 10^5 x 10 with its iid covariance, one simplex fit on 10^4 x 10
// (tau 0.5), and LAD with its 500-replication bootstrap at n = 2000, 20,000 and 200,000 (2 regressors). bench/econometrics_quantile_peers.sh times R
// quantreg rq(method = "fn" / "br") and summary.rq(se = "boot", R = 500) on the same data in one run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "econometrics/estimators/VozazovStat_DIZO_quantreg.h"
#include "platform/Random.h"

namespace norvatek {
namespace {

// x_j[i] = sin(0.001 i (j + 1) + j); y = sum_j (j + 1) x_j / 10 + 3 sin(7 i)^3 (as the peers).
std::unique_ptr<VozazovStat_DIZO_dataset> make(std::int64_t rows, std::int64_t regressors) {
    std::vector<std::vector<double>> columns(static_cast<std::size_t>(regressors + 1),
                                             std::vector<double>(static_cast<std::size_t>(rows)));
    for (std::int64_t i = 0; i < rows; ++i) {
        const double e = std::sin(7.0 * static_cast<double>(i));
        double s = 3 * e * e * e;
        for (std::int64_t j = 0; j < regressors; ++j) {
            const double x =
                std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) + static_cast<double>(j));
            columns[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] = x;
            s += static_cast<double>(j + 1) * x / 10.0;
        }
        columns[0][static_cast<std::size_t>(i)] = s;
    }
    std::vector<NamedColumn> named;
    for (std::size_t j = 0; j < columns.size(); ++j) named.push_back({"v" + std::to_string(j), columns[j]});
    return dataset_from_columns(named);
}

RozivList list(std::int64_t regressors) {
    RozivList l{1, 0};
    for (std::int64_t j = 2; j <= regressors + 1; ++j) l.push_back(j);
    return l;
}

void BM_QuantregFn_1e5x10(benchmark::State& state) {
    static auto d = make(100000, 9);
    for (auto _ : state) {
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto m = est.quantreg({0.5}, list(9), *d, 0);
        if (m.errcode != 0) state.SkipWithError("fn failed");
        benchmark::DoNotOptimize(m.coeff);
    }
}
BENCHMARK(BM_QuantregFn_1e5x10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_QuantregBr_1e4x10(benchmark::State& state) {
    static auto d = make(10000, 9);
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    const auto ols = est.lsq(list(9), *d, 84, LSQ_A);
    std::vector<double> y, X;
    VozazovStat_DIZO_quantreg::rq_make_matrices(ols, *d, y, X, false);
    for (auto _ : state) {
        VozazovStat_DIZO_quantreg rq(context);
        br_info info;
        rq.br_info_alloc(info, ols.nobs, ols.ncoeff, 0.5, 0.0, RQ_OPT_L);
        info.rmax = 1000000;
        if (rq.real_br_calc(y, X, 0.5, info, false, false) != 0) state.SkipWithError("br failed");
        benchmark::DoNotOptimize(info.coeff);
    }
}
BENCHMARK(BM_QuantregBr_1e4x10)->Unit(benchmark::kMillisecond)->Iterations(3);

// LAD with its 500 replications on 2,000 to 200,000 rows: each fit's cost grows with n (the interior point,
// checked, as the quantile regression fits) and the selection of the vertex with n log n at most, where the
// simplex's grew with n^2 (20,000 rows took 203 s). ns_per_n_log_n is the time over n log2 n.
void BM_LadBootstrap(benchmark::State& state) {
    const auto rows = state.range(0);
    const auto d = make(rows, 1);
    platform::random::seed(1);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto m = est.lad(list(1), *d);
        if (m.errcode != 0) state.SkipWithError("LAD failed");
        benchmark::DoNotOptimize(m.sderr);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(rows);
    state.counters["ns_per_n_log_n"] = seconds * 1e9 / static_cast<double>(state.iterations()) / (n * std::log2(n));
}
BENCHMARK(BM_LadBootstrap)
    ->Arg(2000)
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace norvatek

BENCHMARK_MAIN();
