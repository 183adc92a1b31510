// Baseline classifier benchmark: 10-fold cross-validation of 0-R on 10^5 rows of a three-valued class
// (shuffle, stratification, ten copies trained and each test fold evaluated). The data follow a fixed
// formula so that bench/classifiers_baseline_peer.py times scikit-learn's
// cross_val_score(DummyClassifier(strategy="prior")) on the same data in the same run.
//
// And the training of 1-R on 80,000 and 200,000 rows of as many distinct values, whose buckets mostly merge:
// the time grows as n log n (the sort), where merging buckets by erasing them from a list one by one grew as
// n^2 (22 s at 80,000 rows, about 90 s at 200,000).

#include <benchmark/benchmark.h>

#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/OneR.h"
#include "classifiers/framework/ZeroR.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Random.h"

#include <string>
#include <vector>

namespace {

using namespace norvatek;

constexpr long kRows = 100000;

// The same formulas as classifiers_baseline_peer.py.
double feature(long i) {
    return static_cast<double>((i * 7919) % 1000) / 100.0;
}
double label(long i) {
    return static_cast<double>((i * 104729) % 10 < 5 ? 0 : ((i * 104729) % 10 < 8 ? 1 : 2));
}

void BM_CrossValidateZeroR(benchmark::State& state) {
    registerDataClasses();
    registerClassifierFrameworkClasses();
    auto data = InstancesDataset::create(
        "rows", {AttributeProperties::numeric("x"), AttributeProperties::nominal("class", {"a", "b", "c"})},
        kRows);
    data->setClassIndex(1);
    for (long i = 0; i < kRows; ++i) data->add(*Instance::make(1, {feature(i), label(i)}));
    platform::random::seed(1);
    for (auto _ : state) {
        ZeroR learner;
        Evaluation evaluation;
        evaluation.evaluation(*data);
        evaluation.crossValidateModel(learner, *data, 10, nullptr);
        benchmark::DoNotOptimize(evaluation.pctCorrect());
    }
}
BENCHMARK(BM_CrossValidateZeroR)->Unit(benchmark::kMillisecond);

void BM_TrainOneROnDistinctValues(benchmark::State& state) {
    registerDataClasses();
    registerClassifierFrameworkClasses();
    const long rows = state.range(0);
    auto data = InstancesDataset::create(
        "rows", {AttributeProperties::numeric("x"), AttributeProperties::nominal("class", {"a", "b", "c"})}, rows);
    data->setClassIndex(1);
    // Every value distinct; the class mostly follows the value, with a change every few rows.
    for (long i = 0; i < rows; ++i)
        data->add(*Instance::make(1, {static_cast<double>((i * 7919) % rows) + 0.5, label(i)}));
    for (auto _ : state) {
        OneR learner;
        std::vector<std::string> options{"-B 6"};
        learner.setOptions(options);
        learner.buildClassifier(*data);
        benchmark::DoNotOptimize(learner.rule());
    }
}
BENCHMARK(BM_TrainOneROnDistinctValues)->Arg(80000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
