// Naive Bayes on 10^5 x 20 numeric rows (3 classes; training alone, and training then predicting every row,
// a block of rows at a time as the evaluation asks it), its stratified 10-fold cross-validation, and multinomial naive Bayes on
// 10^4 documents x 1000 word counts (5 classes).
// The data come from the 64-bit LCG below; classifiers_bayes_peer.py times GaussianNB (fit and
// predict_proba, and cross_val_score) and MultinomialNB of scikit-learn on the same data, alternately with
// these, and prints the ratios. Each also shows the first run of a fresh process (first_ms).

#include "classifiers/bayes/BayesClasses.h"
#include "classifiers/bayes/NaiveBayes.h"
#include "classifiers/bayes/NaiveBayesMultinomial.h"
#include "classifiers/framework/Evaluation.h"
#include "classifiers/framework/FrameworkClasses.h"
#include "classifiers/framework/RowBlockPredictor.h"
#include "data/core/DataClasses.h"
#include "platform/Random.h"
#include "data/core/InstancesDataset.h"
#include "first_run.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

using namespace norvatek;

namespace {

struct Lcg {
    std::uint64_t state = 42;
    double next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) * 0x1.0p-53;
    }
};

// value(i, j) = class + 2u - 1 + j / 10 with u uniform; class = i % 3.
std::shared_ptr<InstancesDataset> numericData() {
    AttributeList attributes;
    for (int j = 0; j < 20; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::nominal("c", {"a", "b", "c"}));
    auto data = InstancesDataset::create("numeric", attributes);
    data->setClassIndex(20);
    Lcg lcg;
    for (int i = 0; i < 100000; ++i) {
        std::vector<double> row(21);
        const double c = i % 3;
        for (int j = 0; j < 20; ++j) row[static_cast<std::size_t>(j)] = c + 2 * lcg.next() - 1 + j / 10.0;
        row[20] = c;
        data->add(*Instance::make(1, row));
    }
    return data;
}

// count(i, j) = floor(4 u^8) + (j % 5 == class ? floor(2u) : 0); class = i % 5.
std::shared_ptr<InstancesDataset> countData() {
    AttributeList attributes;
    for (int j = 0; j < 1000; ++j) attributes.push_back(AttributeProperties::numeric("w" + std::to_string(j)));
    attributes.push_back(AttributeProperties::nominal("c", {"0", "1", "2", "3", "4"}));
    auto data = InstancesDataset::create("counts", attributes);
    data->setClassIndex(1000);
    Lcg lcg;
    for (int i = 0; i < 10000; ++i) {
        std::vector<double> row(1001);
        const int c = i % 5;
        for (int j = 0; j < 1000; ++j) {
            const double u = lcg.next(), v = lcg.next();
            row[static_cast<std::size_t>(j)] = std::floor(4 * std::pow(u, 8)) + (j % 5 == c ? std::floor(2 * v) : 0);
        }
        row[1000] = c;
        data->add(*Instance::make(1, row));
    }
    return data;
}

void NaiveBayesNumeric(benchmark::State& state) {
    const auto data = numericData();
    double sum = 0;
    for (auto _ : state) {
        NaiveBayes nb;
        nb.buildClassifier(*data);
        const auto& rows = data->enumerateInstances();
        forEachDistribution(
            nb, rows.size(), [&](std::size_t i) -> const Instance& { return *rows[i]; },
            [&](std::size_t, std::span<const double> distribution) { sum += distribution[0]; }, [](std::size_t) {});
    }
    benchmark::DoNotOptimize(sum);
    bench::reportFirstRun(state, "NaiveBayesNumeric");
}
BENCHMARK(NaiveBayesNumeric)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(bench::onePassWhenFirst);

// The training alone, on the same rows.
void NaiveBayesNumericBuild(benchmark::State& state) {
    const auto data = numericData();
    for (auto _ : state) {
        NaiveBayes nb;
        nb.buildClassifier(*data);
        benchmark::DoNotOptimize(nb);
    }
    bench::reportFirstRun(state, "NaiveBayesNumericBuild");
}
BENCHMARK(NaiveBayesNumericBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(bench::onePassWhenFirst);

// Stratified 10-fold cross-validation of naive Bayes on the numeric rows: ten models trained, every row
// predicted once, the evaluation sums kept.
void NaiveBayesNumericCV(benchmark::State& state) {
    registerDataClasses();
    registerClassifierFrameworkClasses();
    registerBayesClasses();
    const auto data = numericData();
    for (auto _ : state) {
        platform::random::seed(1);
        NaiveBayes nb;
        Evaluation evaluation;
        evaluation.evaluation(*data);
        evaluation.crossValidateModel(nb, *data, 10, nullptr);
        benchmark::DoNotOptimize(evaluation.pctCorrect());
    }
    bench::reportFirstRun(state, "NaiveBayesNumericCV");
}
BENCHMARK(NaiveBayesNumericCV)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(bench::onePassWhenFirst);

void MultinomialCounts(benchmark::State& state) {
    const auto data = countData();
    double sum = 0;
    for (auto _ : state) {
        NaiveBayesMultinomial mnb;
        mnb.buildClassifier(*data);
        for (const auto& row : data->enumerateInstances()) sum += (*mnb.distributionForInstance(*row))[0];
    }
    benchmark::DoNotOptimize(sum);
    bench::reportFirstRun(state, "MultinomialCounts");
}
BENCHMARK(MultinomialCounts)->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(bench::onePassWhenFirst);

}  // namespace
