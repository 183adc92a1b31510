// Baseline classifier benchmark: 10-fold cross-validation of 0-R on 10^5 rows of a three-valued class
// (shuffle, stratification, ten copies trained and each test fold evaluated). The data follow a fixed
// formula so that bench/classifiers_baseline_peer.py times scikit-learn's
// cross_val_score(DummyClassifier(strategy="prior")) on the same data in the same run.

#include <benchmark/benchmark.h>

#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/ZeroR.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"
#include "platform/Random.h"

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

}  // namespace
