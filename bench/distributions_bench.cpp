// The distribution object: moments of a column of 10^6 values (mean, variance, standard deviation, mean
// absolute deviation, skewness, kurtosis, median and quartiles; the yardstick is numpy mean, var(ddof=1)
// and percentile on the same values, timed by distributions_peer.py in one run with this program), and
// the creation of the object, which every matrix and request does; and the Mann-Whitney test on two
// samples of 10^5 values (the yardstick: scipy.stats.mannwhitneyu(method="asymptotic"), timed by the
// same script).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "distributions/RankTests.h"
#include "distributions/ZoridStatDistributions.h"

namespace {

constexpr long kValues = 1'000'000;

// A deterministic spread of values over [-50, 50) that the peer script rebuilds bit for bit.
const std::vector<double>& column() {
    static const std::vector<double> values = [] {
        std::vector<double> v(kValues);
        for (long i = 0; i < kValues; ++i) {
            const double t = static_cast<double>(i) * 0.6180339887498949;
            v[i] = 100.0 * (t - std::floor(t)) - 50.0;
        }
        return v;
    }();
    return values;
}

void BM_MomentsOfAMillionValues(benchmark::State& state) {
    const std::vector<double>& values = column();
    norvatek::ZoridStatDistributions distributions;
    for (auto _ : state) {
        distributions.calculateMoments(values);
        benchmark::DoNotOptimize(distributions.thirdQuartile());
    }
}
BENCHMARK(BM_MomentsOfAMillionValues)->Unit(benchmark::kMillisecond);

void BM_CreateDistributionObject(benchmark::State& state) {
    for (auto _ : state) {
        norvatek::ZoridStatDistributions distributions;
        benchmark::DoNotOptimize(distributions.statisticsDict().size());
    }
}
BENCHMARK(BM_CreateDistributionObject);

// Two samples of 10^5 values each from the same spread (the second shifted), ranked together.
void BM_MannWhitneyTwoSamplesOf100000(benchmark::State& state) {
    constexpr long kSample = 100'000;
    const std::vector<double>& values = column();
    norvatek::NumVector<double> x(kSample), y(kSample);
    for (long i = 0; i < kSample; ++i) {
        x[i] = values[i];
        y[i] = values[kSample + i] + 0.5;
    }
    for (auto _ : state) {
        long m = 0;
        double U = 0, both = 0, left = 0, right = 0;
        norvatek::mann_whitney_test(x, kSample, y, m, U, both, left, right);
        benchmark::DoNotOptimize(both);
    }
}
BENCHMARK(BM_MannWhitneyTwoSamplesOf100000)->Unit(benchmark::kMillisecond);

}  // namespace
