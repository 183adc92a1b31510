// Evaluation benchmarks: ROC and precision-recall areas of 10^6 stored two-class predictions, and the
// evaluation of 10^6 numeric predictions (errors, correlation and the error densities of the entropy
// measures). The data follow fixed formulas so that bench/classifiers_evaluation_peer.py times
// scikit-learn on the same data in the same run.

#include <benchmark/benchmark.h>

#include "classifiers/framework/Evaluation.h"
#include "data/core/InstancesDataset.h"

namespace {

using norvatek::AttributeProperties;
using norvatek::Evaluation;
using norvatek::Instance;
using norvatek::InstancesDataset;

constexpr long kRows = 1000000;

// The same formulas as classifiers_evaluation_peer.py.
double score(long i) {
    return static_cast<double>((i * 7919) % 100003) / 100003.0;
}
double label(long i) {
    return ((i * 104729) % 1000) / 1000.0 < score(i) * 0.8 + 0.1 ? 1.0 : 0.0;
}
double actual(long i) {
    return static_cast<double>((i * 7919) % 10007) / 100.0;
}
double predicted(long i) {
    return actual(i) + static_cast<double>((i * 104729) % 201 - 100) / 50.0;
}

std::shared_ptr<InstancesDataset> classRows(bool nominal) {
    auto data = InstancesDataset::create(
        "b",
        {nominal ? AttributeProperties::nominal("class", {"no", "yes"}) : AttributeProperties::numeric("y")},
        kRows);
    data->setClassIndex(0);
    for (long i = 0; i < kRows; ++i) data->add(*Instance::make(1, {nominal ? label(i) : actual(i)}));
    return data;
}

void BM_CurveAreas(benchmark::State& state) {
    const auto data = classRows(true);
    Evaluation evaluation;
    evaluation.evaluation(*InstancesDataset::createFrom(*data));
    for (long i = 0; i < kRows; ++i)
        evaluation.evaluateModelOnceAndRecordPredictionArray(std::vector<double>{1 - score(i), score(i)},
                                                             *data->instance(i));
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluation.areaUnderROC(1));
        benchmark::DoNotOptimize(evaluation.areaUnderPRC(1));
    }
}
BENCHMARK(BM_CurveAreas)->Unit(benchmark::kMillisecond);

void BM_NumericEvaluation(benchmark::State& state) {
    const auto data = classRows(false);
    for (auto _ : state) {
        Evaluation evaluation;
        evaluation.evaluation(*data);
        for (long i = 0; i < kRows; ++i)
            evaluation.evaluateModelOnceArray(std::vector<double>{predicted(i)}, *data->instance(i));
        benchmark::DoNotOptimize(evaluation.rootRelativeSquaredError());
        benchmark::DoNotOptimize(evaluation.correlationCoefficient());
    }
}
BENCHMARK(BM_NumericEvaluation)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
