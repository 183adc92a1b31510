// The distribution object: moments of a column of 10^6 values (mean, variance, standard deviation, mean
// absolute deviation, skewness, kurtosis, median and quartiles; the yardstick is numpy mean, var(ddof=1)
// and percentile on the same values, timed by distributions_peer.py in one run with this program), and
// the creation of the object, which every matrix and request does.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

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

}  // namespace
