// Tree learner benchmark: training on 10^5 rows of 20 numeric attributes and predicting every row, with a
// three-valued class (information gain) and with a numeric class (variance reduction). The data follow fixed
// formulas so that bench/classifiers_reptree_peer.py times scikit-learn's DecisionTreeClassifier(criterion=
// "entropy") and DecisionTreeRegressor on the same data in the same run.

#include <benchmark/benchmark.h>

#include <cmath>

#include "classifiers/trees/REPTree.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Random.h"

namespace {

using namespace norvatek;

constexpr long kRows = 100000;
constexpr long kAttributes = 20;

// The same formulas as classifiers_reptree_peer.py.
double feature(long i, long j) {
    return static_cast<double>((i * (7919 + 104 * j) + 13 * j) % 1000) / 100.0;
}
double target(long i) {
    return feature(i, 0) + 2.0 * std::sin(feature(i, 1)) + 0.5 * feature(i, 2) * (feature(i, 3) > 5.0) +
           static_cast<double>((i * 48271) % 100) / 50.0;
}
double label(long i) {
    const double t = target(i);
    return t < 8.0 ? 0.0 : (t < 13.0 ? 1.0 : 2.0);
}

std::shared_ptr<InstancesDataset> rows(bool nominalClass) {
    registerDataClasses();
    AttributeList attributes;
    for (long j = 0; j < kAttributes; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(nominalClass ? AttributeProperties::nominal("class", {"a", "b", "c"})
                                      : AttributeProperties::numeric("class"));
    auto data = InstancesDataset::create("rows", attributes, kRows);
    data->setClassIndex(kAttributes);
    for (long i = 0; i < kRows; ++i) {
        std::vector<double> values(kAttributes + 1);
        for (long j = 0; j < kAttributes; ++j) values[j] = feature(i, j);
        values[kAttributes] = nominalClass ? label(i) : target(i);
        data->add(*Instance::make(1, values));
    }
    return data;
}

void trainAndPredict(benchmark::State& state, bool nominalClass) {
    const auto data = rows(nominalClass);
    platform::random::seed(1);
    for (auto _ : state) {
        REPTree tree;
        tree.buildClassifier(*data);
        double sum = 0.0;
        for (const auto& row : data->enumerateInstances()) sum += tree.classifyInstance(*row);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_REPTreeNominalClass(benchmark::State& state) {
    trainAndPredict(state, true);
}
void BM_REPTreeNumericClass(benchmark::State& state) {
    trainAndPredict(state, false);
}
BENCHMARK(BM_REPTreeNominalClass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_REPTreeNumericClass)->Unit(benchmark::kMillisecond);

}  // namespace
