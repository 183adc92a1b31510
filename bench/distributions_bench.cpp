// The distribution object: moments of a column of 10^6 values (mean, variance, standard deviation, mean
// absolute deviation, skewness, kurtosis, median and quartiles; the yardstick is numpy mean, var(ddof=1)
// and percentile on the same values, timed by distributions_peer.py in one run with this program), and
// the creation of the object, which every matrix and request does; and the Mann-Whitney test on two
// samples of 10^5 values (the yardstick: scipy.stats.mannwhitneyu(method="asymptotic"), timed by the
// same script); Fisher's exact test of 4 x 4 and 5 x 5 tables (against R fisher.test, timed by
// distributions_peer.R).

#include <nlohmann/json.hpp>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "distributions/FisherExactTest.h"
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

// Fisher's exact test of 4 x 4 and 5 x 5 tables (N = 60 to 120) with the default workspace of 2,000,000
// units, and of a strongly associated 4 x 4 table of N = 100 that needs 20,000,000; distributions_peer.R
// times R fisher.test on the same tables. Random 4 x 4 and 5 x 5 tables of N = 200 to 500 exhaust the
// default workspace in both (a numbered message here, FEXACT error 6 or 7 in R).
struct FisherCase {
    long size;
    long workspace;
    std::vector<double> cells;
};

const FisherCase kFisherCases[] = {
    {4, 2000000, {2, 3, 8, 7, 0, 3, 1, 4, 7, 11, 6, 6, 2, 8, 6, 6}},
    {4, 2000000, {1, 6, 5, 7, 2, 6, 10, 13, 2, 9, 8, 9, 4, 11, 14, 13}},
    {5, 2000000, {0, 2, 0, 2, 2, 2, 2, 1, 3, 3, 3, 2, 2, 4, 2, 4, 2, 2, 3, 4, 2, 2, 2, 4, 5}},
    {4, 20000000, {13, 1, 6, 6, 0, 25, 1, 5, 3, 1, 14, 4, 0, 2, 3, 16}},
};

void BM_FisherExact(benchmark::State& state) {
    const FisherCase& c = kFisherCases[state.range(0)];
    for (auto _ : state) {
        norvatek::zoridMatrix<double> table(c.size, c.size);
        for (long i = 0; i < c.size; ++i)
            for (long j = 0; j < c.size; ++j) table[i][j] = c.cells[i * c.size + j];
        double left = 0, right = 0, both = 0, oddsRatio = 1, lower = 0, upper = 0;
        std::string message;
        norvatek::fisher_exact_test(table, c.workspace, false, left, right, both, oddsRatio, false, 0.95,
                                    lower, upper, message);
        if (!message.empty()) state.SkipWithError(message.c_str());
        benchmark::DoNotOptimize(both);
    }
}
BENCHMARK(BM_FisherExact)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
