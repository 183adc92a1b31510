// Greedy stepwise forward search over 500 attributes with an evaluator of fixed cost (about 20 us of work
// per subset), with 1 and 4 execution slots. The two give the same subset; with 4 cores the 4-slot search
// should take about a third of the time or less.

#include <benchmark/benchmark.h>

#include "attributeselection/ASEvaluation.h"
#include "attributeselection/GreedyStepwise.h"
#include "data/core/DataClasses.h"
#include "data/core/InstancesDataset.h"

#include <chrono>
#include <cmath>

namespace {

using namespace norvatek;

constexpr long kAttributes = 500;

// A merit with a clear optimum of a few attributes, computed after a fixed amount of busy work.
class FixedCostEval : public ASEvaluation {
public:
    bool getSubsetEvaluator() const override { return true; }
    double evaluateSubset(const std::vector<bool>& subset) override {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        volatile double spin = 0;
        while (std::chrono::steady_clock::now() < until) spin = spin + 1;
        double merit = 0;
        long size = 0;
        for (std::size_t i = 0; i < subset.size(); ++i)
            if (subset[i]) {
                merit += static_cast<double>((i * 37) % 101) / 100.0;
                ++size;
            }
        return merit - 0.15 * static_cast<double>(size * size);
    }
    std::string className() const override { return "FixedCostEval"; }
};

void BM_GreedyStepwiseForward(benchmark::State& state) {
    registerDataClasses();
    AttributeList attributes;
    for (long i = 0; i < kAttributes; ++i)
        attributes.push_back(AttributeProperties::numeric("a" + std::to_string(i)));
    auto data = InstancesDataset::create("wide", std::move(attributes));
    auto evaluator = std::make_shared<FixedCostEval>();
    std::size_t selected = 0;
    for (auto _ : state) {
        GreedyStepwise search;
        search.setNumExecutionSlots(state.range(0));
        selected = search.search(evaluator, data.get())->size();
        benchmark::DoNotOptimize(selected);
    }
    state.counters["selected"] = static_cast<double>(selected);
}
BENCHMARK(BM_GreedyStepwiseForward)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
