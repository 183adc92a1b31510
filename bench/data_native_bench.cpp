// Loading and saving 10^6 rows of 20 numbers in the native format and as CSV, in one run, so that the
// native format's times over the CSV loader's and saver's come from the same machine state. The data is
// written once into $NORVATEK_NATIVE_BENCH_DIR (a temporary folder when unset) as numeric.csv and, saved by
// the native saver from that file's dataset, numeric.zorid; the files are kept there so that
// data_native_peers.sh can time other tools on the very same data. Each shows the first run of a fresh
// process (first_ms) beside the best of three.

#include "data/io/CSVLoader.h"
#include "data/io/CSVSaver.h"
#include "data/io/ZoridLoader.h"
#include "data/io/ZoridSaver.h"
#include "platform/Alert.h"

#include "NumericCsv.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <vector>

namespace fs = std::filesystem;
using namespace norvatek;

namespace {

std::string benchFolder() {
    const char* dir = std::getenv("NORVATEK_NATIVE_BENCH_DIR");
    const fs::path folder = dir && *dir ? fs::path(dir) : fs::temp_directory_path() / "norvatek-native-bench";
    fs::create_directories(folder);
    return folder.string();
}

std::shared_ptr<InstancesDataset> loadCsv(const std::string& path) {
    CSVLoader loader;
    loader.setFile(path);
    return loader.getDataSet();
}

std::string csvFile() {
    return numericCsvIn(benchFolder());
}

std::string nativeFile() {
    const std::string path = benchFolder() + "/numeric.zorid";
    if (fs::exists(path)) return path;
    platform::RecordingAlerts quiet;
    ZoridSaver saver;
    saver.setFile(path);
    saver.setInstances(loadCsv(csvFile()));
    saver.writeBatch();
    return path;
}

// Each benchmark reports the least of three runs, as its peers are timed (data_native_peers.sh).
void bestOfThree(benchmark::internal::Benchmark* benchmark) {
    benchmark->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->UseRealTime()
        ->ComputeStatistics("min", [](const std::vector<double>& times) {
            return *std::min_element(times.begin(), times.end());
        })
        ->Apply(bench::onePassWhenFirst);
}

void BM_NativeLoad(benchmark::State& state) {
    timeLoads<ZoridLoader>(state, nativeFile(), [](ZoridLoader&) {});
    bench::reportFirstRun(state, "BM_NativeLoad");
}
BENCHMARK(BM_NativeLoad)->Apply(bestOfThree);

void BM_CsvLoad(benchmark::State& state) {
    timeLoads<CSVLoader>(state, csvFile(), [](CSVLoader&) {});
    bench::reportFirstRun(state, "BM_CsvLoad");
}
BENCHMARK(BM_CsvLoad)->Apply(bestOfThree);

// Both loads on one thread (one stretch of rows), as a reader on one core reads the file.
void BM_NativeLoadOneThread(benchmark::State& state) {
    timeLoads<ZoridLoader>(state, nativeFile(), [](ZoridLoader& loader) {
        loader.setChunkBytes(std::numeric_limits<std::size_t>::max());
    });
    bench::reportFirstRun(state, "BM_NativeLoadOneThread");
}
BENCHMARK(BM_NativeLoadOneThread)->Apply(bestOfThree);

void BM_CsvLoadOneThread(benchmark::State& state) {
    timeLoads<CSVLoader>(state, csvFile(), [](CSVLoader& loader) {
        loader.setChunkBytes(std::numeric_limits<std::size_t>::max());
    });
    bench::reportFirstRun(state, "BM_CsvLoadOneThread");
}
BENCHMARK(BM_CsvLoadOneThread)->Apply(bestOfThree);

template <class Saver>
void save(benchmark::State& state, const char* name) {
    platform::RecordingAlerts quiet;
    const auto dataset = loadCsv(csvFile());
    const std::string out = benchFolder() + "/" + name;
    const auto saveOnce = [&] {
        Saver saver;
        saver.setFile(out);
        saver.setInstances(dataset);
        saver.writeBatch();
        return saver.lastFileCommitted();
    };
    // One save first, not timed, as for the loads; each timed save then replaces a file of the same size.
    // (A fresh process started for the first run times the first save.)
    if (!bench::inFirstRunProcess()) saveOnce();
    for (auto _ : state)
        if (!saveOnce()) state.SkipWithError("the file was not saved");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fs::file_size(out)));
    fs::remove(out);
}

void BM_NativeSave(benchmark::State& state) {
    save<ZoridSaver>(state, "saved.zorid");
    bench::reportFirstRun(state, "BM_NativeSave");
}
BENCHMARK(BM_NativeSave)->Apply(bestOfThree);

void BM_CsvSave(benchmark::State& state) {
    save<CSVSaver>(state, "saved.csv");
    bench::reportFirstRun(state, "BM_CsvSave");
}
BENCHMARK(BM_CsvSave)->Apply(bestOfThree);

}  // namespace
