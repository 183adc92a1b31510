// Linear regression without selection (-S 1) and with the M5 search (-S 0) on 10^5 x 20, and least median
// of squares on 10^3 x 5. bench/regression_linear_peer.sh times R lm and MASS::lqs on the same data.
//
// Data: x_ij = 10 sin((0.37 + 0.11 j) i + 1.3 j) + j (i, j from 0), y_i = sum_j (j + 1) x_ij / 10 + 3 sin(0.7 i);
// the least-median data puts every 10th y 40 above the plane.

#include "classifiers/regression/LeastMedianLinearRegression.h"
#include "classifiers/regression/LinearRegression.h"
#include "classifiers/regression/RegressionClasses.h"
#include "data/core/InstancesDataset.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace norvatek;

std::shared_ptr<InstancesDataset> makeData(long n, long k, bool outliers) {
    registerRegressionClasses();
    AttributeList attributes;
    for (long j = 0; j < k; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::numeric("y"));
    auto data = InstancesDataset::create("bench", std::move(attributes), n);
    std::vector<double> values(static_cast<std::size_t>(k + 1));
    for (long i = 0; i < n; ++i) {
        double y = 3.0 * std::sin(0.7 * static_cast<double>(i));
        for (long j = 0; j < k; ++j) {
            const double x = 10.0 * std::sin((0.37 + 0.11 * static_cast<double>(j)) * static_cast<double>(i) + 1.3 * static_cast<double>(j)) +
                             static_cast<double>(j);
            values[static_cast<std::size_t>(j)] = x;
            y += static_cast<double>(j + 1) * x / 10.0;
        }
        if (outliers && i % 10 == 0) y += 40.0;
        values[static_cast<std::size_t>(k)] = y;
        data->addOwned(Instance::make(1.0, values));
    }
    data->setClassIndex(k);
    return data;
}

void linear(benchmark::State& state, const char* method) {
    const auto data = makeData(state.range(0), 20, false);
    for (auto _ : state) {
        LinearRegression lr;
        std::vector<std::string> options{method};
        lr.setOptions(options);
        lr.setM_Intercept(true);
        lr.buildClassifier(*data);
        benchmark::DoNotOptimize(lr.getCoefficients());
    }
}

void BM_LinearNoSelection(benchmark::State& state) { linear(state, "-S 1"); }
void BM_LinearM5(benchmark::State& state) { linear(state, "-S 0"); }

void BM_LeastMedian(benchmark::State& state) {
    const auto data = makeData(state.range(0), 5, true);
    for (auto _ : state) {
        LeastMedianLinearRegression lms;
        std::vector<std::string> options{"-S 4", "-G 1"};
        lms.setOptions(options);
        lms.buildClassifier(*data);
        benchmark::DoNotOptimize(lms.getCoefficients());
    }
}

}  // namespace

BENCHMARK(BM_LinearNoSelection)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinearM5)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeastMedian)->Arg(1000)->Unit(benchmark::kMillisecond);
