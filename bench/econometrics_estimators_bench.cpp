// Least squares on 10^6 observations of 20 regressors (cross-products in one pass, packed Cholesky; and by
// QR with HC1 standard errors) and a
// one-way analysis of variance of 10^6 observations in 10 levels. bench/econometrics_estimators_peers.sh
// times R lm / anova and statsmodels OLS on the same generated data, alternately with these. Each shows the
// first run of a fresh process (first_ms).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/core/VozazovStat_DIZO_utils.h"
#include "econometrics/estimators/VozazovStat_DIZO_anova.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"
#include "first_run.h"

namespace norvatek {
namespace {

constexpr std::int64_t kRows = 1000000;
constexpr std::int64_t kRegressors = 20;

// x_j[i] = sin(0.001 i (j + 1) + j); y = sum_j (j + 1) x_j / 10 + cos(7 i); level = i mod 10 (as the peers).
struct Data {
    std::vector<std::vector<double>> columns;
    std::unique_ptr<VozazovStat_DIZO_dataset> dset;
    Data() : columns(kRegressors + 2, std::vector<double>(kRows)) {
        for (std::int64_t i = 0; i < kRows; ++i) {
            double y = std::cos(7.0 * static_cast<double>(i));
            for (std::int64_t j = 0; j < kRegressors; ++j) {
                const double x = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) +
                                          static_cast<double>(j));
                columns[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] = x;
                y += static_cast<double>(j + 1) * x / 10.0;
            }
            columns[0][static_cast<std::size_t>(i)] = y;
            columns[kRegressors + 1][static_cast<std::size_t>(i)] = static_cast<double>(i % 10);
        }
        std::vector<NamedColumn> named;
        for (std::size_t c = 0; c < columns.size(); ++c) named.push_back({"v" + std::to_string(c), columns[c]});
        dset = dataset_from_columns(named);
    }
};

Data& data() {
    static Data d;
    return d;
}

void BM_OlsMillionByTwenty(benchmark::State& state) {
    auto& d = data();
    RozivList list{1, 0};
    for (std::int64_t j = 2; j <= kRegressors + 1; ++j) list.push_back(j);
    VozazovStat_DIZO_estimate est;
    for (auto _ : state) {
        est.outputResults->clear();
        auto m = est.lsq(list, *d.dset, 84, LSQ_A);
        benchmark::DoNotOptimize(m.coeff.data());
    }
    bench::reportFirstRun(state, "BM_OlsMillionByTwenty");
}
BENCHMARK(BM_OlsMillionByTwenty)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

// The same regression by the QR route with HC1 standard errors.
void BM_OlsHc1MillionByTwenty(benchmark::State& state) {
    auto& d = data();
    RozivList list{1, 0};
    for (std::int64_t j = 2; j <= kRegressors + 1; ++j) list.push_back(j);
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    context.settingsStack.back()->ropts.hc_version = 1;
    for (auto _ : state) {
        est.outputResults->clear();
        auto m = est.lsq(list, *d.dset, 84, LSQ_A | LSQ_R);
        benchmark::DoNotOptimize(m.sderr.data());
    }
    bench::reportFirstRun(state, "BM_OlsHc1MillionByTwenty");
}
BENCHMARK(BM_OlsHc1MillionByTwenty)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

void BM_OneWayAnovaMillion(benchmark::State& state) {
    auto& d = data();
    VozazovStat_DIZO_anova anova;
    for (auto _ : state) {
        anova.outputResults->clear();
        benchmark::DoNotOptimize(anova.dizo_anova({1, kRegressors + 2}, *d.dset, 0x10000));
    }
    bench::reportFirstRun(state, "BM_OneWayAnovaMillion");
}
BENCHMARK(BM_OneWayAnovaMillion)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

}  // namespace
}  // namespace norvatek
