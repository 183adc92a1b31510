// Descriptive statistics of the numerical library on a data set of 10^6 observations of 10 variables.
// The same work in numpy/scipy (np.mean/var, scipy.stats.skew, np.percentile, scipy.stats.spearmanr on
// a 10^6 x 10 array) is the yardstick.

#include <benchmark/benchmark.h>

#include "numerics/Descriptive.h"
#include "platform/Random.h"

namespace {

using norvatek::NumVector;
using norvatek::zoridMatrix;

constexpr long kRows = 1'000'000;
constexpr long kColumns = 10;

const zoridMatrix<double>& dataSet() {
    static const zoridMatrix<double> data = [] {
        norvatek::platform::random::seed(2024);
        zoridMatrix<double> m(kRows, kColumns);
        for (long i = 0; i < kRows; ++i) {
            const double common = norvatek::platform::random::nextGaussian();
            for (long j = 0; j < kColumns; ++j)
                m[i][j] = common * j * 0.1 + norvatek::platform::random::nextGaussian();
        }
        return m;
    }();
    return data;
}

NumVector<double> column(long j) {
    NumVector<double> v(kRows);
    for (long i = 0; i < kRows; ++i) v[i] = dataSet()[i][j];
    return v;
}

void BM_SampleMoments10Columns(benchmark::State& state) {
    std::vector<NumVector<double>> columns;
    for (long j = 0; j < kColumns; ++j) columns.push_back(column(j));
    for (auto _ : state) {
        for (const auto& c : columns) {
            double mean, variance, skewness, kurtosis;
            norvatek::sample_moments(c, mean, variance, skewness, kurtosis);
            benchmark::DoNotOptimize(kurtosis);
        }
    }
}
BENCHMARK(BM_SampleMoments10Columns)->Unit(benchmark::kMillisecond);

void BM_Percentiles10Columns(benchmark::State& state) {
    std::vector<NumVector<double>> columns;
    for (long j = 0; j < kColumns; ++j) columns.push_back(column(j));
    for (auto _ : state) {
        for (const auto& c : columns) {
            for (double p : {25.0, 50.0, 75.0}) {
                double value;
                norvatek::sample_percentile(c, p, value);
                benchmark::DoNotOptimize(value);
            }
        }
    }
}
BENCHMARK(BM_Percentiles10Columns)->Unit(benchmark::kMillisecond);

void BM_SpearmanMatrix(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        zoridMatrix<double> work(dataSet());  // the routine ranks its input in place
        state.ResumeTiming();
        zoridMatrix<double> rho;
        norvatek::spearman_matrix(work, rho);
        benchmark::DoNotOptimize(rho.block());
    }
}
BENCHMARK(BM_SpearmanMatrix)->Unit(benchmark::kMillisecond);

}  // namespace
