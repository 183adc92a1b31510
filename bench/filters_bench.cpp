// Filter throughput on large datasets. filters_peers.sh runs the same work through scikit-learn in the
// same run, for comparison.

#include "data/core/InstancesDataset.h"
#include "filters/FilterClasses.h"
#include "filters/MultiFilter.h"
#include "filters/NominalToBinary.h"
#include "filters/ReplaceMissingValues.h"
#include "filters/Center.h"
#include "filters/DiscretizeSupervised.h"
#include "filters/DiscretizeUnSupervised.h"
#include "filters/NormalizeAttribute.h"
#include "filters/Remove.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace norvatek {
namespace {

// n rows of 16 numeric and 4 nominal (five labels) attributes, 5% of the values missing.
std::shared_ptr<InstancesDataset> mixedData(long n) {
    AttributeList attributes;
    for (int j = 0; j < 16; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    for (int j = 0; j < 4; ++j)
        attributes.push_back(AttributeProperties::nominal("c" + std::to_string(j), {"a", "b", "c", "d", "e"}));
    auto data = InstancesDataset::create("bench", std::move(attributes), n);
    // The fixed seed gives the same rows for a given n. The values depend on the order of the
    // draws, so adding, removing or reordering a draw in the loop changes the data that later
    // cells receive.
    platform::random::seed(7);
    for (long i = 0; i < n; ++i) {
        std::vector<double> values(20);
        for (int j = 0; j < 20; ++j) {
            // NaN marks a missing value. A missing cell takes one draw and a filled cell at least
            // two, the test and then the value. With 100000 rows there are 2,000,000 cells, of
            // which about 100,000 end up missing.
            if (platform::random::nextDouble() < 0.05)
                values[static_cast<std::size_t>(j)] = std::nan("");
            else
                values[static_cast<std::size_t>(j)] =
                    j < 16 ? platform::random::nextGaussian() : static_cast<double>(platform::random::nextInt(5));
        }
        data->addOwned(Instance::make(1.0, std::move(values)));
    }
    return data;
}

void BM_ImputeThenOneHot(benchmark::State& state) {
    registerFilterClasses();
    // The dataset is built once, before the timed loop, so generating it does not count and each
    // pass reads the same rows.
    const auto data = mixedData(state.range(0));
    for (auto _ : state) {
        // A new chain for each pass keeps state from an earlier pass out of the next one. Building
        // it is part of the measured time.
        MultiFilter chain;
        chain.setFilters({std::make_shared<ReplaceMissingValues>(), std::make_shared<NominalToBinary>()});
        // The chain is given the dataset's format before useFilter sends the rows through it; keep
        // this order, and set the filters first.
        chain.setInputFormat(*data);
        auto out = Filter::useFilter(*data, chain);
        benchmark::DoNotOptimize(out);
    }
    // An item is a row, not a cell, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Iterations(1) replaces the library's own choice of a pass count, so each size is timed on a
// single pass.
BENCHMARK(BM_ImputeThenOneHot)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// n rows of 20 numeric attributes, value(i, j) = 100 sin(0.37 i + 1.3 j) + j: the same formula the peer
// script uses, so both sides work on the same numbers.
std::shared_ptr<InstancesDataset> numericData(long n) {
    AttributeList attributes;
    for (int j = 0; j < 20; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    auto data = InstancesDataset::create("bench", std::move(attributes), n);
    for (long i = 0; i < n; ++i) {
        std::vector<double> values(20);
        // No random draws here, so no seed is needed. Row 0 starts with 100 sin(0) + 0 = 0, then
        // 100 sin(1.3) + 1, about 97.36. Changing the formula on this side alone would end the
        // comparison on equal numbers.
        for (int j = 0; j < 20; ++j)
            values[static_cast<std::size_t>(j)] = 100.0 * std::sin(0.37 * static_cast<double>(i) + 1.3 * j) + j;
        data->addOwned(Instance::make(1.0, std::move(values)));
    }
    return data;
}

// Shared body of the benchmarks on numeric data. makeFilter is called once per pass and must
// return a pointer to a fresh filter with its options already set, because setInputFormat follows
// at once. A template is used since each factory returns a pointer to its own filter type.
template <typename MakeFilter>
void runOnNumericData(benchmark::State& state, MakeFilter makeFilter) {
    registerFilterClasses();
    const auto data = numericData(state.range(0));
    for (auto _ : state) {
        auto filter = makeFilter();
        filter->setInputFormat(*data);
        auto out = Filter::useFilter(*data, *filter);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RemoveFiveColumns(benchmark::State& state) {
    runOnNumericData(state, [] {
        auto remove = std::make_shared<Remove>();
        remove->setAttributeIndices("1-5");
        return remove;
    });
}
void BM_Standardize(benchmark::State& state) {
    runOnNumericData(state, [] { return std::make_shared<Standardize>(); });
}
void BM_NormalizeAttribute(benchmark::State& state) {
    runOnNumericData(state, [] { return std::make_shared<NormalizeAttribute>(); });
}
// A million rows of 20 doubles are 160 MB of raw values for the input alone, so these runs need
// plenty of memory.
BENCHMARK(BM_RemoveFiveColumns)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Standardize)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NormalizeAttribute)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// n rows of 20 numeric attributes and a three-valued class that the attributes partly predict.
std::shared_ptr<InstancesDataset> classedData(long n) {
    AttributeList attributes;
    for (int j = 0; j < 20; ++j) attributes.push_back(AttributeProperties::numeric("x" + std::to_string(j)));
    attributes.push_back(AttributeProperties::nominal("class", {"a", "b", "c"}));
    auto data = InstancesDataset::create("bench", std::move(attributes), n);
    platform::random::seed(11);
    for (long i = 0; i < n; ++i) {
        // The class is drawn before the attributes because their means depend on it.
        const int cls = platform::random::nextInt(3);
        std::vector<double> values(21);
        // Attributes 0, 4, 8, 12 and 16 are shifted by the class number, the other fifteen are
        // pure noise. In a row of class 2, attribute 4 is centred on 2 and attribute 5 on 0.
        for (int j = 0; j < 20; ++j)
            values[static_cast<std::size_t>(j)] = platform::random::nextGaussian() + (j % 4 == 0 ? cls : 0);
        values[20] = cls;
        data->addOwned(Instance::make(1.0, std::move(values)));
    }
    // Index 20 counts from zero and is the nominal attribute added last; it must stay in step with
    // values[20] above.
    data->setClassIndex(20);
    return data;
}

void BM_DiscretizeMDL(benchmark::State& state) {
    registerFilterClasses();
    const auto data = classedData(state.range(0));
    for (auto _ : state) {
        DiscretizeSupervised filter;
        filter.setAttributeIndices("first-last");
        filter.setInputFormat(*data);
        auto out = Filter::useFilter(*data, filter);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DiscretizeMDL)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EqualFrequency(benchmark::State& state) {
    // The option is set inside the factory, so it is in place before runOnNumericData passes the
    // format. This input has no class index set.
    runOnNumericData(state, [] {
        auto filter = std::make_shared<DiscretizeUnSupervised>();
        filter->setUseEqualFrequency(true);
        return filter;
    });
}
BENCHMARK(BM_EqualFrequency)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace norvatek
