// Dataset evaluation benchmark: a learner's distributions for 10^6 rows of a five-valued class fed through
// the evaluation (every row classified and recorded), then the summary and the per-class details with
// their ROC areas. bench/classifiers_dataset_evaluation_peer.py times scikit-learn's classification_report
// and roc_auc_score on the same predictions in the same run.

#include <benchmark/benchmark.h>

#include "classifiers/framework/AbstractClassifier.h"
#include "classifiers/framework/Evaluation.h"
#include "data/core/InstancesDataset.h"

#include <cmath>

namespace {

using namespace norvatek;

constexpr long kRows = 1000000;
constexpr long kClasses = 5;

// The same formulas as classifiers_dataset_evaluation_peer.py.
double actualClass(long i) {
    return static_cast<double>((i * 7919) % 1009 % kClasses);
}
std::vector<double> distribution(long i) {
    std::vector<double> d(kClasses);
    double sum = 0;
    for (long c = 0; c < kClasses; ++c) {
        d[static_cast<std::size_t>(c)] = 1.0 + static_cast<double>((i * 104729 + c * 31337) % 97) / 10.0 +
                                         (c == static_cast<long>(actualClass(i)) ? 4.0 : 0.0);
        sum += d[static_cast<std::size_t>(c)];
    }
    for (double& v : d) v /= sum;
    return d;
}

class FormulaLearner : public AbstractClassifier {
public:
    std::string className() const override { return "FormulaLearner"; }
    std::optional<std::vector<double>> distributionForInstance(const Instance& row) override {
        return distribution(static_cast<long>(row.valueIndex(0)));
    }
};

void BM_DatasetEvaluation(benchmark::State& state) {
    auto data = InstancesDataset::create("rows",
                                         {AttributeProperties::numeric("id"),
                                          AttributeProperties::nominal("class", {"a", "b", "c", "d", "e"})},
                                         kRows);
    data->setClassIndex(1);
    for (long i = 0; i < kRows; ++i) data->add(*Instance::make(1, {static_cast<double>(i), actualClass(i)}));
    FormulaLearner learner;
    for (auto _ : state) {
        Evaluation evaluation;
        evaluation.evaluation(*data);
        evaluation.evaluateModelClassifier(learner, *data, nullptr);
        benchmark::DoNotOptimize(evaluation.toSummaryString());
        benchmark::DoNotOptimize(evaluation.toClassDetailsString());
    }
}
BENCHMARK(BM_DatasetEvaluation)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
