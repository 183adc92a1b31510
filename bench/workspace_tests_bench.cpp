// The workspace's contingency tables and analysis-of-variance tables on 10^6 rows: a 20 x 20 count
// table, the averages table, a one-way table by a classification variable of 20 groups and a two-way
// table of 20 x 20 cells. bench/workspace_tests_peer.R times R table / tapply / anova(lm()) on the same
// rows (group i mod 20, row variable (7 i) mod 20, y = i mod 1000 / 10 + group).

#include "workspace/AnovaTables.h"
#include "workspace/WorkspaceContingencyTable.h"
#include "platform/Alert.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace norvatek;

namespace {

const RowTable& rows() {
    static const RowTable table = [] {
        RowTable t({"g", "r", "y"});
        constexpr std::size_t n = 1'000'000;
        t.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t g = i % 20;
            t.appendRow({std::to_string(g), std::to_string((7 * i) % 20),
                         std::to_string(static_cast<double>(i % 1000) / 10.0 + static_cast<double>(g))});
        }
        return t;
    }();
    return table;
}

void BM_ContingencyCounts20x20(benchmark::State& state) {
    const RowTable& t = rows();
    for (auto _ : state) {
        auto table =
            WorkspaceContingencyTable::group(t, "g", "r", WorkspaceContingencyTable::Grouping::Count);
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.rowCount()));
}
BENCHMARK(BM_ContingencyCounts20x20)->Unit(benchmark::kMillisecond);

void BM_ContingencyAverages20x20(benchmark::State& state) {
    const RowTable& t = rows();
    for (auto _ : state) {
        auto table =
            WorkspaceContingencyTable::group(t, "g", "r", WorkspaceContingencyTable::Grouping::Averages, "y");
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.rowCount()));
}
BENCHMARK(BM_ContingencyAverages20x20)->Unit(benchmark::kMillisecond);

void BM_AnovaOneWay(benchmark::State& state) {
    const RowTable& t = rows();
    for (auto _ : state) {
        auto table = AnovaTables::oneWayByClass(t, "g", "y");
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.rowCount()));
}
BENCHMARK(BM_AnovaOneWay)->Unit(benchmark::kMillisecond);

void BM_AnovaTwoWay(benchmark::State& state) {
    const RowTable& t = rows();
    platform::RecordingAlerts alerts;
    for (auto _ : state) {
        auto table = AnovaTables::twoWay(t, "g", "r", "y");
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * t.rowCount()));
}
BENCHMARK(BM_AnovaTwoWay)->Unit(benchmark::kMillisecond);

}  // namespace
