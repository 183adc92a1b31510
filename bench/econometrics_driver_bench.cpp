// Least squares of 10^6 observations on 10 regressors and a constant through the run dispatcher: the
// request's matrices become the dataset record, the estimator reads it, the model is printed. Besides the
// time it reports the process's peak resident memory against the size of the data (the regressors and
// the dependent, 88 MB), and the first run of a fresh process (first_ms). bench/econometrics_driver_peers.sh
// times R lm.fit on the same data, alternately with this.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <string>

#include "econometrics/core/EngineContext.h"
#include "econometrics/estimators/VozazovStat_DIZO_driver.h"
#include "matrix/Matrix.h"
#include "first_run.h"

namespace norvatek {
namespace {

constexpr long kRows = 1000000;
constexpr long kRegressors = 10;

// x_j[i] = sin(0.001 i (j + 1) + j); y = sum_j (j + 1) x_j / 10 + cos(7 i) (as the peer script).
struct Request {
    Matrix X{kRows, kRegressors + 1, 1.0};
    Matrix y{kRows, 1};
    DriverRequest req;
    Request() {
        req.fixed = {"Intercept"};
        for (long i = 0; i < kRows; ++i) {
            double value = std::cos(7.0 * static_cast<double>(i));
            for (long j = 0; j < kRegressors; ++j) {
                const double x = std::sin(0.001 * static_cast<double>(i) * static_cast<double>(j + 1) +
                                          static_cast<double>(j));
                X.set(i, j + 1, x);
                value += static_cast<double>(j + 1) * x / 10.0;
            }
            y.set(i, 0, value);
        }
        for (long j = 0; j < kRegressors; ++j) req.fixed.push_back("x" + std::to_string(j + 1));
        req.dimensions = &X;
        req.dependent = &y;
        req.response = "y";
        req.nobs = kRows;
        req.model = "OLS";
        req.modelIndex = 84;
    }
};

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e6;  // kibibytes on Linux
}

void BM_DriverOlsMillionByTen(benchmark::State& state) {
    const Request request;
    EngineContext context;
    VozazovStat_DIZO_driver driver(context);
    for (auto _ : state) benchmark::DoNotOptimize(driver.run(request.req));
    const double data = static_cast<double>(kRows * (kRegressors + 1)) * sizeof(double) / 1e6;
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["peak_over_data"] = peakMegabytes() / data;
    bench::reportFirstRun(state, "BM_DriverOlsMillionByTen");
}
BENCHMARK(BM_DriverOlsMillionByTen)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);

}  // namespace
}  // namespace norvatek
