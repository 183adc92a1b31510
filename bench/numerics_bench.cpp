// Descriptive statistics of the numerical library on a data set of 10^6 observations of 10 variables
// (the yardstick: numpy mean/var, scipy.stats.skew, numpy.percentile and scipy.stats.spearmanr on the
// same shape), and 10^7 calls each of lgam, incbet, igamc and stdtr over fixed argument arrays; the
// script numerics_peer.py times scipy.special on the same arrays and prints the ratios.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "numerics/Descriptive.h"
#include "numerics/DistributionFunctions.h"
#include "numerics/GammaBetaErf.h"
#include "numerics/PValueCalculator.h"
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

// Arguments of the special-function benchmarks: u_i = frac(i * 0.6180339887498949) mapped onto a range;
// numerics_peer.py builds the same arrays.
constexpr long kCalls = 10'000'000;
constexpr long kArray = 1'000'000;

std::vector<double> spread(double lo, double hi, double golden = 0.6180339887498949) {
    std::vector<double> v(kArray);
    for (long i = 0; i < kArray; ++i) {
        const double t = i * golden;
        v[i] = lo + (hi - lo) * (t - std::floor(t));
    }
    return v;
}

template <typename F>
void runCalls(benchmark::State& state, F&& call) {
    for (auto _ : state) {
        double sum = 0.0;
        for (long c = 0; c < kCalls; c += kArray)
            for (long i = 0; i < kArray; ++i) sum += call(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_lgam(benchmark::State& state) {
    const auto x = spread(0.1, 100.0);
    runCalls(state, [&](long i) { return norvatek::cephes::lgam(x[i]); });
}
BENCHMARK(BM_lgam)->Unit(benchmark::kMillisecond);

void BM_incbet(benchmark::State& state) {
    const auto a = spread(0.5, 20.0), b = spread(0.5, 20.0, 0.7548776662466927),
               x = spread(0.01, 0.99, 0.5698402909980532);
    runCalls(state, [&](long i) { return norvatek::cephes::incbet(a[i], b[i], x[i]); });
}
BENCHMARK(BM_incbet)->Unit(benchmark::kMillisecond);

void BM_igamc(benchmark::State& state) {
    const auto a = spread(0.5, 50.0), x = spread(0.1, 80.0, 0.7548776662466927);
    runCalls(state, [&](long i) { return norvatek::cephes::igamc(a[i], x[i]); });
}
BENCHMARK(BM_igamc)->Unit(benchmark::kMillisecond);

void BM_stdtr(benchmark::State& state) {
    const auto df = spread(1.0, 30.0), t = spread(-5.0, 5.0, 0.7548776662466927);
    runCalls(state, [&](long i) { return norvatek::cephes::stdtr(std::floor(df[i]), t[i]); });
}
BENCHMARK(BM_stdtr)->Unit(benchmark::kMillisecond);

// One p-value through the calculator, as the distribution object's interface makes it.
void BM_PValueCalculatorStudentPValue(benchmark::State& state) {
    double x = 0.0;
    for (auto _ : state) {
        norvatek::PValueCalculator pv;
        benchmark::DoNotOptimize(pv.student_pvalue_2(12.0, x));
        x += 1e-7;
    }
}
BENCHMARK(BM_PValueCalculatorStudentPValue);

// The Poisson critical count for a large mean: the search starts near the normal quantile.
void BM_PoissonCritvalLargeMean(benchmark::State& state) {
    for (auto _ : state) {
        norvatek::PValueCalculator pv;
        benchmark::DoNotOptimize(pv.poisson_critval(1e8, 0.05));
    }
}
BENCHMARK(BM_PoissonCritvalLargeMean)->Unit(benchmark::kMicrosecond);

}  // namespace
