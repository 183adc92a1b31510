// White's and the Breusch-Pagan tests and the ARCH(4) test on the residuals of a least-squares fit of 10^5
// observations on 9 regressors and a constant (the fit is timed apart), and a bivariate probit on 10^4
// observations. bench/econometrics_timeseries_peers.sh times statsmodels het_white, het_breuschpagan and
// het_arch and a numpy/scipy bivariate probit likelihood maximised by BFGS on the same data in one run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "econometrics/core/DatasetOperations.h"
#include "econometrics/core/VozazovStat_DIZO_dataset.h"
#include "econometrics/estimators/VozazovStat_DIZO_discrete.h"
#include "econometrics/estimators/VozazovStat_DIZO_estimate.h"

namespace norvatek {
namespace {

constexpr std::int64_t kRegressors = 9;

// x_j[i] = sin(0.001 i (j + 1) + j) for j = 0..8; y = sum_j (j + 1) x_j / 10 + cos(7 i) (1 + x_0^2) (as the
// peers): errors whose spread follows the first regressor.
std::unique_ptr<VozazovStat_DIZO_dataset> regressionData(std::int64_t rows) {
    std::vector<std::vector<double>> columns(kRegressors + 1, std::vector<double>(static_cast<std::size_t>(rows)));
    for (std::int64_t i = 0; i < rows; ++i) {
        const auto t = static_cast<std::size_t>(i);
        double y = 0;
        for (std::int64_t j = 0; j < kRegressors; ++j) {
            const double x =
                std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) + static_cast<double>(j));
            columns[static_cast<std::size_t>(j + 1)][t] = x;
            y += static_cast<double>(j + 1) * x / 10.0;
        }
        columns[0][t] = y + std::cos(7.0 * static_cast<double>(i)) * (1 + columns[1][t] * columns[1][t]);
    }
    std::vector<NamedColumn> named;
    for (std::size_t c = 0; c < columns.size(); ++c) named.push_back({"v" + std::to_string(c), columns[c]});
    auto d = dataset_from_columns(named);
    d->structure = TIME_SERIES;
    return d;
}

struct Regression {
    std::unique_ptr<VozazovStat_DIZO_dataset> dset = regressionData(100000);
    RozivList list;
    Regression() {
        list = {1, 0};
        for (std::int64_t j = 2; j <= kRegressors + 1; ++j) list.push_back(j);
    }
};

Regression& regression() {
    static Regression r;
    return r;
}

// One residual test after the timed-apart fit; test(est, model, dset) answers its error code.
template <class Test>
void residualTest(benchmark::State& state, Test test) {
    auto& r = regression();
    EngineContext context;
    VozazovStat_DIZO_estimate est(context);
    const auto fit = est.lsq(r.list, *r.dset, 84, 0);
    for (auto _ : state) {
        auto m = fit;
        est.outputResults->clear();
        if (test(est, m, *r.dset) != 0) state.SkipWithError("test failed");
        benchmark::DoNotOptimize(context.lastTest.test);
    }
}

// White's test, then Breusch-Pagan (flag 0x2), both quiet (0x10000).
void BM_White_1e5x10(benchmark::State& state) {
    residualTest(state, [](auto& est, auto& m, auto& d) { return est.whites_test(m, d, 0x10000); });
}
void BM_BreuschPagan_1e5x10(benchmark::State& state) {
    residualTest(state, [](auto& est, auto& m, auto& d) { return est.whites_test(m, d, 0x10002); });
}
void BM_Arch4_1e5x10(benchmark::State& state) {
    residualTest(state, [](auto& est, auto& m, auto& d) { return est.arch_test(m, 4, d, 0x10000); });
}

// x_j as above for j = 0..2; y1 = [0.3 + x_0 - x_1 + sin(13 i) > 0], y2 = [-0.2 + x_1 + x_2 + 0.6 sin(13 i)
// + 0.8 cos(17 i) > 0] (as the peer): two outcomes whose disturbances are correlated.
std::unique_ptr<VozazovStat_DIZO_dataset> biprobitData(std::int64_t rows) {
    std::vector<std::vector<double>> columns(5, std::vector<double>(static_cast<std::size_t>(rows)));
    for (std::int64_t i = 0; i < rows; ++i) {
        const auto t = static_cast<std::size_t>(i);
        const double s = static_cast<double>(i);
        double x[3];
        for (int j = 0; j < 3; ++j) x[j] = std::sin(0.001 * s * (j + 1) + j);
        const double e = std::sin(13 * s);
        columns[0][t] = 0.3 + x[0] - x[1] + e > 0 ? 1 : 0;
        columns[1][t] = -0.2 + x[1] + x[2] + 0.6 * e + 0.8 * std::cos(17 * s) > 0 ? 1 : 0;
        for (int j = 0; j < 3; ++j) columns[static_cast<std::size_t>(j + 2)][t] = x[j];
    }
    return dataset_from_columns(
        {{"y1", columns[0]}, {"y2", columns[1]}, {"x0", columns[2]}, {"x1", columns[3]}, {"x2", columns[4]}});
}

void BM_BivariateProbit_1e4(benchmark::State& state) {
    static auto d = biprobitData(10000);
    for (auto _ : state) {
        EngineContext context;
        VozazovStat_DIZO_discrete dc(context);
        dc.createParameters();
        auto m = dc.biprobit_model({1, 2, 0, 3, 4, 5}, *d, 0);
        if (m.errcode != 0) state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(m.lnL);
    }
}

BENCHMARK(BM_White_1e5x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreuschPagan_1e5x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Arch4_1e5x10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BivariateProbit_1e4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace norvatek

BENCHMARK_MAIN();
