// LogitBoost with simple regression functions: 100 fixed iterations on 10^5 x 20 with two classes, then a
// prediction of every training row. bench/regression_logitboost_peer.sh times R glm(binomial) and
// scikit-learn LogisticRegression (fit and predict) on the same data.
//
// Data: x_ij = sin((0.37 + 0.011 j) i + 1.3 j) (i, j from 0); class 1 when sum over j < 5 of (j + 1) x_ij / 3
// + 0.8 sin(1.7 i) > 0, else 0.

#include "classifiers/regression/LogisticRegression.h"
#include "classifiers/regression/RegressionClasses.h"
#include "data/core/InstancesDataset.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace norvatek;

std::shared_ptr<InstancesDataset> makeData(long n, long k) {
    registerRegressionClasses();
    AttributeList attributes;
    for (long j = 0; j < k; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::nominal("class", {"c0", "c1"}));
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
        values[static_cast<std::size_t>(k)] = score > 0.0 ? 1.0 : 0.0;
        data->addOwned(Instance::make(1.0, values));
    }
    data->setClassIndex(k);
    return data;
}

void BM_LogitBoostTrainAndPredict(benchmark::State& state) {
    const auto data = makeData(state.range(0), 20);
    for (auto _ : state) {
        LogisticRegression learner;
        std::vector<std::string> options{"-I 100"};
        learner.setOptions(options);
        learner.buildClassifier(*data);
        double sum = 0.0;
        for (long i = 0; i < data->numInstances(); ++i) sum += (*learner.distributionForInstance(*data->instance(i)))[1];
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

BENCHMARK(BM_LogitBoostTrainAndPredict)->Arg(100000)->Unit(benchmark::kMillisecond);
