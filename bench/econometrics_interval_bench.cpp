// Tobit and interval regression on 10^5 observations of 9 regressors and a constant.
// bench/econometrics_interval_peers.sh times R AER::tobit and survival::survreg on the same data in one run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"

namespace norvatek {
namespace {

constexpr std::int64_t kRows = 100000;
constexpr std::int64_t kRegressors = 9;

// x_j[i] = sin(0.001 i (j + 1) + j), s = sum_j (j + 1) x_j / 10 + 2 sin(7 i) (as the peers); tobit y =
// max(s, 0); interval bounds floor(s) and floor(s) + 1.
struct Data {
    // Declared before dset, so the columns are destroyed after the dataset built from them.
    std::vector<std::vector<double>> columns;
    std::unique_ptr<VozazovStat_DIZO_dataset> dset;
    Data() : columns(kRegressors + 3, std::vector<double>(kRows)) {
        for (std::int64_t i = 0; i < kRows; ++i) {
            const auto r = static_cast<std::size_t>(i);
            double s = 2.0 * std::sin(7.0 * static_cast<double>(i));
            for (std::int64_t j = 0; j < kRegressors; ++j) {
                const double x = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) +
                                          static_cast<double>(j));
                // Columns 0 to 2 hold the dependents, so regressor j goes to column j + 3; its
                // weight in s runs from 0.1 to 0.9.
                columns[static_cast<std::size_t>(j + 3)][r] = x;
                s += static_cast<double>(j + 1) * x / 10.0;
            }
            // With s = -0.4 this row gets y = 0 and the bounds -1 and 0; with s = 1.3 it gets 1.3,
            // 1 and 2.
            columns[0][r] = std::max(s, 0.0);
            columns[1][r] = std::floor(s);
            columns[2][r] = std::floor(s) + 1;
        }
        std::vector<NamedColumn> named;
        for (std::size_t j = 0; j < columns.size(); ++j) named.push_back({"v" + std::to_string(j), columns[j]});
        dset = dataset_from_columns(named);
    }
};

// Built on the first call and shared by both benchmarks, which call it before their loops, so
// generating the data is not timed.
Data& data() {
    static Data d;
    return d;
}

// Appends the constant (series 0) and the regressors after the dependents. Series numbers are one
// above the column index, so columns 3 to 11 become series 4 to 12.
RozivList regressors(RozivList list) {
    list.push_back(0);
    for (std::int64_t j = 4; j <= kRegressors + 3; ++j) list.push_back(j);
    return list;
}

void BM_Tobit_1e5x10(benchmark::State& state) {
    auto& d = data();
    const RozivList list = regressors({1});
    for (auto _ : state) {
        // A new context and estimator per iteration keep state in them from carrying over; their
        // setup is part of the time.
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = 2;
        // The limit 0.0 matches the clamp that made series 1.
        auto m = dc.tobit_model(list, 0.0, NA, *d.dset, 0);
        // Nothing breaks out here, so the remaining iterations still run after a failure.
        if (m.errcode != 0) state.SkipWithError("tobit failed");
        benchmark::DoNotOptimize(m.lnL);
    }
}
BENCHMARK(BM_Tobit_1e5x10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IntervalRegression_1e5x10(benchmark::State& state) {
    auto& d = data();
    // Series 2 and 3 are the lower and upper bounds, in that order.
    const RozivList list = regressors({2, 3});
    for (auto _ : state) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto m = dc.interval_model(list, *d.dset, 0);
        if (m.errcode != 0) state.SkipWithError("interval regression failed");
        benchmark::DoNotOptimize(m.lnL);
    }
}
BENCHMARK(BM_IntervalRegression_1e5x10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvatek

BENCHMARK_MAIN();
