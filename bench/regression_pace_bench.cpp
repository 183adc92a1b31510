// Pace regression ("ols" and "eb") on 10^4 x 50 and non-negative least squares on 500 x 200.
// bench/regression_pace_peer.sh times R lm and scipy.optimize.nnls on the same data.
//
// Data: x_ij = 10 sin((0.37 + 0.011 j) i + 1.3 j) + j (i, j from 0), y_i = sum over j < 10 of (j + 1) x_ij / 10
// + 3 sin(0.7 i); the least-squares matrix is A_ij = sin(0.37 (i + 1)(j + 1) + 0.11) + 0.5 cos(1.3 i - 0.7 j)
// with b_i = 3 sin(0.5 i + 1).

#include "classifiers/regression/PaceMatrix.h"
#include "classifiers/regression/PaceRegression.h"
#include "classifiers/regression/RegressionClasses.h"
#include "data/core/InstancesDataset.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>

namespace {

using namespace norvatek;

std::shared_ptr<InstancesDataset> makeData(long n, long k) {
    registerRegressionClasses();
    AttributeList attributes;
    for (long j = 0; j < k; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::numeric("y"));
    auto data = InstancesDataset::create("bench", std::move(attributes), n);
    std::vector<double> values(static_cast<std::size_t>(k + 1));
    for (long i = 0; i < n; ++i) {
        const double di = static_cast<double>(i);
        double y = 3.0 * std::sin(0.7 * di);
        for (long j = 0; j < k; ++j) {
            const double dj = static_cast<double>(j);
            const double x = 10.0 * std::sin((0.37 + 0.011 * dj) * di + 1.3 * dj) + dj;
            values[static_cast<std::size_t>(j)] = x;
            if (j < 10) y += (dj + 1.0) * x / 10.0;
        }
        values[static_cast<std::size_t>(k)] = y;
        data->addOwned(Instance::make(1.0, values));
    }
    data->setClassIndex(k);
    return data;
}

void fit(benchmark::State& state, const char* estimator) {
    const auto data = makeData(state.range(0), 50);
    for (auto _ : state) {
        PaceRegression pace;
        std::vector<std::string> options{estimator};
        pace.setOptions(options);
        pace.buildClassifier(*data);
        benchmark::DoNotOptimize(pace.getCoefficients());
    }
}

void BM_PaceOls(benchmark::State& state) { fit(state, "-E ols"); }
void BM_PaceEb(benchmark::State& state) { fit(state, "-E eb"); }

void BM_Nnls(benchmark::State& state) {
    const long rows = state.range(0);
    const long cols = state.range(1);
    PaceMatrix A0(rows, cols);
    PaceMatrix b0(rows, 1);
    for (long i = 0; i < rows; ++i) {
        const double di = static_cast<double>(i);
        for (long j = 0; j < cols; ++j) {
            const double dj = static_cast<double>(j);
            A0.set(i, j, std::sin(0.37 * (di + 1.0) * (dj + 1.0) + 0.11) + 0.5 * std::cos(1.3 * di - 0.7 * dj));
        }
        b0.set(i, 0, 3.0 * std::sin(0.5 * di + 1.0));
    }
    for (auto _ : state) {
        PaceMatrix A = A0;
        PaceMatrix b = b0;
        PaceMatrix::ColumnList pvt(static_cast<std::size_t>(cols));
        std::iota(pvt.begin(), pvt.end(), 0L);
        benchmark::DoNotOptimize(A.nnls(b, pvt));
    }
}

}  // namespace

BENCHMARK(BM_PaceOls)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaceEb)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nnls)->Args({500, 200})->Unit(benchmark::kMillisecond);
