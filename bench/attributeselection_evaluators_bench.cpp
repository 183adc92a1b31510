// Attribute evaluators on data made by fixed formulas (bench/attributeselection_evaluators_peer.py times
// the peers on the same data in the same run):
//  - ReliefF (k = 10, every row sampled) on 10^4 rows x 50 numeric attributes and a three-valued class;
//  - information gain of 5,000 binarized count attributes over 2,000 rows and a two-valued class;
//  - principal components of 10^4 rows x 100 attributes, built and every row transformed;
//  - the same of 2000 rows x 1000 attributes whose last 100 repeat the first 100 (a correlation matrix of
//    rank 900; bench/attributeselection_pca_peer.py times it alternately with sklearn).

#include <benchmark/benchmark.h>

#include "attributeselection/AttributeSelectionClasses.h"
#include "attributeselection/InfoGainAttributeEval.h"
#include "attributeselection/PrincipalComponents.h"
#include "attributeselection/ReliefFAttributeEval.h"
#include "data/core/InstancesDataset.h"

namespace {

using namespace norvatek;

// The same formulas as the peer script.
double reliefValue(long i, long j) {
    return static_cast<double>((i * 7919 + j * 104729) % 1000) / 1000.0;
}
double countValue(long i, long j) {
    return ((i * 31 + j * 17) % 7 == 0) ? static_cast<double>((i + j) % 4 + 1) : 0.0;
}
double pcaValue(long i, long j) {
    return static_cast<double>((i * 7919 + j * 104729) % 1000) / 1000.0 +
           static_cast<double>(j % 10) * 0.01 * static_cast<double>(i % 100);
}

std::shared_ptr<InstancesDataset> table(long rows, long columns, double (*value)(long, long), long classes) {
    AttributeList attributes;
    for (long j = 0; j < columns; ++j)
        attributes.push_back(AttributeProperties::numeric("a" + std::to_string(j)));
    if (classes > 0) {
        std::vector<std::string> labels;
        for (long k = 0; k < classes; ++k) labels.push_back("c" + std::to_string(k));
        attributes.push_back(AttributeProperties::nominal("class", labels));
    }
    auto data = InstancesDataset::create("bench", std::move(attributes), rows);
    for (long i = 0; i < rows; ++i) {
        std::vector<double> values(static_cast<std::size_t>(columns + (classes > 0 ? 1 : 0)));
        for (long j = 0; j < columns; ++j) values[static_cast<std::size_t>(j)] = value(i, j);
        if (classes > 0) values.back() = static_cast<double>((i * 31) % classes);
        data->add(*Instance::make(1.0, std::move(values)));
    }
    if (classes > 0) data->setClassIndex(columns);
    return data;
}

void BM_ReliefF(benchmark::State& state) {
    registerAttributeSelectionClasses();
    const auto data = table(10000, 50, reliefValue, 3);
    for (auto _ : state) {
        ReliefFAttributeEval relief;
        relief.buildEvaluator(*data);
        benchmark::DoNotOptimize(relief.evaluateAttribute(0));
    }
}
BENCHMARK(BM_ReliefF)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_InfoGainBinarized(benchmark::State& state) {
    registerAttributeSelectionClasses();
    const auto data = table(2000, 5000, countValue, 2);
    for (auto _ : state) {
        InfoGainAttributeEval gain;
        std::vector<std::string> options{"-B"};
        gain.setOptions(options);
        gain.buildEvaluator(*data);
        benchmark::DoNotOptimize(gain.evaluateAttribute(0));
    }
}
BENCHMARK(BM_InfoGainBinarized)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Principal components of `data` built and every row transformed.
void principalComponents(benchmark::State& state, const InstancesDataset& data) {
    for (auto _ : state) {
        PrincipalComponents pca;
        pca.buildEvaluator(data);
        benchmark::DoNotOptimize(pca.transformedData(data));
    }
}

void BM_PrincipalComponents(benchmark::State& state) {
    registerAttributeSelectionClasses();
    principalComponents(state, *table(10000, 100, pcaValue, 0));
}
BENCHMARK(BM_PrincipalComponents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

double repeatedPcaValue(long i, long j) {
    return pcaValue(i, j < 900 ? j : j - 900);
}

void BM_PrincipalComponentsRepeatedColumns(benchmark::State& state) {
    registerAttributeSelectionClasses();
    principalComponents(state, *table(2000, 1000, repeatedPcaValue, 0));
}
BENCHMARK(BM_PrincipalComponentsRepeatedColumns)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
