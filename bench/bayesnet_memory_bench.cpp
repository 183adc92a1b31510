// Memory of a Bayes network learned by K2 with its default options (naive Bayes start, no parent limit,
// BAYES score) and the simple estimator's tables, on 10^4 to 10^5 rows x 20 discrete attributes of the
// formula of bayesnet_bench. Reported per size: the peak resident memory of the process (sizes run in
// ascending order, so each peak is that size's), the number of table entries (configurations), the entry
// objects held in memory and the largest parent cardinality. Run one size alone
// (--benchmark_filter=K2DefaultMemory/20000) for its own peak; the largest size shows the first run and the
// peak of a fresh process running it alone (first_ms, first_peak_MB).

#include <benchmark/benchmark.h>

#include "bayesnet/BayesNet.h"
#include "bayesnet/K2.h"
#include "bayesnet_data.h"
#include "first_run.h"

#include <sys/resource.h>

namespace {

using namespace norvatek;

using bench::makeData;

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void K2DefaultMemory(benchmark::State& state) {
    const auto data = makeData(state.range(0));
    double entries = 0, stored = 0, largest = 0;
    for (auto _ : state) {
        BayesNet net;
        auto search = std::make_shared<K2>();
        std::vector<std::string> options;
        search->setOptions(options);
        net.setSearchAlgorithm(search);
        net.buildClassifier(*data);
        entries = stored = largest = 0;
        for (const auto& node : net.distributions()) {
            entries += static_cast<double>(node.size());
            stored += static_cast<double>(node.storedEntries());
        }
        for (long i = 0; i < net.getNrOfNodes(); ++i)
            largest = std::max(largest, static_cast<double>(net.getParentCardinality(i)));
    }
    state.counters["peak_MB"] = peakMegabytes();
    state.counters["entries"] = entries;
    state.counters["stored"] = stored;
    state.counters["largest_q"] = largest;
    if (state.range(0) != 100000) return;
    // The largest size alone in a fresh process: its first run, and the peak of a process that did
    // nothing else.
    if (const auto first = bench::firstRunReport("K2DefaultMemory/100000")) {
        state.counters["first_ms"] = bench::reportMilliseconds(*first);
        state.counters["first_peak_MB"] = first->value("peak_MB", 0.0);
    }
}
BENCHMARK(K2DefaultMemory)->Arg(10000)->Arg(19000)->Arg(20000)->Arg(50000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->Apply(bench::onePassWhenFirst);

}  // namespace
