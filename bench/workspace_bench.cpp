// The statistics workspace without a window: its reader of delimited text on 10^5 rows x 20 columns, and
// a whole load of 10^6 rows (read, install, variable lists, statistics of the first variable) followed by
// the statistics refreshes of a change of variable.

#include "workspace/DynamicStatisticsController.h"
#include "workspace/WorkspaceCsvReader.h"
#include "platform/Alert.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace norvatek;

std::string csvText(int rows, int columns) {
    std::ostringstream out;
    out << "Observation";
    for (int c = 0; c < columns; ++c) out << ",v" << c;
    out << '\n';
    for (int r = 1; r <= rows; ++r) {
        out << r;
        for (int c = 0; c < columns; ++c) out << ',' << ((r * 7919 + c * 104729) % 100000) / 100.0;
        out << '\n';
    }
    return out.str();
}

const std::filesystem::path& millionRowFile() {
    static const std::filesystem::path path = [] {
        const auto file = std::filesystem::temp_directory_path() / "norvatek-workspace-bench-1e6.csv";
        std::ofstream(file) << csvText(1000000, 5);
        return file;
    }();
    return path;
}

void BM_WorkspaceCsvReader(benchmark::State& state) {
    const std::string text = csvText(100000, 20);
    for (auto _ : state) {
        auto result = readWorkspaceCsv(text, true, [] { return true; });
        benchmark::DoNotOptimize(result.table.rowCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_WorkspaceCsvReader)->Unit(benchmark::kMillisecond);

// Read, install and refresh: what "Reload" does on a file of 10^6 rows and 5 variables.
void BM_WorkspaceLoadAndRefresh(benchmark::State& state) {
    platform::RecordingAlerts alerts;
    DynamicStatisticsController workspace;
    workspace.setFilePathModel(millionRowFile().string());
    for (auto _ : state) {
        workspace.loadExistingDataModelThroughPath();
        benchmark::DoNotOptimize(workspace.statisticsDict().size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);
}
BENCHMARK(BM_WorkspaceLoadAndRefresh)->Unit(benchmark::kMillisecond)->Iterations(3);

// A change of the histogram variable on 10^6 rows (its numbers are parsed once per load).
void BM_WorkspaceStatisticsRefresh(benchmark::State& state) {
    platform::RecordingAlerts alerts;
    DynamicStatisticsController workspace;
    workspace.setFilePathModel(millionRowFile().string());
    workspace.loadExistingDataModelThroughPath();
    std::size_t next = 0;
    for (auto _ : state) {
        workspace.selectHistogramVariable(next++ % workspace.comboHistVariables().items.size());
        benchmark::DoNotOptimize(workspace.statisticsDict().size());
    }
}
BENCHMARK(BM_WorkspaceStatisticsRefresh)->Unit(benchmark::kMillisecond);

}  // namespace
