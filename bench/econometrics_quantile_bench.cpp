// Quantile regression: the interior point on 10^5 x 10 with its iid covariance, one simplex fit on 10^4 x 10
// (tau 0.5), and LAD with
// its 500-replication bootstrap at n = 2000 (2 regressors). bench/econometrics_quantile_peers.sh times R
// quantreg rq(method = "fn" / "br") and summary.rq(se = "boot", R = 500) on the same data in one run.

#include <benchmark/benchmark.h>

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

void BM_LadBootstrap_2000(benchmark::State& state) {
    static auto d = make(2000, 1);
    platform::random::seed(1);
    for (auto _ : state) {
        EngineContext context;
        VozazovStat_DIZO_estimate est(context);
        auto m = est.lad(list(1), *d);
        if (m.errcode != 0) state.SkipWithError("LAD failed");
        benchmark::DoNotOptimize(m.sderr);
    }
}
BENCHMARK(BM_LadBootstrap_2000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvatek

BENCHMARK_MAIN();
