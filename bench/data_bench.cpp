// Speed of the data layer's hot helpers.
//
// Peer figures for 10^6 uniform doubles in [0, 1000) on the development machine (2 cores):
//   numpy 1.24 argsort(x, kind="stable")      102 ms   (BM_Sort: 115 ms, BM_StableSort: 117 ms)
//   snprintf("%.6f") per value (BM_SnprintfFixed6 below)  188 ms   (BM_DoubleToString: 80 ms)

#include "data/core/InstancesDataset.h"
#include "data/core/Utilities.h"
#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "platform/Alert.h"
#include "platform/Random.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using norvatek::Utilities;

std::vector<double> uniformValues(std::size_t n) {
    norvatek::platform::random::seed(12345);
    std::vector<double> values(n);
    for (double& v : values) v = norvatek::platform::random::nextDouble() * 1000.0;
    return values;
}

void BM_DoubleToString(benchmark::State& state) {
    const auto values = uniformValues(1'000'000);
    for (auto _ : state)
        for (double v : values) benchmark::DoNotOptimize(Utilities::doubleToString(v, 6));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_DoubleToString)->Unit(benchmark::kMillisecond);

// The same work through snprintf("%.6f"), for comparison on this machine.
void BM_SnprintfFixed6(benchmark::State& state) {
    const auto values = uniformValues(1'000'000);
    char buf[64];
    for (auto _ : state)
        for (double v : values) {
            std::snprintf(buf, sizeof buf, "%.6f", v);
            benchmark::DoNotOptimize(buf);
        }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(values.size()));
}
BENCHMARK(BM_SnprintfFixed6)->Unit(benchmark::kMillisecond);

void BM_Sort(benchmark::State& state) {
    const auto values = uniformValues(1'000'000);
    for (auto _ : state) benchmark::DoNotOptimize(Utilities::sort(values));
}
BENCHMARK(BM_Sort)->Unit(benchmark::kMillisecond);

void BM_StableSort(benchmark::State& state) {
    const auto values = uniformValues(1'000'000);
    for (auto _ : state) benchmark::DoNotOptimize(Utilities::stableSort(values));
}
BENCHMARK(BM_StableSort)->Unit(benchmark::kMillisecond);

// A 10^6 x 20 numeric dataset built row by row (each row copied in by add), then every value read.
void BM_BuildAndReadDataset(benchmark::State& state) {
    using namespace norvatek;
    const long rows = state.range(0), cols = 20;
    for (auto _ : state) {
        AttributeList attributes;
        for (long j = 0; j < cols; ++j)
            attributes.push_back(AttributeProperties::numeric("a" + std::to_string(j)));
        auto ds = InstancesDataset::create("bench", std::move(attributes), rows);
        Instance row;
        row.instanceAttribute(cols);
        for (long i = 0; i < rows; ++i) {
            for (long j = 0; j < cols; ++j) row.setValue(j, static_cast<double>(i + j));
            ds->add(row);
        }
        double total = 0;
        for (const auto& r : ds->enumerateInstances())
            for (long j = 0; j < cols; ++j) total += r->valueIndex(j);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * rows * cols);
}
BENCHMARK(BM_BuildAndReadDataset)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A 10^6 x 20 numeric dataset saved in the native format and loaded again, and the same dataset saved and
// loaded as CSV in the same run. Counters: the native file size in MB, the seconds per MB of the native
// save and load, and each native time as a multiple of the CSV saver's and loader's on the same data.
void BM_NativeSaveAndLoad(benchmark::State& state) {
    using namespace norvatek;
    platform::RecordingAlerts quiet;  // the "will be overridden" notice on every save after the first
    const long rows = state.range(0), cols = 20;
    AttributeList attributes;
    for (long j = 0; j < cols; ++j)
        attributes.push_back(AttributeProperties::numeric("a" + std::to_string(j)));
    auto ds = InstancesDataset::create("bench", std::move(attributes), rows);
    const auto values = uniformValues(static_cast<std::size_t>(rows * cols));
    for (long i = 0; i < rows; ++i)
        ds->addOwned(Instance::make(
            1, std::vector<double>(values.begin() + i * cols, values.begin() + (i + 1) * cols)));
    const auto folder = std::filesystem::temp_directory_path();
    const std::string file = (folder / "norvatek-bench.Zorid").string();
    const std::string csvFile = (folder / "norvatek-bench.csv").string();
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    double saveSeconds = 0, loadSeconds = 0, csvSaveSeconds = 0, csvLoadSeconds = 0, megabytes = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        ZoridSaver saver;
        saver.setFile(file);
        saver.setInstances(ds);
        saver.writeBatch();
        auto t1 = Clock::now();
        ZoridLoader loader;
        loader.setSourceFile(file);
        benchmark::DoNotOptimize(loader.getDataSet());
        auto t2 = Clock::now();
        CSVSaver csvSaver;
        csvSaver.setFile(csvFile);
        csvSaver.setInstances(ds);
        csvSaver.writeBatch();
        auto t3 = Clock::now();
        CSVLoader csvLoader;
        csvLoader.setFile(csvFile);
        benchmark::DoNotOptimize(csvLoader.getDataSet());
        auto t4 = Clock::now();
        saveSeconds += seconds(t0, t1);
        loadSeconds += seconds(t1, t2);
        csvSaveSeconds += seconds(t2, t3);
        csvLoadSeconds += seconds(t3, t4);
        megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["file_MB"] = megabytes;
    state.counters["save_s_per_MB"] = saveSeconds / n / megabytes;
    state.counters["load_s_per_MB"] = loadSeconds / n / megabytes;
    state.counters["save_vs_csv"] = saveSeconds / csvSaveSeconds;
    state.counters["load_vs_csv"] = loadSeconds / csvLoadSeconds;
    std::filesystem::remove(file);
    std::filesystem::remove(csvFile);
}
BENCHMARK(BM_NativeSaveAndLoad)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
