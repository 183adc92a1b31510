// Multinomial logistic regression on 10^5 x 20 with three classes, and the quasi-Newton minimiser on the
// 100-dimensional Rosenbrock function from (-1.2, 1, -1.2, 1, ...). bench/regression_logistic_peer.sh
// times nnet::multinom and scikit-learn LogisticRegression on the same data and scipy's L-BFGS-B on the
// same function. Each also shows the first run of a fresh process (first_ms).
//
// Data: x_ij = sin((0.37 + 0.011 j) i + 1.3 j) (i, j from 0); score_i = sum over j < 5 of (j + 1) x_ij / 3
// + 0.8 sin(1.7 i); class 0 when score < -0.5, 2 when score > 0.5, else 1.

#include "classifiers/regression/MultinomialLogisticRegression.h"
#include "classifiers/regression/Optimization.h"
#include "classifiers/regression/RegressionClasses.h"
#include "data/core/InstancesDataset.h"
#include "numerics/BlasThreads.h"

#include "first_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using namespace norvatek;

std::shared_ptr<InstancesDataset> makeData(long n, long k) {
    registerRegressionClasses();
    AttributeList attributes;
    for (long j = 0; j < k; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::nominal("class", {"c0", "c1", "c2"}));
    auto data = InstancesDataset::create("bench", std::move(attributes), n);
    std::vector<double> values(static_cast<std::size_t>(k + 1));
    for (long i = 0; i < n; ++i) {
        const double di = static_cast<double>(i);
        double score = 0.8 * std::sin(1.7 * di);
        for (long j = 0; j < k; ++j) {
            const double dj = static_cast<double>(j);
            const double x = std::sin((0.37 + 0.011 * dj) * di + 1.3 * dj);
            values[static_cast<std::size_t>(j)] = x;
            if (j < 5) score += (dj + 1.0) * x / 3.0;
        }
        values[static_cast<std::size_t>(k)] = score < -0.5 ? 0.0 : score > 0.5 ? 2.0 : 1.0;
        data->addOwned(Instance::make(1.0, values));
    }
    data->setClassIndex(k);
    return data;
}

void BM_MultinomialLogistic(benchmark::State& state) {
    const auto data = makeData(state.range(0), 20);
    // One thread, as the peers run.
    numerics::setBlasThreads(1);
    for (auto _ : state) {
        MultinomialLogisticRegression learner;
        learner.buildClassifier(*data);
        benchmark::DoNotOptimize(learner.getm_LL());
    }
    bench::reportFirstRun(state, "BM_MultinomialLogistic/" + std::to_string(state.range(0)));
}

class Rosenbrock : public Optimization {
public:
    double objectiveFunction(const std::vector<double>& x) override {
        double f = 0.0;
        for (std::size_t i = 0; i + 1 < x.size(); ++i)
            f += 100.0 * (x[i + 1] - x[i] * x[i]) * (x[i + 1] - x[i] * x[i]) + (1.0 - x[i]) * (1.0 - x[i]);
        return f;
    }
    std::vector<double> evaluateGradient(const std::vector<double>& x) override {
        std::vector<double> g(x.size(), 0.0);
        for (std::size_t i = 0; i + 1 < x.size(); ++i) {
            g[i] += -400.0 * x[i] * (x[i + 1] - x[i] * x[i]) - 2.0 * (1.0 - x[i]);
            g[i + 1] += 200.0 * (x[i + 1] - x[i] * x[i]);
        }
        return g;
    }
};

void BM_MinimiserRosenbrock(benchmark::State& state) {
    const long n = state.range(0);
    std::vector<double> start(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) start[static_cast<std::size_t>(i)] = i % 2 == 0 ? -1.2 : 1.0;
    const Matrix bounds(2, n, std::numeric_limits<double>::quiet_NaN());
    for (auto _ : state) {
        Rosenbrock f;
        f.setMaxIteration(100000);
        benchmark::DoNotOptimize(f.findArgmin(start, bounds));
    }
    bench::reportFirstRun(state, "BM_MinimiserRosenbrock/" + std::to_string(state.range(0)));
}

}  // namespace

// The best of three fits, as the peer script times its peers.
double fastest(const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
}

BENCHMARK(BM_MultinomialLogistic)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("min", fastest)
    ->Apply(bench::onePassWhenFirst);
BENCHMARK(BM_MinimiserRosenbrock)->Arg(100)->Unit(benchmark::kMillisecond)->Apply(bench::onePassWhenFirst);
