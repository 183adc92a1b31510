// Bayes-network benchmarks: a naive-Bayes network learned from 10^5 rows x 20 attributes and the class
// posteriors of every row, and the AD-tree on 10^4 rows x 20 attributes (building it, then the counts of
// every pair of attributes) against counting the rows directly, and K2 and the hill climber learning a
// network of 10^4 rows x 20 attributes with and without the AD-tree, and the look-ahead, repeated, tabu,
// annealing and genetic searches with their defaults on the same data. The data follow a fixed formula so that
// bench/bayesnet_peer.py times scikit-learn's CategoricalNB and pandas.crosstab on the same data in the same
// run. Last, 10^6 rows drawn by forward sampling from the commute network of the test fixtures, beside
// numpy's seeded forward sampling of the same tables.

#include <benchmark/benchmark.h>

#include "bayesnet/ADNode.h"
#include "bayesnet/BayesNet.h"
#include "bayesnet/BayesNetGenerator.h"
#include "bayesnet/HillClimber.h"
#include "bayesnet/K2.h"
#include "bayesnet/StructureWalks.h"
#include "bayesnet/TreeSearch.h"
#include "bayesnet_data.h"
#include "data/core/InstancesDataset.h"

namespace {

using namespace norvatek;

using bench::cardinality;
using bench::kAttributes;
using bench::makeData;

std::shared_ptr<BayesNet> naiveBayes() {
    auto net = std::make_shared<BayesNet>();
    net->setSearchAlgorithm(std::make_shared<SearchAlgorithm>());
    net->setEstimator(std::make_shared<SimpleEstimator>());
    return net;
}

void BM_NaiveBayesBuild(benchmark::State& state) {
    const auto data = makeData(100000);
    const auto net = naiveBayes();
    for (auto _ : state) net->buildClassifier(*data);
}

void BM_NaiveBayesPosteriors(benchmark::State& state) {
    const auto data = makeData(100000);
    const auto net = naiveBayes();
    net->buildClassifier(*data);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& row : data->enumerateInstances()) sum += (*net->distributionForInstance(*row))[0];
        benchmark::DoNotOptimize(sum);
    }
}

void BM_ADTreeBuild(benchmark::State& state) {
    const auto data = makeData(10000);
    for (auto _ : state) benchmark::DoNotOptimize(ADNode::makeADTree(*data));
}

// Every unordered pair of attributes, the second varying fastest.
template <typename Count>
void countPairs(const InstancesDataset& data, Count&& count) {
    for (long a = 0; a < kAttributes; ++a)
        for (long b = a + 1; b < kAttributes; ++b) {
            std::vector<double> counts(static_cast<std::size_t>(cardinality(a) * cardinality(b)), 0.0);
            count(a, b, counts);
            benchmark::DoNotOptimize(counts.data());
        }
    (void)data;
}

void BM_PairCountsADTree(benchmark::State& state) {
    const auto data = makeData(10000);
    const auto tree = ADNode::makeADTree(*data);
    for (auto _ : state)
        countPairs(*data, [&](long a, long b, std::vector<double>& counts) {
            tree->getCounts(counts, {a, b}, {cardinality(b), 1}, 0, 0, false);
        });
}

void BM_PairCountsPlain(benchmark::State& state) {
    const auto data = makeData(10000);
    for (auto _ : state)
        countPairs(*data, [&](long a, long b, std::vector<double>& counts) {
            for (const auto& row : data->enumerateInstances())
                counts[static_cast<std::size_t>(static_cast<long>(row->valueIndex(a)) * cardinality(b) +
                                                static_cast<long>(row->valueIndex(b)))] += 1;
        });
}

// K2 (fixed order) and the hill climber (arc reversal), BAYES, at most 3 parents, empty start, learning
// the network of 10^4 rows x 20 attributes; range 1 counts with the AD-tree. The arc count is reported
// (the same with and without the tree).
template <typename Search>
void searchBench(benchmark::State& state, std::vector<std::string> options) {
    const auto data = makeData(10000);
    long arcs = 0;
    for (auto _ : state) {
        BayesNet net;
        auto search = std::make_shared<Search>();
        auto copy = options;
        search->setOptions(copy);
        net.setSearchAlgorithm(search);
        net.setUseADTree(state.range(0) == 1);
        net.buildClassifier(*data);
        arcs = 0;
        for (long i = 0; i < net.getNrOfNodes(); ++i) arcs += net.getNrOfParents(i);
    }
    state.counters["arcs"] = static_cast<double>(arcs);
}

void BM_K2(benchmark::State& state) {
    searchBench<K2>(state, {"-N", "-P 3"});
}

void BM_HillClimber(benchmark::State& state) {
    searchBench<HillClimber>(state, {"-N", "-R", "-P 3"});
}

// The searches that go past the first optimum, each with its defaults (empty option list: naive Bayes
// start, no parent limit), beside the hill climber with its defaults; range 1 counts with the AD-tree.
template <typename Search>
void BM_DefaultSearch(benchmark::State& state) {
    searchBench<Search>(state, {});
}

// The tree-augmented network under the ENTROPY score (the tree of conditional mutual information).
void BM_TAN(benchmark::State& state) {
    searchBench<TAN>(state, {"-S ENTROPY"});
}

void BM_GenerateRows(benchmark::State& state) {
    for (auto _ : state) {
        BayesNetGenerator generator;
        std::vector<std::string> options{"-M 1000000", std::string("-F ") + NORVATEK_BENCH_FIXTURES + "/bayesnet/commute.bif"};
        generator.setOptions(options);
        generator.generateRandomNetwork();
        generator.generateInstances();
        benchmark::DoNotOptimize(generator.getInstances()->numInstances());
    }
}

}  // namespace

BENCHMARK(BM_GenerateRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TAN)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DefaultSearch, HillClimber)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DefaultSearch, LAGDHillClimber)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DefaultSearch, RepeatedHillClimber)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DefaultSearch, TabuSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DefaultSearch, SimulatedAnnealing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_DefaultSearch, GeneticSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_K2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HillClimber)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveBayesBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NaiveBayesPosteriors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ADTreeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairCountsADTree)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PairCountsPlain)->Unit(benchmark::kMillisecond);
