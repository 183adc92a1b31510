// Poisson and negative binomial (NB2) regression on 10^6 observations of 9 regressors and a constant.
// bench/econometrics_count_peers.sh times R glm(poisson) and MASS::glm.nb on the same data in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_poisson.h"

namespace norvatek {
namespace {

constexpr std::int64_t kRows = 1000000;
constexpr std::int64_t kRegressors = 9;

// x_j[i] = sin(0.001 i (j + 1) + j); y = floor(exp(1 + sum_j (j + 1) x_j / 20) (1 + 0.9 sin(7 i))) (as the
// peers): counts around e with extra variation.
struct Data {
    std::vector<std::vector<double>> columns;
    std::unique_ptr<VozazovStat_DIZO_dataset> dset;
    Data() : columns(kRegressors + 1, std::vector<double>(kRows)) {
        for (std::int64_t i = 0; i < kRows; ++i) {
            double s = 1.0;
            for (std::int64_t j = 0; j < kRegressors; ++j) {
                const double x = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) +
                                          static_cast<double>(j));
                columns[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] = x;
                s += static_cast<double>(j + 1) * x / 20.0;
            }
            columns[0][static_cast<std::size_t>(i)] =
                std::floor(std::exp(s) * (1 + 0.9 * std::sin(7.0 * static_cast<double>(i))));
        }
        std::vector<NamedColumn> named;
        for (std::size_t j = 0; j < columns.size(); ++j) named.push_back({"v" + std::to_string(j), columns[j]});
        dset = dataset_from_columns(named);
    }
};

Data& data() {
    static Data d;
    return d;
}

void fit(benchmark::State& state, std::int64_t ci) {
    auto& d = data();
    RozivList list{1, 0};
    for (std::int64_t j = 2; j <= kRegressors + 1; ++j) list.push_back(j);
    for (auto _ : state) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        dc.optM = 2;
        auto m = dc.count_model(list, ci, *d.dset, 0);
        if (m.errcode != 0) state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(m.lnL);
    }
}

void BM_Poisson_1e6x10(benchmark::State& state) { fit(state, CI_POISSON); }
void BM_NegBin2_1e6x10(benchmark::State& state) { fit(state, CI_NEGBIN); }
BENCHMARK(BM_Poisson_1e6x10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NegBin2_1e6x10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvatek

BENCHMARK_MAIN();
