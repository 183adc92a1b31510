// Speed of the dataset operations on a realistic table: 10^5 rows of 10 numeric columns and a nominal
// class of 5 labels, about 5 % missing values.

#include "data/core/InstancesDataset.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

using norvatek::AttributeProperties;
using norvatek::InstancesDataset;

// Each benchmark builds its own table before its loop starts, so generating the rows is not part
// of the measured time. The table comes from a fixed seed, which keeps the input the same from one
// benchmark to the next. Inside the loop a benchmark calls dataset operations on that one object,
// so a call that reorders rows leaves its order to the next iteration.
constexpr long kRows = 100'000;
constexpr long kColumns = 10;

std::shared_ptr<InstancesDataset> table() {
    namespace random = norvatek::platform::random;
    // Seeding on every call, not once per program, makes the cells independent of which benchmarks
    // ran earlier and how many random numbers they drew.
    random::seed(2024);
    norvatek::AttributeList attributes;
    for (long c = 0; c < kColumns; ++c)
        attributes.push_back(AttributeProperties::numeric("x" + std::to_string(c)));
    attributes.push_back(AttributeProperties::nominal("class", {"a", "b", "c", "d", "e"}));
    auto ds = InstancesDataset::create("bench", std::move(attributes), kRows);
    for (long i = 0; i < kRows; ++i) {
        std::vector<double> values;
        // A present cell takes two draws, a missing one takes one. A second draw of 0.4567 gives
        // floor(456.7) / 10 = 45.6, so values fall on a grid of 0.1 and the columns hold many
        // ties.
        for (long c = 0; c < kColumns; ++c)
            values.push_back(random::nextDouble() < 0.05 ? norvatek::Instance::MISSING_VALUE
                                                         : std::floor(random::nextDouble() * 1000) / 10);
        values.push_back(random::nextInt(5));
        ds->addOwned(norvatek::Instance::make(1.0, std::move(values)));
    }
    // The numeric attributes take indices 0 to 9, so kColumns is the index of the class, which was
    // added last.
    ds->setClassIndex(kColumns);
    return ds;
}

void BM_SortRows(benchmark::State& state) {
    auto ds = table();
    long column = 0;
    for (auto _ : state) {
        ds->sort(column);
        // Moving on to another column keeps the next sort from meeting rows already ordered by its
        // own key.
        column = (column + 1) % kColumns;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SortRows)->Unit(benchmark::kMillisecond);

void BM_KthSmallest(benchmark::State& state) {
    auto ds = table();
    for (auto _ : state) {
        // The shuffle runs inside the timed loop, so the reported time covers it together with the
        // selection.
        ds->randomize();
        benchmark::DoNotOptimize(ds->kthSmallestValueIndex(0, kRows / 2));
    }
}
BENCHMARK(BM_KthSmallest)->Unit(benchmark::kMillisecond);

void BM_SummaryString(benchmark::State& state) {
    const auto ds = table();
    for (auto _ : state) benchmark::DoNotOptimize(ds->toSummaryString());
    // Items here are cells, with the class counted: 100,000 * 11 = 1,100,000 per iteration.
    state.SetItemsProcessed(state.iterations() * kRows * (kColumns + 1));
}
BENCHMARK(BM_SummaryString)->Unit(benchmark::kMillisecond);

void BM_StratifiedFolds(benchmark::State& state) {
    auto ds = table();
    for (auto _ : state) {
        ds->stratify(10);
        // One iteration is a full ten-fold round: one stratification, then ten training and ten
        // test sets.
        for (long fold = 0; fold < 10; ++fold) {
            benchmark::DoNotOptimize(ds->trainCV(10, fold));
            benchmark::DoNotOptimize(ds->testCV(10, fold));
        }
    }
}
BENCHMARK(BM_StratifiedFolds)->Unit(benchmark::kMillisecond);

void BM_ResampleWithWeights(benchmark::State& state) {
    const auto ds = table();
    for (auto _ : state) benchmark::DoNotOptimize(ds->resampleWithWeights());
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ResampleWithWeights)->Unit(benchmark::kMillisecond);

}  // namespace
